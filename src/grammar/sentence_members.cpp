// The copy, move, destruction and comparison of the sentence, its clauses and
// types, compiled once here for every file that copies or compares one.
#include "grammar/sentence_term.h"

namespace velmor::grammar {

VELMOR_TERM_DOMAIN_MEMBERS(sent)
VELMOR_TERM_DOMAIN_MEMBERS(cla)
VELMOR_TERM_DOMAIN_MEMBERS(senttype)
VELMOR_TERM_DOMAIN_MEMBERS(logexp)

}  // namespace velmor::grammar
