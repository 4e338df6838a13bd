// The windows of the dialogue driver: the Command bar, the Trace bar and
// the editor windows, with their event handlers.
#pragma once

#include <map>
#include <set>
#include <string>

#include "dialogue_loop/dialogue.h"
#include "platform_layer/gui/main_window.h"

namespace velmor::dialogue {

// Ids of the Command bar's buttons and of the editor menu.
enum : int {
  kGo = 1,
  kExitBar = 2,
  kHelpBar = 3,
  kBreakBar = 10028,
  kTraceContinue = 1,
  kTraceBreak = 2,
  kTraceHelp = 3,
  kEdNew = 10074,
  kEdOpen = 10075,
  kEdOpenAs = 10076,
  kEdClose = 10077,
  kEdSave = 10078,
  kEdSaveAs = 10079,
  kEdExit = 10080,
  kEdUndo = 10082,
  kEdRedo = 10083,
  kEdCut = 10084,
  kEdCopy = 10085,
  kEdPaste = 10086,
  kEdDelete = 10087,
  kEdSearch = 10088,
  kEdSearchAgain = 10089,
  kEdReplace = 10090,
  kEdGoToLine = 10091,
  kEdGoToPosition = 10092,
  kEdFont = 10094,
  kEdOptions = 10095,
  kEdHelp = 10096,
};

// The kinds of editor window.
enum class EditorKind { Command, Answer, Object, Separate };

struct Dialogue::Windows {
  explicit Windows(Dialogue& d) : d(d) {}
  Dialogue& d;

  // The Command bar.
  bool command_eh(gui::Window& win, const gui::Event& e);
  void go(gui::Window& bar);
  bool exit_pressed();
  void bar_destroyed(gui::Window& bar);
  bool close_after_run = false;
  // The timers whose ehandler rules run now: a tick of one of them that
  // comes meanwhile (a wait lets ticks through) is dropped, so that a
  // handler slower than its timer does not nest without end.
  std::set<int> ticking;
  // The errors in a row of each timer's rules; at kMaxTimerErrors the timer
  // is stopped, so that faulty rules do not write their error forever.
  std::map<int, int> tick_errors;

  // The editors.
  gui::Window& create_editor(gui::MainWindow& parent, EditorKind kind, const std::string& text,
                             const gui::Rect& rect);
  bool editor_eh(gui::Window& win, const gui::Event& e);
  // Saves the window's text; false when cancelled or failed (with a note).
  bool save(gui::Window& win, bool ask_name);
  // Offers to save unsaved changes: false when the user cancelled.
  bool offer_save(gui::Window& win);
  std::string last_search;

  // The Trace bar.
  bool continue_eh(gui::Window& win, const gui::Event& e);

  // Remembers `rect` of `win` under `name`: a commrect while `parent` is
  // maximised, else a rect.
  void put_rect(gui::Window& parent, std::string_view name, gui::Window& win, const gui::Rect& rect);
  // At a window's close: its remembered rectangle gets its present place.
  bool remember_at_close(gui::Window& win);
  // Where the record's object window opens in `parent`: its remembered
  // "object" rectangle while window remembering is on, else the left half.
  gui::Rect object_rect(gui::MainWindow& parent);
  // The empty "Object" window: its remembered rectangle follows its size,
  // its menu commands go to the main window.
  bool object_eh(gui::Window& win, const gui::Event& e);
  gui::Window* by_fact(std::uint64_t handle);
};

}  // namespace velmor::dialogue
