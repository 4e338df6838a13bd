// The main window: menu by id, accelerators, toolbar, help line, the MDI
// area with its child windows, the message window and the help window.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform_layer/core/output.h"
#include "platform_layer/gui/window.h"

namespace velmor::gui {

// One entry of a menu description. Texts mark their mnemonic with "&"; a
// shortcut text is shown right of the item ("F7") and does not by itself
// bind a key: keys come from the accelerator table.
struct MenuItem {
  enum class Kind { Item, Submenu, Separator };
  Kind kind = Kind::Item;
  int id = 0;                    // Item: the command id its Menu event carries
  std::string text;
  std::string shortcut;          // Item: shown only
  std::string help;              // Item: shown in the help line while the item is highlighted
  bool checked = false;          // Item: starts with a check mark
  bool enabled = true;
  std::vector<MenuItem> items;   // Submenu

  static MenuItem item(int id, std::string text, std::string shortcut = {}, std::string help = {}) {
    MenuItem m;
    m.id = id;
    m.text = std::move(text);
    m.shortcut = std::move(shortcut);
    m.help = std::move(help);
    return m;
  }
  static MenuItem submenu(std::string text, std::vector<MenuItem> items) {
    MenuItem m;
    m.kind = Kind::Submenu;
    m.text = std::move(text);
    m.items = std::move(items);
    return m;
  }
  static MenuItem separator() {
    MenuItem m;
    m.kind = Kind::Separator;
    return m;
  }
};

// A key binding of the main window: `keys` in Qt's portable text form
// ("F7", "Alt+F2", "Shift+Del", "Ctrl+Ins", "Ctrl+F1") gives a Menu event
// with `id`. Several keys may give one id.
struct Accelerator {
  std::string keys;
  int id = 0;
};

// A toolbar entry: a button sending `id` as a Menu event, or a separator.
// `text` is "Tip;Help text": the part before the first ";" is the tip, the
// rest the help-line text shown while the pointer is over the button (no
// ";": both are the whole text). `icon` names a standard icon (see
// toolbar.cpp) or an image file; empty shows the tip as the button's text.
struct ToolbarItem {
  bool separator = false;
  int id = 0;
  std::string text;
  std::string icon;

  static ToolbarItem button(int id, std::string text, std::string icon = {}) {
    ToolbarItem t;
    t.id = id;
    t.text = std::move(text);
    t.icon = std::move(icon);
    return t;
  }
  static ToolbarItem separatorItem() {
    ToolbarItem t;
    t.separator = true;
    return t;
  }
};

struct MainWindowSpec {
  std::string title;
  std::vector<MenuItem> menu;            // the top-level menus, in order
  std::vector<Accelerator> accelerators;
};

// What a new MDI child window holds.
enum class ChildContent { Empty, Editor };

struct ChildSpec {
  std::string title;
  Rect rect;                  // outer rectangle in MDI-area pixels; empty: default place
  ChildContent content = ChildContent::Empty;
  std::vector<MenuItem> menu; // a menu bar of the child's own; empty: none
  bool closable = true;       // false: no close box (the program closes it)
};

class MessageWindow;

// The main window. Created by Gui::createMainWindow.
class MainWindow : public Window {
 public:
  ~MainWindow() override;

  // Menu by id. Every operation on an id that is not in the menu does
  // nothing and the queries answer false; ids are unique in the menu.
  bool hasMenuItem(int id) const;
  void checkMenu(int id, bool on);       // menu_Check
  bool menuChecked(int id) const;
  void enableMenu(int id, bool on);
  bool menuEnabled(int id) const;
  std::string menuText(int id) const;    // the text with its "&", without shortcut
  // Enables or disables a top-level menu by its title, compared without "&"
  // ("File" finds "&File"). Returns false when there is no such menu.
  bool enableTopMenu(std::string_view title, bool on);
  bool topMenuEnabled(std::string_view title) const;
  // Triggers the item as a click would (a disabled item does nothing).
  void activateMenu(int id);
  // The command id that the accelerator table gives for `keys`, 0 for none.
  int acceleratorFor(std::string_view keys) const;

  // Toolbar at the top. Replaces an earlier toolbar. Returns the handle of
  // the toolbar (for remembered rectangles).
  WindowId createToolbar(const std::vector<ToolbarItem>& items);
  // Presses the index-th entry (separators count) as a click would.
  void pressToolbarButton(int index);
  Rect toolbarRect() const;              // outer, in the main window's client pixels
  WindowId toolbarId() const;            // 0 before createToolbar

  // Help line (status bar) at the bottom; a second call keeps the first.
  WindowId createHelpLine();
  void setHelpText(std::string_view text);
  std::string helpText() const;
  Rect helpLineRect() const;
  WindowId helpLineId() const;

  // The message window (title, byte limit), an MDI child laid along the
  // bottom of the MDI area. A second call gives the first one back.
  MessageWindow& createMessageWindow(std::string_view title, std::size_t byte_limit);
  MessageWindow* messageWindow();
  // Lays the message window out again along the bottom of the MDI area.
  void resizeMessageWindow();

  // The area in which child windows are placed, in its own pixels: the
  // client rectangle of the children's parent.
  Rect mdiRect() const;

  // A new MDI child; its handler gets Create before this returns.
  Window& createChild(const ChildSpec& desc, Handler handler);
  // A modeless dialog as an MDI child, with its controls; Create is sent
  // after the controls exist.
  Window& createDialog(const DialogSpec& desc, Handler handler);

  // Shows an HTML file in the help window (one MDI child, reused), at the
  // element named `section` when one is given. Returns false, showing
  // nothing, when the file does not exist.
  bool showHelp(const std::filesystem::path& html_file, std::string_view section = {});

  // Every live child window, in creation order.
  std::vector<Window*> children() const;

 private:
  friend class Gui;
  explicit MainWindow(std::unique_ptr<Impl> impl);
  // A new MDI child of `kind`, not yet sent Create.
  Window& makeChild(const ChildSpec& desc, Handler handler, WindowKind kind);
  // Sends a command id to the active child when its own menu has the id,
  // else to the main window.
  void route(int id);
};

// The read-only message window: text appended at the end, at most
// byteLimit() bytes of it kept (the oldest lines go first). As an output
// sink it is
// where the program's current output goes after start-up. A message window
// whose window was destroyed takes text and drops it.
class MessageWindow : public core::OutputSink {
 public:
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  ~MessageWindow() override;

  // Appends text as it stands; "\n" starts a new line. After the call at
  // most byteLimit() bytes of UTF-8 remain: the oldest whole lines are
  // dropped until the rest fits, and a last line longer than the limit
  // keeps its end. The text reaches the window the next time
  // events are let through (or text() or lineCount() is asked), in one
  // piece with what was appended before it, so that a run writing many
  // lines lays the window out once and not once a line.
  void append(std::string_view text);
  void write(std::string_view text) override { append(text); }
  void clear();
  std::string text() const;   // the text kept, as it was appended
  int lineCount() const;
  std::size_t byteLimit() const;
  Window& window();  // REQUIRES: the window was not destroyed

 private:
  friend class MainWindow;
  struct Impl;
  explicit MessageWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmor::gui
