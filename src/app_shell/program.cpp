// The program instance: start-up, shutdown, settings files and the main
// window's event handler.
#include "app_shell/program.h"
#include "builtins/builtins.h"
#include "builtins/engine_link.h"
#include "command_execution/command_execution.h"
#include "command_execution/forecasts.h"
#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/peer_channel.h"
#include "english_writer/english_writer.h"
#include "question_answering/question_answering.h"
#include "reaction/reaction.h"
#include "record_db/field_dictionary.h"
#include "record_db/reports.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <filesystem>

#include "app_shell/command_ids.h"
#include "app_shell/main_menu.h"
#include "platform_layer/core/text_file.h"
#include "program_state/folders.h"
#include "program_state/record_names.h"
#include "program_state/starter_files.h"
#include "program_state/text_utils.h"
#include "program_state/window_rects.h"

namespace velmor::shell {

namespace fs = std::filesystem;
using facts::Term;
using namespace state;  // the session's fact kinds and their services

// The current output until start-up has made the message window: texts are
// kept and shown once the window exists.
class Program::MessageSink : public core::OutputSink {
 public:
  explicit MessageSink(Program& p) : p_(p) {}
  void write(std::string_view text) override {
    gui::MainWindow* w = p_.main_window();
    if (w != nullptr && w->messageWindow() != nullptr) {
      w->messageWindow()->append(text);
    } else {
      pending_ += text;
    }
  }
  void flush() {
    if (pending_.empty()) return;
    std::string text = std::move(pending_);
    pending_.clear();
    write(text);
  }

 private:
  Program& p_;
  std::string pending_;
};

// Question answering as the sentence reaction asks for it, over the
// reaction's engine, writers and chain teller.
class Program::Answering final : public reaction::QuestionAnswering, public qa::Telling {
 public:
  explicit Answering(reaction::SentenceReaction& r) : reaction_(r), qa_(r.engine(), r.writer()) {
    qa_.set_telling(this);
  }
  bool query_kb(dialogue::Dialogue& d, const grammar::sent& question) override {
    return qa_.query_kb(d, question);
  }
  void know_about(dialogue::Dialogue&, const grammar::nounp1& np) override { qa_.know_about(np); }
  void tell_sent3(const std::string& text) override { reaction_.tell_sent3(text); }
  qa::QuestionAnswering& qa() { return qa_; }

 private:
  reaction::SentenceReaction& reaction_;
  qa::QuestionAnswering qa_;
};

Program::Program(gui::Gui& gui, ProgramOptions options)
    : state(gui, std::move(options.folder), std::move(options.data_dir)),
      message_sink_(std::make_unique<MessageSink>(*this)) {
  state.output.set_current(*message_sink_);
  dialogue_ = std::make_unique<dialogue::Dialogue>(dialogue::DialogueEnv{
      state, dictionary, semantics, [this] { return recall_edit_font(); },
      [this](const Term& font) { remember_edit_font(font); }});
  peer_channel_ = std::make_unique<dialogue::PeerChannel>(*dialogue_);
  builtins_ = std::make_unique<builtins::Builtins>(builtins::BuiltinsEnv{
      state, *dialogue_,
      [this](const grammar::sterm& t) { return reaction_->writer().to_str(t); },
      [this](const std::string& chain) { reaction_->tell_o(chain); }, &records,
      peer_channel_.get(), &record_dialogs, &graphics});
  engine_builtins_ = std::make_unique<builtins::EngineBuiltins>(*builtins_);
  reaction_ = std::make_unique<reaction::SentenceReaction>(
      reaction::ReactionEnv{state, *dialogue_, kb, semantics, forms_, *engine_builtins_});
  answering_ = std::make_unique<Answering>(*reaction_);
  reaction_->set_questions(answering_.get());
  execution_ = std::make_unique<exec::CommandExecution>(exec::ExecEnv{
      state, *dialogue_, kb, reaction_->engine(), reaction_->writer(), answering_->qa(), forms_, *reaction_});
  reaction_->set_execution(execution_.get());
  forecasts_ = std::make_unique<exec::Forecasts>(*execution_);
  reaction_->set_forecasting(forecasts_.get());
  command_goals_ = std::make_unique<exec::CommandGoals>(*execution_);
  reaction_->set_forecast_goals(command_goals_.get());
  engine_builtins_->set_commands(&reaction_->command_goals());
  dialogue_->set_reaction(reaction_.get());
}

Program::~Program() {
  // A window still open is closed with its shutdown, so that the settings
  // are saved and the databases closed before the stores go away.
  if (gui::MainWindow* w = main_window(); w != nullptr && main_ != nullptr) w->destroy();
}

gui::MainWindow& Program::start() {
  gui::MainWindowSpec desc;
  desc.title = "WinPexa demo";
  desc.menu = main_menu();
  desc.accelerators = main_accelerators();
  state.gui().qtQuestions().registerCustom("about", [this](QWidget*, const gui::CustomRequest& r) {
    return run_about_dialog(r);
  });
  state.gui().qtQuestions().registerCustom("dbmenu", [this](QWidget*, const gui::CustomRequest& r) {
    return record_db::run_dbmenu_dialog(state.gui(), records, r);
  });
  for (const char* name : {"settimp", "settrep"})
    state.gui().qtQuestions().registerCustom(name, [this](QWidget*, const gui::CustomRequest& r) {
      return record_db::run_settings_dialog(state.gui(), r);
    });
  return state.gui().createMainWindow(desc, [this](gui::Window& w, const gui::Event& e) { return task_win_eh(w, e); });
}

void Program::write_line(std::string_view text) {
  state.output.write("\n");
  state.output.write(text);
}

void Program::report_error(const std::string& what) { write_line(what); }

void Program::report_consult(const facts::ConsultResult& r) {
  for (const auto& e : r.errors) report_error(e.message() + " (line skipped)");
}

void Program::keep_unreadable(const fs::path& file, const facts::ConsultResult& r) {
  if (r.ok()) return;
  fs::path copy = file;
  copy += ".bad";
  std::error_code ec;
  fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    report_error("No copy of " + file.string() + " could be kept (" + ec.message() +
                 "): its unreadable lines are lost when it is written.");
    return;
  }
  report_error(file.string() + " has unreadable lines: the file as it was is kept as " +
               copy.string() + ".");
}

// ---- Event handler ----

bool Program::task_win_eh(gui::Window& win, const gui::Event& e) {
  if (win.kind() != gui::WindowKind::Main) return false;
  auto& main = static_cast<gui::MainWindow&>(win);
  switch (e.kind) {
    case gui::EventKind::Create:
      main_ = &main;
      main_id_ = main.id();
      startup(main);
      return true;
    case gui::EventKind::Close:
      // A running dialogue is stopped first; the program is closed again
      // once it has stopped, never in the middle of a sentence.
      if (dialogue_->running()) {
        dialogue_->request_break();
        state.questions().note("velmor", "The running dialogue is being stopped. Close the program again when it has stopped.");
        return true;
      }
      return false;
    case gui::EventKind::Destroy:
      shutdown();
      main_ = nullptr;
      return false;  // the GUI layer's own handling ends the program
    case gui::EventKind::Size:
      main.resizeMessageWindow();
      return true;
    case gui::EventKind::Menu:
      return run_command(main, e.id);
    default:
      return false;
  }
}

// ---- Start-up ----

void Program::startup(gui::MainWindow& win) {
  // The folders come first: every settings file is named in the program
  // folder, which is the folder the program starts in.
  const std::string folder = folder_text(state.start_folder());
  state.main_facts.replace(tmp_str1{""});
  state.main_facts.replace(work_dir{folder});
  state.main_facts.replace(exe_dir{folder});

  state.screen_settings.remove_all<rect>();
  read_screen_cfg();
  state.provide_starter_file("import.cfg");
  read_imp_cfg();
  set_settings_check_marks(win);

  const gui::WindowId toolbar = win.createToolbar(main_toolbar());
  replace_rect(state.screen_settings, RectKind::Normal, "toolbar", toolbar, to_rct(win.toolbarRect()));
  const gui::WindowId help = win.createHelpLine();
  replace_rect(state.screen_settings, RectKind::Normal, "help", help, to_rct(win.helpLineRect()));

  win.createMessageWindow("Messages", 100);
  message_sink_->flush();

  place_main_window(win);
  replace_rect(state.screen_settings, RectKind::Normal, "toolbar", toolbar, to_rct(win.toolbarRect()));
  replace_rect(state.screen_settings, RectKind::Normal, "help", help, to_rct(win.helpLineRect()));

  for (const char* name : {lexicon::kLettersFile, lexicon::kPartsFile, lexicon::kWordsFile})
    state.provide_starter_file(name);
  try {
    dictionary.begin_dic(state.start_folder());
  } catch (const std::exception& ex) {
    report_error(std::string("The dictionary could not be opened: ") + ex.what());
  }
  load_conv_dic();
  open_start_kb(state.program_file("inf.kbo").string());
  state.provide_starter_file("sem.kbo");
  const auto sem = semantics.consult(state.program_file("sem.kbo"));
  if (sem.missing) report_error("The semantics file " + state.program_file("sem.kbo").string() + " is missing.");
  report_consult(sem);
  dialogue_->semantics_saved();
  chk_simplstart();
}

void Program::place_main_window(gui::MainWindow& win) {
  // The screen is measured as the frame a maximised window would have: the
  // screen's available area. (Maximising and reading the frame back depends
  // on a window manager answering in time, which not every desktop does.)
  gui::Rect o = win.outerRect();
  if (const QScreen* screen = win.frame()->screen()) {
    const QRect a = screen->availableGeometry();
    o = gui::Rect{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
  }
  replace_rect(state.screen_settings, RectKind::Normal, "screen", win.id(), to_rct(o));
  const gui::Rect c = win.clientFromOuter(o);
  // Halves round away from zero, as std::lround does.
  auto at = [](double f, int edge) { return static_cast<int>(std::lround(f * edge)); };
  const gui::Rect n{at(0.02, c.right), at(0.05, c.bottom), at(0.98, c.right), at(0.75, c.bottom)};
  win.setState(gui::WindowState::Restored);
  win.move(win.clientFromOuter(n));
  replace_rect(state.screen_settings, RectKind::Normal, "task", win.id(), to_rct(win.clientRect()));
}

void Program::set_settings_check_marks(gui::MainWindow& win) {
  auto mark = [&](int id, bool on) {
    if (on) win.checkMenu(id, true);
  };
  mark(kRememberWindows, state.screen_settings.contains<remember_win_flag>());
  mark(kSimplifiedStart, state.screen_settings.contains<simpl_start>());
  mark(kIndexing, state.screen_settings.contains<indexing_flag>());
  mark(kEnableFileIo, state.screen_settings.contains<srv1_flag>());
  mark(kInterrupts, state.screen_settings.contains<interr_flag>());
  // The framing the peer channel uses: null-terminated before packed before
  // unpacked, so that a file holding several switches shows one mark.
  if (state.screen_settings.contains<send_nullterminated_flag>()) {
    mark(kSendNullTerminated, true);
  } else if (state.screen_settings.contains<send_packed_flag>()) {
    mark(kSendPacked, true);
  } else if (state.screen_settings.contains<send_unpacked_flag>()) {
    mark(kSendUnpacked, true);
  }
}

void Program::chk_simplstart() {
  auto script = state.screen_settings.first<simpl_start>();
  if (!script) return;
  // A script named without a full path (a hand-written "screen.cfg") lies
  // in the folder the program started in, never in the process's folder.
  const fs::path folder = (state.start_folder() / fs::path(script->script)).lexically_normal().parent_path();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    report_error("The folder of the simplified-start script " + script->script + " does not exist.");
    return;
  }
  open_start_kb(folder_text(folder) + "inf.kbo");
  state.main_facts.replace(work_dir{folder_text(folder)});
  write_line(" Use File\\Dialogue to start.");
}

// ---- Shutdown ----

void Program::shutdown() {
  // No peer's text is handled once the windows are going, and no rule
  // reaches the channel.
  builtins_->env.peer = nullptr;
  peer_channel_.reset();
  remember_templates();
  for (const char* name : {"screen", "task", "toolbar", "help"}) remove_rects(state.screen_settings, name);
  try {
    state.screen_settings.save(state.program_file("screen.cfg"));
  } catch (const std::exception& ex) {
    state.questions().error("Settings", std::string("The settings could not be saved: ") + ex.what());
  }
  try {
    kb.close_kb();
  } catch (const std::exception& ex) {
    state.questions().error("Knowledge base", std::string("The knowledge base could not be written back: ") + ex.what());
  }
  try {
    dictionary.end_dic();
  } catch (const std::exception& ex) {
    state.questions().error("Dictionary", std::string("The dictionary could not be closed: ") + ex.what());
  }
  // Semantics accepted in this session are offered for saving, not lost.
  dialogue_->offer_semantics_save(state.program_file("sem.kbo").string());
  semantics.clear();
}

// ---- Settings files ----

void Program::read_screen_cfg() {
  const fs::path file = state.program_file("screen.cfg");
  const auto r = state.screen_settings.consult(file);
  report_consult(r);
  keep_unreadable(file, r);
}
void Program::read_imp_cfg() { report_consult(state.html_symb.consult(state.program_file("import.cfg"))); }
void Program::load_conv_dic() { report_consult(state.wd.consult(state.program_file("conv.dic"))); }

void Program::load_cfg() {
  state.db_config.clear();
  const std::string file = get_db_name0(state.main_facts) + ".cfg";
  const auto r = state.db_config.consult(file);
  report_consult(r);
  keep_unreadable(file, r);
}

void Program::save_cfg() {
  const std::string file = get_db_name0(state.main_facts) + ".cfg";
  try {
    state.db_config.save(file);
  } catch (const std::exception& ex) {
    state.questions().error("Settings", std::string("The database settings could not be saved: ") + ex.what());
  }
}

namespace {

// A property list with every value emptied: s(_) becomes s(""), sl(_)
// becomes sl([]); other terms keep their shape with their arguments emptied
// the same way.
Term empty_values(const Term& t) {
  if (t.is_compound("s", 1)) return Term::compound("s", {Term::str("")});
  if (t.is_compound("sl", 1)) return Term::compound("sl", {Term::list({})});
  if (t.is(facts::TermKind::List)) {
    facts::TermList items;
    for (const auto& x : t.items()) items.push_back(empty_values(x));
    return Term::list(std::move(items));
  }
  if (t.is(facts::TermKind::Compound)) {
    facts::TermList args;
    for (const auto& x : t.args()) args.push_back(empty_values(x));
    return Term::compound(t.name(), std::move(args));
  }
  return t;
}

}  // namespace

Term Program::empty_template() const {
  // The template of the current record: with no record worked on, the
  // current template's type (lower-cased) and its properties emptied.
  if (auto t = state.template_store.first<template_>(); t && t->templ.is_compound("tmpl", 2)) {
    const Term& type = t->templ.args()[0];
    Term lower = type.is(facts::TermKind::Str) ? Term::str(upper_lower_r(type.text())) : type;
    return Term::compound("tmpl", {lower, empty_values(t->templ.args()[1])});
  }
  return Term::compound("tmpl", {Term::str(""), Term::list({})});
}

void Program::remember_templates() {
  Term empty = empty_template();
  state.template_store.replace(template_{std::move(empty)});
  const std::string file = get_db_name0(state.main_facts) + ".tml";
  try {
    state.template_store.save(file);
  } catch (const std::exception& ex) {
    state.questions().error("Templates", std::string("The templates could not be saved: ") + ex.what());
  }
}

void Program::recall_templates() {
  const std::string file = get_db_name0(state.main_facts) + ".tml";
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  state.template_store.clear();
  const auto r = state.template_store.consult(file);
  report_consult(r);
  keep_unreadable(file, r);
}

Term Program::default_edit_font() {
  return Term::compound("font", {Term::integer(3), Term::list({}), Term::integer(10)});
}

Term Program::recall_edit_font() {
  const fs::path file = state.program_file("pexabin.cfg");
  std::error_code ec;
  if (fs::exists(file, ec)) {
    try {
      auto& db = state.databases.open("bincfg", extdb::Place::in_file, file.string());
      std::optional<Term> font;
      if (auto r = db.chain_first("editfont")) font = db.term(*r);
      state.databases.close("bincfg");
      if (font) return *font;
    } catch (const std::exception& ex) {
      state.databases.close("bincfg");
      report_error(file.string() + ": " + ex.what() + " (the default font is used)");
      return default_edit_font();
    }
  }
  remember_edit_font(default_edit_font());
  return default_edit_font();
}

void Program::remember_edit_font(const Term& font) {
  const fs::path file = state.program_file("pexabin.cfg");
  std::error_code ec;
  try {
    if (fs::exists(file, ec)) {
      auto& db = state.databases.open("bincfg", extdb::Place::in_file, file.string());
      if (auto r = db.chain_first("editfont")) {
        db.term_replace(*r, font);
      } else {
        db.chain_append("editfont", font);
      }
    } else {
      auto& db = state.databases.create("bincfg", extdb::Place::in_file, file.string());
      db.chain_append("editfont", font);
    }
    state.databases.close("bincfg");
  } catch (const std::exception& ex) {
    state.databases.close("bincfg");
    report_error(file.string() + ": " + ex.what());
  }
}

// ---- Entry point ----

int run_program(int argc, char** argv, const char* built_in_data_dir) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("velmor");
  gui::Gui gui;
  ProgramOptions options;
  options.data_dir = find_data_dir(QCoreApplication::applicationDirPath().toStdString(),
                                   built_in_data_dir != nullptr ? built_in_data_dir : "");
  Program program(gui, options);
  program.start();
  return QApplication::exec();
}

}  // namespace velmor::shell
