/*
 * Sets up the whole program in a temporary folder of its own and times runs of text through its
 * Command bar. The constructor starts the program and opens the bar, go depends on that bar's
 * editor, and the destructor takes the program down before it deletes the folder. The free
 * functions make the input text and measure peak memory.
 */
#include "headless_program.h"

#include <sys/resource.h>

#include <random>

#include "dialogue_loop/dialogue.h"
#include "platform_layer/gui/gui.h"

namespace velmor::bench {

namespace {

std::filesystem::path make_folder(const std::string& name) {
  std::random_device rd;
  auto f = std::filesystem::temp_directory_path() / ("velmor-" + name + "-" + std::to_string(rd()));
  std::filesystem::create_directories(f);
  return f;
}

}  // namespace

long peak_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

std::string repeated(int n, const char* const* sentences, int kinds) {
  std::string t;
  for (int i = 0; i < n; ++i) {
    t += sentences[i % kinds];
    t += i % 7 == 6 ? "\n" : " ";
  }
  return t;
}

HeadlessProgram::HeadlessProgram(const std::string& name)
    : folder_(make_folder(name)), gui_(std::make_unique<gui::Gui>()) {
  gui_->use(&questions_);
  shell::ProgramOptions options;
  options.folder = folder_;
  options.data_dir = std::filesystem::path(VELMOR_DATA_DIR);
  program_ = std::make_unique<shell::Program>(*gui_, options);
  program_->start();
  program_->main_window()->send(gui::Event::menu(10098));
}

HeadlessProgram::~HeadlessProgram() {
  if (gui::Window* bar = program_->dialogue.command_bar()) bar->destroy();
  program_.reset();
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

double HeadlessProgram::go(const std::string& text) {
  dialogue::Dialogue& d = program_->dialogue;
  gui::Window* cw = d.command_window();
  cw->editor()->setText(text);
  cw->editor()->setCaret(0);
  // The clock starts once the editor is filled, so only the run is timed.
  const auto t = Clock::now();
  d.press_go();
  return seconds_since(t);
}

}  // namespace velmor::bench
