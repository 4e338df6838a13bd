// The goal solver as an explicit machine: continuation frames in a pool
// (each frame names the frame to go on with), a stack of choice points that
// each hold what to try next and the heap mark to undo to, and the heap's
// trail. A cut truncates the choice stack to the barrier its body was given;
// backtracking pops the newest choice point. Goals routed past the control
// forms go through the trace step to the built-ins or to rule trial, which
// tries the candidate clauses of the knowledge base in their order.
#include <sys/resource.h>

#include <algorithm>
#include <variant>

#include "knowledge_base/clause_store.h"
#include "knowledge_base/engine.h"
#include "knowledge_base/engine_impl.h"
#include "knowledge_base/goal_words.h"
#include "knowledge_base/kb_store.h"
#include "term_conversion/conversion.h"

namespace velmor::kb {

namespace {

using detail::Attempt;

enum class FrameKind : std::uint8_t {
  done,          // the end of the proof: a solution
  goal,          // a stored goal under its binding list
  route,         // a goal by its tag and engine arguments (trace_call)
  rule_exit,     // a rule's body holds: the head's arguments into Out
  not_found,     // the negated goal has a solution: cut and fail
  trace_output,  // a traced nondeterministic goal gave a solution
  trace_commit,  // a traced goal gave its first solution
};

enum class ChoiceKind : std::uint8_t {
  disjunction,  // the right branch
  negation,     // the negated goal had no solution
  candidates,   // the next candidate clause
  builtin,      // the next solution of a nondeterministic built-in
  trace_again,  // "Again: " on redo
  trace_empty,  // "Empty: " when the goal has no more solutions
  trace_fail,   // "Fail: " / "Logical expression is false."
};

struct Frame {
  FrameKind kind = FrameKind::done;
  // trace_commit: 1 for a logical expression; rule_exit: 1 when the
  // clause's Out is its head as stored (Record::plain_out)
  std::uint8_t flag = 0;
  // goal: the goal's node; rule_exit: the clause's head. In one use of its
  // pattern, whose slot cells are `slots`.
  const Pattern* pattern = nullptr;
  std::uint32_t node = 0;
  term cells{};
  term env{};
  term name{};   // route: the tag (a text cell); trace: the entry's text
  term args{};   // route: the engine arguments
  term out{};    // the Out cell, {0} when no one reads it
  term text{};   // trace_output: the text of the goal's "Sample: " entry
  std::uint32_t cut = 0;   // the barrier: a height of the choice stack
  std::uint32_t next = 0;  // the frame to go on with
  std::uint32_t aux = 0;   // rule_exit: the clause's reference; trace_commit: a height
  int depth = 0;
};

// Gives a candidate search back to the engine when its choice point goes.
struct SearchReturn {
  Engine* engine = nullptr;
  void operator()(CandidateSearch* s) const { engine->give_back(std::unique_ptr<CandidateSearch>(s)); }
};

// The Out of a goal proved by a clause whose Out is its head as stored:
// read from the clause's pattern only when the Out is asked for.
struct StoredHead {
  const Pattern* pattern;
  std::uint32_t head;
};
using SolvedOut = std::variant<sterm, StoredHead>;

struct Choice {
  ChoiceKind kind;
  Heap::Mark mark;
  std::uint32_t frames = 0, keep = 0, outs = 0;
  std::uint32_t frame = 0;  // the frame to resume
  std::unique_ptr<CandidateSearch, SearchReturn> search;
  std::unique_ptr<BuiltinSolutions> solutions;
};

}  // namespace

// What a proof grows as it goes. The engine keeps the room of an ended
// proof for the next one, so that a deep proof does not allocate its frames
// again (and fault their pages in) each time it is asked.
struct ProofRoom {
  std::vector<Frame> frames;
  std::vector<Choice> choices;
  // The clauses whose patterns frames point into, and the Out values of
  // solved goals; both are cut back with the frames on backtracking.
  std::vector<RecordPtr> keep;
  std::vector<SolvedOut> outs;
};

struct Proof::Machine {
  Machine(Engine& e)
      : e(e), nested(e.nesting()), h(e.heap()), start(h.mark()), room(e.take_room()),
        frames(room->frames), choices(room->choices), keep(room->keep), outs(room->outs) {
    frames.push_back(Frame{});  // frame 0: done
  }
  ~Machine() { e.give_back(std::move(room)); }

  // The proof's place among the proofs nested in one another, from its
  // first step to its end, however it ends.
  struct Nested {
    explicit Nested(NestingBudget& b) : budget(b) { budget.enter_proof(); }
    ~Nested() { budget.leave_proof(); }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
    NestingBudget& budget;
  };

  Engine& e;
  Nested nested;
  Heap& h;
  // The heap as the proof found it: a proof ended by an error, a limit or
  // Break undoes to here, giving back all it took.
  Heap::Mark start;
  std::unique_ptr<ProofRoom> room;
  std::vector<Frame>& frames;
  std::vector<Choice>& choices;
  std::vector<RecordPtr>& keep;
  std::vector<SolvedOut>& outs;
  // The goal the proof was given, compiled.
  std::unique_ptr<Pattern> goal_pattern;
  // The key of the goal being tried, kept for the next goal's.
  GoalKey goal_key;
  std::uint32_t cont = 0;
  term env{};
  term root_out{};
  bool started = false, finished = false;
  std::uint64_t steps = 0;

  // ---- Frames, choice points and Out ------------------------------------------

  std::uint32_t push_frame(Frame f) {
    frames.push_back(f);
    return static_cast<std::uint32_t>(frames.size() - 1);
  }
  Choice& push_choice(ChoiceKind k, std::uint32_t frame = 0) {
    Choice c{k, h.mark(), static_cast<std::uint32_t>(frames.size()),
             static_cast<std::uint32_t>(keep.size()), static_cast<std::uint32_t>(outs.size()),
             frame, {nullptr, SearchReturn{&e}}, nullptr};
    choices.push_back(std::move(c));
    return choices.back();
  }
  void cut_to(std::uint32_t height) {
    if (choices.size() > height) choices.resize(height);
  }
  std::uint32_t height() const { return static_cast<std::uint32_t>(choices.size()); }

  void set_out(term out, SolvedOut value) {
    if (out.at == 0) return;
    outs.push_back(std::move(value));
    h.bind(out, h.integer(static_cast<std::int64_t>(outs.size() - 1)));
  }
  sterm read_out(term t) {
    const term d = h.deref(t);
    if (h.kind(d) == CellKind::integer) {
      const SolvedOut& o = outs[static_cast<std::size_t>(h.int_of(d))];
      if (const auto* stored = std::get_if<StoredHead>(&o)) return stored->pattern->to_sterm(stored->head);
      return std::get<sterm>(o);
    }
    if (h.is_form(d, Form::c)) {
      sterml args;
      for (term a : h.elements(h.field(d, 1)).items) args.push_back(read_out(a));
      return sterm::c{std::string(h.text_of(h.field(d, 0))), std::move(args)};
    }
    return sterm::a{"true"};
  }

  // ---- The machine -------------------------------------------------------------

  void count_step() {
    ++steps;
    if ((steps & 255) == 0) {
      e.host().poll();
      e.check_break();
      check_memory();
    }
    if (e.step_limit && steps > e.step_limit)
      throw core::LimitError("The proof took more than " + std::to_string(e.step_limit) +
                             " steps; it is stopped.");
  }

  // The memory the proof holds: the heap, its frames, choice points and
  // searches (a search with the room its lists keep, roughly).
  std::size_t bytes() const {
    return h.bytes() + frames.capacity() * sizeof(Frame) + choices.capacity() * sizeof(Choice) +
           keep.capacity() * sizeof(RecordPtr) + e.search_bytes();
  }
  void check_memory() {
    if (e.memory_limit && bytes() > e.memory_limit) throw too_deep();
  }
  static core::LimitError too_deep() {
    return core::LimitError("The rules call themselves too deeply: the proof went deeper than " +
                            std::to_string(kMaxRuleDepth) + " rules, or took more memory than it may; it is stopped.");
  }

  bool run() {
    while (true) {
      if (cont == 0) return true;
      const Frame f = frames[cont];
      count_step();
      if (!step(f) && !backtrack()) return false;
    }
  }

  bool backtrack() {
    while (!choices.empty()) {
      Choice& c = choices.back();
      h.undo(c.mark);
      frames.resize(c.frames);
      keep.resize(c.keep);
      outs.resize(c.outs);
      if (resume(c)) return true;
    }
    return false;
  }

  bool resume(Choice& c) {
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
        set_out(f.out, sterm::n{});
        cont = f.next;
        return true;
      }
      case ChoiceKind::candidates: return next_candidate();
      case ChoiceKind::builtin: {
        const Frame f = frames[c.frame];
        if (!c.solutions->next()) {
          choices.pop_back();
          return false;
        }
        set_out(f.out, sterm::c{"fun", {sterm::fun{"", {}}}});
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

  // One frame. False: the frame fails.
  bool step(const Frame& f) {
    switch (f.kind) {
      case FrameKind::done: return true;
      case FrameKind::goal: return goal(f);
      case FrameKind::route: return trace_call(f.name, f.args, f.out, f.next, f.depth);
      case FrameKind::rule_exit: {
        if (f.out.at != 0 && f.flag) {
          set_out(f.out, StoredHead{f.pattern, f.node});
        } else if (f.out.at != 0) {
          const PRef head{f.pattern, f.node, f.cells};
          auto inst = e.to_engine_args(head, f.env);
          auto stored = inst ? e.to_stored(*inst, f.env, true) : std::nullopt;
          if (!stored) return false;
          set_out(f.out, sterm::c{*head.node().v.s, std::move(*stored)});
        }
        e.knowledge_base().set_curr_ref(Ref(f.aux));
        cont = f.next;
        return true;
      }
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

  std::uint32_t goal_frame(PRef g, term env, std::uint32_t cut, term out, std::uint32_t next, int depth) {
    Frame f;
    f.kind = FrameKind::goal;
    f.pattern = g.p;
    f.node = g.at;
    f.cells = g.cells;
    f.env = env;
    f.cut = cut;
    f.out = out;
    f.next = next;
    f.depth = depth;
    return push_frame(f);
  }

  bool goal(const Frame& f) {
    const PRef g{f.pattern, f.node, f.cells};
    const PNode& n = g.node();
    if (n.kind == PKind::c) {
      const std::string_view tag = *n.v.s;
      const std::uint32_t count = g.count();
      if (tag == "," && count == 2) {
        term o1{}, o2{};
        if (f.out.at != 0) {
          o1 = h.fresh();
          o2 = h.fresh();
          h.bind(f.out, h.compound(",", std::vector<term>{o1, o2}));
        }
        const auto second = goal_frame(g.child(1), f.env, f.cut, o2, f.next, f.depth);
        cont = goal_frame(g.child(0), f.env, f.cut, o1, second, f.depth);
        return true;
      }
      if (tag == "fun" && count == 1) {
        const PNode& fn = g.child(0).node();
        if (fn.kind == PKind::fun && *fn.v.s == "cut") {
          cut_to(f.cut);
          set_out(f.out, sterm::c{"fun", {sterm::fun{"cut", {}}}});
          cont = f.next;
          return true;
        }
      }
      if (tag == ";" && count == 2) {
        const auto right = goal_frame(g.child(1), f.env, f.cut, f.out, f.next, f.depth);
        push_choice(ChoiceKind::disjunction, right);
        cont = goal_frame(g.child(0), f.env, f.cut, f.out, f.next, f.depth);
        return true;
      }
      if (tag == "not") {
        // A negation of anything but one goal is malformed: it fails.
        if (count != 1) return false;
        const auto self = push_frame(f);
        push_choice(ChoiceKind::negation, self);
        Frame nf;
        nf.kind = FrameKind::not_found;
        nf.cut = height();
        const auto found = push_frame(nf);
        cont = goal_frame(g.child(0), f.env, height(), term{}, found, f.depth);
        return true;
      }
      if (tag == "call" && count == 1) {
        cont = goal_frame(g.child(0), f.env, height(), f.out, f.next, f.depth);
        return true;
      }
      auto args = e.to_engine_args(g, f.env);
      if (!args) return false;
      return trace_call(text_cell(g.p, n.v.s), *args, f.out, f.next, f.depth);
    }
    if (n.kind == PKind::a) {
      if (*n.v.s == "true") {
        set_out(f.out, sterm::a{"true"});
        cont = f.next;
        return true;
      }
      set_out(f.out, sterm::a{*n.v.s});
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

  // ---- The trace step -------------------------------------------------------------

  core::OutputSink* screen() { return e.host().screen(); }
  void write_line(std::string_view text) {
    if (auto* s = screen()) {
      s->write("\n");
      s->write(text);
    }
    e.host().show_trace_bar();
  }
  void write_entry(std::string_view label, std::string_view text) {
    if (auto* s = screen()) {
      s->write("\n");
      s->write(label);
      s->write(text);
    }
    e.host().show_trace_bar();
  }
  // showtrace: the goal's sentence as English after `label`, then the wait;
  // "Trace error." without a wait when it has none. Gives the text (a text
  // cell), "" after a trace error.
  term show_goal(std::string_view label, term name, term args) {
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

  bool nondet_traced(std::string_view name, term args) {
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

  // A text cell of a pattern's text: the interned text itself, or a copy.
  term text_cell(const Pattern* p, const std::string* t) { return p->interned() ? h.symbol(t) : h.text(*t); }

  // `name`: the goal's tag, a text cell.
  bool trace_call(term name, term args, term out, std::uint32_t next, int depth) {
    if (e.host().interrupts()) e.host().let_events_through();
    if (!e.host().trace_on()) return call(name, args, out, next, depth);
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
      return call(name, args, out, push_frame(of), depth);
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
    return call(name, args, out, push_frame(cf), depth);
  }

  // ---- The router -----------------------------------------------------------------

  // Args against [form(Name, Args')]: the name cell and the inner arguments.
  std::optional<std::pair<term, term>> one_call(term args, Form form) {
    const term inner = h.make_fresh(form);
    if (!h.unify(args, h.list(std::vector<term>{inner}))) return std::nullopt;
    return std::pair{h.field(inner, 0), h.field(inner, 1)};
  }

  bool call(term name_cell, term args, term out, std::uint32_t next, int depth) {
    const std::string_view name = h.text_of(name_cell);
    Builtins& b = e.builtins();
    const int comm_kind = name == "comm" ? 0 : name == "comm1" ? 1 : name == "comm2" ? 2 : -1;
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
        set_out(out, sterm::c{std::string(name), {sterm::comm{"", {}}}});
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
          c.solutions = std::move(solutions);
          if (!choices.back().solutions->next()) {
            choices.pop_back();
            return false;
          }
          set_out(out, sterm::c{"fun", {sterm::fun{"", {}}}});
          cont = next;
          return true;
        }
        if (!b.is_user_defined(fname)) {
          if (!b.function(e, fname, fn->second)) return false;
          set_out(out, sterm::c{"fun", {sterm::fun{"", {}}}});
          cont = next;
          return true;
        }
      }
    }
    if (name == "l") {
      const term x = h.fresh();
      if (h.unify(args, h.list(std::vector<term>{x}))) {
        if (!e.eval_log(x)) return false;
        set_out(out, sterm::c{"l", {sterm::a{"true"}}});
        cont = next;
        return true;
      }
    }
    return rule_trial(name_cell, args, out, next, depth);
  }

  // ---- Rule trial -----------------------------------------------------------------

  bool rule_trial(term name_cell, term args, term out, std::uint32_t next, int depth) {
    const std::string_view name = h.text_of(name_cell);
    if (depth >= kMaxRuleDepth) throw too_deep();
    const std::uint32_t cut = height();
    reset_vargenerator(h);
    KnowledgeBase& kb = e.knowledge_base();
    GoalKey& key = goal_key;
    key.clear();
    switch (goal_words(h, name, args, key)) {
      case GoalWords::not_a_sentence: return false;
      case GoalWords::ok: break;
      case GoalWords::unsure: {
        // The goal's sentence, as its stored form reads back; nothing it
        // binds stays.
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
        break;
      }
    }
    goal_requirements(kb.clauses(), h, name, args, key);
    std::unique_ptr<CandidateSearch> search = e.take_search();
    kb.start_search(*search, key);
    e.check_break();
    Frame tf;
    tf.name = name_cell;
    tf.args = args;
    tf.out = out;
    tf.next = next;
    tf.cut = cut;
    tf.depth = depth;
    Choice& c = push_choice(ChoiceKind::candidates, push_frame(tf));
    c.search.reset(search.release());
    return next_candidate();
  }

  // Tries the candidates of the newest choice point from its position on.
  bool next_candidate() {
    Choice& c = choices.back();
    const Frame tf = frames[c.frame];
    while (const Record* r = c.search->next()) {
      count_step();
      const PNode& head = r->pattern.node(r->head);
      if (head.kind != PKind::c || !h.text_equals(tf.name, head.v.s)) continue;
      const auto m = h.mark();
      const PRef hp{&r->pattern, r->head, h.fresh_block(r->pattern.slot_count())};
      const term env = h.fresh();
      if (!e.unify_args(tf.args, hp, env)) {
        h.undo(m);
        continue;
      }
      keep.push_back(const_cast<Record*>(r)->shared_from_this());  // undone with this try
      return inf_mode(*r, hp, env, tf);
    }
    choices.pop_back();
    return false;
  }

  bool inf_mode(const Record& cl, PRef head, term env, const Frame& tf) {
    KnowledgeBase& kb = e.knowledge_base();
    EngineHost& host = e.host();
    const bool find = cl.action && host.find_solution();
    const bool run = cl.action && !find && host.run_chain();
    if (find || run) {
      const std::string& tag = *head.node().v.s;
      set_out(tf.out, cl.pattern.to_sterm(cl.head));
      auto inst = e.to_engine_args(head, env);
      auto stored = inst ? e.to_stored(*inst, env, true) : std::nullopt;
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
    Frame rf;
    rf.kind = FrameKind::rule_exit;
    rf.pattern = head.p;
    rf.node = head.at;
    rf.cells = head.cells;
    rf.env = env;
    rf.out = tf.out;
    rf.aux = cl.ref.value();
    rf.flag = cl.plain_out ? 1 : 0;
    rf.next = tf.next;
    const auto exit = push_frame(rf);
    if (cl.fact) {
      cont = exit;
      return true;
    }
    cont = goal_frame(PRef{&cl.pattern, cl.body, head.cells}, env, tf.cut, term{}, exit, tf.depth + 1);
    return true;
  }
};

namespace {

void start(Proof::Machine& m, PRef goal, term env) {
  m.env = env;
  m.root_out = m.h.fresh();
  m.cont = m.goal_frame(goal, env, 0, m.root_out, 0, 0);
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

std::unique_ptr<CandidateSearch> Engine::take_search() {
  ++live_searches_;
  if (spare_searches_.empty()) return std::make_unique<CandidateSearch>(kb_.clauses());
  auto s = std::move(spare_searches_.back());
  spare_searches_.pop_back();
  return s;
}

void Engine::give_back(std::unique_ptr<CandidateSearch> s) {
  // A deep proof may have held thousands; a few are kept.
  constexpr std::size_t kKept = 1024;
  s->stop();
  --live_searches_;
  if (spare_searches_.size() < kKept) spare_searches_.push_back(std::move(s));
}

std::unique_ptr<ProofRoom> Engine::take_room() {
  if (spare_rooms_.empty()) return std::make_unique<ProofRoom>();
  auto room = std::move(spare_rooms_.back());
  spare_rooms_.pop_back();
  return room;
}

void Engine::give_back(std::unique_ptr<ProofRoom> room) {
  // The searches of the choice points go back first. A room that grew past
  // a megabyte or so goes, so that one deep proof does not hold its memory.
  constexpr std::size_t kKept = 16, kMostFrames = std::size_t{1} << 14;
  room->choices.clear();
  room->keep.clear();
  room->outs.clear();
  room->frames.clear();
  if (spare_rooms_.size() < kKept && room->frames.capacity() <= kMostFrames &&
      room->choices.capacity() <= kMostFrames)
    spare_rooms_.push_back(std::move(room));
}

std::size_t Engine::search_bytes() const {
  return (live_searches_ + spare_searches_.size()) * (sizeof(CandidateSearch) + 256);
}

Proof::Proof(Engine& engine, const sterm& goal, binding_list env)
    : m_(std::make_unique<Machine>(engine)) {
  m_->goal_pattern = std::make_unique<Pattern>();
  const std::uint32_t at = m_->goal_pattern->add(goal);
  const Pattern& p = *m_->goal_pattern;
  start(*m_, PRef{&p, at, engine.heap().fresh_block(p.slot_count())}, env);
}

Proof::Proof(Engine& engine, PRef goal, binding_list env) : m_(std::make_unique<Machine>(engine)) {
  start(*m_, goal, env);
}

Proof::Proof(Engine& engine, const sterm& goal) : Proof(engine, goal, engine.heap().fresh()) {}

Proof::Proof(Engine& engine, std::string_view tag, terml args)
    : m_(std::make_unique<Machine>(engine)) {
  Heap& h = engine.heap();
  m_->env = h.fresh();
  m_->root_out = h.fresh();
  Frame f;
  f.kind = FrameKind::route;
  f.name = h.text(tag);
  f.args = args;
  f.out = m_->root_out;
  m_->cont = m_->push_frame(f);
}

Proof::~Proof() = default;

bool Proof::next() {
  Machine& m = *m_;
  if (m.finished) return false;
  try {
    bool ok;
    if (!m.started) {
      m.started = true;
      ok = m.run();
    } else {
      // Break pressed while the caller was busy with a solution ends the
      // proof before it looks for another.
      m.e.check_break();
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
        auto args = engine_.to_stored(head_args_, env_, true);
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
    head_args_ = *args;
    tag_ = *head.v.s;
    // Each rule's body is its own proof, so a cut in it ends that rule only.
    body_ = std::make_unique<Proof>(engine_, PRef{&r.pattern, r.body, hp.cells}, env_);
  }
}

}  // namespace velmor::kb
