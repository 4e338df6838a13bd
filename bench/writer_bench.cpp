// Writing stored facts as English beside reading the same sentences: a few
// thousand statements made of the starter dictionary's words are read once
// into sentence terms; then 100,000 of those terms are written back as
// English, and the same sentences are tokenized and parsed, in the same
// run. Prints both times per sentence and their ratio; never fails.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "english_writer/english_writer.h"
#include "grammar/parse.h"
#include "grammar/tokenizer.h"
#include "term_conversion/conversion.h"
#include "starter_words.h"

namespace {

using velmor::bench::StarterWords;
using namespace velmor;

// Statements as they are stored: every tense, negation, the passive, lists
// and prepositional phrases.
std::vector<std::string> statements() {
  const char* const names[] = {"John", "Mary", "Ann", "Bob", "Peter"};
  const char* const nouns[] = {"book", "table", "letter", "house", "garden", "car", "door", "box"};
  struct Verb {
    const char *inf, *third, *past, *part;
  };
  const Verb verbs[] = {{"like", "likes", "liked", "liked"}, {"see", "sees", "saw", "seen"},
                        {"buy", "buys", "bought", "bought"}, {"sell", "sells", "sold", "sold"},
                        {"find", "finds", "found", "found"}, {"open", "opens", "opened", "opened"}};
  std::vector<std::string> out;
  for (const char* n : names)
    for (const char* o : nouns)
      for (const Verb& v : verbs) {
        const std::string N = n, O = o;
        out.push_back(N + " " + v.third + " the " + O + ".");
        out.push_back(N + " " + v.past + " the " + O + " in the garden yesterday.");
        out.push_back(N + " will " + v.inf + " the " + O + " and the box.");
        out.push_back(N + " does not " + v.inf + " the " + O + ".");
        out.push_back("the " + O + " was " + v.part + " by " + N + ".");
        out.push_back(N + " and Mary " + v.inf + " the big " + O + " of the house.");
      }
  return out;
}

// The parser's converter of statements inside logical expressions, as the
// program wires it.
std::optional<grammar::sterm> statement_term(const grammar::sent& x) { return conv::sent_list(x); }

struct Facts {
  StarterWords words;
  grammar::Semantics semantics;
  core::OutputRouter nowhere;  // where the tokenizer's reports go
  std::vector<std::string> texts;
  std::vector<grammar::sent> terms;

  Facts() {
    grammar::SentenceReadings readings;
    for (auto& text : statements()) {
      readings.clear_tw();
      auto toks = grammar::tokl(0, text, words, readings, nowhere);
      if (!toks.ok()) continue;
      grammar::SentenceParser parser(readings, semantics, words, statement_term);
      if (auto s = parser.read(grammar::TokSpan(toks.tokens))) {
        texts.push_back(text);
        terms.push_back(std::move(*s));
      }
    }
  }
};

void BM_WriteBesideParse(benchmark::State& state) {
  Facts facts;
  english::NoWordValues values;
  english::EnglishWriter writer(facts.words, values);
  constexpr std::size_t kFacts = 100000;
  using clock = std::chrono::steady_clock;
  double write_ns = 0, parse_ns = 0;
  std::size_t written = 0, parsed = 0;
  for (auto _ : state) {
    written = 0;
    auto t0 = clock::now();
    for (std::size_t k = 0; k < kFacts; ++k) {
      auto text = writer.write_sent(facts.terms[k % facts.terms.size()]);
      written += text ? 1 : 0;
      benchmark::DoNotOptimize(text);
    }
    auto t1 = clock::now();
    // The reading side: tokenizing and parsing each sentence, as the
    // dialogue reads it, over the distinct sentences once.
    parsed = 0;
    grammar::SentenceReadings readings;
    grammar::SentenceParser parser(readings, facts.semantics, facts.words, statement_term);
    for (const auto& text : facts.texts) {
      readings.clear_tw();
      auto toks = grammar::tokl(0, text, facts.words, readings, facts.nowhere);
      auto s = parser.read(grammar::TokSpan(toks.tokens));
      parsed += s ? 1 : 0;
    }
    auto t2 = clock::now();
    write_ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / kFacts;
    parse_ns = std::chrono::duration<double, std::nano>(t2 - t1).count() / facts.texts.size();
  }
  state.counters["facts_written"] = static_cast<double>(written);
  state.counters["distinct_sentences"] = static_cast<double>(facts.texts.size());
  state.counters["sentences_parsed"] = static_cast<double>(parsed);
  state.counters["write_us_per_sentence"] = write_ns / 1000;
  state.counters["parse_us_per_sentence"] = parse_ns / 1000;
  // How many sentences are written in the time one is read.
  state.counters["parse_to_write_ratio"] = write_ns > 0 ? parse_ns / write_ns : 0;
}
BENCHMARK(BM_WriteBesideParse)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
