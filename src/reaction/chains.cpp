// The chain runner and the chain teller, the chapter's table of contents
// and the write command's output.
#include <algorithm>

#include "platform_layer/core/runtime_error.h"
#include "platform_layer/gui/text_editor.h"
#include "reaction/reaction_impl.h"
#include "term_conversion/conversion.h"

namespace velmor::reaction {

namespace {

using namespace dialogue;

bool answers_to_file(const SessionState& s) {
  return s.contains<stream_type>([](const stream_type& t) { return t.kind.text == "ansfile"; });
}

// One run or telling: pushes cur_chain, its flag and the first-read mark,
// and pops them, with every cursor the run left, on every exit (Break and
// errors included), so that nothing of it outlives it.
template <class Flag>
class RunScope {
 public:
  RunScope(Reactor& r, const std::string& name)
      : r_(r), base_(r.s_.count<cpos>()), depth_(r.run_chains_.size()) {
    r.s_.add_front(cur_chain{name});
    r.s_.add_front(Flag{});
    r.s_.add(first_cpos{});
    r.run_chains_.push_back(name);
  }
  ~RunScope() {
    SessionState& s = r_.s_;
    while (s.count<cpos>() > base_) s.remove_first<cpos>();
    s.remove_first<cur_chain>([&](const cur_chain& c) { return c.label == r_.run_chains_.back(); });
    s.remove_first<Flag>();
    s.remove_all<first_cpos>();
    r_.run_chains_.pop_back();
    r_.drop_kept_conversions(depth_);
    if (r_.stop_runs_from_ == depth_) r_.stop_runs_from_.reset();
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

  // The run's own cursor stands on the top of the stack.
  bool has_cursor() const { return r_.s_.count<cpos>() > base_; }
  // A behaviour's "off" stopped this run or one that it runs in.
  bool stopped() const { return r_.stop_runs_from_ && depth_ >= *r_.stop_runs_from_; }

 private:
  Reactor& r_;
  std::size_t base_;
  std::size_t depth_;  // the run's place in run_chains_
};

// The next element of a run: the first after the start, the one a jump
// set, else the one after the cursor. nullopt at the end, or when the chain
// changed under the run (a message says so).
template <class Flag>
std::optional<kb::Ref> next_element(Reactor& r, const std::string& chain, RunScope<Flag>& scope, bool& first) {
  SessionState& s = r.s_;
  first = false;
  try {
    if (s.remove_first<first_cpos>()) {
      auto at = r.env_.kb.chain_first(chain);
      if (!at) return std::nullopt;
      s.add_front(cpos{session_ref(*at)});
      first = true;
      return at;
    }
    if (!scope.has_cursor()) return std::nullopt;
    const kb::Ref at = store_ref(s.first<cpos>()->ref);
    if (s.remove_first<not_shift_cpos_flag>()) return at;
    s.remove_first<cpos>();
    auto next = r.run_next(at);
    if (next) s.add_front(cpos{session_ref(*next)});
    return next;
  } catch (const core::RuntimeError& e) {
    if (e.code() != kb::kStaleRefCode) throw;
    r.write_line(e.what());
    r.put_stop();
    return std::nullopt;
  }
}

}  // namespace

void Reactor::proc_err_ch(int code, const std::string& message) {
  s_.add(stop_flag{});
  d_.proc_err(code, message);
}

void Reactor::chain_jump(kb::Ref ref) {
  // Only the innermost run's cursor moves: the runs that started it go on
  // from their own when it ends.
  s_.remove_first<cpos>();
  s_.add_front(cpos{session_ref(ref)});
  s_.add(not_shift_cpos_flag{});
}

// ---- The chain runner ------------------------------------------------------------

Reactor::RunElement& Reactor::run_element(kb::Ref ref) {
  constexpr std::size_t kMostKept = 4096;
  if (run_elements_generation_ != env_.kb.generation() || run_elements_.size() >= kMostKept) {
    run_elements_.clear();
    run_elements_generation_ = env_.kb.generation();
  }
  return run_elements_[session_ref(ref)];
}

std::shared_ptr<const sent> Reactor::run_step(kb::Ref ref) {
  RunElement& e = run_element(ref);
  if (!e.step) e.step = env_.kb.element(ref).step;
  return *e.step;
}

std::optional<kb::Ref> Reactor::run_next(kb::Ref ref) {
  RunElement& e = run_element(ref);
  if (!e.next) e.next = env_.kb.chain_next(ref);
  return *e.next;
}

namespace {

bool too_deep(Reactor& r, const std::string& name) {
  if (static_cast<int>(r.run_chains_.size()) < kMaxRunDepth) return false;
  r.write_line("Runs and tellings nest more than " + std::to_string(kMaxRunDepth) + " deep: \"" + name +
               "\" is not started.");
  r.put_stop();
  return true;
}

// One step under the error trap of the run: an error is reported once and
// stops the run before its next element.
template <class Step>
void trapped(Reactor& r, Step&& step) {
  try {
    step();
  } catch (const core::RuntimeError& e) {
    r.proc_err_ch(e.code(), e.is_break() ? std::string(kBreakMessage) : std::string(e.what()));
  } catch (const std::exception& e) {
    r.proc_err_ch(-1, e.what());
  }
}

// Window events go through a few times a second, so that Break is seen in
// a long run; at every step with Settings > Interrupts on.
void let_events_through(Reactor& r) {
  if (r.env_.state.screen_settings.contains<state::interr_flag>() || r.d_.gui().eventsDue())
    r.d_.gui().processEvents();
}

}  // namespace

void Reactor::run_chain(const std::string& name) {
  d_.refuse_from_peer();
  if (too_deep(*this, name)) return;
  s_.remove_all<stop_flag>();
  s_.remove_all<not_shift_cpos_flag>();
  s_.remove_all<first_cpos>();
  RunScope<run_chain_flag> scope(*this, name);
  for (;;) {
    if (s_.contains<break_flag>()) throw core::RuntimeError::break_error();
    if (s_.contains<stop_flag>() || scope.stopped()) return;
    bool first = false;
    auto at = next_element(*this, name, scope, first);
    if (!at) return;
    std::shared_ptr<const sent> step;
    try {
      step = run_step(*at);
    } catch (const core::RuntimeError& err) {
      write_line(err.what());
      put_stop();
      return;
    }
    // Stored facts and rules of the chain are passed over.
    if (!step) continue;
    trapped(*this, [&] {
      let_events_through(*this);
      d_.bee_beep();
      d_.show_object(*step);
      react(0, "", *step);
    });
  }
}

// ---- The chain teller --------------------------------------------------------------

namespace {

// Shows one told text: the answer file and the answer window hold it
// (after what they held with add_flag), and the telling pauses wait_t
// before the next element. False unless answers go to the answer file.
bool tell_sent5(Reactor& r, const std::string& text) {
  if (!answers_to_file(r.s_)) return false;
  r.d_.open_ansstream();
  r.d_.output().write(text);
  r.d_.close_ansstream();
  r.d_.clear_txt();
  r.d_.add_txt(text);
  r.d_.gui().processEvents();
  r.d_.wait_tim();
  return true;
}

// After a step that shows a picture (#show("picture", File) with a file)
// the telling pauses twice as long, so that the picture can be looked at.
void wait_for_fun(Reactor& r, const sent& step) {
  const auto* f = step.get_if<sent::fun>();
  if (f == nullptr || f->name != "show" || f->args.size() < 2) return;
  const auto* kind = f->args[0].get_if<sterm::s>();
  const auto* file = f->args[1].get_if<sterm::s>();
  if (kind == nullptr || kind->text != "picture" || file == nullptr || file->text.empty()) return;
  r.d_.wait_tim();
  r.d_.wait_tim();
}

// The heading of a told chain: its first element on a fresh line, with a
// line break after it.
std::string mark_head(SessionState& s, bool first, const std::string& text) {
  if (!first) {
    s.remove_all<mark_head_flag>();
    return text;
  }
  std::string out = text;
  if (!s.contains<mark_head_flag>()) {
    out = "\n" + text;
    s.add(mark_head_flag{});
  }
  return out + "\n";
}

}  // namespace

void Reactor::tell_o(const std::string& name) {
  d_.refuse_from_peer();
  if (too_deep(*this, name)) return;
  s_.remove_all<stop_flag>();
  s_.remove_all<first_cpos>();
  RunScope<tell_flag> scope(*this, name);
  for (;;) {
    // "pause" holds the telling until "continue"; events keep coming.
    d_.wait_while([&] { return s_.contains<pause_flag>() && !scope.stopped(); });
    if (s_.contains<break_flag>()) throw core::RuntimeError::break_error();
    if (s_.contains<stop_flag>() || scope.stopped()) return;
    bool first = false;
    auto at = next_element(*this, name, scope, first);
    if (!at) return;
    trapped(*this, [&] {
      const kb::KnowledgeBase::Element e = env_.kb.element(*at);
      if (e.step && e.step->is<sent::fun>()) {
        write_reply(execute(*e.step));
        d_.gui().processEvents();
        wait_for_fun(*this, *e.step);
        return;
      }
      if (e.step && (is_order(*e.step) || is_question(*e.step))) {
        tell_sent5(*this, english(*e.step));
        return;
      }
      std::optional<std::string> text;
      if (e.clause) {
        const auto* body = e.clause->body.get_if<sterm::a>();
        if (body == nullptr || body->atom != "true") return;  // rules are not told
        auto x = conv::sent_list(e.clause->head);
        if (!x) return;
        text = english(*x);
      } else if (const auto* c = e.step ? e.step->get_if<sent::comm>() : nullptr;
                 c != nullptr && c->command == "use chapter") {
        run_chapt(*c->argument);
        text = std::string();
      }
      if (text) tell_sent5(*this, mark_head(s_, first, *text));
    });
  }
}

// ---- Behaviours --------------------------------------------------------------------

bool Reactor::exe_behav(const toklist& toks) {
  d_.refuse_from_peer();
  const auto quoted = [&](std::size_t i) { return i < toks.size() ? quoted_token(toks[i]) : nullptr; };
  const std::string* first = quoted(0);
  if (first == nullptr) return false;
  if (*first == "on") {
    const std::string* name = quoted(1);
    if (name == nullptr) return false;
    if (!env_.kb.chain_empty(*name)) {
      run_chain(*name);
      return true;
    }
    const std::string* talk = quoted(2);
    if (*name != "conversation" || talk == nullptr) return false;
    tell_sent3("\n");
    if (answers_to_file(s_)) {
      const std::string all = d_.stream_str().value_or(std::string());
      if (gui::Window* a = d_.answer_window(); a != nullptr && a->editor() != nullptr) a->editor()->setText("");
      d_.add_txt(all);
    }
    tell_o(*talk);
    return true;
  }
  // "off", any token, and the name: the newest run of that name stops, with
  // the runs it started; the runs it runs in go on (each run takes its own
  // cursor and flags away as it ends).
  if (*first == "off" && quoted(2) != nullptr) {
    const std::string& stop = *quoted(2);
    const auto named = std::find(run_chains_.rbegin(), run_chains_.rend(), stop);
    if (named == run_chains_.rend()) {
      write_line("No chain \"" + stop + "\" is running.");
      return true;
    }
    const std::size_t depth = static_cast<std::size_t>(run_chains_.rend() - named) - 1;
    if (!stop_runs_from_ || depth < *stop_runs_from_) stop_runs_from_ = depth;
    d_.wake_waits();
    return true;
  }
  return false;
}

bool Reactor::tell_sent3(const std::string& text) {
  if (!answers_to_file(s_)) return false;
  const std::size_t stops = s_.count<stop_flag>();
  trapped(*this, [&] {
    // Appended to, the file goes on after what it holds; created anew or
    // empty, the next heading needs no line break before it.
    bool empty = !s_.contains<add_flag>();
    if (!empty) {
      const auto all = d_.stream_str();
      empty = !all || all->empty();
    }
    if (empty) {
      s_.add(mark_head_flag{});
      return;
    }
    s_.remove_all<mark_head_flag>();
    d_.open_ansstream();
    d_.output().write(text);
    d_.close_ansstream();
    d_.clear_txt();
    d_.add_txt(text);
  });
  return s_.count<stop_flag>() == stops;  // an error was reported
}

bool Reactor::run_chapt(const sent& arg) {
  auto name = quoted_word(arg);
  if (!name) return false;
  tell_o(*name);
  return true;
}

// ---- Table of contents ------------------------------------------------------------

namespace {

// The contents of `chain` behind `indent` blanks, then those of the
// chapters it uses. A chapter already being listed is not listed again
// inside itself, so a chapter that uses itself ends.
void contents(Reactor& r, int indent, const std::string& chain, std::vector<std::string>& open) {
  for (const std::string& o : open)
    if (o == chain) return;
  if (static_cast<int>(open.size()) >= kMaxRunDepth) return;
  open.push_back(chain);
  bool first = true;
  for (auto at = r.env_.kb.chain_first(chain); at; at = r.env_.kb.chain_next(*at)) {
    const kb::KnowledgeBase::Element e = r.env_.kb.element(*at);
    if (first) {
      first = false;
      if (e.clause) {
        if (auto x = conv::sent_list(e.clause->head)) {
          if (auto text = r.writer_.write_sent(*x, std::string(static_cast<std::size_t>(indent), ' '))) {
            r.d_.write_stream("\n" + *text);
            continue;
          }
        }
      }
    }
    const auto* c = e.step ? e.step->get_if<sent::comm>() : nullptr;
    if (c == nullptr || c->command != "use chapter") continue;
    if (auto name = quoted_word(*c->argument)) contents(r, indent + 2, *name, open);
  }
  open.pop_back();
}

}  // namespace

void Reactor::gen_contents(int indent, const std::string& chain) {
  std::vector<std::string> open;
  contents(*this, indent, chain, open);
}

// ---- The write command ---------------------------------------------------------------

void Reactor::cond_write(const std::string& text) {
  const bool to_answer = s_.contains<write_to>([](const write_to& w) { return w.dest == "answer"; });
  if (to_answer && answers_to_file(s_)) {
    d_.open_ansstream();
    d_.output().write("\n" + text);
    d_.close_ansstream();
    if (auto all = d_.stream_str()) {
      if (gui::Window* a = d_.answer_window(); a != nullptr && a->editor() != nullptr) {
        a->editor()->setText(*all);
        a->editor()->setCaret(all->size());
      }
    }
    return;
  }
  if (to_answer) {
    d_.write_stream("\n" + text);
    return;
  }
  write_line(text);
}

}  // namespace velmor::reaction
