// Tokenizing and reading the phrases of typical sentences, and a 30-token
// sentence that no rule accepts.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "grammar/expression.h"
#include "grammar/phrase_grammar.h"
#include "grammar/tokenizer.h"

namespace {

using velmor::grammar::DepthBudget;
using velmor::grammar::ExpressionParser;
using velmor::grammar::PhraseGrammar;
using velmor::grammar::Semantics;
using velmor::grammar::SentenceReadings;
using velmor::grammar::TokSpan;
using velmor::lexicon::Part;
using velmor::lexicon::PartKind;
using velmor::lexicon::Reading;

// A fixed word list held in memory, so a run depends on no dictionary file. The map is filled once
// in the constructor and not changed afterwards, which keeps the references that lookup hands out
// valid for as long as the object lives.
class BenchWords : public velmor::grammar::WordSource {
 public:
  BenchWords() {
    auto n = [](const char* b, int f) { return Reading{b, Part::noun(), f}; };
    auto v = [](const char* b, int f) { return Reading{b, Part::verb(), f}; };
    for (const char* x : {"dog", "cat", "man", "house", "garden", "book", "table", "letter", "car"})
      words_[x] = {n(x, 1)};
    words_["dogs"] = {n("dog", 2)};
    words_["books"] = {n("book", 2)};
    words_["likes"] = {v("like", 5)};
    words_["like"] = {v("like", 1)};
    // Two readings under one spelling, a verb and a noun, so the choice between them falls to the
    // grammar when it reads "a big dog lives in the house".
    words_["lives"] = {v("live", 5), n("life", 2)};
    words_["reads"] = {v("read", 5)};
    words_["gives"] = {v("give", 5)};
    words_["is"] = {v("be", 5)};
    words_["are"] = {v("be", 7)};
    words_["was"] = {v("be", 2), v("be", 8)};
    words_["written"] = {v("write", 4)};
    words_["swim"] = {v("swim", 1)};
    words_["can"] = {v("can", 1)};
    words_["does"] = {v("do", 5)};
    words_["the"] = {{"the", Part::article("the"), 1}};
    words_["a"] = {{"a", Part::article("a"), 1}};
    words_["big"] = {{"big", Part::adjective(), 1}};
    words_["red"] = {{"red", Part::adjective(), 1}};
    words_["quickly"] = {{"quickly", Part::adverb(), 1}};
    words_["here"] = {{"here", Part::adverb(), 1}};
    for (const char* x : {"in", "on", "to", "by", "of", "with"})
      words_[x] = {{x, Part::simple(PartKind::pre), 1}};
    for (const char* x : {"and", "or", "because"}) words_[x] = {{x, Part::simple(PartKind::c), 1}};
    words_["who"] = {{"who", Part::pronoun("rel"), 1}};
    words_["he"] = {{"he", Part::pronoun("pers"), 1}};
    words_["him"] = {{"him", Part::pronoun("pers"), 1}};
  }
  // The key has to match exactly, case included. An unknown word gives a reference to the shared
  // empty list, not to a temporary, so the caller can hold either result.
  const std::vector<Reading>& lookup(std::string_view w) override {
    auto it = words_.find(std::string(w));
    return it == words_.end() ? none_ : it->second;
  }
  bool add_word(std::string_view) override { return false; }
  bool is_name(std::string_view) override { return false; }

 private:
  std::map<std::string, std::vector<Reading>> words_;
  const std::vector<Reading> none_;
};

// Members are built in the order they are declared: exprs takes budget, and grammar takes
// readings, semantics, budget and the address of exprs, so these have to stay above it. The one
// budget serves both parsers.
struct Reader {
  BenchWords dict;
  SentenceReadings readings;
  Semantics semantics;
  DepthBudget budget;
  ExpressionParser exprs{budget, nullptr};
  PhraseGrammar grammar{readings, semantics, budget, nullptr, &exprs};

  // Tokenizes `text` and reads its first whole clause; false when none.
  bool read(std::string_view text) {
    // One Reader serves many texts, so readings is cleared here and the grammar's steps are reset
    // below, before the next clause is read.
    readings.clear_tw();
    velmor::core::OutputRouter discard;
    auto t = velmor::grammar::tokl(0, text, dict, readings, discard);
    grammar.reset_steps();
    // The callback gets the tokens left after a clause, and its result from tom decides whether
    // that reading is accepted.
    return grammar.basic_clause(TokSpan(t.tokens), [](TokSpan rest, const auto&) {
      return velmor::grammar::tom(rest);
    });
  }
};

const std::vector<std::string> kTypical = {
    "the dog likes the cat.",
    "a big dog lives in the house.",
    "the man who lives here reads books quickly.",
    "he gives a book to the man and to the dog.",
    "the letter was written by him.",
    "he can swim.",
    "he does not like the big, red car.",
    "the dog, the cat and the man are in the garden because he is here.",
};

void BM_TypicalSentences(benchmark::State& state) {
  Reader r;
  std::size_t k = 0, read = 0;
  for (auto _ : state) {
    read += r.read(kTypical[k]) ? 1 : 0;
    k = (k + 1) % kTypical.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  // A share from 0 to 1: if 7 of 8 iterations read their sentence, the counter shows 0.875.
  state.counters["read"] = static_cast<double>(read) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TypicalSentences);

// 30 tokens that give many partial readings and no whole one.
void BM_UnreadableSentence(benchmark::State& state) {
  Reader r;
  std::string text;
  // Five rounds of six words, with no verb among them, and then a preposition with nothing after
  // it.
  for (int i = 0; i < 5; ++i) text += "the big dog of the cat ";
  text += "with";
  for (auto _ : state) benchmark::DoNotOptimize(r.read(text));
}
BENCHMARK(BM_UnreadableSentence)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
