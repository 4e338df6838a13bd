// The copy, move, destruction and comparison of the objects and the
// prepositional phrases, compiled once here for every file that copies or
// compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(dirobj)
VELMOR_TERM_DOMAIN_MEMBERS(indirobj)
VELMOR_TERM_DOMAIN_MEMBERS(prepp1)

}  // namespace velmor::grammar
