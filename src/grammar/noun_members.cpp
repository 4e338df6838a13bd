// The members of the phrase of one noun and a relative clause (copy, move,
// destruction, comparison, the conversions from their alternatives), their
// boxes and the chain of noun phrases, compiled once here for every file
// that makes, copies or compares one. A word has its own in word_members.cpp.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(nounp1, f, fn, n, vp, cn, no)
VELMOR_TERM_DOMAIN_MEMBERS(relcl, n, cd, p, r)

template class Box<nounp1>;
template class Box<relcl>;
template struct Chain<nounp1, true>;

}  // namespace velmor::grammar
