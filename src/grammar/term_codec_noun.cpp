// The stored form and text of the phrase of one noun, a word and a relative
// clause.
#include "grammar/term_codec.h"

namespace velmor::grammar {

VELMOR_TERM_CODEC_DOMAIN(nounp1)
VELMOR_TERM_CODEC_DOMAIN(words1)
VELMOR_TERM_CODEC_DOMAIN(relcl)

}  // namespace velmor::grammar
