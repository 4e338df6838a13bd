// The Template and Browse dialogs with their Description editor.
#include "record_db/record_dialogs.h"

#include <algorithm>

#include <QtCore/qnamespace.h>

#include "platform_layer/gui/progress.h"
#include "record_db/links.h"
#include "program_state/record_names.h"

namespace velmor::record_db {

namespace {

using gui::ControlKind;

gui::ControlSpec control(ControlKind kind, int id, const char* text, int x, int y, int w, int h,
                         unsigned flags = 0) {
  gui::ControlSpec c;
  c.kind = kind;
  c.id = id;
  c.text = text;
  c.rect = gui::fromDialogUnits(x, y, w, h);
  c.flags = flags;
  return c;
}

gui::ControlSpec button(int id, const char* text, int x, int y, int w, unsigned flags = 0) {
  return control(ControlKind::PushButton, id, text, x, y, w, 12, flags);
}

// A record dialog's place: along the bottom of the main window's work area,
// its width that of the resource.
gui::Rect place(gui::MainWindow& win, int width_du, int height_du) {
  const gui::Rect size = gui::fromDialogUnits(0, 0, width_du, height_du);
  const gui::Rect client = win.clientRect();
  const int work = client.height() - win.toolbarRect().height() - win.helpLineRect().height();
  const int top = std::max(0, work - size.height() - 40);
  return {8, top, 8 + size.width(), top + size.height()};
}

// The Dictionary button stays until the field dictionary is part of the
// program: shown, not enabled.
constexpr unsigned kNotYet = gui::kControlDisabled;

}  // namespace

RecordDialogs::~RecordDialogs() {
  // The windows' handlers refer to this object: close them without their
  // follow-up (no Template dialog reopened by a closing Browse).
  closing_ = true;
  for (gui::WindowId* id : {&browse_, &template_, &description_})
    if (gui::Window* w = find(*id)) {
      *id = 0;
      w->setHandler([](gui::Window&, const gui::Event&) { return false; });
      w->destroy();
    }
}

gui::Window* RecordDialogs::find(gui::WindowId id) { return gui_ && id ? gui_->find(id) : nullptr; }
gui::Window* RecordDialogs::template_dialog() { return find(template_); }
gui::Window* RecordDialogs::browse_dialog() { return find(browse_); }
gui::Window* RecordDialogs::description() { return find(description_); }

void RecordDialogs::open_description(gui::MainWindow& win, const gui::Rect& below) {
  gui::ChildSpec layout;
  layout.title = "Description";
  layout.content = gui::ChildContent::Editor;
  // Just above the dialog, as wide as it.
  const int bottom = std::max(160, below.top - 8);
  layout.rect = {below.left, std::max(0, bottom - 240), below.right, bottom};
  layout.closable = false;
  gui::Window& ed = win.createChild(layout, [this](gui::Window& w, const gui::Event& e) {
    if (e.kind != gui::EventKind::Key || e.key != Qt::Key_F7 || (e.shift & gui::kControl) == 0) return false;
    const std::string text = w.editor()->text();
    if (auto field = field_at(text, w.editor()->caret())) {
      env_.main.replace(st::curr_field{*field});
      show_link({env_.store, env_.cfg, env_.main, env_.databases, w.gui().questions()}, *field, text);
    }
    return true;  // the key is taken whatever the link gives
  });
  description_ = ed.id();
  CurrentRecord copy = env_.store.current;  // get_descr consumes the values
  ed.editor()->setText(get_descr(copy));
}

void RecordDialogs::close_description() {
  if (gui::Window* ed = description()) ed->destroy();
  description_ = 0;
}

namespace {

// The record's windows of these dialogs: the Description editor; the object
// window is not part of this version.
struct DialogWindows final : RecordWindows {
  explicit DialogWindows(RecordDialogs& d) : d(d) {}
  gui::Window* description() override { return d.description(); }
  gui::Window* object_window() override { return nullptr; }
  void show_description(const std::string& text) override {
    if (gui::Window* ed = d.description()) ed->editor()->setText(text);
  }
  void show_object(std::string_view) override {}
  RecordDialogs& d;
};

}  // namespace

void RecordDialogs::read_screen(gui::Window& dlg, ReadMode mode) {
  DialogWindows windows(*this);
  RecordScreen(env_.store, windows).read_screen(dlg, mode);
}

void RecordDialogs::update_screen(gui::Window& dlg) {
  DialogWindows windows(*this);
  RecordScreen(env_.store, windows).update_screen(dlg);
}

// ---- Template ----

void RecordDialogs::open_template(gui::MainWindow& win) {
  gui_ = &win.gui();
  if (win.destroyed()) return;
  if (gui::Window* open = browse_dialog() ? browse_dialog() : template_dialog()) {
    open->setFocus();
    return;
  }
  env_.store.open_db();
  env_.store.restore_templ();
  env_.store.current.obj.reset();
  gui::DialogSpec layout;
  layout.title = "Template";
  layout.rect = place(win, 341, 45);
  layout.controls = {
      control(ControlKind::StaticText, kTypeLabel, "&Type", 23, 6, 19, 12),
      control(ControlKind::EditLine, kTypeEdit, "", 45, 5, 286, 12),
      button(kDictionaryButton, "Dictionary", 24, 27, 50, kNotYet),
      button(1, "OK", 174, 27, 40, gui::kControlDefault),
      button(2, "Cancel", 224, 27, 40),
      button(3, "Help", 275, 27, 40),
  };
  template_ok_ = false;
  gui::Window& dlg = win.createDialog(layout, [this, &win](gui::Window& d, const gui::Event& e) {
    return template_eh(win, d, e);
  });
  template_ = dlg.id();
  dlg.control(kTypeEdit)->setText(env_.store.current.get_type());
  open_description(win, layout.rect);
  dlg.setFocus();
}

bool RecordDialogs::template_eh(gui::MainWindow& win, gui::Window& dlg, const gui::Event& e) {
  switch (e.kind) {
    case gui::EventKind::Destroy:
      close_description();
      template_ = 0;
      if (!template_ok_ || closing_) env_.store.close_db();
      return true;
    case gui::EventKind::Control:
      if (e.id == 1) {
        read_screen(dlg, ReadMode::current);
        template_ok_ = true;
        dlg.destroy();
        template_ok(win);
        return true;
      }
      if (e.id == 2) {
        if (env_.save_templates) env_.save_templates();
        dlg.destroy();
        win.setState(gui::WindowState::Restored);  // Search/Edit maximised it
        return true;
      }
      return false;
    default:
      return false;
  }
}

void RecordDialogs::template_ok(gui::MainWindow& win) {
  std::optional<SearchResult> result;
  std::optional<gui::Progress> progress;
  std::size_t exported = 0;
  try {
    result = env_.store.proc_templ([&](Ref r) {
      env_.writer.export_rec(r);
      if (!progress) progress.emplace(win, "Export", "Exporting the records found...", 0);
      if (!progress->update(++exported)) throw core::RuntimeError::break_error();
    });
  } catch (const core::RuntimeError& e) {
    if (!e.is_break()) throw;
    win.gui().questions().note("Export", "The export was cancelled; no file was written.");
    return;
  }
  if (!result) {
    env_.store.close_db();
    return;
  }
  switch (*result) {
    case SearchResult::found:
      open_browse(win);
      return;
    case SearchResult::not_found:
      // Nothing matched: the template is offered again.
      open_template(win);
      return;
    case SearchResult::no_records:
      // A search of an empty database ends here; Search/Edit maximised the
      // main window for the Browse dialog.
      if (state::chk_mode(env_.main, "edit_search")) win.setState(gui::WindowState::Restored);
      return;
    default:
      return;  // marked, exported, cancelled or empty: the database is closed
  }
}

// ---- Browse ----

void RecordDialogs::open_browse(gui::MainWindow& win) {
  gui::DialogSpec layout;
  layout.title = "Browse";
  layout.rect = place(win, 343, 47);
  layout.controls = {
      control(ControlKind::CheckBox, kMarkBox, " ", 2, 2, 10, 12),
      control(ControlKind::StaticText, kTypeLabel, "Type", 17, 2, 19, 12),
      control(ControlKind::EditLine, kTypeEdit, "", 39, 2, 295, 12),
      button(kDictionaryButton, "Dictionary", 18, 17, 50, kNotYet),
      button(kTextButton, "Text", 4, 30, 78),
      button(kUpdateButton, "Update", 84, 17, 36),
      button(kDeleteButton, "Delete", 84, 30, 36),
      button(kMarkButton, "Mark", 122, 24, 41),
      button(kUpButton, "Up", 167, 17, 28),
      button(kDownButton, "Down", 166, 30, 29),
      button(kHomeButton, "Home", 199, 17, 29),
      button(kEndButton, "End", 199, 30, 29),
      button(1, "OK", 241, 24, 30, gui::kControlDefault),
      button(2, "Cancel", 274, 24, 30),
      button(3, "Help", 306, 24, 30),
  };
  gui::Window& dlg =
      win.createDialog(layout, [this, &win](gui::Window& d, const gui::Event& e) { return browse_eh(win, d, e); });
  browse_ = dlg.id();
  open_description(win, layout.rect);
  update_screen(dlg);
  dlg.setFocus();
}

void RecordDialogs::move(gui::Window& dlg, std::string_view dir) {
  auto t = env_.templates.first<st::template_>();
  if (!t) return;
  auto r = env_.store.templ_s(t->templ, dir);
  if (!r) return;
  env_.store.read_value(*r);
  env_.store.update_oldvals();
  update_screen(dlg);
}

bool RecordDialogs::browse_eh(gui::MainWindow& win, gui::Window& dlg, const gui::Event& e) {
  RecordStore& s = env_.store;
  switch (e.kind) {
    case gui::EventKind::Destroy:
      // Every close ends here: the database closed, the template offered again.
      browse_ = 0;
      close_description();
      s.close_db();
      s.current.clear();
      s.restore_templ();
      if (!closing_ && !win.destroyed()) open_template(win);
      return true;
    case gui::EventKind::Control:
      switch (e.id) {
        case 1:
          s.current.clear();
          return false;  // closes
        case kMarkBox:
          s.key_react(Key::space());
          return true;
        case kTextButton:
          if (description())
            close_description();
          else
            open_description(win, dlg.outerRect());
          return true;
        case kUpdateButton:
          read_screen(dlg, ReadMode::with_prev);
          s.key_react(Key::f(4));
          update_screen(dlg);
          return true;
        case kDeleteButton:
          s.key_react(Key{Key::del});
          update_screen(dlg);
          return true;
        case kMarkButton:
          s.key_react(Key::space());
          if (gui::Control* m = dlg.control(kMarkBox)) m->setChecked(s.current.mark == "1");
          return true;
        case kUpButton:
          move(dlg, "up");
          return true;
        case kDownButton:
          move(dlg, "down");
          return true;
        case kHomeButton:
          move(dlg, "home");
          return true;
        case kEndButton:
          move(dlg, "end");
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

}  // namespace velmor::record_db
