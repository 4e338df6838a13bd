// The copy, move, destruction and comparison of the generic term, compiled once
// here for every file that copies or compares one.
#include "grammar/sterm.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(sterm)

}  // namespace velmor::grammar
