// The copy, move, destruction and comparison of the adverbials, compiled once
// here for every file that copies or compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(adv_m)
VELMOR_TERM_DOMAIN_MEMBERS(adv_m1)
VELMOR_TERM_DOMAIN_MEMBERS(a_m)

}  // namespace velmor::grammar
