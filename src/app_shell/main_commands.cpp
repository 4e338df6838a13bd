// The main menu's commands: one place per command id, and the commands that
// the shell carries out itself (database files, thesaurus, Settings, Help).
#include <filesystem>

#include "app_shell/command_ids.h"
#include "app_shell/program.h"
#include "app_shell/folder_commands.h"
#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/peer_channel.h"
#include "platform_layer/core/text_file.h"
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/progress.h"
#include "lexicon/dic_menu.h"
#include "program_state/folders.h"
#include "program_state/import_input.h"
#include "program_state/program_state.h"
#include "program_state/record_names.h"
#include "program_state/window_rects.h"
#include "record_db/field_dictionary.h"
#include "record_db/import.h"
#include "record_db/record_db.h"
#include "record_db/record_dialogs.h"
#include "record_db/reports.h"

namespace velmor::shell {

namespace fs = std::filesystem;
using namespace state;  // the session's fact kinds and their services

// File > Disconnect with no session open and no port listening.
constexpr std::string_view kNoConnection = "There is no connection to close.";

bool Program::run_command(gui::MainWindow& win, int id) {
  switch (id) {
    // File
    case kNewDatabase:
    case kOpenDatabase:
      new_or_open_database(win, id == kNewDatabase);
      return true;
    case kSaveDatabaseAs:
      save_database_as(win);
      return true;
    case kExit:
      win.destroy();
      return true;
    // Settings
    case kIndexing:
    case kRememberWindows:
    case kEnableFileIo:
    case kInterrupts:
      toggle_switch(win, id);
      return true;
    case kSendUnpacked:
    case kSendPacked:
    case kSendNullTerminated:
      choose_send_framing(win, id);
      return true;
    case kSimplifiedStart:
      simplified_start(win);
      return true;
    case kListSeparator:
      list_separator();
      return true;
    // Report
    case kChooseThesaurus:
      choose_thesaurus();
      return true;
    // The Template dialog decides what its OK does by the record-window
    // mode.
    case kExport:
      open_template(win, "export");
      return true;
    case kMarkSelected:
      set_wait_cursor(state.main_facts, win);
      open_template(win, "mark");
      reset_cursor(state.main_facts, win);
      return true;
    case kSearchEditRecord:
      win.setState(gui::WindowState::Maximized);
      open_template(win, "search");
      return true;
    case kEditor:
      state.main_facts.replace(edwin_flag{Symbol("editor")});
      dialogue().win_sepeditor_Create(win, "");
      return true;
    // Help
    case kHelpContents:
      state.show_help();
      return true;
    case kAbout:
      about();
      return true;
    case kHelpLocal:
      // The help about what is in use: the dialogue while its Command bar
      // is open, else the page's contents.
      state.show_help(dialogue().command_bar() != nullptr ? "dialogue" : "");
      return true;
    // Commands of subsystems that are not part of the program yet.
    case kDialogue:
    case kNotebook:
      // run_notebook; File > Dialogue with a simplified-start script then
      // presses GO over the script.
      state.main_facts.replace(edwin_flag{Symbol("rec")});
      dialogue().dlg_command_Create(win);
      if (id == kDialogue && state.screen_settings.contains<simpl_start>()) {
        state.gui().processEvents();
        dialogue().press_go();
      }
      return true;
    case kConnect:
      if (peer_channel_) peer_channel_->dlg_connect_Create();
      return true;
    case kDisconnect:
      if (!peer_channel_) return true;
      if (!peer_channel_->sessions().contains<dialogue::sock>() && peer_channel_->listen_port() == 0)
        write_line(kNoConnection);
      else
        peer_channel_->inetmsg_close();
      return true;
    case kChangeWorkDir: {
      std::string folder = state.work_folder();
      if (change_work_directory(state.questions(), folder)) state.main_facts.replace(work_dir{folder});
      return true;
    }
    case kShowWordForms:
      lexicon::show_forms(dictionary, state.questions(), state.output);
      return true;
    case kShowDirectories:
      show_directories(dictionary, state.output, state.work_folder(), state.get_kb_name().file,
                       state.get_kb_name().place);
      return true;
    case kLoadDictionary:
      lexicon::load_dictionary(dictionary, state.questions());
      return true;
    case kSaveDictionary:
      lexicon::save_dictionary(dictionary, state.questions());
      return true;
    case kEraseKb:
      erase_kb();
      return true;
    case kLoadKb:
      load_kb();
      return true;
    case kSaveKb:
      save_kb();
      return true;
    case kLoadSemantics:
      dialogue().load_semantics();
      return true;
    case kSaveSemantics:
      dialogue().save_semantics();
      return true;
    case kReportExportAscii:
    case kReportWithText:
    case kReportWithoutText:
    case kReportTable:
    case kReportBiblio:
      generate_report(win, static_cast<record_db::ReportKind>(id - kReportExportAscii + 1));
      return true;
    case kImportSettings:
      record_db::dlg_settimp(state.questions(), state.db_config, [this] { save_cfg(); });
      return true;
    case kReportSettings: {
      // The report fields are chosen from the database's fields; a database
      // that does not open offers the fields chosen before.
      std::vector<std::string> fields;
      try {
        fields = records.field_names();
      } catch (const std::exception&) {
      }
      record_db::dlg_settrep(state.questions(), state.db_config, fields, [this] { save_cfg(); });
      return true;
    }
    case kAddRecord:
      add_record(win);
      return true;
    case kMarkAll:
    case kUnmarkAll:
    case kGenerateDics:
      record_menu_command(win, id);
      return true;
    case kImport:
      import_records(win);
      return true;
    default:
      return false;  // editor commands of the toolbar and accelerators
  }
}

void Program::not_available(std::string_view what) {
  state.questions().note("velmor", std::string(what) + " is not available in this version.");
}

// ---- Settings ----

namespace {

template <class Flag>
bool toggle(ScreenSettings& s) {
  if (s.remove_first<Flag>()) return false;
  s.add(Flag{});
  return true;
}

}  // namespace

void Program::toggle_switch(gui::MainWindow& win, int id) {
  bool on = false;
  switch (id) {
    case kIndexing: on = toggle<indexing_flag>(state.screen_settings); break;
    case kRememberWindows: on = toggle<remember_win_flag>(state.screen_settings); break;
    case kEnableFileIo: on = toggle<srv1_flag>(state.screen_settings); break;
    case kInterrupts: on = toggle<interr_flag>(state.screen_settings); break;
    default: return;
  }
  win.checkMenu(id, on);
}

void Program::choose_send_framing(gui::MainWindow& win, int id) {
  state.screen_settings.remove_all<send_unpacked_flag>();
  state.screen_settings.remove_all<send_packed_flag>();
  state.screen_settings.remove_all<send_nullterminated_flag>();
  if (id == kSendUnpacked) state.screen_settings.add(send_unpacked_flag{});
  if (id == kSendPacked) state.screen_settings.add(send_packed_flag{});
  if (id == kSendNullTerminated) state.screen_settings.add(send_nullterminated_flag{});
  for (int item : {kSendUnpacked, kSendPacked, kSendNullTerminated}) win.checkMenu(item, item == id);
}

void Program::simplified_start(gui::MainWindow& win) {
  if (state.screen_settings.remove_all<simpl_start>() > 0) {
    win.checkMenu(kSimplifiedStart, false);
    return;
  }
  gui::FileRequest req;
  req.title = "Script file";
  req.initial_name = "*.scp";
  req.filters = {{"scp", "*.scp"}, {"txt", "*.txt"}, {"all", "*.*"}};
  req.folder = state.work_folder();
  const std::string file = state.questions().openFileName(req);
  if (file.empty()) return;
  state.screen_settings.replace(simpl_start{file});
  win.checkMenu(kSimplifiedStart, true);
}

void Program::list_separator() {
  // The prompt shows the separator the database has, not the ";" that
  // get_listsep gives outside the import.
  auto current = state.db_config.first<listsep>();
  const std::string shown = current ? current->sep : std::string(";");
  auto answer = state.questions().getString("", "List separator:", shown);
  if (!answer) return;
  state.db_config.replace(listsep{*answer});
  save_cfg();
}

void Program::choose_thesaurus() {
  gui::FileRequest req;
  req.title = get_pnthr_name(state.main_facts);
  req.initial_name = "*.thr";
  req.filters = {{"thr", "*.thr"}};
  const std::string file = state.questions().openFileName(req);
  if (file.empty()) return;
  state.main_facts.replace(pnthr_name{file});
}

// ---- Database files ----

void Program::new_or_open_database(gui::MainWindow& win, bool create) {
  if (records.is_open()) {
    state.questions().error("Database", "The record database is in use; close its windows first.");
    return;
  }
  remember_templates();
  gui::FileRequest req;
  req.title = create ? "New database" : "Open database";
  req.initial_name = "*.dba";
  req.filters = {{"*.dba", "*.dba"}};
  req.folder = state.work_folder();
  // A new database needs a name that may not exist yet: the save dialog.
  const std::string file = create ? state.questions().saveFileName(req) : state.questions().openFileName(req);
  if (file.empty()) return;
  std::error_code ec;
  if (create && fs::exists(file, ec) &&
      state.questions().ask("Warning", "Replace the database " + file + "? Its records are lost.",
                      {"&OK", "&Cancel"}) != 0)
    return;
  const auto old_name = state.main_facts.first<db_name>();
  const auto old_work = state.main_facts.first<work_dir>();
  state.main_facts.replace(work_dir{folder_text(fs::path(file).parent_path())});
  state.main_facts.replace(db_name{file});
  try {
    new_record_database(create);
  } catch (const std::exception& ex) {
    // A file refused leaves the database chosen before.
    state.main_facts.remove_all<db_name>();
    state.main_facts.remove_all<work_dir>();
    if (old_name) state.main_facts.add(*old_name);
    if (old_work) state.main_facts.add(*old_work);
    state.questions().error("Database", ex.what());
    return;
  }
  recall_templates();
  load_cfg();
  win.setTitle("WinPexa " + file);
}

void Program::new_record_database(bool create) {
  // The record database: created with its trees when it is new, then
  // closed again; record commands open it around their work.
  if (create)
    records.new_db();
  else
    records.open_db();
  records.close_db();
}

void Program::record_menu_command(gui::MainWindow& win, int id) {
  set_wait_cursor(state.main_facts, win);
  try {
    if (id == kMarkAll) {
      records.set_selection();
    } else if (id == kUnmarkAll) {
      records.clear_selection();
    } else {
      record_db::OpenDb open(records);
      records.gen_dics();
    }
  } catch (const std::exception& ex) {
    reset_cursor(state.main_facts, win);
    state.questions().error("Database", ex.what());
    return;
  }
  reset_cursor(state.main_facts, win);
}

void Program::import_records(gui::MainWindow& win) {
  if (importing_) {
    state.questions().error("Import", "An import is running already.");
    return;
  }
  const std::vector<std::string> files = state.questions().openFileNames(record_db::make_imp_request(state.db_config));
  state.main_facts.remove_all<f_names>();
  set_files(state.main_facts, files);
  importing_ = true;
  set_wait_cursor(state.main_facts, win);
  record_db::ImportEnv env{records, state.db_config, state.main_facts, state.field_syn, state.html_symb,
                           [&](const std::string& progress) {
                             win.setHelpText(progress);
                             state.gui().processEvents();
                           }};
  std::optional<record_db::ImportSummary> summary;
  std::string failure;
  try {
    summary = record_db::import_files(env, files, state.program_file("pexa.log"));
  } catch (const std::exception& ex) {
    failure = ex.what();
  }
  importing_ = false;
  win.setHelpText("");
  reset_cursor(state.main_facts, win);
  if (!failure.empty()) state.questions().error("Import", failure);
  else if (!files.empty()) state.questions().note("Import", summary->message());
}

void Program::generate_report(gui::MainWindow& win, record_db::ReportKind kind) {
  // A report of no record would be an empty file: say so, write nothing.
  try {
    if (!report_writer.any_marked()) {
      state.questions().note("Report", "No record is marked, so there is nothing to report; no file was written.");
      return;
    }
  } catch (const std::exception& ex) {
    state.questions().error("Report", ex.what());
    return;
  }
  auto target = record_db::ask_report_file(state.main_facts, state.questions());
  if (!target) {
    gui::beep();
    return;
  }
  state.main_facts.replace(firstrec_flag{});
  state.main_facts.remove_all<header_flag>();
  bool complete = false;
  set_wait_cursor(state.main_facts, win);
  try {
    std::optional<gui::Progress> progress;
    complete = record_db::write_report(report_writer, *target, kind, [&](std::size_t done, std::size_t total) {
      if (!progress) progress.emplace(win, "Report", "Writing " + target->filename().string() + "...", total);
      return progress->update(done);
    });
  } catch (const std::exception& ex) {
    reset_cursor(state.main_facts, win);
    state.questions().error("Report", ex.what());
    return;
  }
  reset_cursor(state.main_facts, win);
  if (!complete) {
    write_line("The report was cancelled; " + target->string() + " is unchanged.");
    return;
  }
  if (state.db_config.contains<rep_showined_flag>()) show_report(win, *target);
}

void Program::open_template(gui::MainWindow& win, std::string_view mode) {
  // The dialog open decides; the mode of a second command waits for it.
  if (record_dialogs.open()) return record_dialogs.open_template(win);
  set_w_mode(state.main_facts, mode);
  // A new search starts from the saved search template alone.
  state.main_facts.replace(edwin_flag{Symbol("rec")});
  records.current.clear();
  try {
    record_dialogs.open_template(win);
  } catch (const std::exception& ex) {
    state.questions().error("Database", ex.what());
  }
}

void Program::add_record(gui::MainWindow& win) {
  try {
    record_dialogs.open_add(win);
  } catch (const std::exception& ex) {
    state.questions().error("Database", ex.what());
  }
}

void Program::show_report(gui::MainWindow& win, const fs::path& file) {
  auto text = core::read_text_file(file);
  if (!text) return;
  state.main_facts.replace(edwin_flag{Symbol("editor")});
  gui::ChildSpec layout;
  layout.title = file.filename().string();
  layout.content = gui::ChildContent::Editor;
  gui::Window& w = win.createChild(layout, [](gui::Window&, const gui::Event&) { return false; });
  w.editor()->setText(*text);
}

void Program::save_database_as(gui::MainWindow& win) {
  gui::FileRequest req;
  req.title = "Save as";
  req.initial_name = "*.dba";
  req.filters = {{"*.dba", "*.dba"}};
  req.folder = state.work_folder();
  const std::string target = state.questions().saveFileName(req);
  if (target.empty()) return;
  auto current = state.main_facts.first<db_name>();
  if (!current) return;
  std::error_code ec;
  if (!fs::exists(current->file, ec)) {
    state.questions().error("Save as", "The database " + current->file + " does not exist.");
    return;
  }
  set_wait_cursor(state.main_facts, win);
  try {
    record_db::OpenDb open(records);
    state.databases.copy_to_file("bib", target);
  } catch (const std::exception& ex) {
    reset_cursor(state.main_facts, win);
    state.questions().error("Save as", ex.what());
    return;
  }
  reset_cursor(state.main_facts, win);
}

// ---- Help ----

void Program::about() {
  gui::CustomRequest req;
  req.name = "about";
  req.title = "About";
  req.fields = {{"10064", "velmor"},
                {"10065", "Version 5.1"},
                {"10066", "Restricted English dialogue"},
                {"10067", "and a bibliographic record database"}};
  state.questions().custom(req);
}

namespace {

// The About dialog: the texts of `request` centred over OK and Help.
std::optional<gui::Fields> run_about_dialog(gui::Gui& gui, const gui::CustomRequest& request) {
  gui::DialogSpec desc;
  desc.title = request.title;
  desc.rect = gui::fromDialogUnits(122, 26, 141, 97);
  auto text = [&](int id, int y) {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::StaticText;
    c.id = id;
    auto it = request.fields.find(std::to_string(id));
    c.text = it != request.fields.end() ? it->second : std::string();
    c.rect = gui::fromDialogUnits(8, y, 124, 10);
    c.flags = gui::kControlCentered;
    return c;
  };
  auto button = [](int id, const char* label, int x, int w, unsigned flags) {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::PushButton;
    c.id = id;
    c.text = label;
    c.rect = gui::fromDialogUnits(x, 76, w, 16);
    c.flags = flags;
    return c;
  };
  desc.controls = {button(1, "OK", 24, 36, gui::kControlDefault), button(3, "Help", 80, 37, 0),
                   text(10064, 8), text(10065, 24), text(10066, 40), text(10067, 56)};
  gui.runModal(desc, [](gui::Window& dlg, const gui::Event& e) {
    if (e.kind == gui::EventKind::Control && e.id == 1) {
      dlg.destroy();
      return true;
    }
    return false;  // "Help" does nothing
  });
  return request.fields;
}

}  // namespace

void Program::register_dialogs() {
  gui::Gui& gui = state.gui();
  gui.qtQuestions().registerCustom("about", [&gui](QWidget*, const gui::CustomRequest& r) {
    return run_about_dialog(gui, r);
  });
  gui.qtQuestions().registerCustom("dbmenu", [this](QWidget*, const gui::CustomRequest& r) {
    return record_db::run_dbmenu_dialog(state.gui(), records, r);
  });
  for (const char* name : {"settimp", "settrep"})
    gui.qtQuestions().registerCustom(name, [&gui](QWidget*, const gui::CustomRequest& r) {
      return record_db::run_settings_dialog(gui, r);
    });
}

}  // namespace velmor::shell
