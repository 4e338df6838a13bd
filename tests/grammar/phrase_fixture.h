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
  PhraseBench() {
    auto v = [](std::string base, int form) { return Reading{std::move(base), Part::verb(), form}; };
    auto n = [](std::string base, int form) { return Reading{std::move(base), Part::noun(), form}; };
    auto adj = [](std::string base) { return Reading{std::move(base), Part::adjective(), 1}; };
    auto adv = [](std::string base) { return Reading{std::move(base), Part::adverb(), 1}; };
    auto pre = [](std::string base) { return Reading{std::move(base), Part::simple(PartKind::pre), 1}; };
    auto c = [](std::string base) { return Reading{std::move(base), Part::simple(PartKind::c), 1}; };
    auto pro = [](std::string base, std::string group) {
      return Reading{base, Part::pronoun(std::move(group)), 1};
    };
    auto& w = dict.words;
    for (const char* x : {"man", "house", "roof", "car", "letter", "book", "garden", "noon",
                          "lake", "rain", "wall", "stone", "table", "mat", "bird", "boy",
                          "time", "street"})
      w[x] = {n(x, 1)};
    for (auto [s, b] : {std::pair{"apples", "apple"}, {"balls", "ball"}, {"books", "book"},
                        {"cats", "cat"}, {"cars", "car"}})
      w[s] = {n(b, 2)};
    w["fish"] = {n("fish", 1), v("fish", 1)};
    for (const char* x : {"swim", "eat", "go", "come", "like", "know", "sell", "give", "live",
                          "work", "read", "write", "walk"})
      w[x] = {v(x, 1)};
    w["swims"] = {v("swim", 5)};
    w["swimming"] = {v("swim", 3)};
    w["reading"] = {v("read", 3)};
    w["eaten"] = {v("eat", 4)};
    w["written"] = {v("write", 4)};
    w["sold"] = {v("sell", 2), v("sell", 4)};
    w["given"] = {v("give", 4)};
    w["likes"] = {v("like", 5)};
    w["gives"] = {v("give", 5)};
    w["lives"] = {v("live", 5), n("life", 2)};
    w["works"] = {v("work", 5), n("work", 2)};
    w["reads"] = {v("read", 5)};
    w["came"] = {v("come", 2)};
    w["will"] = {v("will", 1)};
    w["can"] = {v("can", 1)};
    w["must"] = {v("must", 1)};
    w["was"] = {v("be", 2), v("be", 8)};
    w["were"] = {v("be", 9)};
    w["be"] = {v("be", 1)};
    w["do"] = {v("do", 1)};
    w["did"] = {v("do", 2)};
    w["have"] = {v("have", 1)};
    for (const char* x : {"big", "happy", "red", "tall", "long"}) w[x] = {adj(x)};
    w["ill"] = {adj("ill"), n("ill", 1)};
    for (const char* x : {"often", "quickly", "here", "there", "soon", "now", "yesterday"})
      w[x] = {adv(x)};
    for (const char* x : {"at", "in", "on", "by", "of", "with", "for", "after", "before"})
      w[x] = {pre(x)};
    for (const char* x : {"because", "when", "whether", "though", "but", "where", "wherever", "despite"})
      w[x] = {c(x)};
    w["when"].push_back(pro("when", "rel"));
    w["where"].push_back(pro("where", "rel"));
    for (const char* x : {"i", "me", "she", "it", "we", "us", "you", "they", "them"})
      w[x] = {pro(x, "pers")};
    w["whom"] = {pro("whom", "rel")};
    w["which"] = {pro("which", "rel")};
    w["everybody"] = {pro("everybody", "indef")};
    w["any"] = {pro("any", "indef")};
    w["tu"] = {{"tu", Part::simple(PartKind::pt), 1}};
    w["that"].push_back(c("that"));
    w["spite"] = {n("spite", 1)};
    w["order"] = {n("order", 1)};
  }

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
