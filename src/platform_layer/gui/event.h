// Window events, rectangles and the handler type of the GUI layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velmor::gui {

class Window;

// A rectangle in pixels: left and top inclusive, right and bottom exclusive,
// so width() == right - left. Which coordinates it is in is said by the call
// that gives or takes it.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A handle that names a window for as long as the window lives. Handles are
// never reused within one Gui, so a handle stored with a remembered rectangle
// can be compared with live windows safely; Gui::find turns it back into a
// window. 0 is no window.
using WindowId = std::uint64_t;

enum class WindowState { Restored, Maximized, Minimized };

enum class EventKind {
  Create,       // the window exists; sent once, before any other event
  Destroy,      // the window is going away; sent once, last
  Size,         // the client area changed size: width, height
  Close,        // the user (or close()) asks to close; handled = refused
  Menu,         // a menu item, accelerator or toolbar button: id, shift
  Control,      // a control notification: id, notify
  Timer,        // a timer of this window fired: id
  Char,         // a typed character: text (UTF-8), key (code point), shift
  Key,          // a key press: key (a Qt::Key value), shift
  MouseDown,    // a mouse button went down: x, y (client), button, shift
  MouseUp,
  MouseMove,
  MouseDouble,
};

// What happened to a control (Event::notify of a Control event).
enum class Notify {
  None,
  Activated,    // a push button was pressed, a check box or radio clicked
  Changed,      // the text of an edit line or multi-line edit changed
  SelChanged,   // the selection of a list box or combo box changed
  DoubleClick,  // an item of a list box was double-clicked (or Enter)
  Scroll,       // a scroll bar's value changed
};

// Bits of Event::shift.
enum ShiftBits : int { kShift = 1, kControl = 2, kAlt = 4 };

// One event delivered to a window's handler. Fields not named for a kind
// are zero or empty. New kinds and fields may be added; handlers switch on
// `kind` and ignore what they do not know.
struct Event {
  EventKind kind = EventKind::Create;
  int id = 0;             // Menu: command id; Control: control id; Timer: timer id
  Notify notify = Notify::None;
  int shift = 0;          // ShiftBits
  int key = 0;            // Key: Qt::Key; Char: Unicode code point
  std::string text;       // Char: the character in UTF-8
  int x = 0, y = 0;       // mouse position in client pixels
  int button = 0;         // mouse button: 1 left, 2 right, 3 middle
  int width = 0, height = 0;  // Size: the new client size

  static Event of(EventKind k, int id = 0) {
    Event e;
    e.kind = k;
    e.id = id;
    return e;
  }
  static Event create() { return of(EventKind::Create); }
  static Event destroy() { return of(EventKind::Destroy); }
  static Event close() { return of(EventKind::Close); }
  static Event timer(int timer_id) { return of(EventKind::Timer, timer_id); }
  static Event menu(int command, int shift = 0) {
    Event e = of(EventKind::Menu, command);
    e.shift = shift;
    return e;
  }
  static Event control(int control_id, Notify what) {
    Event e = of(EventKind::Control, control_id);
    e.notify = what;
    return e;
  }
  static Event size(int w, int h) {
    Event e = of(EventKind::Size);
    e.width = w;
    e.height = h;
    return e;
  }
};

// A window's event handler. Returns true when it handled the event; false
// leaves the event to the GUI layer's default handling (a Close not handled
// closes the window; a declined press of button 1 or 2 closes a dialog).
// The handler may throw: the GUI layer catches every exception, reports it
// through the Gui's error reporter and counts the event as handled, so no
// default action (closing, for instance) follows a failed handler.
using Handler = std::function<bool(Window&, const Event&)>;

// Receives the text of an exception that a handler let out. `where` names
// the window and event ("Messages: Timer 3").
using ErrorReporter = std::function<void(const std::string& where, const std::string& what)>;

}  // namespace velmor::gui
