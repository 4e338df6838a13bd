// A program instance started offscreen in a temporary folder, with scripted
// dialogs.
#pragma once

#include "support/qt_application.h"
#include <gtest/gtest.h>

#include <memory>

#include "app_shell/program.h"
#include "app_shell/temp_folder.h"
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/questions.h"

namespace velmor::shell::testing {

using velmor::testing::ensure_qapplication;

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qapplication();
    gui_ = std::make_unique<gui::Gui>();
    gui_->use(&dialogs);
  }
  void TearDown() override {
    program_.reset();
    gui_.reset();
    EXPECT_TRUE(dialogs.failures().empty()) << dialogs.failures().front();
  }

  // Starts a new program instance in the folder (ending the running one).
  Program& start() {
    program_.reset();
    ProgramOptions options;
    options.folder = folder.path();
    options.data_dir = std::filesystem::path(VELMOR_SOURCE_DIR) / "data";
    program_ = std::make_unique<Program>(*gui_, options);
    program_->start();
    return *program_;
  }
  // Ends the program through File > Exit, as the user does.
  void quit() {
    ASSERT_NE(program_->main_window(), nullptr);
    program_->main_window()->send(gui::Event::menu(10080));
    program_.reset();
  }
  Program& program() { return *program_; }
  gui::MainWindow& win() { return *program_->main_window(); }
  void menu(int id) { win().send(gui::Event::menu(id)); }
  std::string messages() { return win().messageWindow()->text(); }

  TempFolder folder;
  gui::ScriptedQuestions dialogs;

 private:
  std::unique_ptr<gui::Gui> gui_;
  std::unique_ptr<Program> program_;
};

}  // namespace velmor::shell::testing
