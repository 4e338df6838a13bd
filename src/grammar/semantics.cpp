// The sentence term as a field of the semantics facts.
#include "grammar/semantics.h"

#include "grammar/term_codec.h"

namespace velmor::facts {

Term FieldCodec<grammar::sterm>::to_term(const grammar::sterm& v) { return grammar::codec::encode(v); }

grammar::sterm FieldCodec<grammar::sterm>::from_term(const Term& t) {
  grammar::sterm s;
  if (!grammar::codec::decode(t, s, 0)) throw ConversionError("not a term of a sentence: " + describe_term(t));
  return s;
}

}  // namespace velmor::facts
