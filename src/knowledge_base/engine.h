// The inference engine: proves goals written as stored terms against the
// clauses of the knowledge base, on engine terms (engine_term.h).
//
// Conversions between stored and engine terms, the matching of an engine
// term against a stored term (with the rules of the dialogue language: word
// lists, labelled phrases, declared variables, tenses, is-a semantics,
// numbers of either kind), arithmetic and logical evaluation each give at
// most one answer: they are plain functions on the heap's trail, and one
// that fails leaves nothing bound.
//
// Proofs are an explicit machine (continuation frames, a stack of choice
// points and the heap's trail): a Proof gives its solutions one at a time
// through next(), and its destruction commits (bindings stay, the untried
// alternatives go). The depth of a proof never deepens the C++ stack; a
// proof is bounded by Break, by kMaxRuleDepth and by the step limit.
//
// Built-in commands and functions, and what the engine needs of the
// session (flags, declared variables, output, events, the trace wait), come
// through the two interfaces below, so that the built-ins and the dialogue
// plug in without touching the solver.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grammar/semantics.h"
#include "grammar/sterm.h"
#include "knowledge_base/engine_term.h"
#include "knowledge_base/pattern.h"
#include "platform_layer/core/output.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/facts/term.h"

// Only referred to here; the sentence terms and the knowledge base
// (kb_store.h) are costly to compile and are included where they are used.
namespace velmor::grammar {
struct sent;
}  // namespace velmor::grammar
namespace velmor::conv {
class LastRead;
}  // namespace velmor::conv

namespace velmor::kb {

class KnowledgeBase;
class CandidateSearch;
struct ProofRoom;
struct Clause;
struct Record;

using grammar::sterm;
using grammar::sterml;

// The runtime error code of division of a non-zero number by zero.
using core::kDivisionByZeroCode;
// The deepest nesting of rules in one proof (each goal proved by a stored
// rule is one level below the goal whose body holds it), and of conditions
// proved inside a unification; a deeper proof stops with core::LimitError.
// A rule that calls itself first ("Sue likes @X if @X likes Sue.") meets
// the bound in a fraction of a second and well inside the memory limit.
inline constexpr int kMaxRuleDepth = 25000;
// The memory one proof may take (its heap, trail, frames and choice
// points), unless the program sets another limit.
inline constexpr std::size_t kProofMemoryLimit = std::size_t{256} << 20;
inline constexpr int kMaxNestedProofs = 1000;

// The one budget of the C++ stack for the engine's nested work. A condition
// met during a unification proves its expression in a proof nested inside
// it, and unifications and conversions recurse over their terms, so the
// bounds of each (kMaxNestedProofs proofs, facts::kMaxTermDepth levels)
// multiply; the budget bounds what they take together: the proofs nested
// and the bytes of stack used since the outermost proof began, which stay
// under half the thread's stack limit. Past either, core::LimitError.
class NestingBudget {
 public:
  NestingBudget();
  NestingBudget(const NestingBudget&) = delete;
  NestingBudget& operator=(const NestingBudget&) = delete;

  // The proofs that may nest, and the stack bytes they may use together.
  int proof_limit = kMaxNestedProofs;
  std::size_t stack_limit;

  // A proof begins inside the proofs running (the first marks where the
  // stack is counted from), and ends.
  void enter_proof();
  void leave_proof() { --proofs_; }
  // At each level of a unification or conversion, `depth` levels down its
  // term: the term bound, and the stack while a proof runs.
  void check(int depth) const {
    if (depth > facts::kMaxTermDepth) term_too_deep();
    if (proofs_ > 0 && stack_used() > stack_limit) stack_exhausted();
  }

 private:
  std::size_t stack_used() const {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return here < base_ ? base_ - here : 0;
  }
  [[noreturn]] static void term_too_deep();
  [[noreturn]] void stack_exhausted() const;

  int proofs_ = 0;
  std::uintptr_t base_ = 0;
};

class Engine;

// Solutions of a nondeterministic built-in, asked for one at a time: the
// first next() gives the first solution; each later next() is asked after
// the bindings of the previous one were undone. false: no (more) solution.
class BuiltinSolutions {
 public:
  virtual ~BuiltinSolutions() = default;
  virtual bool next() = 0;
};

// The built-in commands and functions. The defaults know none: every
// command and built-in function goal fails, and no function is
// nondeterministic. Arguments are engine terms; a built-in reads them with
// the engine's heap and conversions, and may bind their cells.
class Builtins {
 public:
  virtual ~Builtins() = default;
  // The commands of the goal forms "comm" (kind 0: `args` holds only the
  // first argument, or nothing for a command without one), "comm1" (1) and
  // "comm2" (2): one solution or failure.
  virtual bool command(Engine&, int /*kind*/, std::string_view /*name*/, terml /*args*/) {
    return false;
  }
  // FUNC: the value of built-in function `name` for `args` as an engine
  // term (a number term, s(Text), s("") for none); nullopt when no built-in
  // of that name accepts them.
  virtual std::optional<term> function(Engine&, std::string_view /*name*/, terml /*args*/) {
    return std::nullopt;
  }
  // nondet_fun: whether `name` succeeds again on backtracking ("repeat").
  virtual bool is_nondeterministic(std::string_view /*name*/) { return false; }
  // FUNC1: the solutions of the nondeterministic function `name`.
  virtual std::unique_ptr<BuiltinSolutions> solutions(Engine&, std::string_view /*name*/,
                                                      terml /*args*/) {
    return nullptr;
  }
  // userdef_fun: functions that the user's own rules define.
  virtual bool is_user_defined(std::string_view name) {
    return name == "ehandler" || name == "mydraw";
  }
};

// What the engine reads of the session and asks of the program around it.
// The defaults: no flag is set, nothing is declared, sentences cannot be
// written (the trace then writes "Trace error."), the wait returns at once.
class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // break_flag: asked at every unification and conversion step.
  virtual bool break_requested() { return false; }
  // Asked every few hundred steps of a proof, so that a Break button can be
  // pressed while a proof runs: let window events through when it is time.
  virtual void poll() {}
  virtual bool trace_on() { return false; }                // trace_flag
  virtual bool unify_tense() { return false; }             // unify_tense_flag
  virtual bool find_solution() { return false; }           // find_solu_flag
  virtual bool run_chain() { return false; }               // run_chain_flag
  virtual bool interrupts() { return false; }              // chk_interr_flag
  virtual void let_events_through() {}
  // The declared value of variable `name`: the open blocks newest first,
  // then "" (proc_var); nullopt when none declares it.
  virtual std::optional<sterm> declared_value(std::string_view /*name*/) { return std::nullopt; }
  // False when no variable is declared at all, so that declared_value need
  // not be asked for every variable met. A host that declares values says
  // so here too.
  virtual bool has_declared_values() { return false; }
  // cur_chain: the chain that receives plan steps.
  virtual std::optional<std::string> current_chain() { return std::nullopt; }
  // write_sent: the English text of a sentence; nullopt when it has none.
  virtual std::optional<std::string> write_sentence(const grammar::sent& /*s*/) {
    return std::nullopt;
  }
  // The screen device, where trace entries go whatever the current output.
  virtual core::OutputSink* screen() { return nullptr; }
  // Opens the Trace bar when it is closed (an entry that does not wait).
  virtual void show_trace_bar() {}
  // The wait after a trace entry: returns when Continue or Break is
  // pressed (Break sets the break flag). A host waits with a TraceWait
  // (trace_wait.h), a local event loop, never a busy loop.
  virtual void wait_click() {}
};

class Proof;

class Engine {
 public:
  // `heap` holds every engine term; `kb` the clauses; `semantics` the is,
  // eq, is0 and eq0 facts; `out` is the current output device. All must
  // outlive the engine.
  Engine(Heap& heap, KnowledgeBase& kb, const grammar::Semantics& semantics, core::OutputRouter& out,
         EngineHost& host, Builtins& builtins);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Heap& heap() { return heap_; }
  KnowledgeBase& knowledge_base() { return kb_; }
  EngineHost& host() { return host_; }
  Builtins& builtins() { return builtins_; }

  // Proof steps (candidate clauses tried and goals taken up) after which a
  // proof stops with core::LimitError; 0 (the default) sets no limit.
  std::uint64_t step_limit = 0;
  // The bytes a proof may take before it stops with core::LimitError (the
  // message of the depth bound); 0 sets no limit.
  std::size_t memory_limit = kProofMemoryLimit;

  // ---- Conversions (unify_term1, unify_terml1) ------------------------------

  // The stored form of `t` under `env`: unbound cells get "@" names through
  // createvar. nullopt for a term without a stored form (v, sck, ml of n).
  // Raises 1040 for an unbound name, text or number the stored form needs.
  std::optional<sterm> to_stored(term t, binding_list env);
  std::optional<sterml> to_stored(terml ts, binding_list env, bool list);
  // The engine term of `s` under `env`: each variable name is looked up in
  // `env` or added to it; a declared variable gives its declared value.
  // nullopt for a stored form without an engine form (l, sck, a word of
  // part pt) and for a name a closed list lacks.
  std::optional<term> to_engine(const sterm& s, binding_list env);
  std::optional<terml> to_engine(const sterml& ss, binding_list env);
  // Whether the engine term `t` matches the stored term `s` under `env`,
  // with the bindings the match needs.
  bool unify_term(term t, const sterm& s, binding_list env);
  bool unify_terml(terml ts, const sterml& ss, binding_list env);
  // unify_bodies: `body` (engine, possibly unbound) matched against a stored
  // rule body.
  bool unify_bodies(term body, const sterm& stored, binding_list env);

  // The same on compiled terms (pattern.h), which the solver uses: `s` is a
  // node in one use of its pattern. unify_args matches an engine list
  // against the children of `s`; to_engine_args makes the engine list of
  // them. unify_args and unify_call_args are a clause trial's head match:
  // one that fails may leave bindings, which the caller undoes to a mark
  // taken before it made the pattern's cells and `env`.
  bool unify_term(term t, PRef s, binding_list env);
  // With `misses`, `ts` is a goal tried against the heads of one call's
  // candidates, the same at each trial: a head meets each argument of the
  // goal that it holds over again without the rules' steps (a rule's head
  // but for its variables and the goal's open parts, which the steps then
  // match alone), found so once per argument; an argument (of the first
  // 15) that a head did not hold so has its bit set in `*misses` (0 at the
  // call's first trial), and is matched by the steps at the later trials.
  // A fact's head meets the goal's open parts so too, in an argument whose
  // bit 15 places higher the call's first fact set, holding it so; bit 30
  // is set once a walk of the call's is kept (kept_walks), bit 31 once a
  // fact was tried.
  bool unify_args(terml ts, PRef s, binding_list env, std::uint32_t* misses = nullptr);
  std::optional<term> to_engine(PRef s, binding_list env);
  std::optional<terml> to_engine_args(PRef s, binding_list env);
  // The same for a goal c("pred", [Call]) read by its parts: the engine
  // list of the arguments of the call node `call`, with the entries and
  // cells to_engine_args of the goal would make of them; and the match of
  // such a list against the arguments of a head's call of the same name,
  // as unify_args of the whole goal against the whole head matches them.
  std::optional<terml> to_engine_call_args(PRef call, binding_list env);
  bool unify_call_args(terml ts, PRef call, binding_list env);
  // unify_call_args of the engine arguments of the call node `goal_call`
  // under `goal_env`, without the list: read where they stand, each part
  // taken up only where it meets what is not its own shape. REQUIRES:
  // call_args_read_in_place admits `goal_call`, whose slot cells are a
  // frame, and no variable is declared.
  bool unify_call_in_place(PRef goal_call, binding_list goal_env, PRef call, binding_list env);
  // The stored form of the children of `s` under `env`, as to_stored gives
  // it of to_engine_args(s, env), with the same entries added to `env`;
  // read off the pattern where it can be.
  std::optional<sterml> stored_args(PRef s, binding_list env);
  // A text cell of the text `t` of pattern `p`: the interned text when `p`
  // is interned or the store holds that text, so that matching it against
  // a clause's text compares addresses; else a copy. A compiled clause's
  // texts, the most common, are made inline.
  term text_cell(const Pattern& p, const std::string* t) {
    return p.interned() ? heap_.symbol(t) : looked_up_text_cell(*t);
  }

  // The text of an engine term: the facts text of its stored form under a
  // fresh binding list (its unbound cells named "@1", "@2", ...); "?" when
  // it has none. Binds nothing.
  std::string to_text(term t);

  // ---- Evaluation -------------------------------------------------------------

  // eval: the value cell (refre) of an arithmetic expression; nullopt when
  // it is no number. Raises 1040 and 1032 (kDivisionByZeroCode).
  std::optional<term> eval(term expr);
  // eval with the value read: nullopt also when the value cell is unbound.
  std::optional<double> eval_value(term expr);
  // eval_str: the text of s(S) or of a one-word string determiner.
  std::optional<std::string> eval_str(term expr);
  // eval_log: whether a logical expression holds, binding the variables it
  // assigns.
  bool eval_log(term expr);
  // eval_log of the compiled logical expression `x` under `env`, read where
  // it stands when it compares numbers or assigns one to an unbound
  // variable: the same entries, bindings and errors as taking it up with
  // to_engine and evaluating that. nullopt, with nothing done, for any
  // other expression.
  std::optional<bool> eval_log_in_place(PRef x, binding_list env);
  // eval_log_in_place of an expression that detail::plain_expression, the
  // commonest ones read at a look, has left: read node by node.
  std::optional<bool> eval_log_beyond_plain(PRef x, binding_list env);

  // ---- Semantics ----------------------------------------------------------------

  // grammar::is_a over the semantics: whether word `a` is a `b`.
  bool is_a(std::string_view a, std::string_view b);
  // The phrase facts eq(X, Y) and is(X, Y) whose sides are compounds,
  // compiled; made again when the semantics change.
  struct PhraseFacts {
    Pattern patterns;
    struct Fact {
      std::uint32_t x, y;
    };
    std::vector<Fact> eq, is;
  };
  std::shared_ptr<const PhraseFacts> phrase_facts();

  // The last walk of each of a call's first arguments against a fact's
  // head that holds it over again (unify.cpp), kept for the call's later
  // heads that hold the same argument: the call (its `misses`), the
  // trail's height when its match began, the goal's argument, the head's
  // node and its level, what the walk found,
  // and the nodes of the head it met, in runs of places one after the
  // other (first place, count).
  struct KeptWalk {
    const std::uint32_t* misses = nullptr;
    std::uint32_t trail = 0, goal = 0, head = 0;
    int depth = 0;
    bool same = false;
    std::uint32_t ticks = 0;
    int deepest = -1;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    std::vector<PNode> nodes;
  };
  static constexpr std::size_t kKeptWalks = 4;
  std::array<KeptWalk, kKeptWalks>& kept_walks() { return kept_walks_; }
  // A part that a walk of a head with variables left to the steps: the
  // engine term, the stored node, its level, the break checks of the walk
  // before it and whether a step before it gave up the fresh end.
  struct KeptPart {
    std::uint32_t t, at;
    int depth;
    std::uint32_t ticks;
    bool forget;
  };
  // The nodes of the last rule head whose walks were kept (the first ones
  // of its pattern, the head's whole subtree among them), and the last
  // walk of each of a call's first arguments against a head of those
  // nodes (unify.cpp), kept for the call's next head of the same nodes:
  // the call, the trail's height when its match began, the goal's
  // argument, its level, whether the head's slots are a frame, and what
  // the walk found and left.
  struct KeptHead {
    std::vector<PNode> nodes;
    // The images of the last two patterns found to hold the nodes, the
    // newest first: a pattern keeps its images while its nodes stay.
    std::array<std::shared_ptr<CellImages>, 2> images;
    struct Walk {
      const std::uint32_t* misses = nullptr;
      std::uint32_t trail = 0, goal = 0;
      int depth = 0;
      bool frame = false, same = false, forget = false;
      std::uint32_t ticks = 0;
      int deepest = -1;
      std::uint32_t left = 0;
      std::array<KeptPart, 4> parts;
    };
    std::array<Walk, kKeptWalks> walks;
  };
  KeptHead& kept_head() { return kept_head_; }
  // The goal arguments last laid from an image in a frame by
  // to_engine_args (engine_convert.cpp), while Heap::laid() names that
  // laying: any other laying clears `image`. The image (only compared),
  // its number (no two images get the same), the trail's height then, and
  // the places in it of the first kLaidHoles cells its variables fill
  // (`holes` of them; more than kLaidHoles when it has more).
  static constexpr std::size_t kLaidHoles = 4;
  struct LaidGoal {
    const CellImage* image = nullptr;
    std::uint64_t serial = 0;
    std::uint32_t at = 0, trail = 0, holes = 0;
    std::array<std::uint32_t, kLaidHoles> hole_cells{};
  };
  LaidGoal& laid_goal() { return laid_goal_; }
  // The walks of such goals' arguments against heads, kept for the goals
  // laid later from the same image (unify.cpp).
  struct LaidWalks;
  std::shared_ptr<LaidWalks>& laid_walks() { return laid_walks_; }

  // ---- Forward inference ------------------------------------------------------

  class Forward;

 private:
  // text_cell of a text that no interned pattern holds.
  term looked_up_text_cell(const std::string& t);

  Heap& heap_;
  KnowledgeBase& kb_;
  const grammar::Semantics& semantics_;
  core::OutputRouter& out_;
  EngineHost& host_;
  Builtins& builtins_;
  NestingBudget nesting_;
  std::uint32_t break_ticks_ = 0;
  // The frames, choice points, candidate searches and values of ended
  // proofs, kept for the next ones (solve.cpp).
  std::vector<std::unique_ptr<ProofRoom>> spare_rooms_;
  std::shared_ptr<const PhraseFacts> phrase_facts_;
  std::uint64_t phrase_facts_version_ = ~std::uint64_t{0};
  std::array<KeptWalk, kKeptWalks> kept_walks_;
  KeptHead kept_head_;
  LaidGoal laid_goal_;
  std::shared_ptr<LaidWalks> laid_walks_;

 public:
  // For the engine's own files.
  const grammar::Semantics& semantics() const { return semantics_; }
  core::OutputRouter& output() { return out_; }
  NestingBudget& nesting() { return nesting_; }
  // The room of a proof, and its return when the proof ends.
  std::unique_ptr<ProofRoom> take_room();
  void give_back(std::unique_ptr<ProofRoom> room);
  // Raises Break when the host asks for it.
  void check_break() {
    if (host_.break_requested()) throw core::RuntimeError::break_error();
  }
  // check_break at every 64th unification or conversion step: often
  // enough that Break ends any long match at once, rarely enough to cost
  // nothing.
  void check_break_now_and_then() {
    if ((++break_ticks_ & 63) == 0) check_break();
  }
  // As `steps` calls of check_break_now_and_then, checking once at most.
  void check_break_after(std::uint32_t steps) {
    const std::uint32_t before = break_ticks_;
    break_ticks_ += steps;
    if ((before >> 6) != (break_ticks_ >> 6)) check_break();
  }
};

// The proof of one stored goal (unify_body1). The constructor prepares it;
// next() gives the first solution, then each further one, false when there
// are none left. The bindings of a solution stay while it is the current
// one; asking for the next undoes them first. Destroying the proof commits:
// the bindings of the last solution stay, its untried alternatives go.
// Errors (Break, 1040, 1032, limits) propagate from next(); the proof is
// then finished.
class Proof {
 public:
  // Env given: the goal's binding list.
  Proof(Engine& engine, const sterm& goal, binding_list env);
  // Env produced by the proof: env() is the binding list it made.
  Proof(Engine& engine, const sterm& goal);
  // The goal Tag(Args) with engine arguments, as the solver routes a goal of
  // that tag: the trace, the built-ins, the stored clauses.
  Proof(Engine& engine, std::string_view tag, terml args);
  // A compiled goal in one use of its pattern, which must outlive the proof.
  Proof(Engine& engine, PRef goal, binding_list env);
  // The same for a caller that never asks out(): the Outs of the goals
  // are not kept, while everything making them may bind is bound as ever.
  struct OutUnread {};
  Proof(Engine& engine, PRef goal, binding_list env, OutUnread);
  ~Proof();
  Proof(const Proof&) = delete;
  Proof& operator=(const Proof&) = delete;

  bool next();
  binding_list env() const;
  // The goal as proved by the current solution (Out): each goal proved by a
  // stored clause as that clause's head arguments instantiated; a built-in
  // command, function or logical expression as its placeholder.
  sterm out();
  // The sentence of the current solution's Out, into `out`: conv::sent_list
  // of out(), or with `first_part` of its first part (the left goal of each
  // conjunction in turn, down to one that is none); false when it is no
  // sentence, `out` then unspecified. A goal proved by a clause whose Out
  // is its head as stored is read off the clause's pattern, without the
  // Out being built, and into the parts of `out` read before (the
  // solutions read one after another into one sentence keep its nodes).
  // With `last`, what `last` keeps of the sentence's last reading serves
  // such a head read off its pattern (conv::LastRead); `out` is then the
  // value `last` read into last, and is read whole after any other way.
  bool out_sentence(grammar::sent& out, bool first_part = false, conv::LastRead* last = nullptr);

  struct Machine;

 private:
  std::unique_ptr<Machine> m_;
};

// Forward inference (frw_inf): the heads of the stored rules whose bodies
// hold now, instantiated, one at a time: rule by rule in retrieval order
// (every chain but the future work chain, or the one chain named), and in
// the order of each body's solutions. A cut in a rule body ends that rule's
// solutions only.
class Engine::Forward {
 public:
  explicit Forward(Engine& engine);
  Forward(Engine& engine, std::string chain);
  ~Forward();
  // The next conclusion c(Tag, Args), nullopt when there is none.
  std::optional<sterm> next();

 private:
  Engine& engine_;
  std::vector<std::shared_ptr<Record>> rules_;
  std::size_t at_ = 0;
  std::unique_ptr<Proof> body_;
  PRef head_{};
  std::string tag_;
  binding_list env_{};
  Heap::Mark mark_{};
};

}  // namespace velmor::kb
