// The members of the sentence, its clauses and types (copy, move,
// destruction, comparison, the conversions from their alternatives) and
// their boxes, compiled once here for every file that makes, copies or
// compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(sent, n, s, l, c, b, comm, comm1, comm2, fun, pred)
VELMOR_TERM_DOMAIN_MEMBERS(cla, s, l, fun, comm, comm1, comm2, pred)
VELMOR_TERM_DOMAIN_MEMBERS(senttype, s, q, o)
VELMOR_TERM_DOMAIN_MEMBERS(logexp, n, le)

template class Box<sent>;
template class Box<senttype>;

}  // namespace velmor::grammar

