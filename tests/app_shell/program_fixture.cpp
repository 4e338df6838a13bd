/*
 * Runs one program at a time for a test, over a Gui whose questions are answered from the test's
 * script. The program is built on the Gui, so TearDown ends it first.
 */
#include "app_shell/program_fixture.h"

#include <filesystem>

#include "platform_layer/gui/gui.h"

namespace velmor::shell::testing {

ProgramTest::ProgramTest() = default;
ProgramTest::~ProgramTest() = default;

void ProgramTest::SetUp() {
  ensure_qapplication();
  gui_ = std::make_unique<gui::Gui>();
  gui_->use(&dialogs);
}

void ProgramTest::TearDown() {
  program_.reset();
  gui_.reset();
  // The streamed front() is evaluated only when the check fails, so an empty list is never asked
  // for its first entry.
  EXPECT_TRUE(dialogs.failures().empty()) << dialogs.failures().front();
}

Program& ProgramTest::start() {
  // Assigning alone would build the new program before ending the old one, with both on the same
  // folder.
  program_.reset();
  ProgramOptions options;
  options.folder = folder.path();
  options.data_dir = std::filesystem::path(VELMOR_SOURCE_DIR) / "data";
  program_ = std::make_unique<Program>(*gui_, options);
  program_->start();
  return *program_;
}

void ProgramTest::quit() {
  ASSERT_NE(program_->main_window(), nullptr);
  program_->main_window()->send(gui::Event::menu(10080));
  program_.reset();
}

void ProgramTest::menu(int id) { win().send(gui::Event::menu(id)); }

std::string ProgramTest::messages() { return win().messageWindow()->text(); }

}  // namespace velmor::shell::testing
