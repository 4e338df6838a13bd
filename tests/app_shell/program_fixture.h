// A program instance started offscreen in a temporary folder, with scripted
// dialogs. A test includes the headers of the parts it calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app_shell/program.h"
#include "app_shell/temp_folder.h"
#include "platform_layer/gui/questions.h"
#include "support/qt_application.h"

namespace velmor::shell::testing {

using velmor::testing::ensure_qapplication;

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();
  ~ProgramTest() override;
  void SetUp() override;
  void TearDown() override;

  // Starts a new program instance in the folder (ending the running one).
  Program& start();
  // Ends the program through File > Exit, as the user does.
  void quit();
  Program& program() { return *program_; }
  gui::MainWindow& win() { return *program_->main_window(); }
  void menu(int id);
  std::string messages();

  TempFolder folder;
  gui::ScriptedQuestions dialogs;

 private:
  std::unique_ptr<gui::Gui> gui_;
  std::unique_ptr<Program> program_;
};

}  // namespace velmor::shell::testing
