// The dialogue driver: runs the text of the command window (or a text from
// the peer) sentence by sentence, keeps the session state, routes answers
// to the answer file and window, and owns the Command bar, the Trace bar
// and the editor windows.
//
// The shell owns one Dialogue and calls down into it (File > Dialogue, the
// Browse > Command file commands, the editor menu item, the exit check);
// the dialogue never calls the shell. What it needs of the program it takes
// by reference in DialogueEnv.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "program_state/fact_stores.h"
#include "program_state/program_state.h"
#include "dialogue_loop/session_state.h"
#include "grammar/semantics.h"
#include "grammar/sentence_readings.h"
#include "knowledge_base/trace_wait.h"
#include "platform_layer/core/output.h"
#include "platform_layer/facts/term.h"
#include "platform_layer/gui/gui.h"

// Only referred to here; sentence_term.h and the dictionary, costly to
// compile, are included where a sentence is taken apart or a word looked up.
namespace velmor::grammar {
struct sent;
}  // namespace velmor::grammar
namespace velmor::lexicon {
class Dictionary;
}  // namespace velmor::lexicon
namespace velmor::gui {
class GuiPump;
class WaitPump;
}  // namespace velmor::gui

namespace velmor::dialogue {

class Dialogue;

// What happens to each parsed sentence: the entry point that the sentence
// reaction fills. react() records, stores, executes or answers `s`; it
// stops the run by adding edit_flag, jumps by replacing pos and adding
// not_shift_pos_flag, and reports an error by throwing core::RuntimeError.
// `offset` is the number of characters before `text` within the sentence.
// The defaults do nothing and prove nothing.
class Reaction {
 public:
  virtual ~Reaction() = default;
  virtual void react(Dialogue& /*d*/, int /*offset*/, std::string_view /*text*/, const grammar::sent& /*s*/) {}
  // The user's ehandler rules for an event, the goal
  // ehandler(s(kind), arg): "timer" with the timer's id as an integer,
  // "str" with a text received from the peer as a string. True when they
  // were proved. Errors are core::RuntimeError.
  virtual bool ehandler(Dialogue& /*d*/, std::string_view /*kind*/, const facts::Term& /*arg*/) { return false; }
  // Called once at the end of every run of a text, whatever ended it: a
  // search or skip still pending is reported and cleared here.
  virtual void text_ended(Dialogue& /*d*/) {}
  // Called when the Command bar is created: the recording modes end.
  virtual void clear_modes(Dialogue& /*d*/) {}
};

// The peer channel as the dialogue uses it (inetmsg_write): sends `text` to
// the peer; false when no session is open. The default is no channel: it
// sends nothing.
class PeerLink {
 public:
  virtual ~PeerLink() = default;
  virtual bool write(std::string_view /*text*/) { return false; }
};

// What the dialogue takes from the program. Every reference must outlive
// the Dialogue.
struct DialogueEnv {
  state::ProgramState& state;
  lexicon::Dictionary& dictionary;
  grammar::Semantics& semantics;
  // The program's editor font (font(Family, Styles, Size) of "pexabin.cfg").
  std::function<facts::Term()> recall_edit_font;
  std::function<void(const facts::Term&)> remember_edit_font;
};

// Messages of the dialogue loop.
inline constexpr std::string_view kSetCursor = "Set cursor in front of the sentence.";
inline constexpr std::string_view kBreakMessage = " Break.";
inline constexpr std::string_view kNotConnected = "Not connected.";
inline constexpr std::string_view kPleaseWait = "Please wait...";
// The keys of GO, wherever the focus is in the main window (Ctrl+Enter is
// the keypad's), and its tip.
inline constexpr std::string_view kGoKeys[] = {"Ctrl+Return", "Ctrl+Enter", "F9"};
inline constexpr std::string_view kGoTip = "Run the command window's text from the caret (Ctrl+Return, F9)";
// A sentence longer than this is refused with a message: the tokenizer and
// the parser are not made for megabytes of text without an end mark.
inline constexpr std::size_t kMaxSentenceBytes = 100000;
// A timer whose ehandler rules fail with an error this many ticks in a row
// is stopped, with one message saying so.
inline constexpr int kMaxTimerErrors = 3;
// The refusal of what a peer's text may not start (Dialogue::refuse_from_peer).
inline constexpr std::string_view kNotFromPeer = "This order is not taken from the peer.";

class Dialogue {
 public:
  explicit Dialogue(DialogueEnv env);
  ~Dialogue();
  Dialogue(const Dialogue&) = delete;
  Dialogue& operator=(const Dialogue&) = delete;

  // ---- The session ----
  // The session's flags, positions, blocks and variables.
  SessionState& session() { return session_; }
  const SessionState& session() const { return session_; }
  gui::Gui& gui() { return env_.state.gui(); }
  gui::Questions& questions() { return env_.state.questions(); }
  core::OutputRouter& output() { return env_.state.output; }
  state::MainFacts& main_facts() { return env_.state.main_facts; }
  state::ScreenSettings& screen_settings() { return env_.state.screen_settings; }
  grammar::Semantics& semantics() { return env_.semantics; }

  // The reaction and the peer link, in place of the defaults (the default
  // reaction does nothing; without a peer link, forwarding says that no
  // peer is connected). Not owned: each must outlive its use, or be reset
  // to the default before it goes.
  void set_reaction(Reaction& r) { reaction_ = &r; }
  void reset_reaction() { reaction_ = &no_reaction_; }
  void set_peer(PeerLink& p) { peer_ = &p; }
  void reset_peer() { peer_ = &no_peer_; }
  Reaction& reaction() const { return *reaction_; }

  // ---- Runs ----

  // The local run over tmp_str1 from pos (what GO does after setting them).
  void dialogue();
  // A run of the peer's text from its beginning, with answers to the peer;
  // the outer run's text, cursor and stop flags are saved and restored.
  void inet_dialogue(const std::string& text);
  // True while a run (of either kind) is active.
  bool running() const { return runs_ > 0; }
  // The text a run reads: the peer's (tmp_str2) or the local one
  // (tmp_str1), where the facts hold it; nullptr when there is none.
  const std::string* dialogue_text(bool peer) const;

  // ---- What a peer's text may start ----
  // Work that a text from the peer started carries the peer's limits: the
  // run of the peer's text, the user's ehandler rules run for it, and the
  // ticks of a timer that such work started. Under them the work may store
  // statements and rules, ask, remember, forget what it names one by one,
  // write, give the orders of the answer switches, and call the built-ins
  // that keep to the work folder. Every route that runs the user's
  // knowledge (a chain, a chapter, a behaviour, the goal machine, the
  // forecasts and the modelling loop, the combination search, a problem),
  // changes it in bulk (erase, forget rules, a forget with a variable,
  // compile, chapter, statements and rules blocks) or changes the peer
  // channel calls refuse_from_peer first.
  bool peer_limits() const { return peer_limits_; }
  // Under the peer's limits: throws core::RuntimeError (core::kNotFromPeerCode,
  // kNotFromPeer), which ends the sentence or the rules at their trap.
  // Otherwise nothing.
  void refuse_from_peer() const;
  // For its scope, the work runs with the peer's limits when `on`, without
  // them otherwise; what held before comes back at its end.
  class PeerLimits {
   public:
    PeerLimits(Dialogue& d, bool on) : d_(d), outer_(d.peer_limits_) { d.peer_limits_ = on; }
    ~PeerLimits() { d_.peer_limits_ = outer_; }
    PeerLimits(const PeerLimits&) = delete;
    PeerLimits& operator=(const PeerLimits&) = delete;

   private:
    Dialogue& d_;
    bool outer_;
  };
  // Timer `id` was started now: its ticks carry the limits that hold now.
  void timer_started(int id);
  // Whether the ticks of timer `id` run with the peer's limits.
  bool peer_timer(int id) const { return peer_timers_.count(id) > 0; }
  // The error trap of a sentence: beep, edit_flag, the answer file closed,
  // and the error shown (show_error).
  void proc_err(int code, const std::string& message);
  // Shows an error of a run: Break (core::kBreakCode) as " Break." in the
  // message window, once a run however many traps it passes; any other
  // error in the error box, or in the message window and to the peer
  // during a peer run.
  void show_error(int code, const std::string& message);
  // Writes a new line and `text` to the current output.
  void write_line(std::string_view text);

  // ---- Answer stream ----
  // The answer file is written through a buffer while the stream is open:
  // what reads it, or writes it through a handle of its own, flushes it
  // first. close_ansstream flushes and closes it, and throws a RuntimeError
  // when the file could not take the text; drop_ansstream closes it without
  // a word, for the paths that are already reporting an error. (Its handle
  // is kept for the next answering step while the Command bar is open.)
  void open_ansstream();
  void close_ansstream();
  void drop_ansstream() noexcept;
  // One answer line: to the peer during a peer run, else to the current
  // output and the answer window. False when neither a peer nor an answer
  // window took it.
  bool write_stream(const std::string& text);
  // The whole answer file during a local run, "" otherwise.
  std::optional<std::string> stream_str();
  bool chk_write_inet(const std::string& text);
  // The answer file while an answering step has it open, else nullptr:
  // what writes meant for the answer file go through meanwhile, so that
  // they neither truncate nor close it under the step.
  core::OutputSink* ansstream();
  // The screen device: the output as it was before the answer file became
  // current (the message window), for what never goes into the answers
  // (the trace's entries).
  core::OutputSink& screen();
  // The answering step's last step: the answer window shows the answer
  // file, appending only what is new when it already shows the rest. As
  // add_txt's changes, the window's are made when it can next be seen or
  // read, so that the answers of a question that the next question's
  // replace are never laid out.
  void show_answers();
  // The answer window: appends `text` (false without the window); clears
  // it unless add_flag holds. The changes are made in the window when it
  // can next be seen or read: before the window's events are let through,
  // and when answer_window() is asked for, so that a run of many answers
  // lays the window's text out a few times, not once an answer.
  bool add_txt(std::string_view text);
  bool clear_txt();
  // work folder + name; nullopt when no work folder is set.
  std::optional<std::string> make_wf_name(std::string_view name) const;
  // The answer file "answer.txt" of the work folder, a link there followed
  // while it stays in the folder (state::resolve_in_folder); nullopt when
  // no work folder is set. A name that leads out of the work folder, a link
  // whose target does not exist yet included, throws core::RuntimeError
  // kFileErrorCode: nothing is written there, nor truncated. Open it with
  // core::FileSink::Links::refuse.
  std::optional<std::filesystem::path> answer_file() const;

  // ---- Small services ----
  // The Yes/No choice (Mode 0) or the Yes/No/Help choice; 1 Yes, 2 No.
  int yes_no(int mode, int preselected);
  // The Yes/No/Save choice after a combination: true for "No" or a closed
  // list (stop). "Save" appends the combination, its rest and the line of
  // asterisks to "answer.txt" through a handle of its own and leaves the
  // current output as it was.
  bool yes_no_comb(const std::vector<std::string>& combination, double rest);
  void write_comb(const std::vector<std::string>& combination);
  void bee_beep();
  void show_object(const grammar::sent& s);

  // ---- Windows ----
  // File > Dialogue: the Command bar with the object, answer and command
  // windows. Nothing when it is open already.
  void dlg_command_Create(gui::MainWindow& parent);
  // The Command bar's window, the command window, the answer window (the
  // windows named by commdlg_flag, comm_flag and txt_flag; the answer
  // window with the changes of add_txt and clear_txt made).
  gui::Window* command_bar();
  gui::Window* command_window();
  gui::Window* answer_window();
  // ---- Waits for the user ----
  // The one wait of the trace and of a paused telling: window events are
  // handled while `holds()` gives true and Break has not been pressed.
  template <class Holds>
  void wait_while(Holds holds) {
    waits_.wait_while([&] { return !session_.contains<break_flag>() && holds(); });
  }
  // Every running wait tests its condition again: called by whatever may
  // end one (the Trace bar's buttons, the end of a nested run).
  void wake_waits() { waits_.resume(); }
  // The one wait pump: the clock and event passes of every timed wait (the
  // built-ins' wait, the modelling loop, the pauses of a told chain, the
  // drawing's animation steps). The GUI's, unless use_pump put another in
  // its place (nullptr: the GUI's again). REQUIRES: a pump given outlives
  // its use.
  gui::WaitPump& pump();
  void use_pump(gui::WaitPump* pump) { pump_ = pump; }
  // The timed wait of wait_t on the pump (dialogue_loop/timed_wait.h).
  void wait_tim();
  // Break: break_flag, and every wait ends.
  void request_break();

  // The buttons of the Command bar as a click gives them.
  void press_go();
  void press_break();
  void press_exit();
  // The Trace bar (opened by trace steps; closed at the end of each run).
  bool dlg_continue_Create1();
  void rmv_continue_dlog();
  gui::Window* trace_bar();
  // The separate editor of the main menu's "Editor".
  void win_sepeditor_Create(gui::MainWindow& parent, const std::string& text);
  // An empty window titled "Object" as the record's object window
  // (obj_flag), placed as the object windows are and remembered as
  // "object". No command opens it yet.
  gui::Window& win_object_Create(gui::MainWindow& parent);
  // The command window's first text: the simplified-start script's text,
  // "" without a script (and, with a note, when it cannot be read).
  std::string take_init_txt();

  // ---- Browse > Command: semantics files (the knowledge-base files are
  // the shell's, over the knowledge-base store) ----
  void load_semantics();
  void save_semantics();
  // At the end of the program: when the semantics changed since they were
  // read or saved, asks whether to save them into `sem_file`.
  void offer_semantics_save(const std::string& sem_file);
  // The semantics as they stand are the saved ones (after start-up).
  void semantics_saved();

  // ---- Internal: the parts of the driver in their own files ----
  struct Windows;
  struct RunState;

 private:
  friend struct Windows;
  bool run_loop(bool peer);
  bool run2(const std::string& sentence, bool peer);
  bool run3(const std::string& sentence, bool peer);
  void shift_pos(std::size_t length);
  void end_of_text();
  void chk_talk_to(const std::string& name);
  // The answer window, as every answer written looks it up: inline while
  // the facts and the windows stand as they were when it was looked up.
  gui::Window* unshown_answer_window() {
    if (main_facts().changes<state::txt_flag>() == answer_window_looked_at_ &&
        gui().windowChanges() == answer_windows_at_)
      return answer_window_;
    return look_up_answer_window();
  }
  gui::Window* look_up_answer_window();
  void show_pending_answers();
  // Whether the answers go back to the peer (a stream_type "inet"): inline
  // while the stream facts stand as they were when it was looked up.
  bool inet_stream() {
    if (session_.changes<stream_type>() == streams_looked_at_) return inet_;
    return look_up_inet_stream();
  }
  bool look_up_inet_stream();

  DialogueEnv env_;
  SessionState session_;
  // The readings of the words of the sentence being read.
  grammar::SentenceReadings readings_;
  Reaction no_reaction_;
  PeerLink no_peer_;
  Reaction* reaction_ = &no_reaction_;
  PeerLink* peer_ = &no_peer_;
  int runs_ = 0;
  bool peer_limits_ = false;
  std::set<int> peer_timers_;
  kb::TraceWait waits_;
  std::unique_ptr<gui::GuiPump> gui_pump_;
  gui::WaitPump* pump_ = nullptr;
  std::unique_ptr<RunState> run_;
  std::unique_ptr<Windows> windows_;
  std::string saved_semantics_;
  // The answer window's changes not made yet: its whole text replaced
  // (clear_txt) or appended to; the last text appended, where the caret
  // goes, told apart. Or, with `of_file`, what show_answers put in from the
  // answer file (the whole text, or its new end, none of it the last): once in
  // the window, the window's revision is the one shown_revision keeps.
  struct PendingAnswers {
    gui::WindowId window = 0;
    bool replace = false;
    bool of_file = false;
    // Every text added, in one buffer, so that an answer is copied once;
    // the last one begins at last_at.
    std::string text;
    std::size_t last_at = 0;
    // The whole text replaced by nothing, so far.
    void clear() {
      replace = true;
      text.clear();
      last_at = 0;
    }
    void add(std::string_view more) {
      last_at = text.size();
      text += more;
    }
    std::string_view before_last() const { return std::string_view(text).substr(0, last_at); }
    std::string_view last() const { return std::string_view(text).substr(last_at); }
  };
  std::optional<PendingAnswers> pending_answers_;
  // What every answer written looks up in the facts, kept with the change
  // count of the facts' kind (FactList::changes) and looked up again when
  // that has moved: whether the stream facts send the answers to the peer,
  // and the window that txt_flag's handle gives, kept also with the GUI's
  // count of windows made and gone (Gui::windowChanges). No count reaches
  // kNotLooked.
  static constexpr std::uint64_t kNotLooked = ~std::uint64_t{0};
  std::uint64_t streams_looked_at_ = kNotLooked;
  bool inet_ = false;
  std::uint64_t answer_window_looked_at_ = kNotLooked;
  std::uint64_t answer_windows_at_ = kNotLooked;
  gui::Window* answer_window_ = nullptr;
  // The answer window's changes still to be made, to add to; nullptr
  // without the answer window. Those of another window are made first.
  PendingAnswers* pending_txt();
  gui::BeforeEvents show_answers_hook_;
};

}  // namespace velmor::dialogue
