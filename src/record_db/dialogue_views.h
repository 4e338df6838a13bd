// The record and picture views behind the dialogue's built-ins: stepping
// the current record through the matches of the saved search templates,
// and a picture file drawn into a window, scaled to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform_layer/gui/window.h"
#include "record_db/record_db.h"

namespace velmor::record_db {

// The built-in browse: kind "datum", direction "down", "up", "home" or
// "end". Loads the next record that a saved search template matches, from
// the record the store stands on, trying the templates in their order.
// False for another kind, without a saved template or a reachable match.
// REQUIRES: the record database is open.
bool browse(RecordStore& store, const st::TemplateStore& templates, st::MainFacts& main, std::string_view kind,
            std::string_view dir);

// Pixel boxes with inclusive edges, as the picture arithmetic counts them:
// a 200-pixel-wide window's client box runs from 0 to 199.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

struct PictureRects {
  PixelBox source;  // in the picture
  PixelBox dest;    // in the window
  friend bool operator==(const PictureRects&, const PictureRects&) = default;
};

// Where a picture of width x height pixels is drawn in the window's client
// box: mode 1 fills the window, the picture scaled by the larger factor and
// cut evenly on the sides that stand out; any other mode fits the whole
// picture, scaled by the smaller factor and centred. nullopt for a picture
// or window without pixels.
std::optional<PictureRects> adj_rect_pict(int mode, int width, int height, const PixelBox& client);

// The built-in show(picture, File, Mode) over `target`, the record's object
// window: File "" paints it white; otherwise the picture, a file name
// relative to the work folder, is drawn into it as adj_rect_pict places it
// and the window is titled "Picture". The name must stay inside the work
// folder (state::resolve_in_folder). Throws core::RuntimeError naming the
// file when it cannot be read as a picture; false for another kind or
// without a work folder.
bool show_picture(const st::MainFacts& main, std::string_view kind, const std::string& file, int mode,
                  gui::Window& target);

}  // namespace velmor::record_db
