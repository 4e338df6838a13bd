// The value members of a token (making, copying, moving, destroying and
// comparing one), compiled once here for every file that makes, copies or
// compares one (its conversions from its alternatives: token_conversions.cpp).
#include "grammar/tokens.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_VALUE_MEMBERS(onetok)

}  // namespace velmor::grammar
