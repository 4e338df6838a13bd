// The goal solver as an explicit machine: continuation frames in a pool
// (each frame names the frame to go on with), a stack of choice points that
// each hold what to try next and the heap mark to undo to, and the heap's
// trail. A cut truncates the choice stack to the barrier its body was given;
// backtracking pops the newest choice point. Goals routed past the control
// forms go through the trace step to the built-ins or to rule trial, which
// tries the candidate clauses of the knowledge base in their order
// (rule_trial.cpp).
#include <sys/resource.h>

#include <algorithm>

#include "grammar/semantic_tests.h"
#include "knowledge_base/engine_impl.h"
#include "knowledge_base/evaluate_impl.h"
#include "knowledge_base/kb_store.h"
#include "knowledge_base/solve_impl.h"
#include "term_conversion/conversion.h"

namespace velmor::kb {

// ---- Frames, choice points and Out ------------------------------------------

sterm Proof::Machine::read_out(term t) {
  const term d = h.deref(t);
  if (h.kind(d) == CellKind::integer) {
    const SolvedOut& o = outs[static_cast<std::size_t>(h.int_of(d))];
    if (const auto stored = o.stored()) return stored->pattern->to_sterm(stored->head);
    if (const auto later = o.later()) {
      const PRef head{later->pattern, later->head, later->cells};
      return sterm::c{*head.node().v.s, detail::stored_args_now(e, head, later->env)};
    }
    return *o.whole();
  }
  if (h.is_form(d, Form::c)) {
    sterml args;
    for (term a : h.elements(h.field(d, 1)).items) args.push_back(read_out(a));
    return sterm::c{std::string(h.text_of(h.field(d, 0))), std::move(args)};
  }
  return sterm::a{"true"};
}

// ---- The machine -------------------------------------------------------------

[[gnu::noinline]] void Proof::Machine::cut_to(std::uint32_t height) {
  if (choices.size() > height) choices.resize(height);
}

std::size_t Proof::Machine::bytes() const {
  return h.bytes() + frames.capacity() * sizeof(Frame) + choices.capacity() * sizeof(Choice) +
         keep.capacity() * sizeof(RecordPtr) + room->searches.bytes();
}

[[gnu::noinline]] void Proof::Machine::step_checks() {
  const std::uint64_t made = steps();
  if ((made & 255) == 0) every_256th_step();
  if (e.step_limit && made > e.step_limit) step_limit_passed();
  aim_step_checks();
}

[[gnu::noinline]] void Proof::Machine::every_256th_step() {
  e.host().poll();
  e.check_break();
  check_memory();
}

[[gnu::noinline, gnu::cold]] void Proof::Machine::step_limit_passed() const {
  throw core::LimitError("The proof took more than " + std::to_string(e.step_limit) + " steps; it is stopped.");
}

void Proof::Machine::check_memory() {
  if (e.memory_limit && bytes() > e.memory_limit) throw too_deep();
}

core::LimitError Proof::Machine::too_deep() {
  return core::LimitError("The rules call themselves too deeply: the proof went deeper than " +
                          std::to_string(kMaxRuleDepth) + " rules, or took more memory than it may; it is stopped.");
}

bool Proof::Machine::run_on() {
  do {
    if (cont != kAhead) {
      if (cont & kTrueFirst) [[unlikely]] {
        true_first_step();
        if (cont == 0) break;
      }
      // A rule's exit, which adds no frame, is read where it stands;
      // any other frame is copied, as its step may add frames, moving the
      // pool.
      const Frame& pf = frames[cont];
      if (pf.kind == FrameKind::rule_exit) {
        if (!exits(pf) && !backtrack()) return false;
        continue;
      }
      ahead = pf;
      count_step();
      if (!step(ahead) && !backtrack()) return false;
      continue;
    }
    // A goal handed straight on (go_on_with), which is made a goal frame.
    count_step();
    if (!goal(ahead) && !backtrack()) return false;
  } while (cont != 0);
  return true;
}

bool Proof::Machine::resume(Choice& c) {
  switch (c.kind) {
    case ChoiceKind::disjunction: {
      const std::uint32_t frame = c.frame;
      choices.pop_back();
      cont = frame;
      return true;
    }
    case ChoiceKind::negation: {
      const Frame f = frames[c.frame];
      choices.pop_back();
      set_out(f.out, [&] { return SolvedOut(sterm::n{}); });
      cont = f.next;
      return true;
    }
    case ChoiceKind::candidates: return next_candidate();
    case ChoiceKind::walked_out: return resume_walked_out(c);
    case ChoiceKind::entered_since: return candidates_on<kAnyFlag, true>(c, frames[c.frame]);
    case ChoiceKind::builtin: {
      const Frame f = frames[c.frame];
      if (!c.solutions->next()) {
        choices.pop_back();
        return false;
      }
      set_out(f.out, [&] { return SolvedOut(sterm::c{"fun", {sterm::fun{"", {}}}}); });
      cont = f.next;
      return true;
    }
    case ChoiceKind::trace_again: {
      const Frame f = frames[c.frame];
      choices.pop_back();
      write_entry("Again: ", h.text_of(f.text));
      return false;
    }
    case ChoiceKind::trace_empty: {
      const Frame f = frames[c.frame];
      choices.pop_back();
      show_goal("Empty: ", f.name, f.args);
      return false;
    }
    case ChoiceKind::trace_fail: {
      const Frame f = frames[c.frame];
      choices.pop_back();
      if (f.flag)
        write_line("Logical expression is false.");
      else
        write_entry("Fail: ", h.text_of(f.name));
      return false;
    }
  }
  return false;
}

inline bool Proof::Machine::routed(term name, term args, term out, std::uint32_t next, int depth, PRef goal) {
  if (!e.host().trace_on()) {
    // A goal of no built-in's name, a sentence's most often, is tried
    // against the rules at once, without the router's tests of the names.
    if (!built_in_name(h.text_of(name))) return try_rules(name, args, out, next, depth, goal);
    return call(name, args, out, next, depth, goal);
  }
  return traced(name, args, out, next, depth, goal);
}

inline bool Proof::Machine::trace_call(term name, term args, term out, std::uint32_t next, int depth, PRef goal) {
  if (e.host().interrupts()) e.host().let_events_through();
  return routed(name, args, out, next, depth, goal);
}

bool Proof::Machine::step(Frame& f) {
  switch (f.kind) {
    case FrameKind::done: return true;
    case FrameKind::goal: return goal(f);
    case FrameKind::route: return trace_call(f.name, f.args, f.out, f.next, f.depth);
    case FrameKind::rule_exit: elided_steps(f); return rule_exit(f);
    case FrameKind::not_found:
      // The negated goal holds: its choice points and the negation's own
      // alternative go, and the negation fails.
      cut_to(f.cut - 1);
      return false;
    case FrameKind::trace_output: {
      push_choice(ChoiceKind::trace_again, cont);
      show_goal("Output: ", f.name, f.args);
      cont = f.next;
      return true;
    }
    case FrameKind::trace_commit:
      cut_to(f.aux);
      if (f.flag)
        write_line("Logical expression is true.");
      else
        write_entry("Success: ", h.text_of(f.name));
      cont = f.next;
      return true;
  }
  return false;
}

[[gnu::noinline]] void Proof::Machine::stored_head_out(term out, PRef head) {
  set_out(out, [&] { return StoredHead{head.p, head.at}; });
}

[[gnu::noinline, gnu::flatten]] bool Proof::Machine::exit_out(term out, PRef head, term env) {
  if (detail::stored_args_later(e, head)) {
    set_out(out, [&] { return HeadLater{head.p, head.at, head.cells, env}; });
  } else {
    auto stored = e.stored_args(head, env);
    if (!stored) return false;
    set_out(out, [&] { return SolvedOut(sterm::c{*head.node().v.s, std::move(*stored)}); });
  }
  return true;
}

namespace {

using detail::is_word;
using Frame = detail::Frame;

// The tests of a goal's node below are asked at nearly every step: each
// reads the classes its node was given when it was compiled (kControl,
// kGoalCall, kTrueAtom), not its text, and is inline wherever it is asked.

// Whether the goal of frame `f` is a conjunction of two goals (read from
// the node's own count: only a count too large for it is held apart).
[[gnu::always_inline]] inline bool is_conjunction(const Frame& f) {
  const PNode& n = f.pattern->node(f.node);
  return n.kind == PKind::c && n.count == 2 && (n.sub & kControl);
}

// Whether node `n` is a logical goal c("l", [X]).
[[gnu::always_inline]] inline bool is_logical(const PNode& n) {
  return n.kind == PKind::c && n.count == 1 && (n.sub & kControl);
}

// Whether the conjunction of frame `f` has a logical goal for its left goal.
[[gnu::always_inline]] inline bool logical_left(const Frame& f) {
  return is_logical(f.pattern->node(f.pattern->node(f.node).first));
}

// Whether node `n` of `p` is a predicate call's goal c("pred", [Call]).
[[gnu::always_inline]] inline bool is_call_goal(const Pattern& p, const PNode& n) {
  if (n.kind != PKind::c || n.count != 1) return false;
  const PNode& call = p.node(n.first);
  return call.kind == PKind::pred && (call.sub & kGoalCall);
}

// Whether node `n` is the goal "true".
[[gnu::always_inline]] inline bool is_true(const PNode& n) {
  return n.kind == PKind::a && (n.sub & kTrueAtom);
}

// Whether the conjunction of frame `f` is a predicate call's goal and then
// "true" (kTrueAfterCall).
[[gnu::always_inline]] inline bool call_then_true(const Frame& f) {
  const PNode& right = f.pattern->node(f.pattern->node(f.node).first + 1);
  return right.kind == PKind::a && (right.sub & kTrueAfterCall);
}

}  // namespace

bool Proof::Machine::goal(Frame& f) {
  // A goal handed straight on is in `ahead`: its step counted where run()
  // would count it, it is taken up here.
  for (Frame* g = &f;; g = &ahead) {
    if (!goal_step(*g)) return false;
    if (cont != kAhead) return true;
    count_step();
  }
}

inline bool Proof::Machine::goal_step(Frame& f) {
  // A conjunction's left goal is taken up at once, in `f`: a step of its
  // own, without the round trip through a frame of the pool. `call`: `f`
  // is made a predicate call's goal on the way.
  bool call = false;
  while (!call && is_conjunction(f)) {
    // A left goal of one child: a logical expression or a predicate call.
    const PNode& left = f.pattern->node(f.pattern->node(f.node).first);
    if ((f.out.at == 0 || !keep_outs) && left.kind == PKind::c && left.count == 1) {
      if (is_logical(left)) {
        if (const auto done = logical_first(f)) return *done;
        // `f` is the goal after the expressions: a conjunction whose left
        // goal is no logical expression, or another goal.
        continue;
      }
      // A predicate call and then "true", the end of most bodies: the
      // conjunction entered as enter_conjunction enters it, and the call
      // taken up without looking at its goal again.
      if (!(f.next & kTrueFirst) && call_then_true(f)) {
        f.node = f.pattern->node(f.node).first;
        f.next |= kTrueFirst;
        count_step();
        call = true;
        continue;
      }
    }
    enter_conjunction(f);
    count_step();
  }
  if (!call) {
    // "true", the last goal of most bodies, at once when no one reads its
    // Out (set_out would record nothing).
    if ((f.out.at == 0 || !keep_outs) && is_true(f.pattern->node(f.node))) {
      cont = f.next;
      return true;
    }
    if (!is_call_goal(*f.pattern, f.pattern->node(f.node))) return goal_taken_up(f);
  }
  return call_goal(f);
}

std::optional<bool> Proof::Machine::logical_first(Frame& f) {
  // Expressions in a row (a test, then an assignment) are decided here one
  // after another, without the way back to goal() between them.
  do {
    const PRef g{f.pattern, f.node, f.cells};
    if (e.host().interrupts() || e.host().trace_on()) {
      enter_conjunction(f);
      count_step();
      return logical_goal(f, g.child(0));
    }
    count_step();
    // The commonest expressions inline, any other apart.
    const PRef x = g.child(0).child(0);
    auto holds = detail::plain_expression(e, x);
    if (!holds) holds = e.eval_log_beyond_plain(x, f.env);
    if (!holds) {
      // Not a comparison or assignment of numbers: taken up as any logical
      // expression, not read in place again.
      enter_conjunction(f);
      return logical_goal(f, g.child(0), true);
    }
    // Decided where it stands: on with the right goal in `f`, without a
    // frame for it, counted as the step its frame would have been.
    if (!*holds) return false;
    f.node = g.child(1).at;
    count_step();
  } while (is_conjunction(f) && logical_left(f));
  return std::nullopt;
}

inline void Proof::Machine::enter_conjunction(Frame& f) {
  const PRef g{f.pattern, f.node, f.cells};
  // With the Outs unread, the goals' Out cells stay unbound: both parts
  // are given the conjunction's ({0} when it has none).
  term o2 = f.out;
  if (f.out.at != 0 && keep_outs) [[unlikely]]
    o2 = split_out(f);
  f.node = g.child(0).at;
  // A right goal "true" with its Out unread (the end of most bodies) is
  // the left goal's continuation with the mark of its step.
  if (!(f.next & kTrueFirst) && (o2.at == 0 || !keep_outs) && is_true(g.child(1).node())) {
    f.next |= kTrueFirst;
    return;
  }
  f.next = goal_frame(g.child(1), f.env, f.cut, o2, f.next, f.depth);
}

[[gnu::noinline]] term Proof::Machine::split_out(Frame& f) {
  const term o1 = h.fresh(), o2 = h.fresh();
  h.bind(f.out, h.compound(",", std::vector<term>{o1, o2}));
  f.out = o1;
  return o2;
}

inline bool Proof::Machine::call_goal(Frame& f) {
  const PRef g{f.pattern, f.node, f.cells};
  // A predicate call: its arguments are taken up without the call and
  // the list around them, which only the trace reads whole; rule trial
  // matches them against each head's call in place. In a frame, with
  // nothing declared, arguments of their own shape are not even taken
  // up: the heads' calls meet them where they stand, and the call's name
  // is its node's text, which no cell need hold.
  const PRef c = g.child(0);
  // Events let through first; then whether the trace shows the call. The
  // host held at hand, for the three questions asked of it.
  EngineHost& host = e.host();
  const auto traced_now = [&] {
    if (host.interrupts()) host.let_events_through();
    return host.trace_on();
  };
  if (Heap::is_frame(c.cells) && !host.has_declared_values() && call_args_read_in_place(*c.p, c.at)) {
    if (traced_now()) return call_traced(f, std::nullopt, term{});
    // The goal's frame, the call's node in the goal's place, is the
    // candidates' frame: all else it holds the trial reads as it stands.
    f.flag = 2;
    f.node = c.at;
    return trial<2>(f);
  }
  return call_taken_up(f);
}

[[gnu::noinline]] bool Proof::Machine::call_taken_up(const Frame& f) {
  const PRef c = PRef{f.pattern, f.node, f.cells}.child(0);
  const auto args = e.to_engine_call_args(c, f.env);
  if (!args) return false;
  const term name = text_cell(c.p, c.node().v.s);
  // As call_goal asks it of a call read in place.
  EngineHost& host = e.host();
  if (host.interrupts()) host.let_events_through();
  if (host.trace_on()) return call_traced(f, args, name);
  return rule_trial(Frame{.flag = 1, .args = *args, .out = f.out, .text = name, .next = f.next, .depth = f.depth});
}

[[gnu::noinline]] bool Proof::Machine::call_traced(const Frame& f, std::optional<terml> args, term name) {
  const PRef g{f.pattern, f.node, f.cells};
  const PRef c = g.child(0);
  const bool in_place = !args;
  if (in_place && !(args = e.to_engine_call_args(c, f.env))) return false;
  const term call = in_place ? text_cell(c.p, c.node().v.s) : name;
  return routed(text_cell(g.p, g.node().v.s), whole_call(call, *args), f.out, f.next, f.depth);
}

bool Proof::Machine::goal_taken_up(const Frame& f) {
  const PRef g{f.pattern, f.node, f.cells};
  const PNode& n = g.node();
  if (n.kind != PKind::c) return goal_of_no_compound(f);
  // The control forms, told by their first byte before their names are
  // compared: the goals of predicates and sentences pass at once.
  const std::string_view tag = *n.v.s;
  const char first = tag.empty() ? '\0' : tag.front();
  if (first == 'f' || first == ';' || first == 'n' || first == 'c') {
    if (const auto done = control_goal(f)) return *done;
  }
  if (is_logical(n)) return logical_goal(f, g);
  auto args = e.to_engine_args(g, f.env);
  if (!args) return false;
  return trace_call(text_cell(g.p, n.v.s), *args, f.out, f.next, f.depth, g);
}

[[gnu::noinline]] std::optional<bool> Proof::Machine::control_goal(const Frame& f) {
  const PRef g{f.pattern, f.node, f.cells};
  const std::string_view tag = *g.node().v.s;
  const std::uint32_t count = g.count();
  if (is_word(tag, "fun") && count == 1) {
    const PNode& fn = g.child(0).node();
    if (fn.kind == PKind::fun && *fn.v.s == "cut") {
      cut_to(f.cut);
      set_out(f.out, [&] { return SolvedOut(sterm::c{"fun", {sterm::fun{"cut", {}}}}); });
      cont = f.next;
      return true;
    }
  }
  if (is_word(tag, ";") && count == 2) {
    const auto right = goal_frame(g.child(1), f.env, f.cut, f.out, f.next, f.depth);
    push_choice(ChoiceKind::disjunction, right);
    go_on_with(g.child(0), f.env, f.cut, f.out, f.next, f.depth);
    return true;
  }
  if (is_word(tag, "not")) {
    // A negation of anything but one goal is malformed: it fails.
    if (count != 1) return false;
    const auto self = push_frame(f);
    push_choice(ChoiceKind::negation, self);
    Frame nf;
    nf.kind = FrameKind::not_found;
    nf.cut = height();
    const auto found = push_frame(nf);
    go_on_with(g.child(0), f.env, height(), term{}, found, f.depth);
    return true;
  }
  if (is_word(tag, "call") && count == 1) {
    go_on_with(g.child(0), f.env, height(), f.out, f.next, f.depth);
    return true;
  }
  return std::nullopt;
}

[[gnu::noinline]] bool Proof::Machine::goal_of_no_compound(const Frame& f) {
  const PRef g{f.pattern, f.node, f.cells};
  const PNode& n = g.node();
  if (n.kind == PKind::a) {
    if (is_true(n)) {
      set_out(f.out, [&] { return SolvedOut(sterm::a{"true"}); });
      cont = f.next;
      return true;
    }
    set_out(f.out, [&] { return SolvedOut(sterm::a{*n.v.s}); });
    return trace_call(text_cell(g.p, n.v.s), h.nil(), term{}, f.next, f.depth);
  }
  if (n.kind == PKind::v) {
    auto cell = n.sub == 1 ? emember_name(h, f.env, *n.v.s) : var_cell(h, g, f.env);
    if (!cell) return false;
    const term value = h.deref(*cell);
    if (!h.is_form(value, Form::c)) return false;
    detail::need_text(h, h.field(value, 0), "a goal's tag");
    return trace_call(h.deref(h.field(value, 0)), h.field(value, 1), f.out, f.next, f.depth);
  }
  return false;
}

// A logical expression: its one argument is taken up alone, without the
// list around it, which only the trace reads. Apart from goal(), whose
// other ways it would slow.
[[gnu::noinline]] bool Proof::Machine::logical_goal(const Frame& f, PRef g, bool tried_in_place) {
  // A comparison or assignment of numbers is read where it stands, when no
  // events go through and no trace step comes between taking it up and
  // evaluating it.
  if (!tried_in_place && !e.host().interrupts() && !e.host().trace_on()) {
    if (const auto holds = e.eval_log_in_place(g.child(0), f.env)) return logical_held(*holds, f.out, f.next);
  }
  auto x = e.to_engine(g.child(0), f.env);
  if (!x) return false;
  if (e.host().interrupts()) e.host().let_events_through();
  if (e.host().trace_on()) {
    const term one[] = {*x};
    return routed(text_cell(g.p, g.node().v.s), h.list(one), f.out, f.next, f.depth);
  }
  return logical(*x, f.out, f.next);
}

// ---- The router -----------------------------------------------------------------

term Proof::Machine::whole_call(term name, terml args) {
  const term call[] = {h.make(Form::pred, {name, args})};
  return h.list(call);
}

bool Proof::Machine::traced(term name, term args, term out, std::uint32_t next, int depth, PRef goal) {
  const term name_cell = name;
  if (nondet_traced(h.text_of(name), args)) {
    const term sample = show_goal("Sample: ", name_cell, args);
    Frame ef;
    ef.name = name_cell;
    ef.args = args;
    push_choice(ChoiceKind::trace_empty, push_frame(ef));
    Frame of;
    of.kind = FrameKind::trace_output;
    of.name = name_cell;
    of.args = args;
    of.text = sample;
    of.next = next;
    return call(name, args, out, push_frame(of), depth, goal);
  }
  const bool logical = h.text_is(name, "l");
  const term text = show_goal(logical ? "Sample: " : "Try: ", name_cell, args);
  const std::uint32_t below = height();
  Frame ff;
  ff.name = text;
  ff.flag = logical;
  push_choice(ChoiceKind::trace_fail, push_frame(ff));
  Frame cf;
  cf.kind = FrameKind::trace_commit;
  cf.name = text;
  cf.flag = logical;
  cf.aux = below;
  cf.next = next;
  return call(name, args, out, push_frame(cf), depth, goal);
}

std::optional<std::pair<term, term>> Proof::Machine::one_call(term args, Form form) {
  const term inner = h.make_fresh(form);
  if (!h.unify(args, h.list(std::vector<term>{inner}))) return std::nullopt;
  return std::pair{h.field(inner, 0), h.field(inner, 1)};
}

bool Proof::Machine::call(term name_cell, term args, term out, std::uint32_t next, int depth, PRef goal) {
  const std::string_view name = h.text_of(name_cell);
  Builtins& b = e.builtins();
  const int comm_kind = name.empty() || name.front() != 'c' ? -1
                        : name == "comm"                   ? 0
                        : name == "comm1"                  ? 1
                        : name == "comm2"                  ? 2
                                                           : -1;
  if (comm_kind >= 0) {
    if (auto cmd = one_call(args, Form::comm)) {
      const std::string cname(detail::need_text(h, cmd->first, "a command's name"));
      term cargs = cmd->second;
      if (comm_kind == 0) {
        // Only the first argument is passed on; a command without one
        // ("forecast:" alone) is passed the empty list.
        const term first = h.fresh();
        if (h.unify(cargs, h.pair(first, h.fresh()))) {
          cargs = h.list(std::vector<term>{first});
        } else if (!h.unify(cargs, h.nil())) {
          return false;
        }
      }
      if (!b.command(e, comm_kind, cname, cargs)) return false;
      set_out(out, [&] { return SolvedOut(sterm::c{std::string(name), {sterm::comm{"", {}}}}); });
      cont = next;
      return true;
    }
  }
  if (name == "fun") {
    if (auto fn = one_call(args, Form::fun)) {
      const std::string fname(detail::need_text(h, fn->first, "a function's name"));
      if (b.is_nondeterministic(fname)) {
        auto solutions = b.solutions(e, fname, fn->second);
        if (!solutions) return false;
        Frame bf;
        bf.out = out;
        bf.next = next;
        Choice& c = push_choice(ChoiceKind::builtin, push_frame(bf));
        c.solutions = solutions.release();
        if (!choices.back().solutions->next()) {
          choices.pop_back();
          return false;
        }
        set_out(out, [&] { return SolvedOut(sterm::c{"fun", {sterm::fun{"", {}}}}); });
        cont = next;
        return true;
      }
      if (!b.is_user_defined(fname)) {
        if (!b.function(e, fname, fn->second)) return false;
        set_out(out, [&] { return SolvedOut(sterm::c{"fun", {sterm::fun{"", {}}}}); });
        cont = next;
        return true;
      }
    }
  }
  if (name == "l") {
    const term x = h.fresh();
    if (h.unify(args, h.list(std::vector<term>{x}))) return logical(x, out, next);
  }
  return try_rules(name_cell, args, out, next, depth, goal);
}

bool Proof::Machine::logical(term x, term out, std::uint32_t next) { return logical_held(e.eval_log(x), out, next); }

bool Proof::Machine::logical_held(bool holds, term out, std::uint32_t next) {
  if (!holds) return false;
  set_out(out, [&] { return SolvedOut(sterm::c{"l", {sterm::a{"true"}}}); });
  cont = next;
  return true;
}

namespace {

void start(Proof::Machine& m, PRef goal, term env) {
  m.env = env;
  m.root_out = m.h.fresh();
  m.go_on_with(goal, env, 0, m.root_out, 0, 0);
}

}  // namespace

NestingBudget::NestingBudget() {
  // Half the thread's stack limit: the other half is for the frames below
  // the outermost proof (the window's event loop, the dialogue's nested
  // runs) and above the last check.
  constexpr std::size_t kUsual = std::size_t{8} << 20, kMost = std::size_t{64} << 20;
  rlimit r{};
  std::size_t stack = kUsual;
  if (::getrlimit(RLIMIT_STACK, &r) == 0 && r.rlim_cur != RLIM_INFINITY && r.rlim_cur > 0)
    stack = std::min<std::size_t>(r.rlim_cur, kMost);
  stack_limit = stack / 2;
}

void NestingBudget::enter_proof() {
  if (proofs_ == 0) base_ = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (proofs_ >= proof_limit)
    throw core::LimitError("Conditions nest deeper than " + std::to_string(proof_limit) +
                           " proofs; the proof is stopped.");
  ++proofs_;
  if (stack_used() > stack_limit) {
    --proofs_;
    stack_exhausted();
  }
}

void NestingBudget::term_too_deep() { detail::term_too_deep(); }

void NestingBudget::stack_exhausted() const {
  throw core::LimitError("The proof went deeper than the program's stack allows (" +
                         std::to_string(stack_limit >> 10) + " KiB); it is stopped.");
}

Engine::Engine(Heap& heap, KnowledgeBase& kb, const grammar::Semantics& semantics,
               core::OutputRouter& out, EngineHost& host, Builtins& builtins)
    : heap_(heap), kb_(kb), semantics_(semantics), out_(out), host_(host), builtins_(builtins) {}

Engine::~Engine() = default;

bool Engine::is_a(std::string_view a, std::string_view b) {
  check_break_now_and_then();
  // Most tries of a goal about a name compare words that no semantic fact
  // names: those are decided without the walk.
  if (a == b) return true;
  return kb_.clauses().in_semantics(a) && grammar::is_a1(semantics_, a, b, "");
}

std::unique_ptr<ProofRoom> Engine::take_room() {
  if (spare_rooms_.empty()) return std::make_unique<ProofRoom>();
  auto room = std::move(spare_rooms_.back());
  spare_rooms_.pop_back();
  return room;
}

void Engine::give_back(std::unique_ptr<ProofRoom> room) {
  // The choice points go first, stopping their searches. Rooms of up to a
  // megabyte or so are kept, and one larger room of up to about ten, so
  // that a deep recursion does not fault its frames' pages in again at
  // every proof, while deep proofs hold no more than that between them.
  // The kept rooms hold as many searches between them as a kept room has
  // frames (a few megabytes at most), so that asking a recursion of ten
  // thousand levels again makes no search.
  constexpr std::size_t kKept = 16, kMostFrames = std::size_t{1} << 14, kMostFramesOfOne = std::size_t{1} << 17;
  room->choices.clear();
  room->keep.clear();
  room->outs.clear();
  room->frames.clear();
  // A goal's pattern is kept emptied, and let go after a goal of many
  // nodes, so that it keeps the room of a few thousand at most (its long
  // texts' room goes as it is emptied).
  constexpr std::uint32_t kMostGoalNodes = 4096;
  if (room->goal.size() > kMostGoalNodes)
    room->goal = Pattern();
  else if (room->goal.size() != 0)
    room->goal.clear();
  const auto large = [&](const ProofRoom& r) {
    return r.frames.capacity() > kMostFrames || r.choices.capacity() > kMostFrames;
  };
  if (spare_rooms_.size() >= kKept) return;
  if (large(*room)) {
    if (room->frames.capacity() > kMostFramesOfOne || room->choices.capacity() > kMostFramesOfOne) return;
    if (std::any_of(spare_rooms_.begin(), spare_rooms_.end(), [&](const auto& r) { return large(*r); })) return;
  }
  std::size_t kept = 0;
  for (const auto& r : spare_rooms_) kept += r->searches.size();
  room->searches.keep(kMostFrames - std::min(kept, kMostFrames));
  spare_rooms_.push_back(std::move(room));
}

Proof::Proof(Engine& engine, const sterm& goal, binding_list env)
    : m_(std::make_unique<Machine>(engine)) {
  // Compiled in the room's pattern, which outlives the proof: no cell of
  // the heap holds a text of its own (a pattern without a table has its
  // texts taken up as copies or as the store's), and it is emptied only
  // when the room serves the next proof. The texts the store holds are
  // the store's, so that taking them up looks nothing up again.
  Pattern& p = m_->room->goal;
  p.clear();
  p.look_up_in(engine.knowledge_base().clauses().symbols());
  const std::uint32_t at = p.add(goal);
  start(*m_, PRef{&p, at, engine.heap().fresh_block(p.slot_count())}, env);
}

Proof::Proof(Engine& engine, PRef goal, binding_list env) : m_(std::make_unique<Machine>(engine)) {
  start(*m_, goal, env);
}

Proof::Proof(Engine& engine, PRef goal, binding_list env, OutUnread) : m_(std::make_unique<Machine>(engine)) {
  m_->keep_outs = false;
  start(*m_, goal, env);
}

Proof::Proof(Engine& engine, const sterm& goal) : Proof(engine, goal, engine.heap().fresh()) {}

Proof::Proof(Engine& engine, std::string_view tag, terml args)
    : m_(std::make_unique<Machine>(engine)) {
  Heap& h = engine.heap();
  m_->env = h.fresh();
  m_->root_out = h.fresh();
  Machine::Frame f;
  f.kind = Machine::FrameKind::route;
  f.name = h.text(tag);
  f.args = args;
  f.out = m_->root_out;
  m_->cont = m_->push_frame(f);
}

Proof::~Proof() = default;

namespace {

// The check for Break between one solution and the next, apart: inline,
// the making of its error gives next() a larger frame on all its ways.
[[gnu::noinline]] void break_between(Engine& e) { e.check_break(); }

}  // namespace

bool Proof::next() {
  Machine& m = *m_;
  if (m.finished) return false;
  m.aim_at_limit();
  try {
    bool ok;
    if (!m.started) {
      m.started = true;
      ok = m.run();
    } else {
      // Break pressed while the caller was busy with a solution ends the
      // proof before it looks for another.
      break_between(m.e);
      ok = m.backtrack() && m.run();
    }
    if (!ok) m.finished = true;
    return ok;
  } catch (...) {
    m.finished = true;
    m.choices.clear();
    m.h.undo(m.start);
    throw;
  }
}

binding_list Proof::env() const { return m_->env; }

sterm Proof::out() { return m_->read_out(m_->root_out); }

namespace {

// A conjunction c(",", [Left, Right]), whose first part is Left.
bool conjunction(const sterm& t) {
  const auto* c = t.get_if<sterm::c>();
  return c != nullptr && c->tag == "," && c->args.size() == 2;
}

// The head `later` of the clause that proved a goal, read with the values
// its variables hold: an answer read whole.
bool later_sentence(Proof::Machine& m, const detail::HeadLater& later, grammar::sent& into, conv::LastRead* last) {
  return detail::sentence_now(m.e, PRef{later.pattern, later.head, later.cells}, later.env, into, last);
}

// The sentence of the Out cell `at`, read as Proof::out_sentence reads it;
// out of line, as most answers are heads read at once.
[[gnu::noinline]] bool out_sentence_of(Proof::Machine& m, term at, grammar::sent& into, bool first_part,
                                       conv::LastRead* last) {
  Heap& h = m.h;
  // The Out cell of a conjunction's left goal, while the Out is one.
  while (first_part && h.is_form(at, Form::c) && h.text_of(h.field(at, 0)) == ",") {
    const auto parts = h.elements(h.field(at, 1));
    if (parts.items.size() != 2) break;
    at = h.deref(parts.items[0]);
  }
  if (h.kind(at) == CellKind::integer) {
    // A head is read in place, from its pattern and its variables' values,
    // unless its first part is asked of a conjunction.
    const auto whole = [&](const Pattern& p, std::uint32_t head) {
      const PNode& n = p.node(head);
      return !(first_part && n.kind == PKind::c && *n.v.s == "," && p.count(n) == 2);
    };
    const detail::SolvedOut& o = m.outs[static_cast<std::size_t>(h.int_of(at))];
    if (const auto stored = o.stored(); stored && whole(*stored->pattern, stored->head)) {
      if (last != nullptr && stored->pattern->interned())
        return pattern_sentence(*stored->pattern, stored->head, into, *last);
      if (last != nullptr) last->forget();
      return pattern_sentence(*stored->pattern, stored->head, into);
    }
    if (const auto later = o.later(); later && whole(*later->pattern, later->head))
      return later_sentence(m, *later, into, last);
    if (last != nullptr) last->forget();
  }
  if (last != nullptr) last->forget();
  sterm out = m.read_out(at);
  const sterm* part = &out;
  while (first_part && conjunction(*part)) part = &part->as<sterm::c>().args[0];
  auto s = conv::sent_list(*part);
  if (s) into = std::move(*s);
  return s.has_value();
}

}  // namespace

bool Proof::out_sentence(grammar::sent& into, bool first_part, conv::LastRead* last) {
  Machine& m = *m_;
  Heap& h = m.h;
  const term at = h.deref(m.root_out);
  // Most often the Out is a head read at once: one as stored, of an answer
  // read into the one before off its pattern, or one with its variables'
  // values.
  if (!first_part && h.kind(at) == CellKind::integer) {
    const detail::SolvedOut& o = m.outs[static_cast<std::size_t>(h.int_of(at))];
    const auto stored = o.stored();
    if (stored && last != nullptr && stored->pattern->interned())
      return pattern_sentence(*stored->pattern, stored->head, into, *last);
    if (const auto later = o.later()) return later_sentence(m, *later, into, last);
  }
  return out_sentence_of(m, at, into, first_part, last);
}

// ---- Forward inference -----------------------------------------------------------

Engine::Forward::Forward(Engine& engine) : engine_(engine) {
  engine.knowledge_base().rules([&](const RecordPtr& r) {
    rules_.push_back(r);
    return false;
  });
}

Engine::Forward::Forward(Engine& engine, std::string chain) : engine_(engine) {
  engine.knowledge_base().rules(chain, [&](const RecordPtr& r) {
    rules_.push_back(r);
    return false;
  });
}

Engine::Forward::~Forward() = default;

std::optional<sterm> Engine::Forward::next() {
  Heap& h = engine_.heap();
  while (true) {
    if (body_) {
      while (body_->next()) {
        const auto m = h.mark();
        auto args = engine_.stored_args(head_, env_);
        if (args) return sterm::c{tag_, std::move(*args)};
        h.undo(m);
      }
      body_.reset();
      h.undo(mark_);
    }
    if (at_ >= rules_.size()) return std::nullopt;
    const Record& r = *rules_[at_++];
    const PNode& head = r.pattern.node(r.head);
    if (head.kind != PKind::c) continue;
    mark_ = h.mark();
    env_ = h.fresh();
    const PRef hp{&r.pattern, r.head, h.fresh_block(r.pattern.slot_count())};
    auto args = engine_.to_engine_args(hp, env_);
    if (!args) {
      h.undo(mark_);
      continue;
    }
    head_ = hp;
    tag_ = *head.v.s;
    // Each rule's body is its own proof, so a cut in it ends that rule only.
    body_ = std::make_unique<Proof>(engine_, PRef{&r.pattern, r.body, hp.cells}, env_, Proof::OutUnread{});
  }
}

}  // namespace velmor::kb
