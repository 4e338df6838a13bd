// Rule trial: the candidate clauses of a goal from the knowledge base, each
// unified with the goal and its body proved, or an action rule's plan step
// recorded or run; backtracking, which most often goes on with a goal's
// next candidate; and the trace step's entries, each goal shown as English
// with the wait for the user.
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

bool Proof::Machine::rule_trial(const Frame& tf) {
  if (tf.depth >= kMaxRuleDepth) throw too_deep();
  const std::uint32_t cut = height();
  reset_vargenerator(h);
  KnowledgeBase& kb = e.knowledge_base();
  // The goal's key is made in the search that reads it: the one of the
  // choice point the trial leaves, which stops it however the proof goes on.
  CandidateSearch& search = room->searches.at(cut, kb.clauses());
  GoalKey& key = search.key();
  key.clear();
  const PRef goal{tf.pattern, tf.node, tf.cells};
  if (tf.flag == 2) [[likely]] {
    // A predicate call is indexed under its name, and its arguments ask
    // position by position. Read in place, it is the commonest goal of a
    // trial (a recursion's), whose way is laid straight through.
    const std::string* name = goal.node().v.s;
    key.preds.emplace_back(std::string_view(*name), '_', name);
    call_requirements(kb.clauses(), h, goal, key);
  } else if (!other_key(tf, key)) {
    return false;
  }
  kb.start_search(search);
  // The candidates' frame, in its place in the pool, and its choice point
  // made whole in its place, the heights known.
  const auto at = static_cast<std::uint32_t>(frames.size());
  Frame& cf = frames.emplace_back(tf);
  cf.cut = cut;
  Choice& c = push_choice(ChoiceKind::candidates, at + 1, at, &search);
  e.check_break();
  return candidates_on(c, cf);
}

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

inline bool Proof::Machine::match_head(const Frame& tf, PRef head, term env) {
  if (!tf.flag) return e.unify_args(tf.args, head, env, &tf.aux);
  // The goal's one argument is a call, which a head's call matches by its
  // name and then argument by argument; a head of another shape apart.
  if (head.count() == 1) [[likely]] {
    const PRef c = head.child(0);
    if (c.node().kind == PKind::pred) [[likely]] {
      const std::string* name = c.node().v.s;
      if (tf.flag == 2) [[likely]] {
        // Both names a pattern's texts, the goal's interned: the same
        // text only at the same address when the head's is interned too.
        const std::string* call = tf.pattern->node(tf.node).v.s;
        if (call != name && (c.p->interned() || *call != *name)) return false;
        return e.unify_call_in_place(PRef{tf.pattern, tf.node, tf.cells}, tf.env, c, env);
      }
      if (!h.text_equals(tf.text, name, c.p->interned())) return false;
      return e.unify_call_args(tf.args, c, env);
    }
  }
  return match_whole_call(tf, head, env);
}

[[gnu::noinline]] bool Proof::Machine::match_whole_call(const Frame& tf, PRef head, term env) {
  if (tf.flag == 1) return e.unify_args(whole_call(tf.text, tf.args), head, env);
  const PRef goal{tf.pattern, tf.node, tf.cells};
  const auto args = e.to_engine_call_args(goal, tf.env);
  return args && e.unify_args(whole_call(text_cell(goal.p, goal.node().v.s), *args), head, env);
}

inline bool Proof::Machine::candidates_on(Choice& c, const Frame& tf) {
  // `tf` read in place: the pool grows only once a candidate is taken
  // (inf_mode reads all it needs of the frame before it adds to the pool).
  CandidateSearch& search = *c.search;
  while (const Record* r = search.next()) {
    count_step();
    const PNode& head = r->pattern.node(r->head);
    // A call's trial has no tag cell: its tag is "pred".
    if (head.kind != PKind::c || !(tf.flag ? detail::is_word(*head.v.s, "pred") : h.text_equals(tf.name, head.v.s)))
      continue;
    // The heap stands as the choice point's mark has it (a try that fails
    // is undone to it, as backtracking is): no mark of its own is taken.
    term env;
    const PRef hp{&r->pattern, r->head, trial_cells(*r, tf, env)};
    if (!match_head(tf, hp, env)) {
      h.undo(c.mark);
      continue;
    }
    // The clause is held while this try's frames and Outs may read its
    // pattern (undone with the try); a fact whose Out no one reads leaves
    // none once its exit, taken at once, is past. A clause that the last
    // hold is of already (a recursion's) is not held twice: that hold goes
    // only by backtracking to a choice point made before it, which undoes
    // this try as well.
    const bool read_later = !r->fact || r->action || (tf.out.at != 0 && keep_outs);
    if (read_later && (keep.empty() || keep.back().get() != r))
      keep.push_back(const_cast<Record*>(r)->shared_from_this());
    return inf_mode(*r, hp, env, tf);
  }
  choices.pop_back();
  return false;
}

bool Proof::Machine::inf_mode(const Record& cl, PRef head, term env, const Frame& tf) {
  if (cl.action) [[unlikely]] {
    if (const auto done = plan_step(cl, head, env, tf)) return *done;
  }
  // The exit: for a fact, taken at once, counted as the step its frame
  // would have been, without a frame; else its frame in the pool, where the
  // body's goal, handed straight on, goes on with it.
  const auto plain = std::uint8_t(cl.plain_out ? 1 : 0);
  if (cl.fact) {
    count_step();
    return rule_exit(FactExit{tf.out, plain, cl.ref.value(), tf.next, head, env});
  }
  // `tf` may stand in the pool, which the exit's frame may move.
  const std::uint32_t cut = tf.cut;
  const int depth = tf.depth + 1;
  const std::uint32_t after = tf.next & ~kTrueFirst;
  if (tf.out.at == 0 && frames[after].kind == FrameKind::rule_exit) [[likely]] {
    // A tail call: the body goes on to the exit after it, with no exit of
    // its own, nor the step of a "true" between (Machine::elided).
    elided += tf.next == after ? 1 : 2;
    go_on_with(PRef{&cl.pattern, cl.body, head.cells}, env, cut, term{}, after, depth);
    return true;
  }
  body_with_exit(cl, head, env, tf);
  return true;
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
    Choice* const lowest = &choices.front();
    Choice* top = &choices.back();
    const auto ended = [&] {
      return top != lowest && top->kind == ChoiceKind::candidates && top->search->at_end();
    };
    if (ended()) {
      do {
        top->search->stop();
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
