// The cheapest mathematical built-in, #sin, 100,000 times:
//  - in a compiled cycle run through GO of the real program (headless): a
//    chain recorded with "compile to" whose cycle counts @I from 1 to
//    100,000 and proves the condition 2 > #sin(@I) on each pass; beside the
//    same cycle without the call, so that the call's share shows;
//  - through the dispatcher alone, the argument made and the heap reset
//    each pass, as a proof does;
// each beside the same loop in SWI-Prolog (timed inside swipl, so that its
// start-up does not count). Prints the times and their ratios; never fails.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "builtins/builtins.h"
#include "builtins/engine_link.h"
#include "headless_program.h"
#include "knowledge_base/engine_term.h"
#include "platform_layer/gui/gui.h"
#include "ratio_reporter.h"

namespace {

using namespace velmor;

constexpr int kPasses = 100000;

// SWI-Prolog's loop over N from 100,000 down, with or without X is sin(Y)
// and its test; it prints the seconds the loop took.
std::string prolog_loop(bool with_sin) {
  const std::string body = with_sin ? "Y is N * 1.0, X is sin(Y), X < 2, " : "";
  return "swipl -q -g \"assertz((loop(0) :- !)), assertz((loop(N) :- " + body +
         "N1 is N - 1, loop(N1))), statistics(cputime, T0), loop(" + std::to_string(kPasses) +
         "), statistics(cputime, T1), D is T1 - T0, format('~15f~n', [D])\" -t halt 2>/dev/null";
}

// The command text that records the cycle into the chain `name`: @I from 1
// while @I < last + 1, with `condition` as its second condition when given,
// and `body` as its steps.
std::string compiled_cycle(const std::string& name, int last, const std::string& condition,
                           const std::string& body = "") {
  return "block: \"compile to\" \"" + name + "\". start block: \"cycle\"; \"@i\"; \"1\"; \"1\"; @I < " +
         std::to_string(last + 1) + condition + ". " + body + "end block: \"cycle\"; \"@I\". end block: \"compile\".";
}

// The run of a compiled chain `kPasses` passes long, timed: `condition` is
// the cycle's second condition ("" for none). Before timing, a three-pass
// copy that writes its counter shows that the cycle and its condition work.
void cycle_bench(benchmark::State& state, const std::string& condition) {
  bench::HeadlessProgram p("builtins-bench");
  p.go(compiled_cycle("check", 3, condition, "write: dogs have @I legs. "));
  p.go("run: \"check\".");
  const std::string shown = p.program().main_window()->messageWindow()->text();
  if (shown.find(" dogs have 3 legs.") == std::string::npos || shown.find(" dogs have 4 legs.") != std::string::npos) {
    const std::string said =
        "the three-pass cycle did not run as written:" + shown.substr(shown.size() > 200 ? shown.size() - 200 : 0);
    state.SkipWithError(said.c_str());
    return;
  }
  p.go(compiled_cycle("passes", kPasses, condition));
  for (auto _ : state) state.SetIterationTime(p.go("run: \"passes\"."));
}

void BM_sin_cycle_100k_velmor(benchmark::State& state) { cycle_bench(state, "; 2 > #sin(@I)"); }
BENCHMARK(BM_sin_cycle_100k_velmor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_bare_cycle_100k_velmor(benchmark::State& state) { cycle_bench(state, ""); }
BENCHMARK(BM_bare_cycle_100k_velmor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_sin_dispatcher_100k_velmor(benchmark::State& state) {
  bench::HeadlessProgram p("builtins-bench");
  builtins::Builtins& b = p.program().builtins;
  kb::Heap h;
  double sum = 0;
  for (auto _ : state) {
    const auto start = bench::Clock::now();
    for (int n = kPasses; n > 0; --n) {
      const kb::Heap::Mark m = h.mark();
      const kb::term arg = h.real_term(n * 1.0);
      const auto r = b.call(h, "sin", h.list(std::span(&arg, 1)));
      sum += h.real_of(h.deref(h.field(*r, 0)));
      h.undo(m);
    }
    state.SetIterationTime(bench::seconds_since(start));
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_sin_dispatcher_100k_velmor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void swipl_bench(benchmark::State& state, bool with_sin) {
  const std::string command = prolog_loop(with_sin);
  for (auto _ : state) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    double seconds = -1;
    if (!p || std::fscanf(p.get(), "%lf", &seconds) != 1 || seconds < 0) {
      state.SkipWithError("swipl is not installed or failed (Debian package swi-prolog-nox)");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

// The same Prolog loop is the peer of the cycle and of the dispatcher.
void BM_sin_cycle_100k_swipl(benchmark::State& state) { swipl_bench(state, true); }
BENCHMARK(BM_sin_cycle_100k_swipl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_bare_cycle_100k_swipl(benchmark::State& state) { swipl_bench(state, false); }
BENCHMARK(BM_bare_cycle_100k_swipl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_sin_dispatcher_100k_swipl(benchmark::State& state) { swipl_bench(state, true); }
BENCHMARK(BM_sin_dispatcher_100k_swipl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("velmor", "swipl",
                         "100,000 passes with #sin (a compiled cycle through GO, the same cycle without the call,"
                         " the dispatcher alone): ours, SWI-Prolog's loop, ratio");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
