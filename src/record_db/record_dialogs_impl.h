// Private to the record dialogs' files (record_dialogs.cpp,
// template_dialog.cpp, browse_dialog.cpp, add_dialog.cpp): the controls of
// their layouts and the keys they share.
#pragma once

#include "platform_layer/gui/gui.h"

namespace velmor::record_db::detail {

// A control of a dialog's layout, placed in dialog units.
gui::ControlSpec control(gui::ControlKind kind, int id, const char* text, int x, int y, int w, int h,
                         unsigned flags = 0);
// A push button 12 dialog units high.
gui::ControlSpec button(int id, const char* text, int x, int y, int w, unsigned flags = 0);
// A dialog's resource rectangle (dialog units) in pixels.
gui::Rect resource_rect(int width_du, int height_du);
// Escape typed to a record dialog is its Cancel.
bool escape_cancels(gui::Window& dlg, const gui::Event& e);

}  // namespace velmor::record_db::detail
