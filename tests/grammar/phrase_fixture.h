// The phrase-rule test bench: a fixture dictionary with the words of the
// phrase examples, the tokenizer, the semantics store and the phrase rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "grammar/fixture_words.h"
#include "grammar/phrase_grammar.h"
#include "grammar/tokenizer.h"

namespace velmor::grammar::testing {

class PhraseBench {
 public:
  PhraseBench();  // the words of the phrase examples (phrase_fixture.cpp)

  // Tokenizes `text` into the token list and the reading cache; the step
  // budget starts anew.
  void read(std::string_view text) {
    readings.clear_tw();
    core::OutputRouter discard;
    auto r = tokl(0, text, dict, readings, discard);
    ok = r.ok();
    toks = r.tokens;
    grammar.reset_steps();
  }
  TokSpan all() const { return TokSpan(toks); }

  FixtureWords dict;
  SentenceReadings readings;
  Semantics semantics;
  DepthBudget budget;
  ExpressionParser exprs{budget, nullptr};
  PhraseGrammar grammar{readings, semantics, budget, nullptr, &exprs};
  toklist toks;
  bool ok = false;
};

// One reading of a rule: the phrase in the facts notation and the rest.
struct Reading1 {
  std::string phrase;
  std::string rest;
  friend bool operator==(const Reading1&, const Reading1&) = default;
};

inline std::string rest_text(TokSpan rest) { return to_text(toklist(rest.begin(), rest.end())); }

// Every reading of `rule` in its order (at most `limit`).
template <class T, class Rule>
std::vector<Reading1> readings_of(Rule rule, TokSpan toks, std::size_t limit = 50) {
  std::vector<Reading1> out;
  rule(toks, [&](TokSpan rest, const T& phrase) {
    out.push_back({to_text(phrase), rest_text(rest)});
    return out.size() >= limit;
  });
  return out;
}

// The first reading whose rest is the end of the clause (tom), or "-".
template <class T, class Rule>
std::string whole(Rule rule, TokSpan toks) {
  std::string found = "-";
  rule(toks, [&](TokSpan rest, const T& phrase) {
    if (!tom(rest)) return false;
    found = to_text(phrase);
    return true;
  });
  return found;
}

}  // namespace velmor::grammar::testing
