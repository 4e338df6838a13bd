// The members of the subordinate clauses and the verb phrases (copy, move,
// destruction, comparison, the conversions from their alternatives), their
// boxes and their chains, compiled once here for every file that makes,
// copies or compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(subcla, sc)
VELMOR_TERM_DOMAIN_MEMBERS(subcla1, sc, sc1)
VELMOR_TERM_DOMAIN_MEMBERS(verbp, f, fvp, vp)
VELMOR_TERM_DOMAIN_MEMBERS(verbp1, f, fvp, vp, no)

template class Box<subcla>;
template class Box<subcla1>;
template class Box<verbp>;
template class Box<verbp1>;
template struct Chain<subcla1, true>;
template struct Chain<verbp1, false>;

}  // namespace velmor::grammar

