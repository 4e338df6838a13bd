// The stored form and text of the sentence, its clauses and types.
#include "grammar/term_codec.h"

namespace velmor::grammar {

VELMOR_TERM_CODEC_DOMAIN(sent)
VELMOR_TERM_CODEC_DOMAIN(cla)
VELMOR_TERM_FORMS(clalist)
VELMOR_TERM_CODEC_DOMAIN(senttype)
VELMOR_TERM_CODEC_DOMAIN(logexp)

}  // namespace velmor::grammar
