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
//
// The harness only declares the program's parts: a test includes the
// headers of what it calls (the dialogue, the knowledge base, ...).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "app_shell/program.h"
#include "app_shell/temp_folder.h"
#include "platform_layer/gui/questions.h"

class QTimer;

namespace velmor::gui {
class Gui;
class TextEditor;
}  // namespace velmor::gui

namespace velmor::testing {

class DialogueSession {
 public:
  // `open_bar`: opens File > Dialogue, as a user starts the dialogue.
  explicit DialogueSession(bool open_bar = true);
  ~DialogueSession();
  DialogueSession(const DialogueSession&) = delete;
  DialogueSession& operator=(const DialogueSession&) = delete;

  // Starts the program again in the same folder (after quit()).
  void start();
  // Ends the program as File > Exit does (the Command bar closed first).
  void quit();

  // Puts `text` into the command window with the caret at byte `caret`,
  // presses GO as a click does and lets events through until the run ends.
  void run(std::string_view text, std::size_t caret = 0);
  // Presses GO over the command window as it stands.
  void go();
  void menu(int id);
  // Turns the trace on; from then on, whenever the trace waits, the user
  // presses the trace bar's `button`.
  enum class TraceButton { Continue = 1, Break = 2 };
  void trace_pressing(TraceButton button);

  // ---- What the run left ----
  std::string messages();
  // The message-window text written during the last run.
  const std::string& run_messages() const { return last_messages_; }
  std::string answers();
  std::string answer_file() const { return folder.read("answer.txt"); }
  bool answer_file_exists() const { return folder.exists("answer.txt"); }
  std::size_t caret();
  int err_pos();
  int pos();

  shell::Program& program() { return *program_; }
  dialogue::Dialogue& dialogue() { return program_->dialogue; }
  gui::Gui& gui() { return *gui_; }
  // The command window's editor; throws std::logic_error when it is not
  // open.
  gui::TextEditor& command_editor();

  shell::testing::TempFolder folder;
  gui::ScriptedQuestions dialogs;

 private:
  std::unique_ptr<gui::Gui> gui_;
  std::unique_ptr<shell::Program> program_;
  std::string last_messages_;
  std::unique_ptr<QTimer> trace_presser_;
};

}  // namespace velmor::testing
