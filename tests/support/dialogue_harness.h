// The end-to-end harness of dialogue tests: the real program, headless, in
// a temporary folder with the starter files, the Command bar open.
//
//   DialogueSession s;
//   s.run("Tom is a man. is Tom a man?");
//   EXPECT_EQ(s.err_pos(), 15);
//   EXPECT_NE(s.messages().find("Set cursor"), std::string::npos);
//
// Modal questions are answered by s.dialogs (queue the answers before the
// run: an unknown word's "Unknown word" dialog is a custom dialog,
// s.dialogs.answerCustom(std::nullopt) refuses it). A question without a
// queued answer fails the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app_shell/program.h"
#include "app_shell/program_fixture.h"
#include "app_shell/temp_folder.h"
#include "dialogue_loop/dialogue.h"
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/questions.h"
#include "platform_layer/gui/text_editor.h"

namespace velmor::testing {

class DialogueSession {
 public:
  // `open_bar`: opens File > Dialogue, as a user starts the dialogue.
  explicit DialogueSession(bool open_bar = true) {
    shell::testing::ensure_qapplication();
    gui_ = std::make_unique<gui::Gui>();
    gui_->use(&dialogs);
    start();
    if (open_bar) menu(10098);
  }
  ~DialogueSession() {
    program_.reset();
    gui_.reset();
    EXPECT_TRUE(dialogs.failures().empty()) << dialogs.failures().front();
  }
  DialogueSession(const DialogueSession&) = delete;
  DialogueSession& operator=(const DialogueSession&) = delete;

  // Starts the program again in the same folder (after quit()).
  void start() {
    shell::ProgramOptions options;
    options.folder = folder.path();
    options.data_dir = std::filesystem::path(VELMOR_STARTER_DATA);
    program_ = std::make_unique<shell::Program>(*gui_, options);
    program_->start();
  }
  // Ends the program as File > Exit does (the Command bar closed first).
  void quit() {
    if (gui::Window* bar = dialogue().command_bar()) bar->destroy();
    program_->main_window()->send(gui::Event::menu(10080));
    program_.reset();
  }

  // Puts `text` into the command window with the caret at byte `caret`,
  // presses GO as a click does and lets events through until the run ends.
  void run(std::string_view text, std::size_t caret = 0) {
    gui::TextEditor& ed = command_editor();
    ed.setText(text);
    ed.setCaret(caret);
    go();
  }
  // Presses GO over the command window as it stands.
  void go() {
    const std::size_t before = messages().size();
    dialogue().press_go();
    while (dialogue().running()) gui_->processEvents();
    const std::string all = messages();
    last_messages_ = before <= all.size() ? all.substr(before) : all;
  }
  void menu(int id) { program_->main_window()->send(gui::Event::menu(id)); }

  // ---- What the run left ----
  std::string messages() { return program_->main_window()->messageWindow()->text(); }
  // The message-window text written during the last run.
  const std::string& run_messages() const { return last_messages_; }
  std::string answers() {
    gui::Window* a = dialogue().answer_window();
    return a != nullptr ? a->editor()->text() : std::string();
  }
  std::string answer_file() const { return folder.read("answer.txt"); }
  bool answer_file_exists() const { return folder.exists("answer.txt"); }
  std::size_t caret() { return command_editor().caret(); }
  int err_pos() { return dialogue::get_err_pos(dialogue().session); }
  int pos() { return dialogue::get_pos(dialogue().session); }

  shell::Program& program() { return *program_; }
  dialogue::Dialogue& dialogue() { return program_->dialogue(); }
  gui::Gui& gui() { return *gui_; }
  gui::TextEditor& command_editor() {
    gui::Window* w = dialogue().command_window();
    if (w == nullptr) throw std::logic_error("the command window is not open");
    return *w->editor();
  }

  shell::testing::TempFolder folder;
  gui::ScriptedQuestions dialogs;

 private:
  std::unique_ptr<gui::Gui> gui_;
  std::unique_ptr<shell::Program> program_;
  std::string last_messages_;
};

}  // namespace velmor::testing
