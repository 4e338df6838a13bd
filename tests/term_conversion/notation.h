// Terms for the tests written in the facts notation, as the sentence and
// generic terms print: typed<nounp1>("n(n,w(\"dog\",\"dog\",n([]),1),n)"),
// generic("c(\"np1\",[a(\"n\"),v(\"X\"),a(\"n\")])").
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "grammar/sentence_term.h"
#include "grammar/sterm.h"
#include "term_conversion/conversion.h"
#include "platform_layer/facts/term_text.h"

namespace velmor::conv::testing {

using grammar::sterm;

template <class T>
T typed(const std::string& text) {
  auto x = grammar::from_facts<T>(facts::read_term(text));
  EXPECT_TRUE(x.has_value()) << "not a term of its type: " << text;
  return x.value_or(T{});
}

inline sterm generic(const std::string& text) { return typed<sterm>(text); }

// The notation of a sentence part: its wrapper around the part's notation.
inline std::string to_text(const sentterm& x) {
  return std::visit(
      [](const auto& alt) { return std::string(alt.kFunctor) + "(" + grammar::to_text(alt.x) + ")"; },
      x.alt);
}
using grammar::to_text;

// The notation of a conversion's result, or "fails".
template <class T>
std::string text(const std::optional<T>& x) {
  return x ? to_text(*x) : std::string("fails");
}

}  // namespace velmor::conv::testing
