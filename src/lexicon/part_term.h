// Parts of speech and irregular-form records as stored terms and as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexicon/part.h"
#include "platform_layer/facts/term.h"

namespace velmor::lexicon {

// An irregular-form record a(Base, Part, FormNo, Form) of chain "anoms".
struct Anom {
  std::string base;
  Part part;
  int form_no = 0;
  std::string form;
  friend bool operator==(const Anom&, const Anom&) = default;
};

// v([258,260,512]) as a compound "v" with a list of integers; art("def")
// and pro("rel") with a string; pre, c, pt, unknown as bare names.
facts::Term part_to_term(const Part& part);
// The reverse; nothing for a term that is no part.
std::optional<Part> part_from_term(const facts::Term& term);

// The kind of part whose term is named `name`, for a reader of the stored
// bytes: a part of a list kind has one argument, the list of its anomalies
// (integers); one of a text kind one text; any other none.
std::optional<PartKind> part_kind_named(std::string_view name);
bool part_has_list(PartKind k);
bool part_has_text(PartKind k);

facts::Term anom_to_term(const Anom& anom);
std::optional<Anom> anom_from_term(const facts::Term& term);

// The facts text of the part's term: v([258,260,512]), n([]), pro("rel"),
// pre, unknown.
std::string part_text(const Part& part);
// The part of speech in words a user reads: "noun", "verb, last consonant
// doubled, irregular forms 2 and 4", "pronoun (personal)", "article
// (definite)", "not in the dictionary".
std::string part_name(const Part& part);
// The short name of a pronoun group ("pers") for its short or full name
// ("pers" or "personal", any case); the text itself for any other.
std::string pronoun_group(std::string_view typed);
// The pronoun groups with their short names, as the add-word dialogue
// offers them: "pers - personal", ...
const std::vector<std::pair<std::string, std::string>>& pronoun_groups();

}  // namespace velmor::lexicon
