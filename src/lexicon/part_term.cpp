// Conversions of parts and irregular-form records to stored terms and text.
#include "lexicon/part_term.h"

#include <array>

#include "platform_layer/facts/term_text.h"

namespace velmor::lexicon {

namespace {

using facts::Term;
using facts::TermKind;

constexpr std::array<const char*, 10> kNames = {"v",   "n",   "adj", "art", "pro",
                                                "adv", "pre", "c",   "pt",  "unknown"};

bool has_list(PartKind k) {
  return k == PartKind::v || k == PartKind::n || k == PartKind::adj || k == PartKind::adv;
}
bool has_text(PartKind k) { return k == PartKind::art || k == PartKind::pro; }

}  // namespace

Term part_to_term(const Part& part) {
  const char* name = kNames[static_cast<std::size_t>(part.kind)];
  if (has_list(part.kind)) {
    facts::TermList items;
    for (int x : part.anomalies) items.push_back(Term::integer(x));
    return Term::compound(name, {Term::list(std::move(items))});
  }
  if (has_text(part.kind)) return Term::compound(name, {Term::str(part.text)});
  return Term::compound(name);
}

std::optional<Part> part_from_term(const Term& term) {
  if (!term.is(TermKind::Compound)) return std::nullopt;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (term.name() != kNames[i]) continue;
    auto kind = static_cast<PartKind>(i);
    const auto& args = term.args();
    if (has_list(kind)) {
      if (args.size() != 1 || !args[0].is(TermKind::List)) return std::nullopt;
      AnomalyList list;
      for (const Term& t : args[0].items()) {
        if (!t.is(TermKind::Int)) return std::nullopt;
        list.push_back(static_cast<int>(t.as_int()));
      }
      return Part{kind, std::move(list), {}};
    }
    if (has_text(kind)) {
      if (args.size() != 1 || !args[0].is(TermKind::Str)) return std::nullopt;
      return Part{kind, {}, args[0].text()};
    }
    if (!args.empty()) return std::nullopt;
    return Part::simple(kind);
  }
  return std::nullopt;
}

Term anom_to_term(const Anom& a) {
  return Term::compound("a", {Term::str(a.base), part_to_term(a.part), Term::integer(a.form_no),
                              Term::str(a.form)});
}

std::optional<Anom> anom_from_term(const Term& t) {
  if (!t.is_compound("a", 4)) return std::nullopt;
  const auto& a = t.args();
  if (!a[0].is(TermKind::Str) || !a[2].is(TermKind::Int) || !a[3].is(TermKind::Str))
    return std::nullopt;
  auto part = part_from_term(a[1]);
  if (!part) return std::nullopt;
  return Anom{a[0].text(), std::move(*part), static_cast<int>(a[2].as_int()), a[3].text()};
}

std::string part_text(const Part& part) { return facts::write_term(part_to_term(part)); }

}  // namespace velmor::lexicon
