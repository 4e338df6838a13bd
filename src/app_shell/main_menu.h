// The main window's menu (resource 10097), accelerators (table 9001) and
// toolbar, as descriptions for the GUI layer.
#pragma once

#include <vector>

#include "platform_layer/gui/main_window.h"

namespace velmor::shell {

// The top-level menus in order: File, Browse, Report, Miscellaneous,
// Settings, Help, with every item, id and shortcut text; no item checked.
std::vector<gui::MenuItem> main_menu();
// F7, F8, F3, Alt+F3, F2, Alt+F2, Shift+Del, Ctrl+Ins, Shift+Ins, Alt+Del,
// Ctrl+F3, Shift+F3, F4, Ctrl+F1, F1 with their command ids.
std::vector<gui::Accelerator> main_accelerators();
// New, Open, Save | Undo, Redo | Cut, Copy, Paste | | Help, with the icons of
// the desktop's icon theme (the button texts where the theme has none).
std::vector<gui::ToolbarItem> main_toolbar();

}  // namespace velmor::shell
