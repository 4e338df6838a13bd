// Windows and dialog controls of the GUI layer: the operations that event
// handlers apply to a window and to the controls inside it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform_layer/gui/event.h"

class QWidget;

namespace velmor::gui {

class Gui;
class TextEditor;

enum class WindowKind {
  Main,            // the main window (one per Gui)
  Child,           // an MDI child of the main window
  ModelessDialog,  // a dialog shown as an MDI child
  ModalDialog,     // a QDialog run by Gui::runModal
};

// Cursor shapes. Arrow is 1, as the program's remembered cursors expect.
enum class CursorShape { Arrow = 1, Wait = 2, IBeam = 3, Cross = 4, PointingHand = 5 };

enum class ControlKind {
  StaticText,
  EditLine,
  MultiLineEdit,
  PushButton,
  CheckBox,
  RadioButton,
  ListBox,
  ComboBox,   // editable when kControlEditable is set, else a drop-down list
  ScrollBar,  // vertical unless kControlHorizontal is set
  GroupBox,
};

// Bits of ControlSpec::flags.
enum ControlFlags : unsigned {
  kControlDefault = 1,     // the default push button (Enter presses it)
  kControlChecked = 2,     // check box / radio starts checked
  kControlDisabled = 4,
  kControlReadOnly = 8,    // edit controls
  kControlCentered = 16,   // static text
  kControlEditable = 32,   // combo box with an edit line
  kControlHorizontal = 64, // scroll bar
  kControlPassword = 128,  // edit line
};

// A control to create: its id, kind, text, place in the client area of the
// dialog (pixels) and, for lists, its items. Radio buttons added one right
// after another form one exclusive group, up to the next other control.
// The control's widget is named "c" and its id ("c10048").
struct ControlSpec {
  ControlKind kind = ControlKind::StaticText;
  int id = 0;
  std::string text;
  Rect rect;
  unsigned flags = 0;
  std::vector<std::string> items;  // list box, combo box
  int value = 0;                   // scroll bar position
  int minimum = 0, maximum = 100;  // scroll bar range
  std::string tip;                 // shown while the pointer rests on the control
  // Push button: keys in Qt's portable text form ("Ctrl+Return", "F9") that
  // press it, as a click does, wherever the focus is in the main window
  // (the command editor included); a disabled button ignores them.
  std::vector<std::string> keys;
};

// A dialog to create: title, size of its client area in pixels, controls.
struct DialogSpec {
  std::string title;
  Rect rect;  // client rectangle in the parent's client coordinates; empty: centred default size
  std::vector<ControlSpec> controls;
};

// A control inside a window. Owned by its window; valid until the window is
// destroyed. Operations that do not apply to the control's kind do nothing
// and the getters give the empty value ("" / false / -1 / 0). The setters
// send no Control event; the user's actions and click() do.
class Control {
 public:
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  ~Control();

  int id() const;
  ControlKind kind() const;

  // Text of a static text, edit line, multi-line edit, button, check box,
  // radio, group box, or the edit text / current item of a combo box.
  std::string text() const;
  void setText(std::string_view text);

  bool checked() const;        // check box, radio
  void setChecked(bool on);

  // Index of the selected item of a list box or combo box, -1 when none.
  int selected() const;
  void setSelected(int index);  // -1 clears; out of range clears
  std::vector<std::string> items() const;
  void setItems(const std::vector<std::string>& items);  // clears the selection

  int value() const;            // scroll bar
  void setValue(int v);         // clamped to the range
  void setRange(int minimum, int maximum);

  bool enabled() const;
  void setEnabled(bool on);
  void setVisible(bool on);
  void setFocus();
  Rect rect() const;            // in the window's client pixels

  // Acts as a user's click: a push button or check box sends its Control
  // event (the check box toggles first).
  void click();

  QWidget* widget() const;

 private:
  friend class Window;
  struct Impl;
  explicit Control(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A window of the program: the main window, an MDI child, a modeless or a
// modal dialog. Windows are created through MainWindow and Gui, owned by the
// Gui, and live until destroy(); after destroy() the object stays valid
// until control returns to the event loop, answering destroyed() == true,
// but must not be used for anything else. Keep a WindowId and use
// Gui::find() to hold on to a window across events.
class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  WindowId id() const;
  WindowKind kind() const;
  Gui& gui() const;
  Window* parent() const;  // nullptr for the main window
  bool destroyed() const;

  std::string title() const;
  void setTitle(std::string_view title);

  // The frame of the window: in screen pixels for the main window and modal
  // dialogs, in the MDI area's pixels for MDI children and modeless dialogs.
  Rect outerRect() const;
  // The area inside frame, title and menu bar, in the same coordinates as
  // outerRect().
  Rect clientRect() const;
  // The client rectangle that a frame at `outer` would have.
  Rect clientFromOuter(const Rect& outer) const;
  // Places the window so that clientRect() == client afterwards (as far as
  // the window system allows). Restores a maximised window first.
  void move(const Rect& client);

  WindowState state() const;
  void setState(WindowState state);
  void show();
  void setFocus();
  // setFocus as it would be seen: made when events are next let through,
  // or before a window is created, destroyed, shown, changes its state or
  // is given the focus, whichever comes first. Focus given back to the
  // active window before then only raises the two as their activations
  // would have: what a run does, so that focus moved to the answers and
  // back with nothing seen between costs no activation of either.
  void setFocusBeforeEvents();
  bool visible() const;

  // Asks to close, as the close box does: sends Close; when the handler does
  // not handle it, destroys the window. Returns true when it was destroyed.
  bool close();
  // Destroys the window at once: the child windows first, then this one's
  // Destroy event, then the frame. A second call does nothing. Destroying
  // a modal dialog ends its run with code 0 unless endModal() gave one.
  void destroy();

  // Delivers `e` to the handler as if the GUI had sent it, with the default
  // handling when the handler declines. Returns what the handler returned.
  // Events other than Create that come before Create, and any event after
  // destroy() but the Destroy itself, are dropped (false).
  bool send(const Event& e);

  // Controls. addControl REQUIRES: no control with the same id yet.
  Control& addControl(const ControlSpec& desc);
  Control* control(int id);  // nullptr when there is none
  const Control* control(int id) const;

  // The text editor of an editor window; nullptr for other windows.
  TextEditor* editor();

  // Timers: after startTimer(id, ms), a Timer event with `id` arrives every
  // `ms` milliseconds until stopTimer(id) or destroy(). Starting an id that
  // runs restarts it with the new interval. Stopping an unknown id does
  // nothing.
  void startTimer(int id, int interval_ms);
  void stopTimer(int id);
  bool timerActive(int id) const;

  CursorShape cursor() const;
  void setCursor(CursorShape shape);

  // Modal dialogs: ends the run; Gui::runModal returns `code`. Other kinds
  // ignore it.
  void endModal(int code);

  void setHandler(Handler handler);
  // The handler as it stands, for one that hands the window's events on.
  const Handler& handler() const;

  // The Qt widgets, for the program's own drawing windows: the frame (the
  // QMainWindow, QMdiSubWindow or QDialog) and the client widget in which
  // controls live.
  QWidget* frame() const;
  QWidget* client() const;

 protected:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  Impl& impl() const { return *impl_; }

 private:
  friend class Gui;
  friend class MainWindow;
  std::unique_ptr<Impl> impl_;
};

// Dialog units (a quarter of the average character width across, an eighth
// of the character height down, in the application's font) to pixels: the
// rectangle at (x, y) of the given size.
Rect fromDialogUnits(int x, int y, int width, int height);

}  // namespace velmor::gui
