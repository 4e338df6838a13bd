// The first clause reading of a text, for the tests of what is built on the
// phrase rules.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "grammar/phrase_fixture.h"

namespace velmor::grammar::testing {

// The first clause reading of `text` that covers it.
inline sent::s clause(PhraseBench& b, const char* text) {
  b.read(text);
  EXPECT_TRUE(b.ok) << text;
  std::optional<sent::s> out;
  b.grammar.basic_clause(b.all(), [&](TokSpan rest, const sent::s& s) {
    if (!tom(rest)) return false;
    out = s;
    return true;
  });
  EXPECT_TRUE(out.has_value()) << text;
  return out.value_or(sent::s{});
}

}  // namespace velmor::grammar::testing
