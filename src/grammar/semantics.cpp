// The sentence term as a field of the semantics facts, and the members of
// the semantics store.
#include "grammar/semantics.h"

#include "grammar/sterm.h"

namespace velmor::facts {

Term FieldCodec<grammar::sterm>::to_term(const grammar::sterm& v) { return grammar::to_facts(v); }

grammar::sterm FieldCodec<grammar::sterm>::from_term(const Term& t) {
  auto s = grammar::from_facts<grammar::sterm>(t);
  if (!s) throw ConversionError("not a term of a sentence: " + describe_term(t));
  return std::move(*s);
}

}  // namespace velmor::facts

namespace velmor {
template class facts::FactStore<VELMOR_SEMANTICS_KINDS>;
}  // namespace velmor
