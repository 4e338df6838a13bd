// The import and report settings of a record database and their two modal
// dialogs, "SettImp" and "SettRep".
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <span>

#include "record_db/reports.h"

namespace velmor::record_db {

namespace {

// The text form in which a check box travels through gui::Fields. put_flag reads it back and takes
// "1" alone as on, so the two must agree on these strings.
std::string flag_text(bool on) { return on ? "1" : "0"; }

// An absent id reads as "", so the update functions store an empty text, or switch a flag off, for
// a control that the answer does not carry.
std::string field(const gui::Fields& fields, const char* id) {
  auto it = fields.find(id);
  return it == fields.end() ? std::string() : it->second;
}

// A flag is on when its fact is in cfg and off when it is not; no value is kept with it. Removing
// before adding leaves exactly one fact for "1", however many stood there, and none for any other
// text.
template <class Flag>
void put_flag(st::DbConfig& cfg, const gui::Fields& fields, const char* id) {
  cfg.remove_all<Flag>();
  if (field(fields, id) == "1") cfg.add(Flag{});
}

}  // namespace

// The keys are the control ids of kSettImp in decimal, because run_settings_dialog looks up each
// control's start value by std::to_string of its id. Settings without a fact show their default,
// "#" for the start of a field name. The default becomes a stored fact once settimp_update runs on
// the answer.
gui::Fields settimp_fields(const st::DbConfig& cfg) {
  auto start = cfg.first<st::imp_fldnst_val>();
  auto not_start = cfg.first<st::imp_fldnstn_val>();
  return {
      {"10030", flag_text(cfg.contains<st::imp_chk_double_flag>())},
      {"10031", flag_text(cfg.contains<st::imp_out_log_flag>())},
      {"10032", flag_text(cfg.contains<st::imp_nonstop_flag>())},
      {"10034", start ? start->text : std::string("#")},
      {"10035", not_start ? not_start->text : std::string()},
      {"10037", flag_text(cfg.contains<st::imp_sepflds_flag>())},
      {"10038", flag_text(cfg.contains<st::imp_vsl_flag>())},
      {"10039", flag_text(cfg.contains<st::imp_emplin_flag>())},
      {"10040", flag_text(cfg.contains<st::imp_sepfilrec_flag>())},
      {"10041", flag_text(cfg.contains<st::imp_addtxtsep_flag>())},
  };
}

namespace {

// Joins with a line feed between items and none at the end: {"Title", "Year"} gives "Title\nYear".
// items_of takes the text apart again, so an item must not hold a line feed itself.
std::string lines_of(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& i : items) out += (out.empty() ? "" : "\n") + i;
  return out;
}

// The inverse of lines_of for items that are not empty. Empty lines are dropped: "Title\n\nYear"
// gives two items, and "" gives none.
std::vector<std::string> items_of(const std::string& lines) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < lines.size();) {
    // find returns npos behind the last line feed; the minimum turns that into the end of the
    // text, so a last line without a line feed is still taken.
    const std::size_t end = std::min(lines.find('\n', at), lines.size());
    if (end > at) out.push_back(lines.substr(at, end - at));
    // Behind the last item this is one more than the size, which the loop condition catches before
    // any further substr.
    at = end + 1;
  }
  return out;
}

}  // namespace

// Carries two lists for one list box: the fields in the report, and every field to show. The
// chosen ones lead the offered ones so that the saved report order is what the user sees. With
// Title and Year chosen and Author, Title, Year in the database, the list shows Title, Year,
// Author.
gui::Fields settrep_fields(const st::DbConfig& cfg, const std::vector<std::string>& db_fields) {
  auto name_sep = cfg.first<st::rep_fldnamsep_val>();
  auto head = cfg.first<st::rep_rechead_val>();
  auto rec_sep = cfg.first<st::rep_recsep_val>();
  std::vector<std::string> chosen;
  // A field saved twice is taken once, at its first place. Returning false lets the walk go on to
  // the next fact.
  cfg.for_each<st::repfield>([&](const st::repfield& r) {
    if (std::find(chosen.begin(), chosen.end(), r.field) == chosen.end()) chosen.push_back(r.field);
    return false;
  });
  // Starts from the chosen fields, so a report field that db_fields does not name is still offered
  // and survives an OK.
  std::vector<std::string> offered = chosen;
  for (const std::string& f : db_fields)
    if (std::find(offered.begin(), offered.end(), f) == offered.end()) offered.push_back(f);
  return {
      {"10011", name_sep ? name_sep->text : std::string(": ")},
      {"10013", head ? head->before : std::string("*** Record ")},
      {"10015", head ? head->after : std::string(" ***")},
      {"10017", rec_sep ? rec_sep->text : std::string()},
      {"10018", flag_text(cfg.contains<st::rep_showined_flag>())},
      {kReportFields, lines_of(chosen)},
      {kOfferedFields, lines_of(offered)},
  };
}

// Writes every import setting anew from f, under the same ids that settimp_fields uses. The answer
// must therefore be complete: a check box left out of it is switched off, and a missing text is
// stored as "".
void settimp_update(st::DbConfig& cfg, const gui::Fields& f) {
  put_flag<st::imp_chk_double_flag>(cfg, f, "10030");
  put_flag<st::imp_out_log_flag>(cfg, f, "10031");
  put_flag<st::imp_nonstop_flag>(cfg, f, "10032");
  put_flag<st::imp_sepflds_flag>(cfg, f, "10037");
  put_flag<st::imp_vsl_flag>(cfg, f, "10038");
  put_flag<st::imp_emplin_flag>(cfg, f, "10039");
  put_flag<st::imp_sepfilrec_flag>(cfg, f, "10040");
  put_flag<st::imp_addtxtsep_flag>(cfg, f, "10041");
  cfg.replace(st::imp_fldnst_val{field(f, "10034")});
  cfg.replace(st::imp_fldnstn_val{field(f, "10035")});
}

// Counterpart of settrep_fields. kOfferedFields is not read here, since it only says what the list
// box showed.
void settrep_update(st::DbConfig& cfg, const gui::Fields& f) {
  cfg.replace(st::rep_fldnamsep_val{field(f, "10011")});
  // Both parts of the header live in one fact, so they have to be written together.
  cfg.replace(st::rep_rechead_val{field(f, "10013"), field(f, "10015")});
  cfg.replace(st::rep_recsep_val{field(f, "10017")});
  put_flag<st::rep_showined_flag>(cfg, f, "10018");
  // An absent key and an empty text differ here. Without the key the saved report fields stay as
  // they are; with an empty text, which is what checked_fields gives when nothing is checked, all
  // of them are removed.
  if (f.contains(kReportFields)) {
    cfg.remove_all<st::repfield>();
    // The facts are added in list order, and settrep_fields reads them back in that order as the
    // order of the report.
    for (const std::string& name : items_of(field(f, kReportFields))) cfg.add(st::repfield{name});
  }
}

namespace {

// The common course of both dialogs: ask with the present settings, then change cfg, then save.
// Without an answer neither cfg nor the saved settings are touched. update has to run before
// save_cfg, as otherwise the save would write the old settings.
bool settings_dialog(gui::Questions& questions, st::DbConfig& cfg, FunctionRef<void()> save_cfg, const char* name,
                     const char* title, gui::Fields fields, void (*update)(st::DbConfig&, const gui::Fields&)) {
  auto answer = questions.custom({name, title, std::move(fields)});
  if (!answer) return false;
  update(cfg, *answer);
  save_cfg();
  return true;
}

}  // namespace

// The request name "settimp" is what run_settings_dialog compares to pick the table and the
// layout; any other name gets those of the report dialog.
bool dlg_settimp(gui::Questions& questions, st::DbConfig& cfg, FunctionRef<void()> save_cfg) {
  return settings_dialog(questions, cfg, save_cfg, "settimp", "SettImp", settimp_fields(cfg), settimp_update);
}

bool dlg_settrep(gui::Questions& questions, st::DbConfig& cfg, const std::vector<std::string>& db_fields,
                 FunctionRef<void()> save_cfg) {
  return settings_dialog(questions, cfg, save_cfg, "settrep", "SettRep", settrep_fields(cfg, db_fields),
                         settrep_update);
}

}  // namespace velmor::record_db

namespace velmor::record_db {

namespace {

// One control of a dialog table. The id serves twice, as the id of the control in the window and,
// in decimal, as its key in gui::Fields. The text is a caption, or a start text that a field of
// the request replaces.
struct Item {
  gui::ControlKind kind;
  int id;
  const char* text;
};

using gui::ControlKind;

// The controls go into the DialogSpec in this order. An id added here also needs a place in
// lay_out_settimp and, if it holds a setting, an entry in both settimp_fields and settimp_update.
constexpr Item kSettImp[] = {
    {ControlKind::PushButton, 1, "OK"},
    {ControlKind::PushButton, 2, "Cancel"},
    {ControlKind::PushButton, 3, "Help"},
    {ControlKind::CheckBox, 10030, "Check doubles"},
    {ControlKind::CheckBox, 10031, "Output LOG"},
    {ControlKind::CheckBox, 10032, "Non stop"},
    {ControlKind::GroupBox, 10033, "Start of field name"},
    {ControlKind::EditLine, 10034, ""},
    {ControlKind::StaticText, 10036, "not:"},
    {ControlKind::EditLine, 10035, ""},
    {ControlKind::CheckBox, 10037, "Separate fields"},
    {ControlKind::CheckBox, 10038, "Value on the same line"},
    {ControlKind::CheckBox, 10039, "Empty line as field name"},
    {ControlKind::CheckBox, 10040, "Records in separate files"},
    {ControlKind::CheckBox, 10041, "Add text separator to text"},
};

// The label and the list are named because the table, the layout and checked_fields have to agree
// on them. The list's contents travel under kReportFields and kOfferedFields.
constexpr int kReportFieldsLabel = 10020;
constexpr int kReportFieldsList = 10019;

constexpr Item kSettRep[] = {
    {ControlKind::PushButton, 1, "&OK"},
    {ControlKind::PushButton, 2, "&Cancel"},
    {ControlKind::PushButton, 3, "&Help"},
    {ControlKind::StaticText, 10010, "Separator of field names: "},
    {ControlKind::EditLine, 10011, ""},
    {ControlKind::StaticText, 10012, "Record header: "},
    {ControlKind::EditLine, 10013, ""},
    {ControlKind::StaticText, 10014, "N"},
    {ControlKind::EditLine, 10015, ""},
    {ControlKind::StaticText, 10016, "Record separator: "},
    {ControlKind::EditLine, 10017, ""},
    {ControlKind::StaticText, kReportFieldsLabel, "Report fields (checked; drag to order):"},
    {ControlKind::ListBox, kReportFieldsList, ""},
    {ControlKind::CheckBox, 10018, "Show in editor"},
};

// Null for an id that the dialog does not have. The layout functions use the result without a
// test, so each id they name must stand in the table of their dialog.
QWidget* widget(gui::Window& dlg, int id) {
  gui::Control* c = dlg.control(id);
  return c ? c->widget() : nullptr;
}

// OK, Cancel and Help one under another at the right, as the dialogs
// always had them.
QVBoxLayout* button_column(gui::Window& dlg) {
  // Built without a parent; the addLayout call of the caller hands it over to the grid.
  auto* col = new QVBoxLayout;
  for (int id : {1, 2, 3}) col->addWidget(widget(dlg, id));
  col->addStretch();
  return col;
}

// The controls of SettImp laid out by their contents: the duplicate check
// and the start of field names at the left, the other options beside them.
void lay_out_settimp(gui::Window& dlg) {
  // Constructed on the client widget, the grid becomes its layout and takes over the inner layouts
  // added below.
  auto* grid = new QGridLayout(dlg.client());
  auto* left = new QVBoxLayout;
  for (int id : {10030, 10031, 10032}) left->addWidget(widget(dlg, id));
  auto* group = qobject_cast<QGroupBox*>(widget(dlg, 10033));
  // The row is the layout of the group box itself, so the edit lines and "not:" become its
  // children and sit inside its frame.
  auto* start = new QHBoxLayout(group);
  for (int id : {10034, 10036, 10035}) start->addWidget(widget(dlg, id));
  for (int id : {10034, 10035}) {
    // Room for two characters; the setting is one.
    QWidget* e = widget(dlg, id);
    // Measured in the dialog's own font, so the room grows with it, plus 12 pixels.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
  }
  left->addWidget(group);
  // The stretch takes the spare height and keeps the controls together at the top; the right
  // column and the buttons do the same.
  left->addStretch();
  auto* right = new QVBoxLayout;
  for (int id : {10037, 10038, 10039, 10040, 10041}) right->addWidget(widget(dlg, id));
  right->addStretch();
  grid->addLayout(left, 0, 0);
  grid->addLayout(right, 0, 1);
  grid->addLayout(button_column(dlg), 0, 2);
}

// SettRep: each text with its edit line, the record header's two parts
// around "N", the report fields in their order, checked when chosen.
void lay_out_settrep(gui::Window& dlg, const gui::CustomRequest& request) {
  // Five columns: the captions in 0, the edit lines over 1 to 3, the buttons in 4. The record
  // header needs 1, 2 and 3 for its two parts and the "N" between them, which is why the other
  // edit lines span three columns.
  auto* grid = new QGridLayout(dlg.client());
  grid->addWidget(widget(dlg, 10010), 0, 0);
  grid->addWidget(widget(dlg, 10011), 0, 1, 1, 3);
  grid->addWidget(widget(dlg, 10012), 1, 0);
  grid->addWidget(widget(dlg, 10013), 1, 1);
  grid->addWidget(widget(dlg, 10014), 1, 2);
  grid->addWidget(widget(dlg, 10015), 1, 3);
  grid->addWidget(widget(dlg, 10016), 2, 0);
  grid->addWidget(widget(dlg, 10017), 2, 1, 1, 3);
  grid->addWidget(widget(dlg, kReportFieldsLabel), 3, 0, 1, 4);
  grid->addWidget(widget(dlg, kReportFieldsList), 4, 0, 1, 4);
  grid->addWidget(widget(dlg, 10018), 5, 0, 1, 4);
  // Spare width is shared 3 to 1 between the parts before and after "N": of 80 spare pixels the
  // first gets 60, the second 20.
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(3, 1);
  // Spans rows 0 to 5, so the buttons do not stretch a single row. A row added to the grid should
  // be counted here too.
  grid->addLayout(button_column(dlg), 0, 4, 6, 1);

  auto* list = qobject_cast<QListWidget*>(widget(dlg, kReportFieldsList));
  const auto at = [&](const char* key) {
    auto it = request.fields.find(key);
    return it == request.fields.end() ? std::string() : it->second;
  };
  // The names checked at the start; the loop below shows all the offered ones and looks each up
  // here.
  const std::vector<std::string> chosen = items_of(at(kReportFields));
  for (const std::string& name : items_of(at(kOfferedFields))) {
    auto* item = new QListWidgetItem(QString::fromStdString(name), list);
    // Items can be dragged but not dropped upon. A drop then lands between two rows and moves the
    // item, where a drop onto a row would overwrite that row's entry.
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
    const bool on = std::find(chosen.begin(), chosen.end(), name) != chosen.end();
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  // A drag moves the row within the list, so the row order is itself the new report order and
  // needs no record elsewhere.
  list->setDragDropMode(QAbstractItemView::InternalMove);
  list->setMinimumHeight(list->fontMetrics().height() * 8);
}

// The checked report fields in the order the list shows them.
std::string checked_fields(gui::Window& dlg) {
  // Rows are read from top to bottom, which turns the dragged order into the saved one. With
  // nothing checked the result is "".
  std::vector<std::string> out;
  if (auto* list = qobject_cast<QListWidget*>(widget(dlg, kReportFieldsList)))
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->checkState() == Qt::Checked) out.push_back(list->item(i)->text().toStdString());
  return lines_of(out);
}

}  // namespace

// Shows either settings dialog and returns what its controls hold at OK. The result is set in the
// OK branch alone, so closing in another way returns nullopt.
std::optional<gui::Fields> run_settings_dialog(gui::Gui& gui, const gui::CustomRequest& request) {
  const bool imp = request.name == "settimp";
  std::span<const Item> items = imp ? std::span<const Item>(kSettImp) : std::span<const Item>(kSettRep);
  gui::DialogSpec desc;
  desc.title = request.title;
  for (const Item& it : items) {
    gui::ControlSpec c;
    c.kind = it.kind;
    c.id = it.id;
    c.text = it.text;
    if (it.id == 1) c.flags |= gui::kControlDefault;
    auto f = request.fields.find(std::to_string(it.id));
    if (f != request.fields.end()) {
      // For a check box the field is its mark, and the caption from the table stays. For other
      // kinds the field is the text itself.
      if (it.kind == ControlKind::CheckBox) {
        if (f->second == "1") c.flags |= gui::kControlChecked;
      } else {
        c.text = f->second;
      }
    }
    desc.controls.push_back(std::move(c));
  }
  std::optional<gui::Fields> result;
  // Gives the controls back in the form in which the request brought them, under the same keys.
  // Buttons, labels and the group box carry no setting and are left out.
  auto read_fields = [&](gui::Window& dlg) {
    gui::Fields out;
    for (const Item& it : items) {
      gui::Control* c = dlg.control(it.id);
      if (!c) continue;
      if (it.kind == ControlKind::CheckBox)
        out[std::to_string(it.id)] = c->checked() ? "1" : "0";
      else if (it.kind == ControlKind::EditLine)
        out[std::to_string(it.id)] = c->text();
    }
    if (!imp) {
      out[kReportFields] = checked_fields(dlg);
      // Passed on as the request had it, in the old order; only kReportFields reflects the user's
      // dragging.
      if (auto o = request.fields.find(kOfferedFields); o != request.fields.end()) out[kOfferedFields] = o->second;
    }
    return out;
  };
  // "Check doubles" off greys "Output LOG" and "Non stop"; they keep their marks.
  auto grey_double_options = [](gui::Window& dlg) {
    gui::Control* chk = dlg.control(10030);
    for (int id : {10031, 10032})
      if (gui::Control* c = dlg.control(id)) c->setEnabled(chk && chk->checked());
  };
  gui.runModal(desc, [&](gui::Window& dlg, const gui::Event& e) {
    if (e.kind == gui::EventKind::Create) {
      // Laid out by their contents, at any font; both options are enabled
      // when the dialog opens, whatever "Check doubles" shows.
      if (imp)
        lay_out_settimp(dlg);
      else
        lay_out_settrep(dlg, request);
      // Must follow the layout, from whose contents the frame takes its size; desc sets no
      // rectangle.
      dlg.frame()->adjustSize();
      return false;
    }
    if (e.kind != gui::EventKind::Control) return false;
    if (e.id == 1) {
      // Read before endModal, while the dialog's controls can still be asked.
      result = read_fields(dlg);
      dlg.endModal(1);
      return true;
    }
    // Runs on a click of the check box and not at Create, so the greying begins with the user's
    // first change.
    if (e.id == 10030 && imp) grey_double_options(dlg);
    return false;  // Cancel closes; Help does nothing
  });
  return result;
}

}  // namespace velmor::record_db
