// The members of the objects and the prepositional phrases (copy, move,
// destruction, comparison, the conversions from their alternatives), their
// boxes and their chain, compiled once here for every file that makes,
// copies or compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(dirobj, n, n1, f, fd, d)
VELMOR_TERM_DOMAIN_MEMBERS(indirobj, n, f, fi, i)
VELMOR_TERM_DOMAIN_MEMBERS(prepp1, f, fp, p, no)

template class Box<dirobj>;
template class Box<indirobj>;
template class Box<prepp1>;
template struct Chain<prepp1, false>;

}  // namespace velmor::grammar

