// The dialogue loop: cuts the next sentence at the text cursor, skips
// comments, obeys the talk-to directive, forwards to the peer, and has each
// other sentence tokenized, parsed and reacted to inside an error trap.
#include <exception>
#include <optional>

#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/driver_impl.h"
#include "dialogue_loop/timed_wait.h"
#include "dialogue_loop/windows_impl.h"
#include "grammar/tokenizer.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/core/text_file.h"

namespace velmor::dialogue {

namespace {

const Symbol kAnsfile("ansfile");
const Symbol kInet("inet");

bool is_lead_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The number of blanks, tabs and line feeds at the front of `s`.
std::size_t lead_blanks(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size() && is_lead_blank(s[k])) ++k;
  return k;
}

bool is_end_mark(std::string_view text, const grammar::FrontToken& t) {
  if (t.end != t.begin + 1) return false;
  const char c = text[t.begin];
  return c == '.' || c == '?' || c == '!';
}

// The next sentence of `text` at `from`: its length, 0 when no token is
// left. A sentence whose first token is "%" is a comment, cut at the next
// end mark with no regard to quotes. Elsewhere a double quote opens a
// quoted stretch up to the first double quote not preceded by a backslash;
// `unclosed` gets the offset of a quote that has no closing one (it then
// counts as a one-character token).
std::size_t cut_sentence(std::string_view text, std::size_t from, std::optional<std::size_t>& unclosed) {
  std::size_t at = from;
  bool first = true;
  bool comment = false;
  std::size_t end = from;
  while (auto t = grammar::next_token(text, at)) {
    if (first) comment = text[t->begin] == '%';
    first = false;
    std::size_t stop = t->end;
    if (!comment && text[t->begin] == '"') {
      if (auto s = grammar::scan_str('"', text.substr(t->begin + 1))) {
        stop = t->begin + 1 + s->close + 1;
      } else if (!unclosed) {
        unclosed = t->begin;
      }
    }
    end = stop;
    at = stop;
    if (is_end_mark(text, *t)) break;
  }
  return end - from;
}

// Takes out and puts back the state that a nested run would change: the
// outer run's cursor, caret, stop flags, the peer text and the kind of run.
class NestedRunScope {
 public:
  explicit NestedRunScope(Dialogue& d)
      : d_(d),
        pos_(d.session().first<pos>()),
        err_(d.session().first<err_pos>()),
        edit_(d.session().count<edit_flag>()),
        stop_(d.session().count<stop_flag>()),
        pause_(d.session().count<pause_flag>()),
        no_shift_(d.session().count<not_shift_pos_flag>()),
        text2_(d.main_facts().first<state::tmp_str2>()) {}
  ~NestedRunScope() {
    SessionState& s = d_.session();
    s.remove_all<pos>();
    if (pos_) s.add(*pos_);
    s.remove_all<err_pos>();
    if (err_) s.add(*err_);
    restore<edit_flag>(edit_);
    restore<stop_flag>(stop_);
    restore<pause_flag>(pause_);
    restore<not_shift_pos_flag>(no_shift_);
    d_.main_facts().remove_all<state::tmp_str2>();
    if (text2_) d_.main_facts().add(*text2_);
  }
  NestedRunScope(const NestedRunScope&) = delete;
  NestedRunScope& operator=(const NestedRunScope&) = delete;

 private:
  template <class Flag>
  void restore(std::size_t n) {
    d_.session().remove_all<Flag>();
    for (std::size_t i = 0; i < n; ++i) d_.session().add(Flag{});
  }
  Dialogue& d_;
  std::optional<pos> pos_;
  std::optional<err_pos> err_;
  std::size_t edit_, stop_, pause_, no_shift_;
  std::optional<state::tmp_str2> text2_;
};

// Counts a run as active for its whole scope and keeps the kind of the
// innermost run.
class ActiveRun {
 public:
  ActiveRun(int& runs, bool& peer_now, bool peer) : runs_(runs), peer_now_(peer_now), was_peer_(peer_now) {
    ++runs_;
    peer_now_ = peer;
  }
  ~ActiveRun() {
    --runs_;
    peer_now_ = was_peer_;
  }
  ActiveRun(const ActiveRun&) = delete;
  ActiveRun& operator=(const ActiveRun&) = delete;

 private:
  int& runs_;
  bool& peer_now_;
  bool was_peer_;
};

// How a run of GO looks: the wait cursor on the main window and GO
// disabled, put up before the first events that go through while the run
// lasts (the first a click on GO could come with), and taken down at its
// end. A run that ends before then shows nothing of it: setting and
// resetting the cursor and the button costs more than a short question
// does. The bar may go during the run: it is looked up each time.
class RunLook {
 public:
  RunLook(gui::Gui& gui, gui::Window* bar)
      : gui_(gui), bar_(bar ? bar->id() : 0), hook_(gui.beforeEvents([this] { put_up(); })) {}
  ~RunLook() {
    if (!go_disabled_) return;
    if (gui::Control* c = go()) c->setEnabled(true);
  }
  RunLook(const RunLook&) = delete;
  RunLook& operator=(const RunLook&) = delete;

 private:
  gui::Control* go() const {
    gui::Window* b = bar_ != 0 ? gui_.find(bar_) : nullptr;
    return b ? b->control(kGo) : nullptr;
  }
  void put_up() {
    if (!wait_) {
      if (gui::MainWindow* w = gui_.mainWindow()) wait_.emplace(*w);
    }
    if (!go_disabled_) {
      if (gui::Control* c = go()) {
        c->setEnabled(false);
        go_disabled_ = true;
      }
    }
  }
  gui::Gui& gui_;
  gui::WindowId bar_;
  bool go_disabled_ = false;
  std::optional<gui::WaitCursor> wait_;
  gui::BeforeEvents hook_;  // last: it goes before the cursor is given back
};

void remove_run_flags(SessionState& s) {
  s.remove_all<stop_flag>();
  s.remove_all<edit_flag>();
  s.remove_all<pause_flag>();
  s.remove_all<not_shift_pos_flag>();
}

}  // namespace

Dialogue::Dialogue(DialogueEnv env)
    : env_(std::move(env)),
      run_(std::make_unique<RunState>(*this, env_.dictionary)),
      windows_(std::make_unique<Windows>(*this)),
      show_answers_hook_(gui().beforeEvents([this] { show_pending_answers(); })) {}

Dialogue::~Dialogue() = default;

gui::WaitPump& Dialogue::pump() {
  if (pump_ != nullptr) return *pump_;
  if (!gui_pump_) gui_pump_ = std::make_unique<gui::GuiPump>(gui());
  return *gui_pump_;
}

void Dialogue::wait_tim() { dialogue::wait_tim(session_, pump()); }

void Dialogue::refuse_from_peer() const {
  if (peer_limits_) throw core::RuntimeError(core::kNotFromPeerCode, std::string(kNotFromPeer));
}

void Dialogue::timer_started(int id) {
  if (peer_limits_) {
    peer_timers_.insert(id);
  } else {
    peer_timers_.erase(id);
  }
}

void Dialogue::write_line(std::string_view text) {
  output().write("\n");
  output().write(text);
}

const std::string* Dialogue::dialogue_text(bool peer) const {
  const std::string* text = nullptr;
  // The facts stay where they are during the pass, so the text need not be
  // copied for each sentence.
  if (peer) {
    env_.state.main_facts.for_each<state::tmp_str2>([&](const state::tmp_str2& t) { return text = &t.text, true; });
  } else {
    env_.state.main_facts.for_each<state::tmp_str1>([&](const state::tmp_str1& t) { return text = &t.text, true; });
  }
  return text;
}

void Dialogue::dialogue() {
  ActiveRun active(runs_, run_->peer, false);
  session_.replace(noexit_flag{});
  remove_run_flags(session_);
  session_.remove_all<break_flag>();
  run_->break_told = false;
  session_.add_front(stream_type{kAnsfile});
  // No saved-cursor level of the knowledge base is set for the run: each
  // search of the knowledge base owns its cursor.
  const RunLook look(gui(), command_bar());
  try {
    run_loop(false);
  } catch (...) {
    // run_loop traps every sentence; what is left (out of memory) ends the
    // run as a stop would.
    session_.add(edit_flag{});
  }
  end_of_text();
  session_.remove_all<noexit_flag>();
  rmv_continue_dlog();
  session_.remove_first<stream_type>();
  drop_ansstream();
}

void Dialogue::inet_dialogue(const std::string& text) {
  NestedRunScope keep(*this);
  ActiveRun active(runs_, run_->peer, true);
  PeerLimits limits(*this, true);
  main_facts().replace(state::tmp_str2{text});
  remove_run_flags(session_);
  session_.remove_all<break_flag>();
  session_.replace(pos{0});
  session_.add_front(stream_type{kInet});
  const bool outer_break_told = run_->break_told;
  run_->break_told = false;
  try {
    run_loop(true);
  } catch (...) {
    session_.add(edit_flag{});
  }
  run_->break_told = outer_break_told;
  end_of_text();
  session_.remove_all<pos>();
  rmv_continue_dlog();
  session_.remove_first<stream_type>();
  // What the peer's text did (a "continue", a stop) may end a wait of the
  // run it came in.
  wake_waits();
}

bool Dialogue::run_loop(bool peer) {
  for (;;) {
    if (session_.contains<edit_flag>()) return false;
    const std::string* text = dialogue_text(peer);
    if (text == nullptr) return false;
    // Break and Exit are events: let them through a few times a second
    // (every sentence with Settings > Interrupts on, inside run2).
    if (!env_.state.screen_settings.contains<state::interr_flag>() && gui().eventsDue()) {
      gui().processEvents();
      text = dialogue_text(peer);
      if (text == nullptr) return false;
    }
    const int p = get_pos(session_);
    if (session_.contains<break_flag>()) {
      // Stopped between sentences: the caret goes to the next one, where GO
      // goes on.
      if (p >= 0 && static_cast<std::size_t>(p) < text->size())
        session_.replace(err_pos{p + 1 + static_cast<int>(lead_blanks(std::string_view(*text).substr(p)))});
      proc_err(core::kBreakCode, std::string(kBreakMessage));
      return false;
    }
    std::optional<std::size_t> unclosed;
    const std::size_t length =
        p < 0 || static_cast<std::size_t>(p) > text->size() ? 0 : cut_sentence(*text, p, unclosed);
    if (length == 0) {
      session_.add(edit_flag{});
      write_line(kSetCursor);
      return false;
    }
    std::string sentence = text->substr(p, length);
    if (unclosed) {
      // The string scanner's report: the run stops with the caret at the
      // quote, and the sentence is not read.
      write_line(grammar::kQuotesNotClosed);
      session_.add(edit_flag{});
      session_.replace(pos{static_cast<int>(*unclosed)});
      session_.replace(err_pos{static_cast<int>(*unclosed) + 1});
      return false;
    }
    if (!run2(sentence, peer)) return false;
    if (session_.contains<tell_flag>() || session_.contains<run_chain_flag>()) session_.add(edit_flag{});
  }
}

bool Dialogue::run2(const std::string& sentence, bool peer) {
  if (env_.state.screen_settings.contains<state::interr_flag>()) gui().processEvents();
  const std::size_t k = lead_blanks(sentence);
  const std::string_view body = std::string_view(sentence).substr(k);
  // Comment.
  if (!body.empty() && body.front() == '%') {
    shift_pos(sentence.size());
    return true;
  }
  // Talk-to directive: "#", the name talk_to, then directly "(" and a
  // double quote, then the partner's name.
  if (!body.empty() && body.front() == '#') {
    auto t = grammar::next_token(sentence, k + 1);
    if (t && sentence.compare(t->begin, t->end - t->begin, "talk_to") == 0 &&
        sentence.compare(t->end, 2, "(\"") == 0) {
      if (auto name = grammar::next_token(sentence, t->end + 2)) {
        const std::string partner = sentence.substr(name->begin, name->end - name->begin);
        chk_talk_to(partner);
        session_.replace(talk_to{partner});
        write_line("Talk to " + partner + ".");
        shift_pos(sentence.size());
        return true;
      }
    }
  }
  // Forwarding while the partner is remote.
  if (auto partner = session_.first<talk_to>();
      partner && (partner->partner == "remote_machine" || partner->partner == "remote_user")) {
    bool sent = false;
    try {
      sent = peer_->write(sentence);
    } catch (const core::RuntimeError& e) {
      proc_err(e.code(), e.what());
      return false;
    } catch (const std::exception& e) {
      proc_err(-1, e.what());
      return false;
    }
    if (!sent) {
      // The caret stays at the sentence that could not be sent.
      write_line(kNotConnected);
      session_.replace(err_pos{get_pos(session_) + 1 + static_cast<int>(k)});
      session_.add(edit_flag{});
      return false;
    }
    shift_pos(sentence.size());
    return true;
  }
  // Local processing.
  bool ok = false;
  try {
    ok = run3(sentence, peer);
  } catch (const core::RuntimeError& e) {
    proc_err(e.code(), e.code() == core::kBreakCode ? std::string(kBreakMessage) : std::string(e.what()));
    return false;
  } catch (const std::exception& e) {
    proc_err(-1, e.what());
    return false;
  }
  if (!ok) {
    session_.add(edit_flag{});
    return false;
  }
  shift_pos(sentence.size());
  return true;
}

bool Dialogue::run3(const std::string& sentence, bool peer) {
  const std::size_t k = lead_blanks(sentence);
  const std::string_view text = std::string_view(sentence).substr(k);
  if (text.empty()) return false;
  const int p = get_pos(session_);
  readings_.clear_tw();
  session_.replace(err_pos{p + 1 + static_cast<int>(k)});
  if (sentence.size() > kMaxSentenceBytes) {
    // Without an end mark the rest of the text was taken for one sentence.
    const std::size_t last = text.find_last_not_of(" \t\n");
    const bool ended = last != std::string_view::npos && (text[last] == '.' || text[last] == '?' || text[last] == '!');
    write_line("The sentence is too long (" + std::to_string(core::utf8_length(text)) + " characters)" +
               (ended ? ": a sentence may have at most " + std::to_string(kMaxSentenceBytes) + " bytes."
                      : std::string("; end it with \".\", \"?\" or \"!\".")));
    return false;
  }
  bee_beep();
  grammar::WordSource& words = peer ? static_cast<grammar::WordSource&>(run_->peer_words) : run_->words;
  // Tokenized and parsed together: a capitalised first word is read both as
  // a name and as a word, and the grammar chooses.
  grammar::SentenceRead read =
      grammar::read_sentence(static_cast<int>(k), text, words, readings_, run_->parser, output());
  const grammar::TokenizeResult& toks = read.tokens;
  if (toks.status == grammar::TokenizeResult::Status::scan_error) {
    // The caret goes to the construct that could not be read.
    session_.replace(pos{p + toks.error_offset});
    session_.replace(err_pos{p + toks.error_offset + 1});
    return false;
  }
  if (!toks.ok()) return false;
  bee_beep();
  const grammar::ParseResult& parsed = read.parse;
  if (!parsed.ok()) return false;
  show_object(parsed.sentence);
  reaction_->react(*this, static_cast<int>(k), text, parsed.sentence);
  return true;
}

void Dialogue::end_of_text() {
  try {
    reaction_->text_ended(*this);
  } catch (const std::exception& e) {
    write_line(e.what());
  }
}

void Dialogue::shift_pos(std::size_t length) {
  if (session_.remove_first<not_shift_pos_flag>()) return;
  session_.replace(pos{get_pos(session_) + static_cast<int>(length)});
}

void Dialogue::chk_talk_to(const std::string& name) {
  auto current = session_.first<talk_to>();
  try {
    if (name == "remote_user") {
      peer_->write("#talk_to(\"remote_user\")");
    } else if (current && current->partner == "remote_user") {
      peer_->write("#talk_to(\"" + name + "\")");
    }
  } catch (const std::exception&) {
    // Telling the peer is a courtesy: a failed send changes nothing here.
  }
}

void Dialogue::proc_err(int code, const std::string& message) {
  gui::beep();
  session_.add(edit_flag{});
  drop_ansstream();
  show_error(code, message);
}

void Dialogue::show_error(int code, const std::string& message) {
  if (code == core::kBreakCode) {
    // Break is the user's own act, not a fault: the run's stop is told in
    // the message window, once however many nested runs it ends.
    if (run_->break_told) return;
    run_->break_told = true;
    write_line(kBreakMessage);
    if (run_->peer) chk_write_inet("#msg(\"" + std::string(kBreakMessage) + "\")");
    return;
  }
  if (run_->peer) {
    // A peer's text opens no box on this side.
    write_line(message);
    chk_write_inet("#msg(\"" + message + "\")");
  } else {
    questions().error("Error", message);
  }
}

}  // namespace velmor::dialogue
