// The copy, move, destruction and comparison of a token, compiled once here for
// every file that copies or compares one.
#include "grammar/tokens.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(onetok)

}  // namespace velmor::grammar
