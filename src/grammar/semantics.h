// The semantics store: the word equivalences the user states (is0, is, eq0,
// eq, means), read by the word tests and the inference engine, and read
// from and saved to a semantics file ("sem.kbo") as facts text.
#pragma once

#include <string>
#include <string_view>

#include "grammar/sterm.h"
#include "platform_layer/facts/fact_store.h"

namespace velmor::facts {

// A sentence term as a fact field: its facts term (the functors of its
// alternatives). from_term throws ConversionError for a term that is not a
// sentence term.
template <>
struct FieldCodec<grammar::sterm> {
  static Term to_term(const grammar::sterm& v);
  static grammar::sterm from_term(const Term& t);
};

}  // namespace velmor::facts

namespace velmor::grammar {

// is0(Word, Kind): the word is a kind of `kind`.
struct is0 {
  static constexpr std::string_view name = "is0";
  std::string word, kind;
  static constexpr auto fields() { return facts::Fields<&is0::word, &is0::kind>{}; }
};
// is(X, Y): phrase X is a Y.
struct is_ {
  static constexpr std::string_view name = "is";
  sterm x, y;
  static constexpr auto fields() { return facts::Fields<&is_::x, &is_::y>{}; }
};
// eq0(Word1, Word2): the two words are synonyms.
struct eq0 {
  static constexpr std::string_view name = "eq0";
  std::string first, second;
  static constexpr auto fields() { return facts::Fields<&eq0::first, &eq0::second>{}; }
};
// eq(X, Y): the two phrases mean the same.
struct eq {
  static constexpr std::string_view name = "eq";
  sterm x, y;
  static constexpr auto fields() { return facts::Fields<&eq::x, &eq::y>{}; }
};
// means(Word, Kind): a preposition or adverb means a place, a time, ...
struct means {
  static constexpr std::string_view name = "means";
  std::string word, kind;
  static constexpr auto fields() { return facts::Fields<&means::word, &means::kind>{}; }
};

// The five kinds in their save order. Each kind is enumerated in the order
// of adding (add_front puts a fact before all others of its kind), and a
// walk is stable while the store changes under it (facts::FactList). The
// shell owns the instance; consult appends the facts of a semantics file,
// save writes the whole store.
#define VELMOR_SEMANTICS_KINDS grammar::is0, grammar::is_, grammar::eq0, grammar::eq, grammar::means
using Semantics = facts::FactStore<VELMOR_SEMANTICS_KINDS>;

}  // namespace velmor::grammar

// The store's members are compiled once, in semantics.cpp.
namespace velmor {
extern template class facts::FactStore<VELMOR_SEMANTICS_KINDS>;
}  // namespace velmor
