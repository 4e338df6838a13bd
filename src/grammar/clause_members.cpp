// The copy, move, destruction and comparison of the subordinate clauses and the
// verb phrases, compiled once here for every file that copies or compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(subcla)
VELMOR_TERM_DOMAIN_MEMBERS(subcla1)
VELMOR_TERM_DOMAIN_MEMBERS(verbp)
VELMOR_TERM_DOMAIN_MEMBERS(verbp1)

}  // namespace velmor::grammar
