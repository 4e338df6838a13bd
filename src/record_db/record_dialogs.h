// The record dialogs: the Template dialog, which searches, marks or exports
// the records a template finds, and the Browse dialog, which walks the
// matches, rewrites, deletes and marks them; each with its Description
// editor, a window in which the record's fields stand one per line.
#pragma once

#include <functional>

#include "platform_layer/gui/gui.h"
#include "record_db/record_db.h"
#include "record_db/record_screen.h"
#include "record_db/reports.h"

namespace velmor::record_db {

// Control ids of the record dialogs.
enum RecordControl : int {
  kTypeLabel = 10047,
  kTypeEdit = kRecordTypeField,
  kMarkBox = kRecordMarkBox,
  kTextButton = 10050,
  kDictionaryButton = 10052,
  kUpdateButton = 10056,
  kDeleteButton = 10057,
  kUpButton = 10058,
  kDownButton = 10059,
  kMarkButton = 10060,
  kHomeButton = 10061,
  kEndButton = 10062,
};

class RecordDialogs {
 public:
  struct Env {
    RecordStore& store;
    const st::TemplateStore& templates;
    ReportWriter& writer;
    // The settings with the links and the databases they open (Ctrl+F7 in
    // the Description editor follows the link of the field under the caret).
    st::MainFacts& main;
    const st::DbConfig& cfg;
    extdb::Registry& databases;
    // Writes "<database>.tml" (the Template dialog's Cancel).
    std::function<void()> save_templates;
  };

  explicit RecordDialogs(Env env) : env_(std::move(env)) {}
  ~RecordDialogs();
  RecordDialogs(const RecordDialogs&) = delete;
  RecordDialogs& operator=(const RecordDialogs&) = delete;

  // Opens the Template dialog in the main window for the current w_mode:
  // opens the record database and shows the saved search template. While a
  // record dialog is open, it is brought to the front instead: one Template
  // or Browse dialog at a time holds the database.
  void open_template(gui::MainWindow& win);

  // The dialogs as they stand; nullptr when not open.
  gui::Window* template_dialog();
  gui::Window* browse_dialog();
  gui::Window* description();
  bool open() { return template_dialog() || browse_dialog(); }

 private:
  void open_browse(gui::MainWindow& win);
  void open_description(gui::MainWindow& win, const gui::Rect& below);
  void close_description();
  // The record screen (record_screen.h) over these dialogs' windows.
  void read_screen(gui::Window& dlg, ReadMode mode);
  void update_screen(gui::Window& dlg);
  bool template_eh(gui::MainWindow& win, gui::Window& dlg, const gui::Event& e);
  bool browse_eh(gui::MainWindow& win, gui::Window& dlg, const gui::Event& e);
  void template_ok(gui::MainWindow& win);
  void move(gui::Window& dlg, std::string_view dir);
  gui::Window* find(gui::WindowId id);

  Env env_;
  gui::Gui* gui_ = nullptr;
  gui::WindowId template_ = 0, browse_ = 0, description_ = 0;
  // The Template dialog's OK runs the search: its close leaves the
  // database to the search.
  bool template_ok_ = false;
  // The dialogs are being closed with this object: nothing reopens.
  bool closing_ = false;
};

}  // namespace velmor::record_db
