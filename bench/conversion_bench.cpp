// Sentence-term conversion over the generated corpus, parsed with the
// started starter dictionary: 100,000 parsed sentences converted to the
// generic term and back, and their stored form encoded to the engine's bytes
// and decoded, each per sentence beside the time to parse the same
// sentences, measured in the same run (the ratio is conversion / parse).
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform_layer/extdb/term_codec.h"
#include "sentence_corpus.h"
#include "term_conversion/conversion.h"
#include "term_conversion/stored_term.h"

namespace {

using namespace velmor::bench;
using velmor::grammar::sent;
using velmor::grammar::SentenceParser;
using velmor::grammar::sterm;
using velmor::grammar::TokSpan;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kConversions = 100000;

std::optional<sterm> statement_term(const sent& x) { return velmor::conv::sent_list(x); }

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ConversionBesideParse(benchmark::State& state) {
  // Static, so the corpus is built on the first call and outlives the parsers, which are
  // constructed from its semantics, its words and each sentence's readings.
  static Corpus corpus;
  // The parsed sentences that have a generic form, and their stored bytes.
  std::vector<std::unique_ptr<SentenceParser>> parsers;
  // Entry k of parsed, generic and bytes belongs to the same sentence, because the three grow
  // together once both checks have passed.
  std::vector<sent> parsed;
  std::vector<sterm> generic;
  std::vector<std::string> bytes;
  for (auto& p : corpus.sentences) {
    // Added before the checks, so parsers[i] stays paired with corpus.sentences[i] even when a
    // sentence is skipped below.
    parsers.push_back(std::make_unique<SentenceParser>(p->readings, corpus.semantics, corpus.words,
                                                       statement_term));
    auto x = parsers.back()->read(TokSpan(p->tokens));
    if (!x) continue;
    auto g = velmor::conv::csent_list(*x);
    if (!g) continue;
    parsed.push_back(*x);
    // The bytes are made while *g still holds its term; the next step moves it away, so the two
    // cannot change places.
    bytes.push_back(velmor::extdb::encode_term(velmor::conv::stored_form(*g)));
    generic.push_back(std::move(*g));
  }
  // The conversion loops pick sentences with k % n, so at least one must have been kept.
  const std::size_t n = parsed.size();
  double parse_s = 0, to_s = 0, from_s = 0, encode_s = 0, decode_s = 0;
  for (auto _ : state) {
    // This pass reads the whole corpus, sentences skipped above included, so its mean is taken
    // over parsers.size() and not over n.
    auto t0 = Clock::now();
    for (std::size_t i = 0; i < parsers.size(); ++i)
      benchmark::DoNotOptimize(parsers[i]->read(TokSpan(corpus.sentences[i]->tokens)));
    parse_s = seconds_since(t0) / static_cast<double>(parsers.size());

    t0 = Clock::now();
    // The index wraps round: with n = 300, each sentence would be converted 333 times and the
    // first 100 once more.
    for (std::size_t k = 0; k < kConversions; ++k)
      benchmark::DoNotOptimize(velmor::conv::csent_list(parsed[k % n]));
    to_s = seconds_since(t0) / kConversions;

    // The argument type picks the overload: a sterm goes back to a sentence here, where the loop
    // before passed a sent.
    t0 = Clock::now();
    for (std::size_t k = 0; k < kConversions; ++k)
      benchmark::DoNotOptimize(velmor::conv::csent_list(generic[k % n]));
    from_s = seconds_since(t0) / kConversions;

    // Building the stored form counts as part of encoding, and undoing it as part of decoding, so
    // both figures cover the whole way between generic term and bytes.
    t0 = Clock::now();
    for (std::size_t k = 0; k < kConversions; ++k)
      benchmark::DoNotOptimize(velmor::extdb::encode_term(velmor::conv::stored_form(generic[k % n])));
    encode_s = seconds_since(t0) / kConversions;

    t0 = Clock::now();
    for (std::size_t k = 0; k < kConversions; ++k)
      benchmark::DoNotOptimize(velmor::conv::from_stored_form(velmor::extdb::decode_term(bytes[k % n])));
    decode_s = seconds_since(t0) / kConversions;
  }
  state.counters["sentences"] = static_cast<double>(n);
  state.counters["parse_us"] = parse_s * 1e6;
  state.counters["to_generic_us"] = to_s * 1e6;
  state.counters["from_generic_us"] = from_s * 1e6;
  state.counters["encode_us"] = encode_s * 1e6;
  state.counters["decode_us"] = decode_s * 1e6;
  // Both sides are seconds per sentence, so 0.1 means that a conversion costs a tenth of a parse.
  state.counters["to_generic/parse"] = to_s / parse_s;
  state.counters["from_generic/parse"] = from_s / parse_s;
  state.counters["encode/parse"] = encode_s / parse_s;
  state.counters["decode/parse"] = decode_s / parse_s;
}
// One iteration will do, since each phase repeats its work inside. The time the library prints is
// the sum of all five phases; the per-sentence figures are in the counters.
BENCHMARK(BM_ConversionBesideParse)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
