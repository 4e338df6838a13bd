// The cheapest mathematical built-in, #sin, called 100,000 times through
// the dispatcher (the argument made and the heap reset each pass, as a
// compiled cycle of a rule does), beside the same loop in SWI-Prolog
// ("X is sin(Y)" 100,000 times, timed inside swipl, so that its start-up
// does not count). Prints both times and their ratio; never fails.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app_shell/program.h"
#include "knowledge_base/engine_term.h"
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/questions.h"
#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPasses = 100000;

// The loop SWI-Prolog runs: it prints the seconds the loop took.
constexpr const char* kPrologLoop =
    "swipl -q -g \"assertz((loop(0) :- !)), "
    "assertz((loop(N) :- Y is N * 0.00001, X is sin(Y), X > -2, N1 is N - 1, loop(N1))), "
    "statistics(cputime, T0), loop(100000), statistics(cputime, T1), "
    "D is T1 - T0, format('~15f~n', [D])\" -t halt 2>/dev/null";

void BM_sin_100k_velmor(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("velmor-builtins-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  {
    velmor::gui::Gui gui;
    velmor::gui::ScriptedQuestions dialogs;
    gui.use(&dialogs);
    velmor::shell::ProgramOptions options;
    options.folder = folder;
    velmor::shell::Program program(gui, options);
    velmor::builtins::Builtins& b = program.builtins();
    velmor::kb::Heap h;
    double sum = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      for (int n = kPasses; n > 0; --n) {
        const velmor::kb::Heap::Mark m = h.mark();
        const velmor::kb::term arg = h.real_term(n * 0.00001);
        const auto r = b.call(h, "sin", h.list(std::span(&arg, 1)));
        sum += h.real_of(h.deref(h.field(*r, 0)));
        h.undo(m);
      }
      state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    benchmark::DoNotOptimize(sum);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_sin_100k_velmor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_sin_100k_swipl(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(kPrologLoop, "r"), pclose);
    double seconds = -1;
    if (!p || std::fscanf(p.get(), "%lf", &seconds) != 1 || seconds < 0) {
      state.SkipWithError("swipl is not installed or failed (Debian package swi-prolog-nox)");
      return;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_sin_100k_swipl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("velmor", "swipl", "100,000 calls of #sin: ours, SWI-Prolog's, ratio");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
