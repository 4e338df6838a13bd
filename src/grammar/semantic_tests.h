// The semantic word tests: synonyms, the is-a walk and time words, over the
// semantics store.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/semantics.h"

namespace velmor::grammar {

// eq0(a, b) or eq0(b, a) is a fact.
bool equal0(const Semantics& sem, std::string_view a, std::string_view b);
// The first partner of `a`: the second word of the first eq0(a, X), else the
// first word of the first eq0(X, a); nullopt when `a` has none.
std::optional<std::string> equal0_partner(const Semantics& sem, std::string_view a);

// The is-a walk from `a` towards `b`, `prev` being the word it came from.
// In order: a and b are synonyms; is0(a, b) holds; else a's first synonym,
// when it is not `prev`, decides alone (the walk goes on from it); else a's
// first parent (is0) other than `prev` decides. The walk follows one path;
// it fails when it comes to a word again having just left the same word as
// before, so a cycle of facts ends with failure.
bool is_a1(const Semantics& sem, std::string_view a, std::string_view b, std::string_view prev);
// a equals b, or is_a1(a, b, "").
bool is_a(const Semantics& sem, std::string_view a, std::string_view b);
// The words b for which is_a1(a, b, "") holds, sorted: is_a(a, b) holds
// exactly for these and `a` itself.
std::vector<std::string> is_a_reach(const Semantics& sem, std::string_view a);

// The word is "time", or is0(word, "time") is a fact.
bool is_time(const Semantics& sem, std::string_view word);

// means(word, kind) is a fact.
bool has_meaning(const Semantics& sem, std::string_view word, std::string_view kind);

// The adverbial type of a prepositional phrase whose first noun is `noun`:
// "t" when the preposition means time or the noun is a time word, "p" when
// the preposition means a place or a direction; nullopt otherwise (the
// phrase is an indirect object).
std::optional<std::string> prep_phrase_type(const Semantics& sem, std::string_view prep, std::string_view noun);

}  // namespace velmor::grammar
