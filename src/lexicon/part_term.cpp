// Conversions of parts and irregular-form records to stored terms and text.
#include "lexicon/part_term.h"

#include <algorithm>
#include <array>

#include "platform_layer/core/text_case.h"
#include "platform_layer/facts/term_text.h"

namespace velmor::lexicon {

namespace {

using facts::Term;
using facts::TermKind;

// Turns parts and irregular-form records into terms and back, and puts parts into words for a
// reader. One name table serves both directions: writing indexes it by a kind's enum value,
// reading casts the found position back to a kind, so its order must match PartKind. Two
// predicates decide whether a kind carries a list, a text or nothing, and writer and reader both
// branch on them, which keeps the stored shapes in step. Reading gives nothing for a term of the
// wrong shape. The wording for users is built separately from the stored form.
constexpr std::array<const char*, 10> kNames = {"v",   "n",   "adj", "art", "pro",
                                                "adv", "pre", "c",   "pt",  "unknown"};

}  // namespace

bool part_has_list(PartKind k) {
  return k == PartKind::v || k == PartKind::n || k == PartKind::adj || k == PartKind::adv;
}
bool part_has_text(PartKind k) { return k == PartKind::art || k == PartKind::pro; }

std::optional<PartKind> part_kind_named(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<PartKind>(i);
  return std::nullopt;
}

// Only the field that belongs to the kind is written: a text set on a verb, or anomalies set on an
// article, do not reach the term.
Term part_to_term(const Part& part) {
  const char* name = kNames[static_cast<std::size_t>(part.kind)];
  if (part_has_list(part.kind)) {
    facts::TermList items;
    for (int x : part.anomalies) items.push_back(Term::integer(x));
    // The list is written even when empty, since part_from_term requires exactly one argument for
    // these kinds.
    return Term::compound(name, {Term::list(std::move(items))});
  }
  if (part_has_text(part.kind)) return Term::compound(name, {Term::str(part.text)});
  return Term::compound(name);
}

std::optional<Part> part_from_term(const Term& term) {
  if (!term.is(TermKind::Compound)) return std::nullopt;
  const auto kind = part_kind_named(term.name());
  if (!kind) return std::nullopt;
  const auto& args = term.args();
  if (part_has_list(*kind)) {
    if (args.size() != 1 || !args[0].is(TermKind::List)) return std::nullopt;
    AnomalyList list;
    for (const Term& t : args[0].items()) {
      // One item that is no integer refuses the whole part, so a damaged list is not read as a
      // shorter one.
      if (!t.is(TermKind::Int)) return std::nullopt;
      list.push_back(static_cast<int>(t.as_int()));
    }
    return Part{*kind, std::move(list), {}};
  }
  if (part_has_text(*kind)) {
    if (args.size() != 1 || !args[0].is(TermKind::Str)) return std::nullopt;
    return Part{*kind, {}, args[0].text()};
  }
  if (!args.empty()) return std::nullopt;
  return Part::simple(*kind);
}

Term anom_to_term(const Anom& a) {
  return Term::compound("a", {Term::str(a.base), part_to_term(a.part), Term::integer(a.form_no),
                              Term::str(a.form)});
}

std::optional<Anom> anom_from_term(const Term& t) {
  // The check for four arguments comes first because the lines below index a[0] to a[3] without
  // looking at the size.
  if (!t.is_compound("a", 4)) return std::nullopt;
  const auto& a = t.args();
  if (!a[0].is(TermKind::Str) || !a[2].is(TermKind::Int) || !a[3].is(TermKind::Str))
    return std::nullopt;
  auto part = part_from_term(a[1]);
  if (!part) return std::nullopt;
  return Anom{a[0].text(), std::move(*part), static_cast<int>(a[2].as_int()), a[3].text()};
}

std::string part_text(const Part& part) { return facts::write_term(part_to_term(part)); }

const std::vector<std::pair<std::string, std::string>>& pronoun_groups() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const std::vector<std::pair<std::string, std::string>> kGroups = {
      {"pers", "personal"},       {"pos", "possessive"},     {"refl", "reflexive"},
      {"demo", "demonstrative"},  {"int", "interrogative"},  {"rel", "relative"},
      {"conj", "conjunctive"},    {"def", "defining"},       {"indef", "indefinite"},
      {"neg", "negative"}};
  return kGroups;
}

// Blanks at the ends and letter case are ignored only for the comparison: " Personal " gives
// "pers", while an unmatched " Foo " comes back with its blanks and capital.
std::string pronoun_group(std::string_view typed) {
  const std::size_t first = typed.find_first_not_of(" \t");
  const std::size_t last = typed.find_last_not_of(" \t");
  // A text of nothing but blanks has no first position, and substr would throw on npos; the empty
  // string used instead matches no group.
  const std::string lower =
      first == std::string_view::npos ? std::string() : core::to_lower(typed.substr(first, last - first + 1));
  for (const auto& [code, name] : pronoun_groups())
    if (lower == code || lower == name) return code;
  return std::string(typed);
}

namespace {

// "2", "2 and 4", "2, 3 and 4".
std::string number_list(const std::vector<int>& numbers) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // The separator goes before each item but the first; for three numbers, i = 1 adds ", " and i
    // = 2, the last, adds " and ".
    if (i > 0) out += i + 1 == numbers.size() ? " and " : ", ";
    out += std::to_string(numbers[i]);
  }
  return out;
}

}  // namespace

std::string part_name(const Part& part) {
  switch (part.kind) {
    case PartKind::v:
    case PartKind::n:
    case PartKind::adj:
    case PartKind::adv: {
      std::string out = part.kind == PartKind::v     ? "verb"
                        : part.kind == PartKind::n   ? "noun"
                        : part.kind == PartKind::adj ? "adjective"
                                                     : "adverb";
      // An entry's range tells its meaning: 0 to 255 is a form that is missing, 256 to 511 an
      // irregular form numbered by the remainder, 512 the doubled consonant. So 258 gives 258 /
      // 256 = 1 and irregular form 2, while a plain 4 gives "without form 4". Entries above 512
      // add nothing to the text.
      std::vector<int> irregular, missing;
      bool doubled = false;
      for (int entry : part.anomalies) {
        if (entry == 512) doubled = true;
        else if (entry / 256 == 1) irregular.push_back(entry % 256);
        else if (entry / 256 == 0) missing.push_back(entry);
      }
      // The stored order of the anomalies does not show: 260 before 258 still reads "2 and 4".
      std::sort(irregular.begin(), irregular.end());
      std::sort(missing.begin(), missing.end());
      if (doubled) out += ", last consonant doubled";
      if (!irregular.empty()) out += (irregular.size() == 1 ? ", irregular form " : ", irregular forms ") + number_list(irregular);
      if (!missing.empty()) out += (missing.size() == 1 ? ", without form " : ", without forms ") + number_list(missing);
      return out;
    }
    case PartKind::art:
      // Articles have their own wording for "def", as the pronoun groups use the same code for
      // "defining".
      if (part.text == "def") return "article (definite)";
      if (part.text == "indef") return "article (indefinite)";
      return part.text.empty() ? "article" : "article (" + part.text + ")";
    case PartKind::pro:
      for (const auto& [code, name] : pronoun_groups())
        if (part.text == code) return "pronoun (" + name + ")";
      // A text that is no group code is shown as it stands.
      return part.text.empty() ? "pronoun" : "pronoun (" + part.text + ")";
    case PartKind::pre: return "preposition";
    case PartKind::c: return "conjunction";
    case PartKind::pt: return "particle";
    case PartKind::unknown: return "not in the dictionary";
  }
  return part_text(part);
}

}  // namespace velmor::lexicon
