// The Template dialog: the search template typed into its Type field
// and read into the current template.
#include "record_db/record_dialogs.h"

#include "platform_layer/gui/progress.h"
#include "program_state/record_names.h"
#include "record_db/record_dialogs_impl.h"

namespace velmor::record_db {

using gui::ControlKind;
using namespace detail;

// Both pointers are set before any test, so they name this window even when the answer is false. A
// dialog already open gets the focus instead of a second one being made.
bool RecordDialogs::may_open(gui::MainWindow& win) {
  gui_ = &win.gui();
  win_ = &win;
  if (win.destroyed()) return false;
  if (gui::Window* open = open_dialog()) {
    open->setFocus();
    return false;
  }
  return true;
}

// Opens the record database for the dialog's lifetime. The Destroy event gives it back on Cancel
// or the close box; after OK it stays open for the run that template_ok starts.
void RecordDialogs::open_template(gui::MainWindow& win) {
  if (!may_open(win)) return;
  env_.store.open_db();
  env_.store.restore_templ();
  env_.store.current.obj.reset();
  env_.main.replace(st::curr_field{"type"});
  gui::DialogSpec layout;
  layout.title = "Template";
  layout.rect = resource_rect(341, 45);
  layout.controls = {
      control(ControlKind::StaticText, kTypeLabel, "&Type", 23, 6, 19, 12),
      control(ControlKind::EditLine, kTypeEdit, "", 45, 5, 286, 12),
      button(kDictionaryButton, "Dictionary", 24, 27, 50),
      button(1, "OK", 174, 27, 40, gui::kControlDefault),
      button(2, "Cancel", 224, 27, 40),
      button(3, "Help", 275, 27, 40),
  };
  // Cleared before the dialog exists, because its Destroy event reads the flag to decide whether
  // to close the database.
  template_ok_ = false;
  gui::Window& dlg = win.createDialog(layout, [this, &win](gui::Window& d, const gui::Event& e) {
    return template_eh(win, d, e);
  });
  template_ = dlg.id();
  place(win, dlg);
  dlg.control(kTypeEdit)->setText(env_.store.current.get_type());
  watch_type_field(dlg);
  open_companions(win, dlg, false);
  dlg.setFocus();
}

bool RecordDialogs::template_eh(gui::MainWindow& win, gui::Window& dlg, const gui::Event& e) {
  switch (e.kind) {
    case gui::EventKind::Destroy:
      close_description();
      template_ = 0;
      // After OK the database is left to proc_templ, unless closing_ is set.
      if (!template_ok_ || closing_) env_.store.close_db();
      return true;
    case gui::EventKind::Close:
      // The close box: as Cancel, but the templates are not saved.
      if (!win.destroyed()) win.setState(gui::WindowState::Restored);
      return false;
    case gui::EventKind::Key:
      return escape_cancels(dlg, e);
    case gui::EventKind::Control:
      if (e.id == 1) {
        // The controls are read while the dialog still exists, and the flag is set before
        // destroy() so that the Destroy event keeps the database open. From there on only `win` is
        // used.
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
      if (e.id == kDictionaryButton) {
        dictionary(dlg);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Runs the search, mark or export through proc_templ and turns its result into the next dialog or
// a note.
void RecordDialogs::template_ok(gui::MainWindow& win) {
  std::optional<SearchResult> result;
  std::optional<gui::Progress> progress;
  std::size_t exported = 0;
  try {
    result = env_.store.proc_templ([&](Ref r) {
      env_.writer.export_rec(r);
      // Made at the first exported record, so a search, a mark run or an export without matches
      // shows no progress window.
      if (!progress) progress.emplace(win, "Export", "Exporting the records found...", 0);
      // Thrown through proc_templ, the break unwinds its guards: the database is closed and the
      // ".part" file removed, while an existing target stays as it was.
      if (!progress->update(++exported)) throw core::RuntimeError::break_error();
    });
  } catch (const core::RuntimeError& e) {
    if (!e.is_break()) throw;
    win.gui().questions().note("Export", "The export was cancelled; no file was written.");
    return;
  }
  // No result means none of the three modes was set; proc_templ then returned before closing
  // anything, so the database is closed here.
  if (!result) {
    env_.store.close_db();
    return;
  }
  const bool search = state::chk_mode(env_.main, "edit_search");
  gui::Questions& q = win.gui().questions();
  switch (*result) {
    // The one result that leaves the database open, with the found record already read into the
    // store.
    case SearchResult::found:
      open_browse(win);
      return;
    // proc_templ has closed the database by now, and open_template opens it anew.
    case SearchResult::not_found:
      // Nothing matched: a search offers the template again.
      if (search) return open_template(win);
      if (state::chk_mode(env_.main, "mark"))
        q.note("Mark selected records", "No record matches the template; no record was marked.");
      else
        q.note("Export", "No record matches the template; nothing was exported.");
      return;
    case SearchResult::no_records: {
      // Search/Edit maximised the main window for the Browse dialog.
      if (search) win.setState(gui::WindowState::Restored);
      const auto db = env_.main.first<st::db_name>();
      q.note("Template", "The record database " +
                             (db ? std::filesystem::path(db->file).filename().string() : std::string()) +
                             " holds no records.");
      return;
    }
    default:
      return;  // marked, exported or cancelled: the database is closed
  }
}

}  // namespace velmor::record_db
