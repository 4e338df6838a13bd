// The GUI layer's instance object: owns the windows, the modal-question
// interface and the error reporter; with the small services around them
// (pending events, clipboard, beep, the wait-cursor guard).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform_layer/gui/event.h"
#include "platform_layer/gui/main_window.h"
#include "platform_layer/gui/questions.h"
#include "platform_layer/gui/text_editor.h"
#include "platform_layer/gui/window.h"

namespace velmor::gui {

class Gui;

// A call registered with Gui::beforeEvents; it is no longer made once this
// is destroyed (or moved from).
class BeforeEvents {
 public:
  BeforeEvents() = default;
  BeforeEvents(BeforeEvents&& other) noexcept;
  BeforeEvents& operator=(BeforeEvents&& other) noexcept;
  ~BeforeEvents();

 private:
  friend class Gui;
  BeforeEvents(Gui* gui, int id) : gui_(gui), id_(id) {}
  Gui* gui_ = nullptr;
  int id_ = 0;
};

// One GUI layer. REQUIRES: a QApplication exists for the Gui's whole life.
// Destroying the Gui destroys every window it still has (with their Destroy
// events).
class Gui {
 public:
  Gui();
  ~Gui();
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  // Creates and shows the main window (there is one per Gui; REQUIRES: none
  // yet, or the previous one destroyed), then sends it Create. When the main
  // window is destroyed, the application's event loop is asked to end.
  MainWindow& createMainWindow(const MainWindowSpec& desc, Handler handler);
  MainWindow* mainWindow();  // nullptr before creation and after destruction

  // Runs a modal dialog over `parent` (nullptr: the main window) until its
  // handler calls endModal() or destroy(), or the user closes it. Returns the
  // code given to endModal(); a declined press of button 1 or 2 ends it with
  // that button's id; a declined Close (the close box, Escape) ends it with
  // 2, as Cancel does.
  // `handler` gets Create after the controls exist.
  int runModal(const DialogSpec& desc, Handler handler, Window* parent = nullptr);

  // The live window with this handle, nullptr when it is gone or unknown.
  Window* find(WindowId id);
  // How many windows have been made and gone: while it stays the same,
  // find() gives for every handle what it gave before, so that a window
  // found may be kept until it moves.
  std::uint64_t windowChanges() const;

  // The modal questions. By default the Qt dialogs (QtQuestions over the
  // main window); use() installs another implementation, not owned, until
  // use(nullptr) gives the Qt dialogs back.
  Questions& questions();
  QtQuestions& qtQuestions();
  void use(Questions* questions);

  // Where exceptions that handlers let out are reported. The default writes
  // "Error in <where>: <what>" to stderr and to the message window, when
  // there is one.
  void setErrorReporter(ErrorReporter reporter);
  void reportError(const std::string& where, const std::string& what);

  // Lets every pending event through (QCoreApplication::processEvents).
  void processEvents();
  // Whether long work is due to let pending events through: kEventsEvery
  // has passed since they last went through (processEvents, waitForEvents,
  // an event loop waking up) or since the outermost handler call began.
  // Work that ends sooner lets none through, and so shows nothing of its
  // running: no wait cursor, no focus moved and back, no repaint.
  static constexpr std::chrono::milliseconds kEventsEvery{20};
  bool eventsDue() const;
  // Lets every pending event through; when none is pending, sleeps until
  // one arrives or `max_ms` milliseconds have passed (0: returns at once).
  // What a wait uses instead of a busy loop of processEvents.
  void waitForEvents(int max_ms);

  // Calls `k` every time before pending events are let through, until the
  // returned guard goes: first thing in processEvents and waitForEvents,
  // whenever an event loop (the main one or a modal dialog's) wakes up or
  // is about to wait, and before the message window shows text written to
  // it. Whatever must be done before the program's output can be seen or
  // the user can act (committing changes) goes here. `k` must not let
  // events through; an exception it lets out is written to stderr. REQUIRES: the Gui
  // outlives the guard.
  [[nodiscard]] BeforeEvents beforeEvents(std::function<void()> k);

  // Calls `handler(win, e)` with every exception caught and reported; what
  // an event handler's dispatch uses, open to callers with logic of their
  // own to run from Qt signals. Returns what the handler returned, true
  // after an exception.
  bool dispatch(const Handler& handler, Window& win, const Event& e);

  struct Impl;  // the layer's own sources only

 private:
  friend class Window;
  friend class MainWindow;
  friend class MessageWindow;
  friend class BeforeEvents;
  std::unique_ptr<Impl> impl_;
};

// Sets the wait cursor on a window for its own lifetime and gives the
// window's previous cursor back at the end, whatever way the scope is left.
// The window may be destroyed meanwhile (then nothing is restored).
class WaitCursor {
 public:
  explicit WaitCursor(Window& win);
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  Gui& gui_;
  WindowId win_;
  CursorShape previous_;
};

// The system clipboard's text.
std::string clipboardText();
void setClipboardText(std::string_view text);

// The system's beep.
void beep();

}  // namespace velmor::gui
