// The stored form and text of the tokens and the token list.
#include "grammar/term_codec.h"

namespace velmor::grammar {

VELMOR_TERM_CODEC_DOMAIN(onetok)
VELMOR_TERM_FORMS(toklist)

}  // namespace velmor::grammar
