// Question answering of the program over generated facts, our side of
// question_answering_bench (the peer and main() are in
// question_answering_bench.cpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app_shell/program.h"
#include "grammar/sentence_term.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/output.h"
#include "platform_layer/facts/term_text.h"
#include "question_answering/question_answering.h"
#include "question_answering_bench.h"
#include "term_conversion/conversion.h"

using namespace velmor;

namespace {

grammar::sent sent_of(const std::string& text) { return *grammar::from_facts<grammar::sent>(facts::read_term(text)); }

}  // namespace

void Bench::store(const std::string& s) {
  program.kb.insert_kb(1, "general", *conv::sent_list(sent_of(s)), grammar::sterm::a{"true"});
}

namespace {

std::string name_np(const std::string& upper) { return "n(n,p([\"" + upper + "\"]),n)"; }
std::string nps(const std::string& np) { return "n(ml(0,ll(\"\"," + np + ",n)))"; }
// Subject, verb word, object phrase (or n), sentence type.
std::string sentence(const std::string& subject, const std::string& verb, const std::string& object,
                     const std::string& type) {
  return "s(s(" + nps(subject) + "),p(vp(ml(0,ll(\"\",vp(" + verb + "," + object + ",n,n,n),n)))),"
         + type + ")";
}
const std::string kLikes = R"(w("likes","like",v([]),5))";
const std::string kBought = R"(w("bought","buy",v([258,260]),2))";
std::string books(const std::string& det) { return "d(" + nps("n(" + det + ",w(\"books\",\"book\",n([]),2),n)") + ")"; }

// The peak resident memory of the process in KiB (VmHWM), and its reset to
// the memory resident now, so that the peak of one stretch can be read.
long peak_rss_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}
long rss_kb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Times each iteration of f; gives the mean seconds of one.
template <class F>
double timed(benchmark::State& state, F&& f) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(t);
    total += t;
  }
  return state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
}

// The peak memory over the answers is printed beside the memory resident
// before them: it stays the same however many answers stream out.
void BM_wh_answers_velmor(benchmark::State& state) {
  Bench b;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) b.store(sentence(name_np("JOHN"), kLikes, "d(" + nps(name_np("P" + std::to_string(i))) + ")", "s(\"n\")"));
  const grammar::sent q = sent_of(sentence(name_np("JOHN"), kLikes, "f(\"Whom\")", "q(\"do\")"));
  b.stored();
  const long before = rss_kb();
  reset_peak_rss();
  timed(state, [&] { b.qa.query_kb(b.program.dialogue, q); });
  state.counters["peak_growth_kb"] = static_cast<double>(peak_rss_kb() - before);
}
BENCHMARK(BM_wh_answers_velmor)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_amount_10k_velmor(benchmark::State& state) {
  Bench b;
  for (int i = 0; i < 10000; ++i)
    b.store(sentence(name_np("JOHN"), kBought, books("d(ml(0,ll(\"\",i(" + std::to_string(i % 7 + 1) + "),n)))"), "s(\"n\")"));
  const grammar::sent q = sent_of(sentence(name_np("JOHN"), kBought, books("f(\"Many\")"), "q(\"doa\")"));
  b.stored();
  timed(state, [&] { b.qa.query_kb(b.program.dialogue, q); });
}
BENCHMARK(BM_amount_10k_velmor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_know_about_velmor(benchmark::State& state) {
  Bench b;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i)
    b.store(sentence(name_np(i % 10 == 0 ? "JOHN" : "P" + std::to_string(i)), kLikes,
                     "d(" + nps(name_np("Q" + std::to_string(i))) + ")", "s(\"n\")"));
  const grammar::nounp1 john = *grammar::from_facts<grammar::nounp1>(facts::read_term(name_np("JOHN")));
  core::OutputRouter& out = b.output;
  b.stored();
  std::size_t lines = 0;
  const double seconds = timed(state, [&] {
    core::StringSink sink;
    core::OutputScope to(out, sink);
    b.qa.know_about(john);
    lines = static_cast<std::size_t>(std::count(sink.text().begin(), sink.text().end(), '\n'));
  });
  per_fact(state, seconds, n);
  // The facts written, a tenth of n: a walk that found none would be timed
  // for nothing.
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_know_about_velmor)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
