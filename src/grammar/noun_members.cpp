// The copy, move, destruction and comparison of the phrase of one noun, a word
// and a relative clause, compiled once here for every file that copies or
// compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(nounp1)
VELMOR_TERM_DOMAIN_MEMBERS(words1)
VELMOR_TERM_DOMAIN_MEMBERS(relcl)

}  // namespace velmor::grammar
