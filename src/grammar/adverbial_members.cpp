// The members of the adverbials (copy, move, destruction, comparison, the
// conversions from their alternatives), their boxes and their chain,
// compiled once here for every file that makes, copies or compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(adv_m, n, f, fa, a)
VELMOR_TERM_DOMAIN_MEMBERS(adv_m1, f, fa, a, no)
VELMOR_TERM_DOMAIN_MEMBERS(a_m, f, p, vp, ca, a, ap, v)

template class Box<adv_m>;
template class Box<adv_m1>;
template class Box<a_m>;
template struct Chain<adv_m1, false>;

}  // namespace velmor::grammar

