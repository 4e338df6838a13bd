// The program instance: the subsystems it owns and how they are wired
// together, and the main window with its event handler.
#include "app_shell/program.h"

#include "builtins/builtins.h"
#include "builtins/engine_link.h"
#include "command_execution/command_execution.h"
#include "command_execution/forecasts.h"
#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/peer_channel.h"
#include "english_writer/english_writer.h"
#include "grammar/forms.h"
#include "graphics/graphics.h"
#include "knowledge_base/kb_store.h"
#include "lexicon/dictionary.h"
#include "platform_layer/gui/gui.h"
#include "program_state/program_state.h"
#include "question_answering/question_answering.h"
#include "reaction/reaction.h"
#include "record_db/record_db.h"
#include "record_db/record_dialogs.h"
#include "record_db/reports.h"

#include "app_shell/main_menu.h"

namespace velmor::shell {

using facts::Term;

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
    qa_.set_telling(*this);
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

struct Program::Parts {
  Parts(Program& p, gui::Gui& gui, ProgramOptions options)
      : state(gui, std::move(options.folder), std::move(options.data_dir)),
        message_sink(p),
        records({state.main_facts, state.db_config, state.template_store, state.next_flags, state.databases,
                 [this]() -> gui::Questions& { return state.questions(); }, state.output, [] { gui::beep(); }}),
        report_writer({records, state.main_facts, state.db_config, state.field_syn, state.wd, state.output}),
        record_dialogs({records, state.template_store, report_writer, state.main_facts, state.db_config,
                        state.databases, state.screen_settings, [&p] { p.remember_templates(); }, &state.chart_state,
                        [this](gui::MainWindow& win) { return graphics.win_graph_Create(win).id(); }}),
        dialogue({state, dictionary, semantics, [&p] { return p.recall_edit_font(); },
                  [&p](const Term& font) { p.remember_edit_font(font); }}),
        builtins({state, dialogue, [this](const grammar::sterm& t) { return reaction.writer().to_str(t); },
                  [this](const std::string& chain) { reaction.tell_o(chain); }, records, peer_channel, record_dialogs,
                  graphics}),
        reaction({state, dialogue, kb, semantics, forms, engine_builtins}),
        answering(reaction),
        execution({state, dialogue, kb, reaction.engine(), reaction.writer(), answering.qa(), forms, reaction}) {
    state.output.set_current(message_sink);
    reaction.set_questions(answering);
    reaction.set_execution(execution);
    reaction.set_forecasting(forecasts);
    reaction.set_forecast_goals(command_goals);
    engine_builtins.set_commands(reaction.command_goals());
    dialogue.set_reaction(reaction);
  }

  state::ProgramState state;
  // The current output until start-up has made the message window.
  MessageSink message_sink;
  lexicon::Dictionary dictionary{state.databases, state.main_facts};
  grammar::Semantics semantics;
  kb::KnowledgeBase kb{state, semantics};
  record_db::RecordStore records;
  graphics::Graphics graphics{{state, records}};
  record_db::ReportWriter report_writer;
  record_db::RecordDialogs record_dialogs;
  // The forms of "be" and "do" for the reaction's English texts.
  grammar::DictionaryForms forms{dictionary};
  dialogue::Dialogue dialogue;
  dialogue::PeerChannel peer_channel{dialogue};
  builtins::Builtins builtins;
  builtins::EngineBuiltins engine_builtins{builtins};
  reaction::SentenceReaction reaction;
  // Question answering, over the reaction's engine and writers.
  Answering answering;
  exec::CommandExecution execution;
  // The "forecast:" commands, over the execution.
  exec::Forecasts forecasts{execution};
  // The forecast goals of rule bodies that the execution carries out, as
  // the reaction's command goals hand them over.
  exec::CommandGoals command_goals{execution};
};

Program::Program(gui::Gui& gui, ProgramOptions options)
    : parts_(std::make_unique<Parts>(*this, gui, std::move(options))),
      state(parts_->state),
      dictionary(parts_->dictionary),
      semantics(parts_->semantics),
      kb(parts_->kb),
      records(parts_->records),
      graphics(parts_->graphics),
      report_writer(parts_->report_writer),
      record_dialogs(parts_->record_dialogs),
      dialogue(parts_->dialogue),
      peer_channel(parts_->peer_channel),
      builtins(parts_->builtins),
      engine_builtins(parts_->engine_builtins),
      reaction(parts_->reaction),
      execution(parts_->execution) {}

Program::~Program() {
  // A window still open is closed with its shutdown, so that the settings
  // are saved and the databases closed before the stores go away.
  if (gui::MainWindow* w = main_window(); w != nullptr && main_ != nullptr) w->destroy();
}

gui::MainWindow& Program::start() {
  gui::MainWindowSpec desc;
  desc.title = "Velmor demo";
  desc.menu = main_menu();
  desc.accelerators = main_accelerators();
  register_dialogs();
  return state.gui().createMainWindow(desc, [this](gui::Window& w, const gui::Event& e) { return task_win_eh(w, e); });
}

gui::MainWindow* Program::main_window() { return state.gui().mainWindow(); }

void Program::show_pending_messages() { parts_->message_sink.flush(); }

void Program::write_line(std::string_view text) {
  state.output.write("\n");
  state.output.write(text);
}

// ---- Event handler ----

bool Program::task_win_eh(gui::Window& win, const gui::Event& e) {
  if (win.kind() != gui::WindowKind::Main) return false;
  auto& main = static_cast<gui::MainWindow&>(win);
  switch (e.kind) {
    case gui::EventKind::Create:
      main_ = &main;
      startup(main);
      return true;
    case gui::EventKind::Close:
      // A running dialogue is stopped first; the program is closed again
      // once it has stopped, never in the middle of a sentence.
      if (dialogue.running()) {
        dialogue.request_break();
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

}  // namespace velmor::shell
