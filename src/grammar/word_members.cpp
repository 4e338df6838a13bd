// The members of a word (copy, move, destruction, comparison, the
// conversions from its alternatives), its box and the chain of words,
// compiled once here for every file that makes, copies or compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(words1, n, n1, f, w, i, r, s, e, p, v, fun, pred, no)

template class Box<words1>;
template struct Chain<words1, false>;

}  // namespace velmor::grammar
