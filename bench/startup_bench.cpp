// Start-up and shutdown of the program instance: a fresh folder each round,
// the starter files copied from the shipped data, the main window created
// offscreen, then File > Exit. Prints the time of one whole round; the
// target is under 0.5 s.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "app_shell/program.h"
#include "platform_layer/gui/gui.h"
#include "program_state/program_state.h"

namespace {

namespace fs = std::filesystem;

void BM_StartAndQuit(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / ("velmor-startup-" + std::to_string(std::random_device{}()));
  int round = 0;
  for (auto _ : state) {
    const fs::path folder = root / std::to_string(round++);
    fs::create_directories(folder);
    velmor::gui::Gui gui;
    velmor::gui::ScriptedQuestions dialogs;  // nothing is asked; a question would fail loudly
    gui.use(&dialogs);
    velmor::shell::ProgramOptions options;
    options.folder = folder;
    options.data_dir = fs::path(VELMOR_DATA_DIR);
    velmor::shell::Program program(gui, options);
    program.start();
    QCoreApplication::processEvents();
    program.main_window()->send(velmor::gui::Event::menu(10080));  // File > Exit
    benchmark::DoNotOptimize(program.state.main_facts.count<velmor::state::exe_dir>());
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}
BENCHMARK(BM_StartAndQuit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
