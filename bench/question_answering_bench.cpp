// Question answering over a knowledge base of generated facts, beside the
// same queries in SWI-Prolog over the same facts (timed inside swipl, so
// that its start-up does not count), with the ratio:
//   - "Whom does John like?" with 1,000, 10,000 and 100,000 answers, each
//     written to the answer file (the time to the last line; the growth of
//     the peak resident memory over the answers is printed, which stays flat
//     as one solution is held at a time);
//   - "How many books did John buy?" over 10,000 facts (their sum);
//   - "What do you know about John?" over 1,000, 10,000 and 100,000 facts, a
//     tenth of them about John (the constant, microseconds per fact, is
//     printed for each size: it stays the same as the knowledge base grows).
// Build in Release; never fails. This file holds SWI-Prolog's side and
// main(); ours is in question_answering_ours.cpp.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "question_answering_bench.h"
#include "ratio_reporter.h"

namespace {

// ---- The peer --------------------------------------------------------------------

// Runs `goal` in swipl after `setup` and gives the CPU seconds the goal took.
double swipl_seconds(const std::string& setup, const std::string& goal) {
  const std::string cmd = "swipl -q -g \"" + setup + ", statistics(cputime, T0), (" + goal +
                          "), statistics(cputime, T1), D is T1 - T0, format('~15f~n', [D])\" -t halt 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  double seconds = -1;
  if (!p || std::fscanf(p.get(), "%lf", &seconds) != 1) return -1;
  return seconds;
}

// Gives the mean seconds of one iteration.
double peer(benchmark::State& state, const std::string& setup, const std::string& goal) {
  double total = 0;
  for (auto _ : state) {
    const double s = swipl_seconds(setup, goal);
    if (s < 0) {
      state.SkipWithError("swipl is not installed or failed (Debian package swi-prolog-nox)");
      return 0;
    }
    state.SetIterationTime(s);
    total += s;
  }
  return state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
}

// Each answer written as its English line to a file, as ours are.
void BM_wh_answers_swipl(benchmark::State& state) {
  const std::string last = std::to_string(state.range(0) - 1);
  peer(state, "forall(between(0, " + last + ", I), (atom_concat(p, I, P), assertz(likes(john, P))))",
       "open('/dev/null', write, S), forall(likes(john, X), format(S, ' John likes ~w.~n', [X])), close(S)");
}
BENCHMARK(BM_wh_answers_swipl)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_amount_10k_swipl(benchmark::State& state) {
  peer(state, "forall(between(0, 9999, I), (N is I mod 7 + 1, assertz(bought(john, N, books))))",
       "aggregate_all(sum(N), bought(john, N, books), T), format(atom(_), ' John bought ~w books.~n', [T])");
}
BENCHMARK(BM_amount_10k_swipl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Every fact walked, each one that names john in either place written.
void BM_know_about_swipl(benchmark::State& state) {
  const std::string n = std::to_string(state.range(0) - 1);
  const double seconds = peer(state,
       "forall(between(0, " + n + ", I), ((I mod 10 =:= 0 -> A = john ; atom_concat(p, I, A)), "
       "atom_concat(q, I, B), assertz(likes(A, B))))",
       "open('/dev/null', write, S), forall((likes(A, B), (A == john ; B == john)), "
       "format(S, ' ~w likes ~w.~n', [A, B])), close(S)");
  per_fact(state, seconds, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_know_about_swipl)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("velmor", "swipl", "Question answering: ours, SWI-Prolog's, ratio");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
