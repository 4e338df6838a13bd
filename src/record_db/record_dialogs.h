// The record dialogs: the Template dialog, which searches, marks or exports
// the records a template finds, the Browse dialog, which walks the matches,
// rewrites, deletes and marks them, and the Add dialog, which stores new
// records; each with its Description editor, a window in which the record's
// fields stand one per line, and (Browse and Add) the object window with
// the record's object text.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform_layer/gui/gui.h"
#include "program_state/chart.h"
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
  kAddButton = 10051,
  kDictionaryButton = 10052,
  kFormButton = 10053,
  kUpdateButton = 10056,
  kDeleteButton = 10057,
  kUpButton = 10058,
  kDownButton = 10059,
  kMarkButton = 10060,
  kHomeButton = 10061,
  kEndButton = 10062,
};

// The band across the lower part of the screen in which every record
// dialog stands: from 2 % to 98 % of the "screen" rectangle's right edge
// and from 77 % to 95 % of its bottom edge, halves rounded away from zero.
gui::Rect record_band(const gui::Rect& screen);

class RecordDialogs {
 public:
  struct Env {
    RecordStore& store;
    st::TemplateStore& templates;
    ReportWriter& writer;
    // The settings with the links and the databases they open (Ctrl+F7 in
    // the Description editor follows the link of the field under the caret).
    st::MainFacts& main;
    const st::DbConfig& cfg;
    extdb::Registry& databases;
    // The remembered rectangles: "screen" places the dialogs, "add" names
    // the open Add dialog.
    st::ScreenSettings& screen;
    // Writes "<database>.tml" (the Template and Add dialogs' Cancel).
    std::function<void()> save_templates;
    // The chart points, read from a graphics record's object when its
    // object window is made; nullptr: not read.
    st::ChartState* chart = nullptr;
    // Makes the graphics window, the object window of a graphics record
    // (placed and recorded by the graphics), in the main window; empty: a
    // graphics record's object shows as text, as other objects do.
    std::function<gui::WindowId(gui::MainWindow&)> open_graphics = {};
  };

  explicit RecordDialogs(Env env);
  ~RecordDialogs();
  RecordDialogs(const RecordDialogs&) = delete;
  RecordDialogs& operator=(const RecordDialogs&) = delete;

  // Opens the Template dialog in the main window for the current w_mode:
  // opens the record database and shows the saved search template. While a
  // record dialog is open, it is brought to the front instead: one Template
  // or Browse dialog at a time holds the database.
  void open_template(gui::MainWindow& win);
  // Browse > Add record: opens the record database and the Add dialog with
  // the add template, maximising the main window until the dialog closes.
  // While a record dialog is open it is brought to the front instead.
  void open_add(gui::MainWindow& win);

  // The dialogs and windows as they stand; nullptr when not open.
  gui::Window* template_dialog();
  gui::Window* browse_dialog();
  gui::Window* add_dialog();
  gui::Window* description();
  gui::Window* object_window();
  // The one record dialog that holds the database, nullptr when none does.
  gui::Window* open_dialog();
  bool open() { return open_dialog() != nullptr; }

  // The dialogue's record view: rebuilds the description editor and the
  // object window from the current record, whose values stay as they were.
  // False when `kind` is not "datum" or no description editor is open.
  bool show(std::string_view kind);

 private:
  // The start of opening a record dialog over `win`: false when the window
  // is gone or a record dialog is open already (it then gets the focus).
  bool may_open(gui::MainWindow& win);
  void open_browse(gui::MainWindow& win);
  // The object window (Browse and Add) and the Description editor over the
  // band of `dlg`; the ones open are replaced.
  void open_companions(gui::MainWindow& win, gui::Window& dlg, bool with_object);
  void open_description(gui::MainWindow& win, const gui::Rect& area);
  // The object window for the current record's object kind: the graphics
  // window for "graphics" (when it can be made), else the object editor at
  // `area`.
  void open_object(gui::MainWindow& win, const gui::Rect& area);
  // The object window of the record's object kind in place of the one
  // open, at the object editor's last place.
  void show_object(std::string_view kind);
  // The object window is made for the current record: a graphics record's
  // object is read as its chart points.
  void read_chart();
  void close_description();
  void close_object();
  // txt_flag (`text`) or obj_flag: the window it names, if any.
  std::optional<gui::WindowId> flag_window(bool text) const;
  // Before one of ours takes the fact: the window that holds it, kept in
  // `before` (once) to be given the fact back by give_back when ours closes.
  void hold(std::optional<gui::WindowId>& before, bool text, gui::WindowId ours);
  void give_back(std::optional<gui::WindowId>& before, gui::WindowId ours, bool text);
  // The focus rule: the Type field's focus makes "type" the Dictionary's
  // field, the description editor's the field under its caret.
  void watch_type_field(gui::Window& dlg);
  void follow_description_caret(gui::Window& ed);
  // The current record's values := the items of a description text.
  void parse_descr_into_current(const std::string& text);
  // The Text button: both windows open closes both, else both are opened.
  void toggle_companions(gui::MainWindow& win, gui::Window& dlg);
  // Moves a dialog into the record band of the "screen" rectangle; without
  // one it keeps its resource position.
  void place(gui::MainWindow& win, gui::Window& dlg);
  // The Dictionary button: the field dictionary of curr_field, then the
  // chosen type into the Type field.
  void dictionary(gui::Window& dlg);
  // The record screen (record_screen.h) over these dialogs' windows: the
  // dialog and its companion windows read into the current record, and the
  // current record shown in them.
  void read_screen(gui::Window& dlg, ReadMode mode);
  void update_screen(gui::Window& dlg);
  RecordScreen screen();
  bool template_eh(gui::MainWindow& win, gui::Window& dlg, const gui::Event& e);
  bool browse_eh(gui::MainWindow& win, gui::Window& dlg, const gui::Event& e);
  bool add_eh(gui::MainWindow& win, gui::Window& dlg, const gui::Event& e);
  // Stores the record the Add dialog shows; false when the duplicate
  // question's Break refused it.
  bool add_record(gui::Window& dlg);
  void form_menu(gui::Window& dlg);
  void template_ok(gui::MainWindow& win);
  void move(gui::Window& dlg, std::string_view dir);
  gui::Window* find(gui::WindowId id);

  Env env_;
  gui::Gui* gui_ = nullptr;
  gui::MainWindow* win_ = nullptr;
  gui::WindowId template_ = 0, browse_ = 0, add_ = 0, description_ = 0, object_ = 0;
  // The windows that named txt_flag and obj_flag before ours.
  std::optional<gui::WindowId> txt_before_, obj_before_;
  class FocusWatch;
  // Where the object editor was placed last.
  gui::Rect object_area_;
  // The companion windows as the record screen sees them.
  class Companions;
  std::unique_ptr<Companions> companions_;
  // The Template dialog's OK runs the search: its close leaves the
  // database to the search.
  bool template_ok_ = false;
  // The dialogs are being closed with this object: nothing reopens.
  bool closing_ = false;
};

}  // namespace velmor::record_db
