// The stored form and text of the subject, predicate, noun and determiner
// phrases.
#include "grammar/term_codec.h"

namespace velmor::grammar {

VELMOR_TERM_CODEC_DOMAIN(subjp)
VELMOR_TERM_CODEC_DOMAIN(predp)
VELMOR_TERM_CODEC_DOMAIN(nounp)
VELMOR_TERM_FORMS(nounps)
VELMOR_TERM_CODEC_DOMAIN(determ)
VELMOR_TERM_FORMS(words)

}  // namespace velmor::grammar
