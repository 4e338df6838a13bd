// The copy, move, destruction and comparison of the subject, predicate, noun
// and determiner phrases, compiled once here for every file that copies or
// compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(subjp)
VELMOR_TERM_DOMAIN_MEMBERS(predp)
VELMOR_TERM_DOMAIN_MEMBERS(nounp)
VELMOR_TERM_DOMAIN_MEMBERS(determ)

}  // namespace velmor::grammar
