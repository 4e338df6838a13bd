// The stored form and text of the objects and the prepositional phrases.
#include "grammar/term_codec.h"

namespace velmor::grammar {

VELMOR_TERM_CODEC_DOMAIN(dirobj)
VELMOR_TERM_CODEC_DOMAIN(indirobj)
VELMOR_TERM_FORMS(prepp)
VELMOR_TERM_CODEC_DOMAIN(prepp1)

}  // namespace velmor::grammar
