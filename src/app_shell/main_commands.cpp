// The main menu's commands: a table of command ids and what each does, and
// the commands that the shell carries out itself (database files,
// thesaurus, Settings, Help).
#include <filesystem>

#include "app_shell/command_ids.h"
#include "app_shell/program.h"
#include "app_shell/folder_commands.h"
#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/peer_channel.h"
#include "platform_layer/core/dispatch.h"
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

// The main menu's commands, one entry an id; the editor commands of the
// toolbar and accelerators are none of them.
struct Program::MenuCommands {
  using Command = void (*)(Program&, gui::MainWindow&, int id);

  // The Template dialog decides what its OK does by the record-window mode.
  static void mark_selected(Program& p, gui::MainWindow& win, int) {
    // open_template stores the mode "mark" before it opens the dialog, unless a record dialog is
    // open already, which keeps its own mode. It shows an error in opening the dialog itself, so
    // the cursor is still reset here afterwards.
    set_wait_cursor(p.state.main_facts, win);
    p.open_template(win, "mark");
    reset_cursor(p.state.main_facts, win);
  }
  static void search_edit_record(Program& p, gui::MainWindow& win, int) {
    win.setState(gui::WindowState::Maximized);
    p.open_template(win, "search");
  }
  static void editor(Program& p, gui::MainWindow& win, int) {
    // The flag is replaced before the window is created, as in dialogue, open_template and
    // show_report: "editor" for plain text windows, "rec" for the Command bar and the record
    // dialogs.
    p.state.main_facts.replace(edwin_flag{Symbol("editor")});
    p.dialogue.win_sepeditor_Create(win, "");
  }
  // The help about what is in use: the dialogue while its Command bar is
  // open, else the page's contents.
  static void help_local(Program& p, gui::MainWindow&, int) {
    p.state.show_help(p.dialogue.command_bar() != nullptr ? "dialogue" : "");
  }
  // File > Dialogue and Browse > Notebook (run_notebook) open the Command
  // bar; File > Dialogue with a simplified-start script then presses GO
  // over the script.
  static void dialogue(Program& p, gui::MainWindow& win, int id) {
    p.state.main_facts.replace(edwin_flag{Symbol("rec")});
    p.dialogue.dlg_command_Create(win);
    // Two table entries lead here, and `id` tells them apart: kNotebook opens the same bar but
    // never presses GO, even with a script chosen.
    if (id == kDialogue && p.state.screen_settings.contains<simpl_start>()) {
      // Events still waiting after the bar was created are handled first, so that GO is pressed on
      // a bar that has had its turn.
      p.state.gui().processEvents();
      p.dialogue.press_go();
    }
  }
  static void connect(Program& p, gui::MainWindow&, int) { p.peer_channel.dlg_connect_Create(); }
  static void disconnect(Program& p, gui::MainWindow&, int) {
    // A listening port counts as a connection even while no peer has joined, so Disconnect also
    // ends the waiting. The message needs both to be absent.
    if (!p.peer_channel.sessions().contains<dialogue::sock>() && p.peer_channel.listen_port() == 0)
      p.write_line(kNoConnection);
    else
      p.peer_channel.inetmsg_close();
  }
  static void change_work_dir(Program& p, gui::MainWindow&, int) {
    // `folder` is a local copy that change_work_directory edits through its reference. The
    // work_dir fact is replaced when the call returns true, so a cancelled dialog leaves the fact
    // untouched.
    std::string folder = p.state.work_folder();
    if (change_work_directory(p.state.questions(), folder)) p.state.main_facts.replace(work_dir{folder});
  }
  static void show_word_forms(Program& p, gui::MainWindow&, int) {
    lexicon::show_forms(p.dictionary, p.state.questions(), p.state.output);
  }
  static void show_directories(Program& p, gui::MainWindow&, int) {
    // The `shell::` is needed: inside this struct the plain name finds the member function of the
    // same name, which hides the one from folder_commands.h.
    shell::show_directories(p.dictionary, p.state.output, p.state.work_folder(), p.state.get_kb_name().file,
                            p.state.get_kb_name().place);
  }
  static void load_dictionary(Program& p, gui::MainWindow&, int) {
    lexicon::load_dictionary(p.dictionary, p.state.questions());
  }
  static void save_dictionary(Program& p, gui::MainWindow&, int) {
    lexicon::save_dictionary(p.dictionary, p.state.questions());
  }
  static void report(Program& p, gui::MainWindow& win, int id) {
    // The five report ids run without a gap from 10120 to 10124 and become the kinds 1 to 5:
    // kReportTable gives 10123 - 10120 + 1 = 4. The order of the ids and the values of ReportKind
    // must therefore stay in step.
    p.generate_report(win, static_cast<record_db::ReportKind>(id - kReportExportAscii + 1));
  }
  static void import_settings(Program& p, gui::MainWindow&, int) {
    record_db::dlg_settimp(p.state.questions(), p.state.db_config, [&p] { p.save_cfg(); });
  }
  // The report fields are chosen from the database's fields; a database
  // that does not open offers the fields chosen before.
  static void report_settings(Program& p, gui::MainWindow&, int) {
    std::vector<std::string> fields;
    try {
      fields = p.records.field_names();
    } catch (const std::exception&) {
    }
    record_db::dlg_settrep(p.state.questions(), p.state.db_config, fields, [&p] { p.save_cfg(); });
  }

  // All handlers share the Command signature, so one function can serve several ids and look at
  // `id` to choose, as `report` and `dialogue` do. The lambdas capture nothing, which lets them
  // convert to plain function pointers; whatever a handler needs must come through its arguments.
  // A new menu command needs an id in command_ids.h and an entry here.
  static constexpr core::Entry<int, Command> kTable[] = {
      // File
      {kDialogue, dialogue},
      {kNewDatabase, [](Program& p, gui::MainWindow& win, int) { p.new_or_open_database(win, true); }},
      {kOpenDatabase, [](Program& p, gui::MainWindow& win, int) { p.new_or_open_database(win, false); }},
      {kSaveDatabaseAs, [](Program& p, gui::MainWindow& win, int) { p.save_database_as(win); }},
      {kChangeWorkDir, change_work_dir},
      {kConnect, connect},
      {kDisconnect, disconnect},
      {kExit, [](Program&, gui::MainWindow& win, int) { win.destroy(); }},
      // Browse
      {kAddRecord, [](Program& p, gui::MainWindow& win, int) { p.add_record(win); }},
      {kSearchEditRecord, search_edit_record},
      {kNotebook, dialogue},
      {kEraseKb, [](Program& p, gui::MainWindow&, int) { p.erase_kb(); }},
      {kLoadKb, [](Program& p, gui::MainWindow&, int) { p.load_kb(); }},
      {kSaveKb, [](Program& p, gui::MainWindow&, int) { p.save_kb(); }},
      {kLoadSemantics, [](Program& p, gui::MainWindow&, int) { p.dialogue.load_semantics(); }},
      {kSaveSemantics, [](Program& p, gui::MainWindow&, int) { p.dialogue.save_semantics(); }},
      {kShowWordForms, show_word_forms},
      {kShowDirectories, show_directories},
      {kLoadDictionary, load_dictionary},
      {kSaveDictionary, save_dictionary},
      // Report
      {kChooseThesaurus, [](Program& p, gui::MainWindow&, int) { p.choose_thesaurus(); }},
      {kReportExportAscii, report},
      {kReportWithText, report},
      {kReportWithoutText, report},
      {kReportTable, report},
      {kReportBiblio, report},
      {kImport, [](Program& p, gui::MainWindow& win, int) { p.import_records(win); }},
      {kExport, [](Program& p, gui::MainWindow& win, int) { p.open_template(win, "export"); }},
      // Miscellaneous
      {kEditor, editor},
      {kMarkSelected, mark_selected},
      {kMarkAll, [](Program& p, gui::MainWindow& win, int id) { p.record_menu_command(win, id); }},
      {kUnmarkAll, [](Program& p, gui::MainWindow& win, int id) { p.record_menu_command(win, id); }},
      {kGenerateDics, [](Program& p, gui::MainWindow& win, int id) { p.record_menu_command(win, id); }},
      // Settings
      {kSimplifiedStart, [](Program& p, gui::MainWindow& win, int) { p.simplified_start(win); }},
      {kIndexing, [](Program& p, gui::MainWindow& win, int id) { p.toggle_switch(win, id); }},
      {kImportSettings, import_settings},
      {kReportSettings, report_settings},
      {kRememberWindows, [](Program& p, gui::MainWindow& win, int id) { p.toggle_switch(win, id); }},
      {kListSeparator, [](Program& p, gui::MainWindow&, int) { p.list_separator(); }},
      {kEnableFileIo, [](Program& p, gui::MainWindow& win, int id) { p.toggle_switch(win, id); }},
      {kInterrupts, [](Program& p, gui::MainWindow& win, int id) { p.toggle_switch(win, id); }},
      {kSendUnpacked, [](Program& p, gui::MainWindow& win, int id) { p.choose_send_framing(win, id); }},
      {kSendPacked, [](Program& p, gui::MainWindow& win, int id) { p.choose_send_framing(win, id); }},
      {kSendNullTerminated, [](Program& p, gui::MainWindow& win, int id) { p.choose_send_framing(win, id); }},
      // Help
      {kHelpContents, [](Program& p, gui::MainWindow&, int) { p.state.show_help(); }},
      {kHelpLocal, help_local},
      {kAbout, [](Program& p, gui::MainWindow&, int) { p.about(); }},
  };
  // An id entered twice stops the build, so a lookup has at most one handler to find.
  static_assert(core::keys_unique(kTable));
};

// Looks `id` up in kTable and runs its handler. False means that the id has no entry, as with
// kEditorCut, and that nothing was done. True means that a handler ran, not that it succeeded: a
// cancelled dialog or a reported error gives true as well.
bool Program::run_command(gui::MainWindow& win, int id) {
  const MenuCommands::Command command = core::find_handler(MenuCommands::kTable, id);
  if (command == nullptr) return false;
  command(*this, win, id);
  return true;
}

// ---- Settings ----

namespace {

// The presence of a Flag fact is the switch itself. Removing one means the switch was on and is
// now off; finding none means it was off, so one is added. The result is the new state. This
// relies on at most one fact of each flag being stored, since a single call removes one.
template <class Flag>
bool toggle(ScreenSettings& s) {
  if (s.remove_first<Flag>()) return false;
  s.add(Flag{});
  return true;
}

}  // namespace

// Maps the menu id to its flag type, flips that flag and gives the item the check mark of the new
// state. The flag is chosen at compile time through the template, hence a case for each id rather
// than a lookup.
void Program::toggle_switch(gui::MainWindow& win, int id) {
  bool on = false;
  switch (id) {
    case kIndexing: on = toggle<indexing_flag>(state.screen_settings); break;
    case kRememberWindows: on = toggle<remember_win_flag>(state.screen_settings); break;
    case kEnableFileIo: on = toggle<srv1_flag>(state.screen_settings); break;
    case kInterrupts: on = toggle<interr_flag>(state.screen_settings); break;
    // An id that is no switch leaves both the settings and the menu as they are.
    default: return;
  }
  win.checkMenu(id, on);
}

// The three framings exclude each other. All flags are removed before one is added, so no two can
// be present together. With unpacked set, choosing kSendPacked (10144) leaves send_packed_flag
// alone, checks 10144 and unchecks 10143 and 10145. Choosing the current framing again keeps it,
// unlike toggle_switch.
void Program::choose_send_framing(gui::MainWindow& win, int id) {
  state.screen_settings.remove_all<send_unpacked_flag>();
  state.screen_settings.remove_all<send_packed_flag>();
  state.screen_settings.remove_all<send_nullterminated_flag>();
  if (id == kSendUnpacked) state.screen_settings.add(send_unpacked_flag{});
  if (id == kSendPacked) state.screen_settings.add(send_packed_flag{});
  if (id == kSendNullTerminated) state.screen_settings.add(send_nullterminated_flag{});
  for (int item : {kSendUnpacked, kSendPacked, kSendNullTerminated}) win.checkMenu(item, item == id);
}

// The command works as a switch that carries a file name: with a script set it removes the script
// and asks nothing, otherwise it asks for one. Nothing is run here; the next File > Dialogue finds
// the simpl_start fact and presses GO.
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
  // Cancelling leaves the simplified start off and its item unchecked, as it was on entry.
  if (file.empty()) return;
  state.screen_settings.replace(simpl_start{file});
  win.checkMenu(kSimplifiedStart, true);
}

void Program::list_separator() {
  // The prompt shows the separator the database has, not the ";" that
  // get_listsep gives outside the import.
  auto current = state.db_config.first<listsep>();
  // With no listsep stored, ";" is offered, and accepting it stores it as the database's own
  // separator.
  const std::string shown = current ? current->sep : std::string(";");
  auto answer = state.questions().getString("", "List separator:", shown);
  // No answer keeps the old separator, and the configuration is not saved again.
  if (!answer) return;
  state.db_config.replace(listsep{*answer});
  save_cfg();
}

// The dialog's title shows the thesaurus name in use, and the choice replaces the pnthr_name fact.
// The file is not opened here.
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
  // Changing db_name while the record database is open would leave the facts naming one file and
  // the open windows working on another, so the command stops before it changes anything.
  if (records.is_open()) {
    state.questions().error("Database", "The record database is in use; close its windows first.");
    return;
  }
  // Runs while db_name still names the old database; its counterpart recall_templates waits until
  // the new one has been accepted.
  remember_templates();
  gui::FileRequest req;
  req.title = create ? "New database" : "Open database";
  req.initial_name = "*.dba";
  req.filters = {{"*.dba", "*.dba"}};
  req.folder = state.work_folder();
  // A new database needs a name that may not exist yet: the save dialog.
  const std::string file = create ? state.questions().saveFileName(req) : state.questions().openFileName(req);
  if (file.empty()) return;
  // With an error code, fs::exists does not throw when the path cannot be examined; it gives
  // false, and the question is then not asked.
  std::error_code ec;
  // Opening loses nothing, so the question is for `create` alone. Answer 0 is "&OK"; any other
  // answer returns before a fact has changed.
  if (create && fs::exists(file, ec) &&
      state.questions().ask("Warning", "Replace the database " + file + "? Its records are lost.",
                      {"&OK", "&Cancel"}) != 0)
    return;
  // Both are copies taken before the facts are replaced, and either may be empty when nothing was
  // chosen yet. new_record_database is given no file name, so the new name has to be in the facts
  // before it runs, and these copies are the way back.
  const auto old_name = state.main_facts.first<db_name>();
  const auto old_work = state.main_facts.first<work_dir>();
  state.main_facts.replace(work_dir{folder_text(fs::path(file).parent_path())});
  state.main_facts.replace(db_name{file});
  try {
    new_record_database(create);
  } catch (const std::exception& ex) {
    // A file refused leaves the database chosen before.
    state.main_facts.remove_all<db_name>();
    // The facts are removed first and added again where an old one existed, so a session that had
    // no database chosen returns to having none.
    state.main_facts.remove_all<work_dir>();
    if (old_name) state.main_facts.add(*old_name);
    if (old_work) state.main_facts.add(*old_work);
    state.questions().error("Database", ex.what());
    return;
  }
  // These steps belong to a database that was opened or created without an error. The title comes
  // last, so after a refusal it still shows the earlier database.
  recall_templates();
  load_cfg();
  win.setTitle("Velmor " + file);
}

void Program::new_record_database(bool create) {
  // The record database: created with its trees when it is new, then
  // closed again; record commands open it around their work.
  if (create)
    records.new_db();
  else
    records.open_db();
  // The call is a trial as well as a creation: an exception passes to new_or_open_database, which
  // restores the old names. Closing makes records.is_open() false again, without which the next
  // New or Open would be refused.
  records.close_db();
}

// Serves three ids: kMarkAll, kUnmarkAll and, through the last branch, kGenerateDics. That branch
// takes any other id too, so a new entry that uses this handler needs a test of its own.
void Program::record_menu_command(gui::MainWindow& win, int id) {
  set_wait_cursor(state.main_facts, win);
  try {
    if (id == kMarkAll) {
      records.set_selection();
    } else if (id == kUnmarkAll) {
      records.clear_selection();
    } else {
      // `open` lives to the end of this branch, so its destructor runs after gen_dics and also
      // when gen_dics throws, before the catch below shows the message.
      record_db::OpenDb open(records);
      records.gen_dics();
    }
  } catch (const std::exception& ex) {
    // The cursor is reset before the message, so that the user does not answer it under a wait
    // cursor.
    reset_cursor(state.main_facts, win);
    state.questions().error("Database", ex.what());
    return;
  }
  reset_cursor(state.main_facts, win);
}

void Program::import_records(gui::MainWindow& win) {
  // The progress callback below runs processEvents, so the user can choose Import again while one
  // is at work. This flag stops the second one before it replaces the file names of the first.
  if (importing_) {
    state.questions().error("Import", "An import is running already.");
    return;
  }
  const std::vector<std::string> files = state.questions().openFileNames(record_db::make_imp_request(state.db_config));
  // Names left from an earlier import are removed first, so the facts hold this choice alone.
  state.main_facts.remove_all<f_names>();
  set_files(state.main_facts, files);
  importing_ = true;
  set_wait_cursor(state.main_facts, win);
  // The callback captures by reference, which is enough because `env` does not outlive this call.
  // It shows the progress in the help line, and processEvents lets the window repaint during the
  // long loop.
  record_db::ImportEnv env{records, state.db_config, state.main_facts, state.field_syn, state.html_symb,
                           [&](const std::string& progress) {
                             win.setHelpText(progress);
                             state.gui().processEvents();
                           }};
  // Filled when import_files returns normally; after an exception it stays empty and `failure`
  // holds the text instead.
  std::optional<record_db::ImportSummary> summary;
  std::string failure;
  try {
    summary = record_db::import_files(env, files, state.program_file("pexa.log"));
  } catch (const std::exception& ex) {
    failure = ex.what();
  }
  // Reached after success and after a caught exception alike. The flag, the help line and the
  // cursor are all restored before a message opens, so Import can be chosen again afterwards.
  importing_ = false;
  win.setHelpText("");
  reset_cursor(state.main_facts, win);
  // The error is shown whatever was chosen; the summary is shown when at least one file was, so a
  // cancelled file dialog ends without a message.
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
  // No target means that no file is to be written: a beep, and the report flags below stay
  // untouched.
  if (!target) {
    gui::beep();
    return;
  }
  // Sets the starting state for the writer: the next record is the first, and no header mark is
  // left from an earlier report. Both must be done before write_report, since facts outlast a
  // single command.
  state.main_facts.replace(firstrec_flag{});
  state.main_facts.remove_all<header_flag>();
  bool complete = false;
  set_wait_cursor(state.main_facts, win);
  try {
    // The progress window is made at the first callback, when `total` is known; a report that
    // never calls back shows none. Being local to the try block, it is gone before the cursor is
    // reset and before any message, even after an exception.
    std::optional<gui::Progress> progress;
    complete = record_db::write_report(report_writer, *target, kind, [&](std::size_t done, std::size_t total) {
      if (!progress) progress.emplace(win, "Report", "Writing " + target->filename().string() + "...", total);
      // The result goes back to write_report, which learns from it whether to go on; a stopped
      // report comes back as `complete` false.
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
  // A finished report is opened in a window when the report settings hold rep_showined_flag;
  // otherwise the command ends silently.
  if (state.db_config.contains<rep_showined_flag>()) show_report(win, *target);
}

// The menu commands pass "mark", "search" or "export". The mode is stored as a fact rather than
// handed to the dialog, so it must be set before open_template of record_dialogs is called.
void Program::open_template(gui::MainWindow& win, std::string_view mode) {
  // The dialog open decides; the mode of a second command waits for it.
  if (record_dialogs.open()) return record_dialogs.open_template(win);
  set_w_mode(state.main_facts, mode);
  // A new search starts from the saved search template alone.
  state.main_facts.replace(edwin_flag{Symbol("rec")});
  // Cleared before the dialog opens, so that values of the record worked on last do not appear in
  // the new template.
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

// Shows the file as it was written, by reading it back from disk. If it cannot be read no window
// opens, and the report itself is not affected.
void Program::show_report(gui::MainWindow& win, const fs::path& file) {
  auto text = core::read_text_file(file);
  if (!text) return;
  state.main_facts.replace(edwin_flag{Symbol("editor")});
  gui::ChildSpec layout;
  layout.title = file.filename().string();
  layout.content = gui::ChildContent::Editor;
  // The window has no behaviour of its own: its handler returns false for every event, meaning not
  // handled here. The content kind Editor set above is what gives it the editor() used next.
  gui::Window& w = win.createChild(layout, [](gui::Window&, const gui::Event&) { return false; });
  w.editor()->setText(*text);
}

// Writes a copy and goes on with the database in use: neither db_name, the work folder nor the
// window's title changes.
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
  // Checked before the database is opened, so a chosen name whose file is missing gets a message
  // that says so.
  if (!fs::exists(current->file, ec)) {
    state.questions().error("Save as", "The database " + current->file + " does not exist.");
    return;
  }
  set_wait_cursor(state.main_facts, win);
  try {
    // The copy is made within the lifetime of `open`, whose destructor also runs when copy_to_file
    // throws.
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
  // The keys of `fields` are control ids written as text, and run_about_dialog looks them up by
  // the same numbers, so both lists must change together. The name "about" selects the handler
  // that register_dialogs installs, which must have run before.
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
    // An id without a field gives an empty line instead of an error.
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
  // The handler closes the dialog on OK, control 1, and returns true for handled. Other events
  // return false.
  gui.runModal(desc, [](gui::Window& dlg, const gui::Event& e) {
    if (e.kind == gui::EventKind::Control && e.id == 1) {
      dlg.destroy();
      return true;
    }
    return false;  // "Help" does nothing
  });
  // The dialog has nothing to edit, so the fields go back unchanged, whichever way it was closed.
  return request.fields;
}

}  // namespace

// Ties the names used in custom requests to the functions that draw them. It must run before a
// command asks for one of these dialogs.
void Program::register_dialogs() {
  gui::Gui& gui = state.gui();
  // `gui` is a reference, so the capture refers to the Gui object itself and not to this
  // function's local name. That object must live as long as the handlers; the same holds for
  // `this` in the next one.
  gui.qtQuestions().registerCustom("about", [&gui](QWidget*, const gui::CustomRequest& r) {
    return run_about_dialog(gui, r);
  });
  gui.qtQuestions().registerCustom("dbmenu", [this](QWidget*, const gui::CustomRequest& r) {
    return record_db::run_dbmenu_dialog(state.gui(), records, r);
  });
  // Import settings and report settings share one handler body, registered once under each name;
  // the request passed on carries what differs.
  for (const char* name : {"settimp", "settrep"})
    gui.qtQuestions().registerCustom(name, [&gui](QWidget*, const gui::CustomRequest& r) {
      return record_db::run_settings_dialog(gui, r);
    });
}

}  // namespace velmor::shell
