// Private state of windows and controls, shared by the GUI layer's sources.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <time.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/main_window.h"
#include "platform_layer/gui/text_editor.h"
#include "platform_layer/gui/window.h"

class QAction;
class QMainWindow;
class QMdiArea;
class QMenu;
class QMenuBar;
class QShortcut;
class QStatusBar;
class QTextBrowser;
class QToolBar;

namespace velmor::gui {

inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string us(const QString& s) { return s.toUtf8().toStdString(); }

// Menu actions by command id, built from a description; used by the main
// window and by children with a menu of their own.
struct MenuTable {
  std::map<int, QAction*> actions;
  std::map<int, std::string> texts;      // the item text without shortcut
  std::vector<QMenu*> top;               // top-level menus, in order

  // Fills `bar` from `items`; each action sends Menu(id) through `fire`.
  void build(QMenuBar* bar, const std::vector<MenuItem>& items, QObject* context,
             const std::function<void(int)>& fire);
  QAction* find(int id) const;
};

// Translates the Qt events of one window's widgets into Events for it.
class EventBridge : public QObject {
  Q_OBJECT
 public:
  explicit EventBridge(Window& win) : win_(win) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Window& win_;
};

// The QDialog of a modal dialog: Escape and the close box go to the
// window's Close handling instead of rejecting behind its back.
class ModalFrame : public QDialog {
  Q_OBJECT
 public:
  explicit ModalFrame(QWidget* parent) : QDialog(parent) {}
  std::function<void()> on_reject;
  void reject() override {
    if (on_reject) on_reject();
  }
};

struct MainData {
  QMainWindow* qmain = nullptr;
  QMdiArea* mdi = nullptr;
  MenuTable menu;
  std::vector<std::pair<std::string, int>> accelerators;
  QToolBar* toolbar = nullptr;
  WindowId toolbar_id = 0;
  QStatusBar* help_line = nullptr;
  WindowId help_line_id = 0;
  std::unique_ptr<MessageWindow> messages;
  WindowId help_window = 0;
  // The client geometry before the program maximised the window, given back
  // when it restores it.
  std::optional<QRect> normal_geometry;
};

struct Window::Impl {
  Gui* gui = nullptr;
  WindowId id = 0;
  WindowKind kind = WindowKind::Child;
  WindowId parent = 0;
  Handler handler;
  QPointer<QWidget> frame;   // QMainWindow, QMdiSubWindow or ModalFrame
  QPointer<QWidget> client;  // where controls and content live
  // Receiver of every connection and event filter of this window: deleting
  // it at destroy() cuts them all at once.
  std::unique_ptr<EventBridge> bridge;
  std::vector<std::unique_ptr<Control>> controls;
  std::unique_ptr<TextEditor> editor;
  std::unique_ptr<MenuTable> menu;  // a child's own menu
  std::map<int, std::unique_ptr<QTimer>> timers;
  bool created = false;     // Create was sent; events before it are dropped
  bool destroying = false;
  int modal_code = 0;
  bool modal_ended = false;
  std::unique_ptr<MainData> main;  // the main window only
};

struct Control::Impl {
  Window* owner = nullptr;
  int id = 0;
  ControlKind kind = ControlKind::StaticText;
  QPointer<QWidget> widget;
};

struct Gui::Impl {
  std::map<WindowId, std::unique_ptr<Window>> windows;  // live, in creation order
  std::uint64_t window_changes = 0;                      // windows put in and taken out
  // Destroyed windows, kept until no handler can be on the stack.
  std::vector<std::unique_ptr<Window>> retired;
  WindowId next_id = 1;
  MainWindow* main = nullptr;
  QtQuestions qt_questions;
  Questions* questions = nullptr;  // nullptr: qt_questions
  ErrorReporter reporter;
  int depth = 0;                   // nesting of handler calls
  // The monotonic clock at its coarse resolution (a few milliseconds, far
  // below kEventsEvery): eventsDue asks it at every goal of a proof, and it
  // reads in a few nanoseconds where the fine clock takes tens.
  static std::chrono::nanoseconds coarseNow() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  }
  // When events last went through, or the outermost handler call began:
  // what eventsDue measures from, on coarseNow's clock.
  std::chrono::nanoseconds events_seen{};
  void eventsSeen() { events_seen = coarseNow(); }
  bool cleanup_posted = false;
  bool ending = false;             // the Gui is being destroyed
  QObject context;                 // receiver of the deferred clean-up
  // The calls of beforeEvents with their ids, in the order of the ids, and
  // whether they are running. There are a few at a time, one of them put
  // up and taken down by each run: a list looked through costs less than a
  // tree's node.
  std::vector<std::pair<int, std::function<void()>>> before_events;
  int next_hook = 1;
  bool in_before_events = false;
  void runBeforeEvents();
  void dropBeforeEvents(int id);
  // The window that setFocusBeforeEvents gave the focus to, not yet taken
  // (0: none); takeDueFocus gives it now.
  WindowId focus_due = 0;
  void takeDueFocus();

  WindowId newId() { return next_id++; }
  Window& adopt(std::unique_ptr<Window> win);
  void retire(WindowId id);
  void scheduleCleanup();
};

}  // namespace velmor::gui
