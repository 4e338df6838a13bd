// The members of the subject, predicate, noun and determiner phrases (copy,
// move, destruction, comparison, the conversions from their alternatives)
// and their boxes, compiled once here for every file that makes, copies or
// compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(subjp, n, f, fs, s)
VELMOR_TERM_DOMAIN_MEMBERS(predp, n, f, fp, p)
VELMOR_TERM_DOMAIN_MEMBERS(nounp, f, fn, n)
VELMOR_TERM_DOMAIN_MEMBERS(determ, n, f, d, fd)

template class Box<subjp>;
template class Box<predp>;
template class Box<nounp>;
template class Box<determ>;

}  // namespace velmor::grammar
