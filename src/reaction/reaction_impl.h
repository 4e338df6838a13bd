// The sentence reaction's inner parts, shared by its files: the dispatcher
// (dispatcher.cpp), statements and semantics (statements.cpp), the block
// commands, subroutines, compile mode and chapters (blocks.cpp), cycles and
// if-blocks (conditions.cpp), problems (problems.cpp), and the chain
// runner, teller and contents (chains.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "english_writer/english_writer.h"
#include "grammar/sentence_term.h"
#include "knowledge_base/engine.h"
#include "knowledge_base/kb_store.h"
#include "reaction/reaction.h"

namespace velmor::reaction {

using dialogue::Dialogue;
using dialogue::SessionState;
using grammar::cla;
using grammar::onetok;
using grammar::sent;
using grammar::sterm;
using grammar::toklist;

// The declared variables of the session (its proc_var facts) as values:
// a decoded copy of the facts, the values of each variable in their order,
// so that reading a variable, as a cycle's condition does on every pass,
// decodes nothing. The copy is taken again whenever the facts were changed
// by anything but these writes, which change the facts and the copy alike.
// The innermost value of each name asked for is kept too, while the open
// blocks stay.
class DeclaredVars {
 public:
  explicit DeclaredVars(SessionState& s) : s_(s) {}
  DeclaredVars(const DeclaredVars&) = delete;
  DeclaredVars& operator=(const DeclaredVars&) = delete;

  // The value of `name` in the innermost block that declares it (the open
  // blocks newest first, then the top level), with that block; both valid
  // until the next call.
  struct Found {
    const std::string* block;
    const sterm* value;
  };
  std::optional<Found> find(std::string_view name);
  // Whether `block` declares `name`.
  bool declares(std::string_view block, std::string_view name);
  // `value` as the one value of `name` in `block`, first of all.
  void set(const std::string& block, const std::string& name, const sterm& value);
  // `value` put first, before any value `name` has in `block`.
  void add(const std::string& block, const std::string& name, const sterm& value);
  // A cycle's pass: the first value of `name` in `block` replaced by its
  // first real value increased by the first real value of `step` there, put
  // first, in one reading of the copy. False, with nothing changed, when
  // either has no real value.
  bool advance(const std::string& block, const std::string& name, std::string_view step);
  // Every variable of `block` removed.
  void remove_block(const std::string& block);

 private:
  struct Var {
    std::string block;
    std::string label;
    std::optional<sterm> value;  // none when the stored term is no value
  };
  struct Answer {
    std::optional<std::string> block;  // none: no block declares it
    std::optional<sterm> value;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // A proof asks for every variable it meets; past this many names the
  // answers start again.
  static constexpr std::size_t kMostAnswers = 1024;
  // The copy, taken again when the facts changed behind it.
  std::vector<Var>& vars();
  std::vector<Var>::iterator first_of(std::string_view block, std::string_view name);
  // The first value of `name` in `block`, at `first` in the copy (its end
  // when there is none), replaced by `value`, put first.
  void replace_at(std::vector<Var>::iterator first, const std::string& block, const std::string& name,
                  const sterm& value);
  // The answers kept for `name` after a write of its value in `block`:
  // updated where that block gave them, dropped where it may now.
  void wrote(const std::string& block, const std::string& name, const sterm& value, bool declared_before);
  // Called after a write of the facts: the copy follows it when it was in
  // step before.
  bool in_step() const;
  void stepped();

  SessionState& s_;
  std::vector<Var> vars_;
  std::optional<std::uint64_t> synced_;  // the facts' changes the copy holds
  std::unordered_map<std::string, Answer, NameHash, std::equal_to<>> answers_;
  std::uint64_t answers_blocks_ = 0;  // the open blocks' changes they hold
};

// The values of declared variables for the English writers: the open
// blocks newest first, then the top level.
class ProcVarValues final : public english::WordValues {
 public:
  explicit ProcVarValues(DeclaredVars& vars) : vars_(vars) {}
  std::optional<std::string> proc_var(const std::string& name) override;
  std::optional<double> eval(const grammar::sterm&) override { return std::nullopt; }

 private:
  DeclaredVars& vars_;
};

// What the inference engine reads of the session: the flags, the declared
// variables, the chain being run, the trace's wait.
class SessionHost final : public kb::EngineHost {
 public:
  explicit SessionHost(class Reactor& r) : r_(r) {}
  bool break_requested() override;
  void poll() override;
  bool trace_on() override;
  bool unify_tense() override;
  bool find_solution() override;
  bool run_chain() override;
  bool interrupts() override;
  void let_events_through() override;
  std::optional<sterm> declared_value(std::string_view name) override;
  std::optional<std::string> current_chain() override;
  std::optional<std::string> write_sentence(const grammar::sent& s) override;
  core::OutputSink* screen() override;
  bool has_declared_values() override;
  void show_trace_bar() override;
  void wait_click() override;

  // While set, the declared variables named here are answered by the
  // slots of the goal taken up, which hold their values already.
  const std::vector<std::string_view>* in_slots = nullptr;

 private:
  class Reactor& r_;
};

// The command verbs standing as goals, as the inference engine's built-ins
// hand them over.
class CommandGoals final : public kb::Builtins {
 public:
  explicit CommandGoals(class Reactor& r) : r_(r) {}
  bool command(kb::Engine& e, int kind, std::string_view name, kb::terml args) override;

 private:
  class Reactor& r_;
};

// ---- Shapes of sentences -------------------------------------------------------

// The text of a quoted-word clause: a simple clause whose subject is one
// noun phrase whose word is a quoted string.
std::optional<std::string> quoted_word(const cla& c);
std::optional<std::string> quoted_word(const sent& s);
// The same text where it stands in the clause; nullptr for another form.
const std::string* quoted_text(const cla& c);
const std::string* quoted_text(const sent& s);
// The clauses of a b(..) sentence; nullptr for any other form.
const grammar::clalist* clause_list(const sent& s);
// The text of a quoted-string token.
const std::string* quoted_token(const onetok& t);
// The kinds of simple sentence.
bool is_statement(const sent& s);
bool is_order(const sent& s);
bool is_question(const sent& s);
// s(Subject, Predicate, s("n")): a statement as every chain stores it.
sent with_mood_n(const sent::s& s);

// A chain cursor as the session keeps it, and as the store takes it.
inline kb::Ref store_ref(dialogue::Ref r) { return kb::Ref(r); }
inline dialogue::Ref session_ref(kb::Ref r) { return r.value(); }

// `fact` as the one fact of its kind with its label, and the last one (a
// cycle's places, noted again on every pass, are written only when they
// moved).
template <class F>
void note_last(SessionState& s, const F& fact) {
  int with_label = 0;
  bool last = false;
  s.for_each<F>([&](const F& f) {
    last = f.label == fact.label && f.ref == fact.ref;
    with_label += f.label == fact.label;
    return false;
  });
  if (with_label == 1 && last) return;
  s.template remove_all<F>([&](const F& f) { return f.label == fact.label; });
  s.add(fact);
}

// Chain names that no command may record over: the program's own chains.
bool is_system_chain(std::string_view name);
// Whether `t` holds a variable anywhere (a forget with one names no single
// statement).
bool has_variable(const sterm& t);

// ---- The reaction ------------------------------------------------------------------

class Reactor {
 public:
  explicit Reactor(ReactionEnv env);
  ~Reactor();
  Reactor(const Reactor&) = delete;
  Reactor& operator=(const Reactor&) = delete;

  // The dispatcher.
  void react(int offset, std::string_view text, const sent& s);
  void text_ended();
  void clear_modes();

  // The collaborators the program gives; until then, the defaults, which
  // do nothing. Never null.
  QuestionAnswering no_questions_;
  OrderExecution no_execution_;
  Forecasting no_forecasts_;
  kb::Builtins no_forecast_goals_;
  QuestionAnswering* questions = &no_questions_;
  OrderExecution* execution = &no_execution_;
  Forecasting* forecasting = &no_forecasts_;
  kb::Builtins* forecast_goals = &no_forecast_goals_;

  // ---- Output ----
  void write_line(std::string_view text) { d_.write_line(text); }
  void write_reply(const std::string& reply);
  void put_stop();
  std::string english(const sent& s);
  // The two trace lines of a command sentence while tracing is on: "Try: "
  // and its text before the action (waiting for Continue), "Success: " and
  // the same text after it. trace_comm gives "" when tracing is off.
  std::string trace_comm(const sent& s);
  void trace_comm1(const std::string& text);

  // ---- Statements (statements.cpp) ----
  bool ins_statem(const sent& s);
  // The conscience: the conclusions of the rules of chain "consc_rules"
  // that hold now and are not stored yet go to chain "conscience", pass
  // after pass, until a pass brings nothing new.
  void insert_consc();
  bool select_sem(const sent& s);
  // The assignment to the innermost declared variable `name`: the value
  // of `expr` for the variable's kind; an undeclared name or an expression
  // without such a value writes its message and stops the run.
  void sel_assign(const std::string& name, const sterm& expr);
  // The new value of a variable whose value is `current`: a number for a
  // number, a text for a text; nullopt for a socket and for an expression
  // without a value of that kind. Errors of the evaluation propagate.
  std::optional<sterm> sel_assign1(const sterm& current, const sterm& expr);
  // False for an unknown type or a name that is no quoted string (the
  // names before it stay declared): the sentence then has no reaction.
  bool put_proc_vars(const std::string& block, const std::string& type, const toklist& names);
  std::string rule_chain();

  // ---- Blocks, subroutines, compile mode, chapters (blocks.cpp) ----
  bool exe_block(const sent& arg);
  bool exe_block1(const toklist& toks);
  bool exe_end_block(const sent& arg);
  bool exe_end_block1(const toklist& toks);
  bool exe_call(int end_offset, const std::string& name);
  bool chk_sub(const std::string& name, const sent& s);
  bool chk_compile(const sent& s);
  bool chk_chapt(const sent& s);
  // The command text's positions are dropped when the text that is run is
  // not the one they were recorded in.
  void check_text_stamp();
  void show_recording();

  // ---- Cycles and if-blocks (conditions.cpp) ----
  // Whether the condition clauses hold now: the first proof counts, its
  // bindings are not kept.
  bool condition_holds(std::span<const cla> clauses);
  // The condition clauses compiled as a goal; nullptr when they make none.
  // The condition of a chain's step is compiled once and kept with the
  // step's element (RunElement) while the knowledge base stays as it was,
  // since a cycle proves its condition on every pass.
  struct CompiledCondition {
    kb::Pattern pattern;
    std::uint32_t root = 0;
    // When the goal is logical expressions alone, joined by ",": their
    // goals l(Expression), left to right; else empty.
    std::vector<std::uint32_t> expressions;
  };
  std::shared_ptr<const CompiledCondition> compiled_condition(std::span<const cla> clauses);
  bool expressions_hold(const std::shared_ptr<const CompiledCondition>& c);
  // A declared number that a condition's variable is given in its slot.
  struct GivenValue {
    std::uint32_t slot = 0;
    std::optional<double> real;  // else the integer
    std::int64_t integer = 0;
  };
  // The room of the variables a condition is given in its slots, kept for
  // the next condition (one inside it takes its own).
  struct GivenRoom {
    std::vector<std::string_view> names;
    std::vector<GivenValue> values;
  };
  // The engine terms of the expressions of a chain step's condition whose
  // every variable is given a declared number, made once for the passes
  // of its cycle: each pass binds the value cells to that pass's numbers,
  // and gives back the bindings after the proof. They are kept on the heap
  // under the run's later terms, so they live only while the run that
  // made them goes on (a step of a run leaves its terms to the run); the
  // heap watches their end, and its generation tells when an undo has
  // dropped them.
  struct KeptConversion {
    std::shared_ptr<const CompiledCondition> condition;
    std::size_t run_depth = 0;  // the run that proves it: run_chains_.size()
    bool made = false;          // the terms are made (at the second proof)
    bool in_use = false;        // a pass is proving it
    kb::term cells;             // the slot cells: slot k holds the value cell values.at + k
    kb::term values;            // unbound but while a pass proves the condition
    kb::binding_list env;
    std::vector<std::optional<kb::terml>> args;  // to_engine_args of each expression
    std::uint64_t generation = 0;                // the heap's generation when they were made
  };
  // The kept terms of `c` for the variables `given`, made now when `c` is
  // proved the second time in its run; nullptr when they are not made, or
  // cannot be kept here, or are in use.
  std::shared_ptr<KeptConversion> kept_conversion(const std::shared_ptr<const CompiledCondition>& c,
                                                  const std::vector<std::string_view>& given);
  bool exe_cycle(const std::string& name, std::span<const cla> condition);
  bool exe_end_cycle(const std::string& name, const std::string& block, const std::string& step_var);
  bool chk_end_cycle(const std::string& name, const sent& s);
  void exe_if(const std::string& level, std::span<const cla> condition);
  bool chk_end_if(const std::string& level, const sent& s);
  bool put_cycle_var(const std::string& block, const std::string& name, const std::string& text, bool step);
  // The wait of a trace step until Continue or Break.
  void wait_click();

  // ---- Problems and solutions (problems.cpp) ----
  // The level of a new problem: one more than the newest bkgr_flag's.
  std::string get_bkgr_id();
  bool exe_solve(const sent& arg, const std::string& level);
  bool exe_end_probl(const sent& arg);
  // A sentence while a problem is open (and the conscience off): nullopt
  // when no problem takes part; else whether it was stored in the
  // problem's space (false: the dispatcher goes on with its questions and
  // orders, skipping the other ways of storing statements).
  std::optional<bool> ins_probl(const sent& s);
  std::optional<sterm> get_chain_probl(const std::string& name);
  bool find_solu(const std::string& name);
  void clean_up_problem(const std::string& name, const std::optional<std::string>& level);
  void sync_problem_setup();
  // At Command bar creation: every open problem ends, its space deleted.
  void end_open_problems();

  // ---- Orders ----
  // The execution's reply to an order, call or compound.
  std::string execute(const sent& s);

  // ---- The command verbs, typed or as goals, and the event rules (command_goals.cpp) ----
  // remember: `fact` appended to chain "general" as a fact; the message.
  std::string comm_remember(const sterm& fact);
  // forget: the facts that match `fact` deleted; "Deleted N.".
  std::string comm_forget(const sterm& fact);
  // write: the English text of `s` where write_to sends it; false when it
  // has none.
  bool comm_write(const sent& s);
  // contents: the table of contents of `chapter` through the answer stream.
  void comm_contents(const std::string& chapter);
  // A command goal of the inference engine (kb::Builtins::command).
  bool command_goal(kb::Engine& e, int kind, std::string_view name, kb::terml args);
  // The user's rules for ehandler(s(kind), arg), proved once.
  bool ehandler(std::string_view kind, const facts::Term& arg);

  // ---- Chains (chains.cpp) ----
  void run_chain(const std::string& name);
  void tell_o(const std::string& name);
  bool run_chapt(const sent& arg);
  bool exe_behav(const toklist& toks);
  bool tell_sent3(const std::string& text);
  void gen_contents(int indent, const std::string& chain);
  void cond_write(const std::string& text);
  void proc_err_ch(int code, const std::string& message);
  // The chain jump: the innermost run's cursor becomes `ref`, read next.
  void chain_jump(kb::Ref ref);
  void text_jump(int offset);

  Dialogue& d_;
  SessionState& s_;
  ReactionEnv env_;
  DeclaredVars vars_{s_};
  ProcVarValues values_{vars_};
  english::EnglishWriter writer_;
  SessionHost host_{*this};
  CommandGoals goals_{*this};
  kb::Heap heap_;
  int react_depth_ = 0;  // sentences being handled, one inside another
  kb::Engine engine_;
  // The chains being run or told, innermost last; their number is the
  // nesting depth.
  std::vector<std::string> run_chains_;
  // Set by a behaviour's "off": the runs from this place of run_chains_ on
  // end before their next element.
  std::optional<std::size_t> stop_runs_from_;
  // The chain that compile mode records into.
  std::optional<std::string> compile_target_;
  // The chain that receives plan steps while a problem's solution is
  // searched; apart from the chains being run, which it must not change.
  std::optional<std::string> plan_chain_;
  // The hash of the command text in which the text positions were
  // recorded, and whether this run's text was compared with it.
  std::optional<std::size_t> text_stamp_;
  bool text_checked_ = false;
  // What runs read of the chain elements, by reference, in the knowledge
  // base's generation it was read in: a cycle reads the same few elements
  // on every pass.
  // What the opening or closing sentence of a cycle names: `cycle` when
  // its first clause is the word "cycle" and the clauses it needs are
  // words; the counter upper-cased, its block and step variable; for an
  // opening, the texts of the start and the step (in the sentence).
  struct CycleHead {
    bool opening = false;
    bool cycle = false;
    std::string name;
    std::string block;
    std::string step_var;
    const std::string* from = nullptr;
    const std::string* step = nullptr;
  };
  // The head of the cycle sentence whose argument is `arg`, read from it;
  // kept with the chain element that a run stands on, when `arg` is that
  // element's, since a cycle comes back to it on every pass.
  std::shared_ptr<const CycleHead> cycle_head(const sent& arg, bool opening);
  struct RunElement {
    std::optional<std::shared_ptr<const sent>> step;  // once read; null for a stored fact or rule
    std::optional<std::optional<kb::Ref>> next;       // once read
    std::shared_ptr<const CycleHead> cycle;           // once read, for a cycle's sentence
    // Once compiled, for a cycle's or if-block's sentence. A proof holds
    // its condition, which a proof inside it may drop from here.
    std::shared_ptr<const CompiledCondition> condition;
  };
  RunElement& run_element(kb::Ref ref);
  // The step stored under `ref` (null for a stored fact or rule), and the
  // element after it, as the store gives them (raising as it does).
  std::shared_ptr<const sent> run_step(kb::Ref ref);
  std::optional<kb::Ref> run_next(kb::Ref ref);
  std::unordered_map<std::uint32_t, RunElement> run_elements_;
  std::uint64_t run_elements_generation_ = 0;
  // The text of a cycle's step last read as a number, with its number: a
  // cycle sets its step from the same text on every pass.
  std::string step_text_;
  std::optional<double> step_value_;
  GivenRoom given_room_;
  // The kept terms of the conditions of the runs going on; dropped when
  // their run ends.
  std::vector<std::shared_ptr<KeptConversion>> kept_conversions_;
  // The terms made since the outermost run began, whose room the run keeps
  // until it ends even when they are dropped: a bound on that room.
  std::size_t kept_conversions_made_ = 0;
  void drop_kept_conversions(std::size_t run_depth);
};

}  // namespace velmor::reaction
