// The members of the phrase of one noun, a word and a relative clause (copy,
// move, destruction, comparison, the conversions from their alternatives),
// their boxes and their chains, compiled once here for every file that
// makes, copies or compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(nounp1, f, fn, n, vp, cn, no)
VELMOR_TERM_DOMAIN_MEMBERS(words1, n, n1, f, w, i, r, s, e, p, v, fun, pred, no)
VELMOR_TERM_DOMAIN_MEMBERS(relcl, n, cd, p, r)

template class Box<nounp1>;
template class Box<words1>;
template class Box<relcl>;
template struct Chain<nounp1, true>;
template struct Chain<words1, false>;

}  // namespace velmor::grammar

