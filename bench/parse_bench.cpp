// The sentence grammar over a generated corpus: a few thousand sentences of
// every kind (statements, orders, the general and the fourteen special
// questions, commands, assignments, logical expressions, compounds and a few
// unreadable ones), tokenized once with the starter dictionary and parsed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "grammar/hostile_inputs.h"
#include "grammar/phrase_fixture.h"
#include "sentence_corpus.h"
#include "term_conversion/conversion.h"

namespace {

using namespace velmor::bench;
using velmor::grammar::SentenceParser;
using velmor::grammar::TokSpan;

// Statements inside logical expressions read, as in the program.
std::optional<velmor::grammar::sterm> statement_term(const velmor::grammar::sent& x) {
  return velmor::conv::sent_list(x);
}

Corpus& corpus() {
  static Corpus c;
  return c;
}

// Every sentence parsed once per iteration; each sentence has its own parser
// over its own reading cache, built outside the timed loop.
void BM_Parse(benchmark::State& state) {
  auto& c = corpus();
  std::vector<std::unique_ptr<SentenceParser>> parsers;
  for (auto& p : c.sentences)
    parsers.push_back(std::make_unique<SentenceParser>(p->readings, c.semantics, c.words, statement_term));
  velmor::core::OutputRouter no_output;  // with no sink set, the report is dropped
  std::size_t read = 0;
  for (auto _ : state) {
    read = 0;
    for (std::size_t i = 0; i < c.sentences.size(); ++i) {
      auto r = parsers[i]->parse(TokSpan(c.sentences[i]->tokens), no_output);
      read += r.ok() ? 1 : 0;
    }
  }
  const double n = static_cast<double>(c.sentences.size());
  state.counters["sentences"] = n;
  state.counters["read"] = static_cast<double>(read);
  state.counters["unknown_words"] = static_cast<double>(c.unknown);
  state.counters["sentences_per_second"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

// The slowest single sentence of the corpus, timed one by one.
void BM_SlowestSentence(benchmark::State& state) {
  auto& c = corpus();
  velmor::core::OutputRouter no_output;  // with no sink set, the report is dropped
  double slowest_ms = 0;
  std::string slowest;
  for (auto _ : state) {
    for (auto& p : c.sentences) {
      SentenceParser parser(p->readings, c.semantics, c.words, statement_term);
      const auto t0 = std::chrono::steady_clock::now();
      auto r = parser.parse(TokSpan(p->tokens), no_output);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      benchmark::DoNotOptimize(r.status);
      if (ms > slowest_ms) {
        slowest_ms = ms;
        slowest = p->text;
      }
    }
  }
  state.counters["slowest_ms"] = slowest_ms;
  state.SetLabel(slowest);
}
BENCHMARK(BM_SlowestSentence)->Unit(benchmark::kMillisecond)->Iterations(3);

// The phrase fuzz test's inputs (3,000 random texts and 14 nestings 2,000
// deep) through every phrase kind of the fixture grammar, each reading
// ended by its step or depth bound: the time the whole run takes.
void BM_HostilePhraseInputs(benchmark::State& state) {
  namespace t = velmor::grammar::testing;
  std::vector<std::string> texts = t::random_texts(3000);
  for (std::string& deep : t::deep_texts(2000)) texts.push_back(std::move(deep));
  t::PhraseBench b;
  auto reject = [](TokSpan, const auto&) { return false; };
  std::size_t bounded = 0;
  for (auto _ : state) {
    bounded = 0;
    for (const std::string& text : texts) {
      b.read(text);
      auto& g = b.grammar;
      auto run = [&](auto&& read) {
        g.reset_steps();
        try {
          read();
        } catch (const velmor::grammar::DepthLimitError&) {
          ++bounded;
        } catch (const velmor::grammar::PhraseStepsError&) {
          ++bounded;
        }
      };
      run([&] { g.basic_clause(b.all(), [](TokSpan, const velmor::grammar::sent::s&) { return false; }); });
      run([&] { g.s_nounp(1, b.all(), reject); });
      run([&] { g.s_predp(b.all(), reject); });
      run([&] { g.s_adv_m(b.all(), reject); });
    }
  }
  state.counters["inputs"] = static_cast<double>(texts.size());
  state.counters["readings_ended_by_a_bound"] = static_cast<double>(bounded);
}
BENCHMARK(BM_HostilePhraseInputs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
