// The stored form and text of the subordinate clauses and the verb phrases.
#include "grammar/term_codec.h"

namespace velmor::grammar {

VELMOR_TERM_CODEC_DOMAIN(subcla)
VELMOR_TERM_FORMS(subclas)
VELMOR_TERM_CODEC_DOMAIN(subcla1)
VELMOR_TERM_CODEC_DOMAIN(verbp)
VELMOR_TERM_FORMS(verbps)
VELMOR_TERM_CODEC_DOMAIN(verbp1)

}  // namespace velmor::grammar
