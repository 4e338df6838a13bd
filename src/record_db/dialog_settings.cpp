// The import and report settings of a record database and their two modal
// dialogs, "SettImp" and "SettRep".
#include <span>

#include "record_db/reports.h"

namespace velmor::record_db {

namespace {

std::string flag_text(bool on) { return on ? "1" : "0"; }

std::string field(const gui::Fields& fields, const char* id) {
  auto it = fields.find(id);
  return it == fields.end() ? std::string() : it->second;
}

template <class Flag>
void put_flag(st::DbConfig& cfg, const gui::Fields& fields, const char* id) {
  cfg.remove_all<Flag>();
  if (field(fields, id) == "1") cfg.add(Flag{});
}

}  // namespace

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

gui::Fields settrep_fields(const st::DbConfig& cfg) {
  auto name_sep = cfg.first<st::rep_fldnamsep_val>();
  auto head = cfg.first<st::rep_rechead_val>();
  auto rec_sep = cfg.first<st::rep_recsep_val>();
  return {
      {"10011", name_sep ? name_sep->text : std::string(": ")},
      {"10013", head ? head->before : std::string("*** Record ")},
      {"10015", head ? head->after : std::string(" ***")},
      {"10017", rec_sep ? rec_sep->text : std::string()},
      {"10018", flag_text(cfg.contains<st::rep_showined_flag>())},
  };
}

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

void settrep_update(st::DbConfig& cfg, const gui::Fields& f) {
  cfg.replace(st::rep_fldnamsep_val{field(f, "10011")});
  cfg.replace(st::rep_rechead_val{field(f, "10013"), field(f, "10015")});
  cfg.replace(st::rep_recsep_val{field(f, "10017")});
  put_flag<st::rep_showined_flag>(cfg, f, "10018");
}

namespace {

bool settings_dialog(gui::Questions& questions, st::DbConfig& cfg, FunctionRef<void()> save_cfg, const char* name,
                     const char* title, gui::Fields (*fields)(const st::DbConfig&),
                     void (*update)(st::DbConfig&, const gui::Fields&)) {
  auto answer = questions.custom({name, title, fields(cfg)});
  if (!answer) return false;
  update(cfg, *answer);
  save_cfg();
  return true;
}

}  // namespace

bool dlg_settimp(gui::Questions& questions, st::DbConfig& cfg, FunctionRef<void()> save_cfg) {
  return settings_dialog(questions, cfg, save_cfg, "settimp", "SettImp", settimp_fields, settimp_update);
}

bool dlg_settrep(gui::Questions& questions, st::DbConfig& cfg, FunctionRef<void()> save_cfg) {
  return settings_dialog(questions, cfg, save_cfg, "settrep", "SettRep", settrep_fields, settrep_update);
}

}  // namespace velmor::record_db

namespace velmor::record_db {

namespace {

struct Item {
  gui::ControlKind kind;
  int id;
  const char* text;
  int x, y, w, h;
};

using gui::ControlKind;

constexpr Item kSettImp[] = {
    {ControlKind::PushButton, 1, "OK", 187, 10, 40, 12},
    {ControlKind::PushButton, 2, "Cancel", 187, 29, 40, 12},
    {ControlKind::PushButton, 3, "Help", 187, 48, 40, 12},
    {ControlKind::CheckBox, 10030, "Check doubles", 13, 10, 57, 9},
    {ControlKind::CheckBox, 10031, "Output LOG", 13, 31, 50, 9},
    {ControlKind::CheckBox, 10032, "Non stop", 13, 51, 50, 9},
    {ControlKind::GroupBox, 10033, "Start of field name", 14, 65, 70, 27},
    {ControlKind::EditLine, 10034, "", 20, 77, 11, 12},
    {ControlKind::StaticText, 10036, "not:", 48, 79, 17, 10},
    {ControlKind::EditLine, 10035, "", 68, 77, 11, 12},
    {ControlKind::CheckBox, 10037, "Separate fields", 75, 10, 61, 10},
    {ControlKind::CheckBox, 10038, "Value on the same line", 69, 30, 86, 10},
    {ControlKind::CheckBox, 10039, "Empty line as field name", 68, 50, 93, 10},
    {ControlKind::CheckBox, 10040, "Records in separate files", 91, 69, 94, 10},
    {ControlKind::CheckBox, 10041, "Add text separator to text", 91, 84, 93, 10},
};

constexpr Item kSettRep[] = {
    {ControlKind::PushButton, 1, "&OK", 205, 6, 40, 12},
    {ControlKind::PushButton, 2, "&Cancel", 205, 20, 40, 12},
    {ControlKind::PushButton, 3, "&Help", 205, 35, 40, 12},
    {ControlKind::StaticText, 10010, "Separator of field names: ", 6, 3, 83, 10},
    {ControlKind::EditLine, 10011, "", 92, 2, 48, 12},
    {ControlKind::StaticText, 10012, "Record header: ", 6, 55, 51, 10},
    {ControlKind::EditLine, 10013, "", 61, 54, 127, 12},
    {ControlKind::StaticText, 10014, "N", 190, 55, 5, 10},
    {ControlKind::EditLine, 10015, "", 197, 54, 48, 12},
    {ControlKind::StaticText, 10016, "Record separator: ", 6, 69, 60, 10},
    {ControlKind::EditLine, 10017, "", 69, 68, 48, 12},
    {ControlKind::CheckBox, 10018, "Show in editor", 6, 125, 58, 10},
};

}  // namespace

std::optional<gui::Fields> run_settings_dialog(gui::Gui& gui, const gui::CustomRequest& request) {
  const bool imp = request.name == "settimp";
  std::span<const Item> items = imp ? std::span<const Item>(kSettImp) : std::span<const Item>(kSettRep);
  gui::DialogSpec desc;
  desc.title = request.title;
  desc.rect = imp ? gui::fromDialogUnits(50, 40, 243, 153) : gui::fromDialogUnits(50, 40, 251, 139);
  for (const Item& it : items) {
    gui::ControlSpec c;
    c.kind = it.kind;
    c.id = it.id;
    c.rect = gui::fromDialogUnits(it.x, it.y, it.w, it.h);
    c.text = it.text;
    if (it.id == 1) c.flags |= gui::kControlDefault;
    auto f = request.fields.find(std::to_string(it.id));
    if (f != request.fields.end()) {
      if (it.kind == ControlKind::CheckBox) {
        if (f->second == "1") c.flags |= gui::kControlChecked;
      } else {
        c.text = f->second;
      }
    }
    desc.controls.push_back(std::move(c));
  }
  std::optional<gui::Fields> result;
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
      // Both are enabled when the dialog opens, whatever "Check doubles" shows.
      return false;
    }
    if (e.kind != gui::EventKind::Control) return false;
    if (e.id == 1) {
      result = read_fields(dlg);
      dlg.endModal(1);
      return true;
    }
    if (e.id == 10030 && imp) grey_double_options(dlg);
    return false;  // Cancel closes; Help does nothing
  });
  return result;
}

}  // namespace velmor::record_db
