// The Browse dialog: the records one at a time, updated, deleted, marked
// and moved through.
#include "record_db/record_dialogs.h"

#include "record_db/record_dialogs_impl.h"

namespace velmor::record_db {

using gui::ControlKind;
using namespace detail;

// Opens no database and clears no record, unlike open_add: it shows the store's current record as
// it stands at the call. Closing the database is left to the Destroy event in browse_eh.
void RecordDialogs::open_browse(gui::MainWindow& win) {
  env_.main.replace(st::curr_field{"type"});
  gui::DialogSpec layout;
  layout.title = "Browse";
  layout.rect = resource_rect(343, 47);
  layout.controls = {
      control(ControlKind::CheckBox, kMarkBox, " ", 2, 2, 10, 12),
      control(ControlKind::StaticText, kTypeLabel, "Type", 17, 2, 19, 12),
      control(ControlKind::EditLine, kTypeEdit, "", 39, 2, 295, 12),
      button(kDictionaryButton, "Dictionary", 18, 17, 50),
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
  // The handler holds win by reference, so the main window has to outlive the dialog.
  gui::Window& dlg =
      win.createDialog(layout, [this, &win](gui::Window& d, const gui::Event& e) { return browse_eh(win, d, e); });
  browse_ = dlg.id();
  place(win, dlg);
  watch_type_field(dlg);
  open_companions(win, dlg, true);
  update_screen(dlg);
  dlg.setFocus();
}

// Without a template, or when templ_s finds no record in that direction, the screen and the
// current record stay as they are.
void RecordDialogs::move(gui::Window& dlg, std::string_view dir) {
  auto t = env_.templates.first<st::template_>();
  if (!t) return;
  auto r = env_.store.templ_s(t->templ, dir);
  if (!r) return;
  env_.store.read_value(*r);
  // Taken after the reading, so that the old values belong to the record now shown and not to the
  // one just left.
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
      close_object();
      s.close_db();
      s.current.clear();
      s.restore_templ();
      // The template dialog is not opened again while closing_ is set or once the main window is
      // gone, since it would have no window to belong to.
      if (!closing_ && !win.destroyed()) open_template(win);
      return true;
    case gui::EventKind::Key:
      return escape_cancels(dlg, e);
    case gui::EventKind::Control:
      switch (e.id) {
        case 1:
          s.current.clear();
          return false;  // closes
        // The box and the Mark button send the same space key, so marking goes one way through the
        // store.
        case kMarkBox:
          s.key_react(Key::space());
          return true;
        case kTextButton:
          toggle_companions(win, dlg);
          return true;
        case kDictionaryButton:
          dictionary(dlg);
          return true;
        case kUpdateButton:
          // The fields are read before the key is sent, so that F4 acts on what was typed. The
          // screen is then filled again from the store.
          read_screen(dlg, ReadMode::with_prev);
          s.key_react(Key::f(4));
          update_screen(dlg);
          return true;
        case kDeleteButton:
          // The fields are not read here; whatever was typed gives way to the record the store
          // holds after the key.
          s.key_react(Key{Key::del});
          update_screen(dlg);
          return true;
        case kMarkButton:
          s.key_react(Key::space());
          // A press of the button does not touch the box, so the box is set from the mark the
          // store now has.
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
