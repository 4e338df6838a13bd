// Text and stored form of the sentence term and the generic term.
#include "grammar/sentence_term.h"

#include "grammar/term_codec.h"

namespace velmor::grammar {

std::string to_text(const sent& x) { return term_text(x); }
std::string to_text(const sterm& t) { return term_text(t); }
facts::Term to_facts(const sent& x) { return to_facts_term(x); }
std::optional<sent> sent_from_facts(const facts::Term& t) { return from_facts_term<sent>(t); }

}  // namespace velmor::grammar
