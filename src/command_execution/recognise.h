// The recognition steps of the command table, on the parsed sentence term:
// each tries every verb, object and adverbial that the sentence offers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "grammar/sentence_term.h"

namespace velmor::exec {

// Some verb of the sentence's simple verb phrases reads `verb` (base form).
bool has_verb(const grammar::sent& s, std::string_view verb);
// Some head word of a direct object reads `noun`; determiners and what
// follows the noun are not looked at.
bool has_object_noun(const grammar::sent& s, std::string_view noun);
// The switch "turn" `prep` [modifier] `noun`: some verb reads "turn", and
// some noun phrase of a prepositional modifier or of an indirect object
// stands under `prep` (byte for byte), has nothing after its noun, reads
// `noun`, and has exactly the one determiner word `modifier`, or none when
// `modifier` is nullopt.
bool has_switch(const grammar::sent& s, std::string_view prep, std::optional<std::string_view> modifier,
                std::string_view noun);
// The exact two-word order `verb` `noun`: no subject, an order, one verb
// phrase with no adverb, indirect object or modifier, and one direct-object
// noun phrase without determiner words or anything after the noun.
bool is_exact_order(const grammar::sent& s, std::string_view verb, std::string_view noun);
// The chain of "Forget rules from X.": the head noun of the first noun
// phrase under "from" in an indirect object; "general" without one.
std::string rules_chain(const grammar::sent& s);

}  // namespace velmor::exec
