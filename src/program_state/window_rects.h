// Remembered window rectangles (rect and commrect of screen_settings) and
// the wait cursor of long operations.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "program_state/fact_stores.h"
#include "platform_layer/gui/event.h"

namespace velmor::gui {
class Window;
}

namespace velmor::state {

// Kind "normal" keeps rect facts, kind "command" commrect facts.
enum class RectKind { Normal, Command };

rct to_rct(const gui::Rect& r);
gui::Rect from_rct(const rct& r);

struct RememberedRect {
  WindowHandle win = 0;
  rct r;
};
// The first entry of `name` in `kind`; nothing when there is none.
std::optional<RememberedRect> get_rect(const ScreenSettings& s, std::string_view name, RectKind kind);

struct TakenRect {
  std::string name;
  RectKind kind;
};
// Removes the first rect entry whose handle is `win` and gives its name with
// kind Normal; else the first such commrect entry with kind Command; nothing
// when neither exists.
std::optional<TakenRect> get_rect1(ScreenSettings& s, WindowHandle win);

// Adds the entry at the end of its kind.
void put_rect1(ScreenSettings& s, RectKind kind, std::string_view name, WindowHandle win, const rct& r);

// Replaces every entry of `name` in `kind` by one for `win` at `r`.
void replace_rect(ScreenSettings& s, RectKind kind, std::string_view name, WindowHandle win, const rct& r);

// Removes every rect entry of `name`.
void remove_rects(ScreenSettings& s, std::string_view name);

// Remembers `win`'s cursor (replacing every earlier prev_cursor fact, of any
// window) and shows the wait cursor, letting pending events through before
// and after.
void set_wait_cursor(MainFacts& f, gui::Window& win);
// Gives `win` the cursor remembered for it, the arrow when nothing is
// remembered for `win`. The remembered cursor stays.
void reset_cursor(const MainFacts& f, gui::Window& win);
// The cursor remembered for `win` (a gui::CursorShape number); 1, the arrow,
// when none.
int get_prev_cursor(const MainFacts& f, WindowHandle win);

}  // namespace velmor::state
