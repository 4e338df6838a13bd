// Remembered window rectangles and the wait cursor.
#include "program_state/window_rects.h"

#include "platform_layer/gui/gui.h"

namespace velmor::state {

rct to_rct(const gui::Rect& r) { return rct{r.left, r.top, r.right, r.bottom}; }
gui::Rect from_rct(const rct& r) { return gui::Rect{r.left, r.top, r.right, r.bottom}; }

namespace {

// K picks the fact list, and the two kinds are searched apart, so a name kept in both never mixes
// them. When a name has several entries of one kind, the earliest added answers.
template <class K>
std::optional<RememberedRect> first_of(const ScreenSettings& s, std::string_view name) {
  auto f = s.first<K>([&](const K& e) { return e.win_name.text == name; });
  if (!f) return std::nullopt;
  return RememberedRect{f->win, f->r};
}

}  // namespace

std::optional<RememberedRect> get_rect(const ScreenSettings& s, std::string_view name, RectKind kind) {
  return kind == RectKind::Normal ? first_of<rect>(s, name) : first_of<commrect>(s, name);
}

std::optional<TakenRect> get_rect1(ScreenSettings& s, WindowHandle win) {
  // The rect entries are tried before the commrect ones. A handle present in both kinds therefore
  // needs two calls: the first takes the rect entry, the second the commrect entry.
  if (auto r = s.first<rect>([&](const rect& e) { return e.win == win; })) {
    s.remove_first<rect>([&](const rect& e) { return e.win == win; });
    return TakenRect{r->win_name.text, RectKind::Normal};
  }
  if (auto r = s.first<commrect>([&](const commrect& e) { return e.win == win; })) {
    s.remove_first<commrect>([&](const commrect& e) { return e.win == win; });
    return TakenRect{r->win_name.text, RectKind::Command};
  }
  return std::nullopt;
}

// Entries of the same name or handle are not looked for, so a second one lands behind the first
// and get_rect goes on giving the first. Use replace_rect where a name must have one entry.
void put_rect1(ScreenSettings& s, RectKind kind, std::string_view name, WindowHandle win, const rct& r) {
  Symbol n{std::string(name)};
  if (kind == RectKind::Normal) {
    s.add(rect{n, win, r});
  } else {
    s.add(commrect{n, win, r});
  }
}

void replace_rect(ScreenSettings& s, RectKind kind, std::string_view name, WindowHandle win, const rct& r) {
  if (kind == RectKind::Normal) {
    s.remove_all<rect>([&](const rect& e) { return e.win_name.text == name; });
  } else {
    s.remove_all<commrect>([&](const commrect& e) { return e.win_name.text == name; });
  }
  // Added after the removal, since the removal matches by name and would take the new entry too.
  put_rect1(s, kind, name, win, r);
}

// Entries of the command kind under this name stay.
void remove_rects(ScreenSettings& s, std::string_view name) {
  s.remove_all<rect>([&](const rect& e) { return e.win_name.text == name; });
}

void set_wait_cursor(MainFacts& f, gui::Window& win) {
  // Read before events are let through, as their handlers may change the cursor. Calls do not
  // nest: a second one before reset_cursor remembers the wait shape as the old one.
  const int old = static_cast<int>(win.cursor());
  win.gui().processEvents();
  f.replace(prev_cursor{win.id(), old});
  win.setCursor(gui::CursorShape::Wait);
  win.gui().processEvents();
}

int get_prev_cursor(const MainFacts& f, WindowHandle win) {
  auto p = f.first<prev_cursor>([&](const prev_cursor& c) { return c.win == win; });
  return p ? p->cursor : static_cast<int>(gui::CursorShape::Arrow);
}

void reset_cursor(const MainFacts& f, gui::Window& win) {
  win.setCursor(static_cast<gui::CursorShape>(get_prev_cursor(f, win.id())));
  win.gui().processEvents();
}

}  // namespace velmor::state
