// The graphics window, the record's object window of the kind "graphics",
// and the rolling chart that re-creates it value by value.
#include <string>

#include "dialogue_loop/placement.h"
#include "graphics/graphics.h"
#include "platform_layer/core/numbers.h"
#include "platform_layer/gui/gui.h"
#include "program_state/chart.h"
#include "program_state/program_state.h"
#include "program_state/window_rects.h"
#include "record_db/record_db.h"

namespace velmor::graphics {

namespace {

inline constexpr std::string_view kGraphicsName = "graphics";

state::RectKind rect_kind(const gui::Window& parent) {
  return parent.state() == gui::WindowState::Maximized ? state::RectKind::Command : state::RectKind::Normal;
}

// trunc_obj: the text, or the text without its first line once `n` values
// were counted (obj_n); counting only while fewer than `n` were.
std::string trunc_obj(state::MainFacts& m, int n, const std::string& text) {
  if (n == 0) return text;
  const int counted = m.first<state::obj_n>() ? m.first<state::obj_n>()->n : 0;
  if (counted < n) {
    m.replace(state::obj_n{counted + 1});
    return text;
  }
  const std::size_t lf = text.find('\n');
  return lf == std::string::npos ? std::string() : text.substr(lf + 1);
}

}  // namespace

Graphics::Graphics(GraphicsEnv env) : env_(env) {}
Graphics::~Graphics() = default;

void Graphics::write_line(std::string_view text) {
  env_.state.output.write("\n");
  env_.state.output.write(text);
}

gui::Rect Graphics::calc_graph_rect(gui::MainWindow& parent) {
  const state::ScreenSettings& s = env_.state.screen_settings;
  const bool remember = s.contains<state::remember_win_flag>();
  auto memory = [&](state::RectKind kind) -> dialogue::Remembered {
    if (!remember) return std::nullopt;
    const auto r = state::get_rect(s, kGraphicsName, kind);
    if (!r) return std::nullopt;
    return state::from_rct(r->r);
  };
  // The toolbar and the help line lie outside the MDI area, so the area's
  // own bottom stands where the bars' heights were taken off.
  return dialogue::calc_obj_rect(parent.mdiRect(), parent.state() == gui::WindowState::Maximized,
                                 memory(state::RectKind::Command), memory(state::RectKind::Normal));
}

gui::Window& Graphics::win_graph_Create(gui::MainWindow& parent) {
  const gui::Rect rect = calc_graph_rect(parent);
  gui::ChildSpec layout;
  layout.title = "Graphics";
  layout.rect = rect;
  gui::Window& w = parent.createChild(layout, [this](gui::Window& win, const gui::Event& e) {
    return window_handler(win, e);
  });
  gui::ImageCanvas& canvas = gui::addImageCanvas(w);
  w.move(w.clientFromOuter(rect));
  canvases_.add(w.id(), canvas, &w);
  env_.state.main_facts.replace(state::obj_flag{w.id()});
  state::replace_rect(env_.state.screen_settings, rect_kind(parent), kGraphicsName, w.id(), state::to_rct(rect));
  draw_graph(canvas);
  if (auto comm = env_.state.main_facts.first<state::comm_flag>())
    if (gui::Window* c = env_.state.gui().find(comm->win)) c->setFocus();
  return w;
}

bool Graphics::window_handler(gui::Window& win, const gui::Event& e) {
  switch (e.kind) {
    case gui::EventKind::Create:
      return true;
    // Its close box closes it alone (the Close is declined); the Destroy
    // forgets it, and the next window the chart or a record asks for is a
    // new one.
    case gui::EventKind::Destroy: {
      const gui::WindowId id = win.id();
      canvases_.remove(id);
      env_.state.main_facts.remove_all<state::obj_flag>([&](const state::obj_flag& f) { return f.win == id; });
      return true;
    }
    case gui::EventKind::Size: {
      // A size change remembers the window's frame anew under its name and
      // kind; a window never remembered stays so.
      auto taken = state::get_rect1(env_.state.screen_settings, win.id());
      if (!taken) return false;
      state::put_rect1(env_.state.screen_settings, taken->kind, taken->name, win.id(),
                       state::to_rct(win.outerRect()));
      return true;
    }
    case gui::EventKind::Menu:
      if (gui::Window* parent = win.parent()) parent->send(e);
      return true;
    default:
      return false;
  }
}

gui::Canvas* Graphics::drawing_canvas() {
  const auto obj = env_.state.main_facts.first<state::obj_flag>();
  return obj ? canvases_.find(obj->win) : nullptr;
}

void Graphics::destroy_obj() {
  state::MainFacts& m = env_.state.main_facts;
  const auto obj = m.first<state::obj_flag>();
  m.remove_all<state::obj_flag>();
  if (obj)
    if (gui::Window* w = env_.state.gui().find(obj->win)) w->destroy();
}

bool Graphics::create_graphics_obj() {
  gui::MainWindow* main = env_.state.gui().mainWindow();
  if (main == nullptr) return false;
  if (env_.records.current.obj) state::put_graph(env_.state.chart_state, *env_.records.current.obj);
  win_graph_Create(*main);
  return true;
}

// ---- The rolling chart ----

namespace {

// The parent of the description editor when the rolling chart may act:
// the editor is open and the object is chart data: that of a graphics
// record, none yet (or an empty one), or the object of no record (no
// type). Numbers are never appended to a record's text or picture object.
gui::Window* rolling_parent(state::ProgramState& st, record_db::RecordStore& records) {
  const auto txt = st.main_facts.first<state::txt_flag>();
  gui::Window* editor = txt ? st.gui().find(txt->win) : nullptr;
  if (editor == nullptr || editor->parent() == nullptr) return nullptr;
  const auto& obj = records.current.obj;
  if (obj && !obj->empty() && records.current.type && records.get_objtype() != "graphics") return nullptr;
  return editor->parent();
}

}  // namespace

void Graphics::draw_obj(double x, int n) {
  gui::Window* parent = rolling_parent(env_.state, env_.records);
  if (parent == nullptr) return;
  record_db::CurrentRecord& rec = env_.records.current;
  rec.obj = trunc_obj(env_.state.main_facts, n, rec.get_obj()) + core::format_real(x) + "\n";
  if (parent->state() == gui::WindowState::Minimized) return;
  destroy_obj();
  create_graphics_obj();
}

void Graphics::draw_obj_clear() {
  gui::Window* parent = rolling_parent(env_.state, env_.records);
  if (parent == nullptr) return;
  env_.state.main_facts.remove_all<state::obj_n>();
  env_.records.current.obj = std::string();
  if (parent->state() == gui::WindowState::Minimized) return;
  destroy_obj();
  create_graphics_obj();
}

}  // namespace velmor::graphics
