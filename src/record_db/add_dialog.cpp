// The Add dialog: a new record typed into it and added to the record
// database, and the record form it loads, saves or sets.
#include "record_db/record_dialogs.h"

#include <filesystem>

#include "platform_layer/core/text_file.h"
#include "program_state/folders.h"
#include "program_state/window_rects.h"
#include "record_db/record_dialogs_impl.h"

namespace velmor::record_db {

using gui::ControlKind;
using namespace detail;

void RecordDialogs::open_add(gui::MainWindow& win) {
  if (!may_open(win)) return;
  RecordStore& s = env_.store;
  s.open_db();
  s.current.clear();
  s.restore_r_templ();
  s.current.obj.reset();
  env_.main.replace(st::curr_field{"type"});
  gui::DialogSpec layout;
  layout.title = "Add";
  layout.rect = resource_rect(341, 49);
  layout.controls = {
      control(ControlKind::CheckBox, kMarkBox, "", 2, 2, 10, 12),
      control(ControlKind::StaticText, kTypeLabel, "Type", 17, 3, 19, 12),
      control(ControlKind::EditLine, kTypeEdit, "", 39, 2, 294, 12),
      button(kDictionaryButton, "Dictionary", 12, 20, 50),
      button(kFormButton, "Form", 12, 34, 50),
      button(kTextButton, "Text", 67, 20, 83),
      button(kAddButton, "Add", 161, 20, 40),
      button(1, "OK", 204, 20, 40, gui::kControlDefault),
      button(2, "Cancel", 248, 20, 40),
      button(3, "Help", 291, 20, 40),
  };
  win.setState(gui::WindowState::Maximized);
  gui::Window& dlg =
      win.createDialog(layout, [this, &win](gui::Window& d, const gui::Event& e) { return add_eh(win, d, e); });
  add_ = dlg.id();
  dlg.control(kTypeEdit)->setText(s.current.get_type());
  watch_type_field(dlg);
  place(win, dlg);
  // The open Add dialog is remembered as "add" with its client rectangle.
  state::replace_rect(env_.screen, state::RectKind::Normal, "add", dlg.id(), state::to_rct(dlg.clientRect()));
  s.open_log(state::add_exe_path(env_.main, "pexa.log"));
  open_companions(win, dlg, true);
  dlg.setFocus();
}

bool RecordDialogs::add_record(gui::Window& dlg) {
  RecordStore& s = env_.store;
  read_screen(dlg, ReadMode::current);
  std::optional<Ref> ref;
  try {
    ref = s.add_rec();
  } catch (const core::RuntimeError& e) {
    // "Break" in the duplicate question: nothing stored, the dialog stays.
    if (!e.is_break()) throw;
    return false;
  }
  s.update_oldvals();
  if (ref && s.current.mark == "1") {
    // The mark box checked: the new record joins the marked records, as the
    // box says it does.
    env_.main.replace(st::current_ref{ref->value()});
    s.current.mark = "0";
    s.key_react(Key::space());
  }
  return true;
}

void RecordDialogs::form_menu(gui::Window& dlg) {
  RecordStore& s = env_.store;
  gui::Questions& q = dlg.gui().questions();
  const int item = q.listSelect("Form", {"Load             ", "Save", "Set"}, -1);
  gui::FileRequest req;
  req.initial_name = "*.tml";
  req.filters = {{"tml", "*.tml"}, {"txt", "*.txt"}, {"doc", "*.doc"}};
  switch (item) {
    case 0: {
      const std::string file = q.openFileName(req);
      if (file.empty()) return;
      // Read whole before the add template is replaced: a file that does
      // not read leaves the add template as it was.
      st::TemplateStore loaded;
      const facts::ConsultResult r = loaded.consult(file);
      if (r.missing || !r.ok()) {
        q.error("Form", r.ok() ? "The file " + file + " does not exist." : r.errors.front().message());
        return;
      }
      env_.templates.remove_all<st::r_template>();
      loaded.for_each_term([&](const facts::Term& t) {
        env_.templates.add_term(t);
        return false;
      });
      s.current.obj.reset();
      s.restore_r_templ();
      if (win_) open_companions(*win_, dlg, true);
      return;
    }
    case 1: {
      req.caller_confirms_overwrite = false;
      const std::string file = q.saveFileName(req);
      if (file.empty()) return;
      read_screen(dlg, ReadMode::current);
      s.save_r_templ();
      st::TemplateStore one;
      one.add(*env_.templates.first<st::r_template>());
      std::string text = one.save_text();
      while (!text.empty() && text.back() == '\n') text.pop_back();
      core::write_file_atomic(file, text);
      return;
    }
    case 2:
      read_screen(dlg, ReadMode::current);
      s.save_r_templ();
      return;
    default:
      return;  // the menu closed without a choice
  }
}

bool RecordDialogs::add_eh(gui::MainWindow& win, gui::Window& dlg, const gui::Event& e) {
  RecordStore& s = env_.store;
  switch (e.kind) {
    case gui::EventKind::Destroy:
      // Every close ends here: the main window restored, the windows and
      // the database closed with the log.
      add_ = 0;
      close_description();
      close_object();
      s.close_db();
      s.close_log();
      if (!win.destroyed()) win.setState(gui::WindowState::Restored);
      return true;
    case gui::EventKind::Key:
      return escape_cancels(dlg, e);
    case gui::EventKind::Control:
      switch (e.id) {
        case 1:
          if (!add_record(dlg)) return true;  // Break: the record stays to be corrected
          dlg.destroy();
          return true;
        case 2:
          if (env_.save_templates) env_.save_templates();
          dlg.destroy();
          return true;
        case kAddButton:
          if (!add_record(dlg)) return true;
          // The next record starts from the add template; the Type field
          // and the mark box keep what the user left in them.
          s.current.obj.reset();
          s.restore_r_templ();
          open_companions(win, dlg, true);
          return true;
        case kTextButton:
          toggle_companions(win, dlg);
          return true;
        case kDictionaryButton:
          dictionary(dlg);
          return true;
        case kFormButton:
          form_menu(dlg);
          return true;
        default:
          return false;  // Help does nothing
      }
    default:
      return false;
  }
}

}  // namespace velmor::record_db
