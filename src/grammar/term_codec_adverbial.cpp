// The stored form and text of the adverbials.
#include "grammar/term_codec.h"

namespace velmor::grammar {

VELMOR_TERM_CODEC_DOMAIN(adv_m)
VELMOR_TERM_FORMS(adv_ms)
VELMOR_TERM_CODEC_DOMAIN(adv_m1)
VELMOR_TERM_CODEC_DOMAIN(a_m)

}  // namespace velmor::grammar
