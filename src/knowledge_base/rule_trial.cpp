// Rule trial: the candidate clauses of a goal from the knowledge base, each
// unified with the goal and its body proved, or an action rule's plan step
// recorded or run; backtracking, which most often goes on with a goal's
// next candidate; and the trace step's entries, each goal shown as English
// with the wait for the user. The trial's way through a goal's candidates,
// inline in its callers, is in solve_impl.h.
#include "knowledge_base/engine_impl.h"
#include "knowledge_base/goal_words.h"
#include "knowledge_base/kb_store.h"
#include "knowledge_base/solve_impl.h"
#include "term_conversion/conversion.h"

namespace velmor::kb {

// ---- The trace step -------------------------------------------------------------

void Proof::Machine::write_line(std::string_view text) {
  if (auto* s = screen()) {
    s->write("\n");
    s->write(text);
  }
  e.host().show_trace_bar();
}

void Proof::Machine::write_entry(std::string_view label, std::string_view text) {
  if (auto* s = screen()) {
    s->write("\n");
    s->write(label);
    s->write(text);
  }
  e.host().show_trace_bar();
}

term Proof::Machine::show_goal(std::string_view label, term name, term args) {
  std::optional<std::string> text;
  {
    const auto m = h.mark();
    reset_vargenerator(h);
    try {
      auto stored = e.to_stored(args, h.fresh(), true);
      if (stored) {
        auto sentence = conv::sent_list(sterm::c{std::string(h.text_of(name)), std::move(*stored)});
        if (sentence) text = e.host().write_sentence(*sentence);
      }
    } catch (const core::RuntimeError& err) {
      if (err.is_break()) throw;
      text.reset();
    }
    h.undo(m);
  }
  if (!text) {
    write_line("Trace error.");
    return h.text("");
  }
  write_entry(label, *text);
  e.host().wait_click();
  e.check_break();
  return h.text(*text);
}

bool Proof::Machine::nondet_traced(std::string_view name, term args) {
  if (name == "s" || name == "pred") return true;
  if (name != "fun") return false;
  const auto items = h.elements(args);
  if (items.items.size() != 1) return false;
  const term f = h.deref(items.items[0]);
  if (!h.is_form(f, Form::fun)) return false;
  const term fname = h.deref(h.field(f, 0));
  if (h.kind(fname) != CellKind::text) return false;
  return e.builtins().is_nondeterministic(h.text_of(fname)) ||
         e.builtins().is_user_defined(h.text_of(fname));
}

// ---- Rule trial -----------------------------------------------------------------

bool Proof::Machine::rule_trial(const Frame& tf) { return trial(tf); }

[[gnu::noinline]] bool Proof::Machine::other_key(const Frame& tf, GoalKey& key) {
  KnowledgeBase& kb = e.knowledge_base();
  if (tf.flag == 1) {
    key.preds.push_back(Word{h.text_of(tf.text), '_', h.symbol_of(tf.text)});
    call_requirements(kb.clauses(), h, tf.args, key);
    return true;
  }
  const PRef goal{tf.pattern, tf.node, tf.cells};
  const std::string_view name = h.text_of(tf.name);
  if (!words_of(name, tf.args, key, goal)) return false;
  goal_requirements(kb.clauses(), h, name, tf.args, key, goal);
  return true;
}

namespace {

// The words of goal c(Name, Args) that goal_words() is unsure of, from the
// goal's sentence as its stored form reads back; nothing it binds stays.
// False when it has none. Apart from words_of(), whose every call would
// take the room of this one.
[[gnu::noinline]] bool words_read_back(Engine& e, Heap& h, std::string_view name, term args, GoalKey& key) {
  const auto m = h.mark();
  std::optional<grammar::sent> sentence;
  try {
    auto stored = e.to_stored(args, h.fresh(), true);
    if (stored) sentence = conv::sent_list(sterm::c{std::string(name), std::move(*stored)});
  } catch (...) {
    h.undo(m);
    throw;
  }
  h.undo(m);
  if (!sentence) return false;
  key = words_key(pred_words(*sentence), subj_words(*sentence), obj_words(*sentence));
  return true;
}

}  // namespace

bool Proof::Machine::words_of(std::string_view name, term args, GoalKey& key, PRef goal) {
  // A search without Indexing walks the chains, reading none of the
  // goal's words: only whether the goal is a sentence is asked then.
  switch (goal_words(h, name, args, key, goal, e.knowledge_base().indexing())) {
    case GoalWords::not_a_sentence: return false;
    case GoalWords::ok: return true;
    case GoalWords::unsure: return words_read_back(e, h, name, args, key);
  }
  return true;
}

[[gnu::noinline]] bool Proof::Machine::match_whole_call(const Frame& tf, PRef head, term env) {
  if (tf.flag == 1) return e.unify_args(whole_call(tf.text, tf.args), head, env);
  const PRef goal{tf.pattern, tf.node, tf.cells};
  const auto args = e.to_engine_call_args(goal, tf.env);
  return args && e.unify_args(whole_call(text_cell(goal.p, goal.node().v.s), *args), head, env);
}

[[gnu::noinline]] void Proof::Machine::body_with_exit(const Record& cl, PRef head, term env, const Frame& tf) {
  // `tf` may stand in the pool, which the exit's frame may move.
  const std::uint32_t cut = tf.cut;
  const int depth = tf.depth + 1;
  const auto exit = static_cast<std::uint32_t>(frames.size());
  frames.push_back(Frame{.kind = FrameKind::rule_exit, .flag = std::uint8_t(cl.plain_out ? 1 : 0), .pattern = head.p,
                         .node = head.at, .cells = head.cells, .env = env, .out = tf.out, .next = tf.next,
                         .aux = cl.ref.value(), .depth = static_cast<int>(elided)});
  go_on_with(PRef{&cl.pattern, cl.body, head.cells}, env, cut, term{}, exit, depth);
}

bool Proof::Machine::next_candidate() {
  Choice& c = choices.back();
  return candidates_on(c, frames[c.frame]);
}

[[gnu::noinline]] bool Proof::Machine::resume_walked_out(Choice& c) {
  if (c.store->entered() == c.entered) {
    choices.pop_back();
    return false;
  }
  // The records entered since are those a search started again gives past
  // the ones this goal's first search gave or passed over: it walked one
  // list to its end (CandidateSearch::walked_out), which grows only there.
  const Frame& tf = frames[c.frame];
  CandidateSearch* const search = started_search(tf);
  if (!search) {
    choices.pop_back();
    return false;
  }
  choices.resume_with(c, *search);
  return candidates_on<kAnyFlag, true>(c, tf);
}

// ---- Backtracking ---------------------------------------------------------------

namespace {

// `v` cut back to its first `n` elements, told by where they end rather
// than by its size: most resumptions find it as its choice point left it.
// REQUIRES: `n` is at most its size.
template <class V>
void cut_back(V& v, std::uint32_t n) {
  const auto end = v.begin() + n;
  if (end != v.end()) v.erase(end, v.end());
}
template <class T>
void cut_back(detail::Pool<T>& v, std::uint32_t n) {
  v.cut(n);
}

}  // namespace

bool Proof::Machine::backtrack() {
  while (!choices.empty()) {
    // The goals whose searches have nothing more (most goals of a
    // recursion stand on the last clause their lists hold) are passed over
    // at a glance, when the choice point below undoes all they would have:
    // the run of them at the top found, their searches stopped newest
    // first, and the stack cut below them at once.
    // A choice point resumed at once, the common case, is cut nothing.
    // So are the goals walked out, while no record has been entered since.
    Choice* const lowest = &choices.front();
    Choice* top = &choices.back();
    const auto ended = [&] {
      if (top == lowest) return false;
      switch (top->kind) {
        case ChoiceKind::walked_out: return top->store->entered() == top->entered;
        case ChoiceKind::candidates:
        case ChoiceKind::entered_since: return top->search->at_end();
        default: return false;
      }
    };
    if (ended()) {
      do {
        choices.stop(*top);
        --top;
      } while (ended());
      choices.drop_stopped(static_cast<std::size_t>(top - lowest) + 1);
    }
    Choice& c = *top;
    h.undo(c.mark);
    elided = c.elided;
    cut_back(frames, c.frames);
    cut_back(keep, c.keep);
    cut_back(outs, c.outs);
    // A goal's next candidate, the most common resumption, tried here,
    // without a call through resume() or next_candidate().
    if (c.kind == ChoiceKind::candidates ? candidates_on(c, frames[c.frame]) : resume(c)) return true;
  }
  return false;
}

[[gnu::noinline]] std::optional<bool> Proof::Machine::plan_step(const Record& cl, PRef head, term env,
                                                                const Frame& tf) {
  KnowledgeBase& kb = e.knowledge_base();
  EngineHost& host = e.host();
  const bool find = host.find_solution();
  if (!find && !host.run_chain()) return std::nullopt;
  const std::string& tag = *head.node().v.s;
  set_out(tf.out, [&] { return SolvedOut(cl.pattern.to_sterm(cl.head)); });
  auto stored = e.stored_args(head, env);
  auto sentence = stored ? conv::sent_list(sterm::c{tag, std::move(*stored)}) : std::nullopt;
  if (!sentence) return false;
  if (find) {
    // The plan step is undone when the proof backtracks past it.
    if (auto chain = host.current_chain()) {
      const ChainMark mark = kb.put_bcktrck_ch_ptr(*chain);
      kb.insert_kb1(0, *chain, *sentence);
      h.on_undo([&kb, chain = *chain, mark] { kb.bcktrck_chain(chain, mark); });
    }
  } else {
    auto text = host.write_sentence(*sentence);
    e.output().write("\n");
    e.output().write(text.value_or(""));
  }
  kb.set_curr_ref(cl.ref);
  cont = tf.next;
  return true;
}

}  // namespace velmor::kb
