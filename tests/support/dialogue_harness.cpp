/*
 * Owns the Gui and the Program built on it, and drives them as a user would: menu commands, editor
 * text and GO. A run fills the command window, presses GO and handles events until the dialogue
 * stops; what it wrote is then cut from the message window's text.
 */
#include "support/dialogue_harness.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <stdexcept>

#include "dialogue_loop/dialogue.h"
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/text_editor.h"
#include "support/qt_application.h"

namespace velmor::testing {

DialogueSession::DialogueSession(bool open_bar) {
  ensure_qapplication();
  gui_ = std::make_unique<gui::Gui>();
  // The scripted answers are in place before the program starts, so questions asked during
  // start-up meet them too.
  gui_->use(&dialogs);
  start();
  if (open_bar) menu(10098);
}

// The timer's callback reaches into the program, and the program was built on the Gui, so they go
// in this order.
DialogueSession::~DialogueSession() {
  trace_presser_.reset();
  program_.reset();
  gui_.reset();
  EXPECT_TRUE(dialogs.failures().empty()) << dialogs.failures().front();
}

void DialogueSession::start() {
  shell::ProgramOptions options;
  options.folder = folder.path();
  options.data_dir = std::filesystem::path(VELMOR_STARTER_DATA);
  program_ = std::make_unique<shell::Program>(*gui_, options);
  program_->start();
}

// Afterwards program() and dialogue() have no object behind them until start() is called.
void DialogueSession::quit() {
  if (gui::Window* bar = dialogue().command_bar()) bar->destroy();
  program_->main_window()->send(gui::Event::menu(10080));
  program_.reset();
}

void DialogueSession::run(std::string_view text, std::size_t caret) {
  gui::TextEditor& ed = command_editor();
  ed.setText(text);
  ed.setCaret(caret);
  go();
}

void DialogueSession::go() {
  const std::size_t before = messages().size();
  dialogue().press_go();
  while (dialogue().running()) gui_->processEvents();
  const std::string all = messages();
  // With 40 bytes before the run and 65 after it, the last 25 are the run's; if the window now
  // holds less than before, its whole text is taken.
  last_messages_ = before <= all.size() ? all.substr(before) : all;
}

void DialogueSession::menu(int id) { program_->main_window()->send(gui::Event::menu(id)); }

void DialogueSession::trace_pressing(TraceButton button) {
  trace_presser_ = std::make_unique<QTimer>();
  QObject::connect(trace_presser_.get(), &QTimer::timeout, [this, button] {
    // The timer ticks every millisecond but clicks only while the trace waits. The enum's value is
    // the button's control id.
    if (!dialogue().session().contains<dialogue::wait_click_flag>()) return;
    if (gui::Window* bar = dialogue().trace_bar()) bar->control(static_cast<int>(button))->click();
  });
  trace_presser_->start(1);
  dialogue().session().add(dialogue::trace_flag{});
}

std::string DialogueSession::messages() { return program_->main_window()->messageWindow()->text(); }

std::string DialogueSession::answers() {
  gui::Window* a = dialogue().answer_window();
  return a != nullptr ? a->editor()->text() : std::string();
}

std::size_t DialogueSession::caret() { return command_editor().caret(); }
int DialogueSession::err_pos() { return dialogue::get_err_pos(dialogue().session()); }
int DialogueSession::pos() { return dialogue::get_pos(dialogue().session()); }

gui::TextEditor& DialogueSession::command_editor() {
  gui::Window* w = dialogue().command_window();
  if (w == nullptr) throw std::logic_error("the command window is not open");
  return *w->editor();
}

}  // namespace velmor::testing
