// What the record dialogs share: their Description editor and object
// window beside them, the focus that names the Dictionary's field, the
// record screen they show, and the controls of their layouts.
#include "record_db/record_dialogs.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QEvent>
#include <QtCore/qnamespace.h>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

#include "program_state/window_rects.h"
#include "record_db/field_dictionary.h"
#include "record_db/links.h"
#include "record_db/record_dialogs_impl.h"

namespace velmor::record_db {

using gui::ControlKind;

gui::ControlSpec detail::control(ControlKind kind, int id, const char* text, int x, int y, int w, int h,
                                 unsigned flags) {
  gui::ControlSpec c;
  c.kind = kind;
  c.id = id;
  c.text = text;
  c.rect = gui::fromDialogUnits(x, y, w, h);
  c.flags = flags;
  return c;
}

gui::ControlSpec detail::button(int id, const char* text, int x, int y, int w, unsigned flags) {
  return control(ControlKind::PushButton, id, text, x, y, w, 12, flags);
}

gui::Rect detail::resource_rect(int width_du, int height_du) {
  return gui::fromDialogUnits(50, 200, width_du, height_du);
}

bool detail::escape_cancels(gui::Window& dlg, const gui::Event& e) {
  if (e.kind != gui::EventKind::Key || e.key != Qt::Key_Escape || e.shift != 0) return false;
  if (gui::Control* cancel = dlg.control(2)) cancel->click();
  return true;
}

// Calls `got_focus` whenever the widget it watches gets the keyboard focus.
class RecordDialogs::FocusWatch final : public QObject {
 public:
  explicit FocusWatch(std::function<void()> got_focus) : got_focus_(std::move(got_focus)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) got_focus_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> got_focus_;
};

void RecordDialogs::watch_type_field(gui::Window& dlg) {
  gui::Control* type = dlg.control(kTypeEdit);
  if (!type) return;
  // The focus in the Type field makes "type" the Dictionary's field.
  auto* watch = new FocusWatch([this] { env_.main.replace(st::curr_field{"type"}); });
  watch->setParent(type->widget());
  type->widget()->installEventFilter(watch);
  // "&Type" names the field it stands before: Alt+T goes there.
  if (gui::Control* label = dlg.control(kTypeLabel))
    if (auto* l = qobject_cast<QLabel*>(label->widget())) {
      l->setBuddy(type->widget());
      l->setMinimumWidth(l->sizeHint().width());
    }
}

void RecordDialogs::follow_description_caret(gui::Window& ed) {
  // The field under the caret of the description editor is the
  // Dictionary's field while the editor has the focus.
  QPlainTextEdit* w = ed.editor()->widget();
  const gui::WindowId id = ed.id();
  auto to_field = [this, id] {
    gui::Window* e = find(id);
    if (!e || e->destroyed() || !e->editor()) return;
    if (auto field = field_at(e->editor()->text(), e->editor()->caret()))
      env_.main.replace(st::curr_field{*field});
    else
      env_.main.remove_all<st::curr_field>();
  };
  auto* watch = new FocusWatch(to_field);
  watch->setParent(w);
  w->installEventFilter(watch);
  QObject::connect(w, &QPlainTextEdit::cursorPositionChanged, watch, [w, to_field] {
    if (w->hasFocus()) to_field();
  });
}

// The record's windows of these dialogs: the Description editor and the
// object window, an editor with the object's text for every object kind.
class RecordDialogs::Companions final : public RecordWindows {
 public:
  explicit Companions(RecordDialogs& d) : d_(d) {}
  gui::Window* description() override { return d_.description(); }
  gui::Window* object_window() override { return d_.object_window(); }
  void show_description(const std::string& text) override {
    if (gui::Window* ed = d_.description()) ed->editor()->setText(text);
  }
  void show_object(std::string_view kind) override { d_.show_object(kind); }

 private:
  RecordDialogs& d_;
};

gui::Rect record_band(const gui::Rect& screen) {
  auto at = [](double f, int edge) { return static_cast<int>(std::lround(f * edge)); };
  return {at(0.02, screen.right), at(0.77, screen.bottom), at(0.98, screen.right), at(0.95, screen.bottom)};
}

RecordDialogs::RecordDialogs(Env env) : env_(std::move(env)) {}

RecordDialogs::~RecordDialogs() {
  // The windows' handlers refer to this object: close them without their
  // follow-up (no Template dialog reopened by a closing Browse).
  closing_ = true;
  for (gui::WindowId* id : {&browse_, &template_, &add_, &description_, &object_})
    if (gui::Window* w = find(*id)) {
      *id = 0;
      w->setHandler([](gui::Window&, const gui::Event&) { return false; });
      w->destroy();
    }
}

gui::Window* RecordDialogs::find(gui::WindowId id) { return gui_ && id ? gui_->find(id) : nullptr; }
gui::Window* RecordDialogs::template_dialog() { return find(template_); }
gui::Window* RecordDialogs::browse_dialog() { return find(browse_); }
gui::Window* RecordDialogs::add_dialog() { return find(add_); }
gui::Window* RecordDialogs::open_dialog() {
  return browse_dialog() ? browse_dialog() : add_dialog() ? add_dialog() : template_dialog();
}
gui::Window* RecordDialogs::description() { return find(description_); }
gui::Window* RecordDialogs::object_window() { return find(object_); }

void RecordDialogs::place(gui::MainWindow& win, gui::Window& dlg) {
  auto screen = state::get_rect(env_.screen, "screen", state::RectKind::Normal);
  if (!screen) return;
  gui::Rect band = record_band(state::from_rct(screen->r));
  // The screen is larger than the work area under the menu and toolbar:
  // the band is moved up into it, so that the dialog stays in sight.
  const gui::Rect area = win.mdiRect();
  if (band.bottom > area.bottom) {
    const int h = band.height();
    band.bottom = area.bottom;
    band.top = std::max(area.top, band.bottom - h);
  }
  band.right = std::min(band.right, area.right);
  dlg.move(dlg.clientFromOuter(band));
}

void RecordDialogs::open_companions(gui::MainWindow& win, gui::Window& dlg, bool with_object) {
  close_description();
  close_object();
  // Above the dialog, as wide as it: the object window takes the right
  // third when there is one.
  const gui::Rect below = dlg.outerRect();
  const int bottom = std::max(160, below.top - 8);
  const gui::Rect area{below.left, std::max(0, bottom - 240), below.right, bottom};
  if (!with_object) return open_description(win, area);
  const int split = area.left + area.width() * 2 / 3;
  open_object(win, {split + 4, area.top, area.right, area.bottom});
  open_description(win, {area.left, area.top, split, area.bottom});
}

void RecordDialogs::open_description(gui::MainWindow& win, const gui::Rect& area) {
  gui::ChildSpec layout;
  layout.title = "Description";
  layout.content = gui::ChildContent::Editor;
  layout.rect = area;
  gui::Window& ed = win.createChild(layout, [this](gui::Window& w, const gui::Event& e) {
    // However it goes (its close box, its dialog's close), the facts it
    // took go back as on the dialog's own close.
    if (e.kind == gui::EventKind::Destroy) {
      if (w.id() == description_) close_description();
      return true;
    }
    if (e.kind != gui::EventKind::Key || (e.shift & gui::kControl) == 0) return false;
    if (e.key != Qt::Key_F7 && e.key != Qt::Key_F8) return false;
    const std::string text = w.editor()->text();
    auto field = field_at(text, w.editor()->caret());
    if (!field) return true;
    env_.main.replace(st::curr_field{*field});
    if (e.key == Qt::Key_F7) {
      show_link({env_.store, env_.cfg, env_.main, env_.databases, w.gui().questions()}, *field, text);
    } else {
      // The field's dictionary; the value chosen goes to the clipboard, to
      // be pasted where the user wants it.
      parse_descr_into_current(text);
      if (dlg_dbmenu(env_.store, env_.main, w.gui().questions()))
        gui::setClipboardText(env_.store.current.get_val(*field));
    }
    return true;  // the key is taken whatever the link or the dictionary gives
  });
  description_ = ed.id();
  // The dialogue's views find the record's windows where they look for
  // them; the windows that held the facts get them back at the close.
  hold(txt_before_, true, description_);
  env_.main.replace(st::txt_flag{description_});
  CurrentRecord copy = env_.store.current;  // get_descr consumes the values
  ed.editor()->setText(get_descr(copy));
  follow_description_caret(ed);
}

void RecordDialogs::open_object(gui::MainWindow& win, const gui::Rect& area) {
  object_area_ = area;
  hold(obj_before_, false, object_);
  if (env_.open_graphics && env_.store.get_objtype() == "graphics") {
    read_chart();
    object_ = env_.open_graphics(win);
    // The chart window's own handler forgets it at its close; then obj_flag
    // goes back as from the Text window.
    if (gui::Window* chart = object_window())
      chart->setHandler([this, own = chart->handler()](gui::Window& w, const gui::Event& e) {
        const bool taken = own && own(w, e);
        if (e.kind == gui::EventKind::Destroy && w.id() == object_) close_object();
        return taken;
      });
    return;
  }
  // Every other object type shows its object's text.
  gui::ChildSpec layout;
  layout.title = "Text";
  layout.content = gui::ChildContent::Editor;
  layout.rect = area;
  gui::Window& w = win.createChild(layout, [this](gui::Window& ob, const gui::Event& e) {
    // Closed by its close box or its dialog, it gives obj_flag back alike.
    if (e.kind == gui::EventKind::Destroy && ob.id() == object_) close_object();
    return false;
  });
  object_ = w.id();
  env_.main.replace(st::obj_flag{object_});
  read_chart();
  w.editor()->setText(env_.store.current.get_obj());
}

void RecordDialogs::show_object(std::string_view kind) {
  gui::Window* obj = object_window();
  const bool chart = env_.open_graphics && kind == "graphics";
  if (obj != nullptr && !chart && obj->editor() != nullptr) {
    obj->editor()->setText(env_.store.current.get_obj());
    return;
  }
  if (obj == nullptr || win_ == nullptr || win_->destroyed()) return;
  close_object();
  open_object(*win_, object_area_);
}

void RecordDialogs::read_chart() {
  // A graphics record without an object keeps the points read last.
  if (env_.chart == nullptr || !env_.store.current.obj || env_.store.get_objtype() != "graphics") return;
  st::put_graph(*env_.chart, *env_.store.current.obj);
}

std::optional<gui::WindowId> RecordDialogs::flag_window(bool text) const {
  if (text) {
    if (auto f = env_.main.first<st::txt_flag>()) return f->win;
  } else if (auto f = env_.main.first<st::obj_flag>()) {
    return f->win;
  }
  return std::nullopt;
}

void RecordDialogs::hold(std::optional<gui::WindowId>& before, bool text, gui::WindowId ours) {
  const auto now = flag_window(text);
  if (now && *now != ours && !before) before = *now;
}

void RecordDialogs::give_back(std::optional<gui::WindowId>& before, gui::WindowId ours, bool text) {
  auto& m = env_.main;
  if (ours != 0 && flag_window(text) == ours) {
    if (text)
      m.remove_all<st::txt_flag>();
    else
      m.remove_all<st::obj_flag>();
  }
  gui::Window* earlier = before ? find(*before) : nullptr;
  if (earlier && !earlier->destroyed() && !flag_window(text)) {
    if (text)
      m.replace(st::txt_flag{*before});
    else
      m.replace(st::obj_flag{*before});
  }
  before.reset();
}

void RecordDialogs::close_description() {
  const gui::WindowId ours = description_;
  if (gui::Window* ed = description()) ed->destroy();
  description_ = 0;
  give_back(txt_before_, ours, true);
}

void RecordDialogs::close_object() {
  const gui::WindowId ours = object_;
  if (gui::Window* w = object_window()) w->destroy();
  object_ = 0;
  give_back(obj_before_, ours, false);
}

void RecordDialogs::toggle_companions(gui::MainWindow& win, gui::Window& dlg) {
  if (description() && object_window()) {
    close_description();
    close_object();
    return;
  }
  open_companions(win, dlg, true);
}

void RecordDialogs::parse_descr_into_current(const std::string& text) {
  env_.store.current.values.clear();
  parse_descr(text, env_.store.current);
}

void RecordDialogs::dictionary(gui::Window& dlg) {
  gui::Gui& g = dlg.gui();
  if (gui::Window* ed = description()) parse_descr_into_current(ed->editor()->text());
  if (!dlg_dbmenu(env_.store, env_.main, g.questions())) return;
  // dlg_refresh: the chosen type, when the Type field was the field.
  if (auto type = env_.store.current.get_value1("type"))
    if (gui::Control* t = dlg.control(kTypeEdit)) t->setText(*type);
}

RecordScreen RecordDialogs::screen() {
  if (!companions_) companions_ = std::make_unique<Companions>(*this);
  return RecordScreen(env_.store, *companions_);
}

void RecordDialogs::read_screen(gui::Window& dlg, ReadMode mode) { screen().read_screen(dlg, mode); }

void RecordDialogs::update_screen(gui::Window& dlg) {
  RecordScreen shown = screen();
  if (shown.update_screen(dlg)) return;
  // A record without a type or mark (the empty record after a deletion)
  // still clears what the dialog showed.
  if (!env_.store.current.type)
    if (gui::Control* t = dlg.control(kTypeEdit)) t->setText("");
  if (!env_.store.current.mark)
    if (gui::Control* m = dlg.control(kMarkBox)) m->setChecked(false);
  shown.update_txt();
  shown.update_obj();
}

bool RecordDialogs::show(std::string_view kind) {
  if (kind != "datum" || !description() || !win_ || win_->destroyed()) return false;
  gui::Window* dlg = open_dialog();
  if (!dlg) return false;
  const std::vector<Field> values = env_.store.current.values;
  open_companions(*win_, *dlg, dlg != template_dialog());
  env_.store.current.values = values;
  return true;
}

}  // namespace velmor::record_db
