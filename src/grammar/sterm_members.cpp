// The members of the generic term (copy, move, destruction, comparison, the
// conversions from its alternatives) and its box, compiled once here for
// every file that makes, copies or compares one.
#include "grammar/sterm.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(sterm, v, c, l, n, n1, ml, ll, a, i, r, s, ch, w, e, le, p, fun, pred,
                           comm, no, sck, col)

template class Box<sterm>;

}  // namespace velmor::grammar

