// The sentence reaction: what happens to each parsed sentence of the
// dialogue text or of a running chain. While a chapter or a compile block is
// recorded, or the text is searched for a called subroutine, the sentence
// goes to that mode; otherwise statements are stored as knowledge or
// semantics, command sentences run their command, rules are stored, orders
// and calls are executed and questions answered; a sentence that nothing
// accepts gets " No reaction for this sentence." and stops the run.
//
// It also runs stored chains as programs (the chain runner), tells them as
// English text (the chain teller), writes the table of contents of a
// chapter and the text of the write command.
//
// Question answering and the execution of orders belong to other parts of
// the program; each reaches the dispatcher through one interface below,
// which the program fills. Each interface's defaults do nothing: until the
// program gives its own, a question gets the reply of a question that
// could not be answered (" No." for a yes/no question, " I don't know."
// for another, nothing for what is known about a noun phrase), an order
// the reply of an action that cannot be executed, and a "forecast:"
// command has no reaction.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue_loop/dialogue.h"
#include "grammar/semantics.h"
#include "grammar/tokens.h"
#include "program_state/program_state.h"

// Only referred to here: the sentence terms, the engine, the knowledge base
// and the writers are costly to compile and are included where they are used.
namespace velmor::grammar {
struct sent;
struct nounp1;
class FormSource;
}  // namespace velmor::grammar
namespace velmor::kb {
class Builtins;
class Engine;
class KnowledgeBase;
}  // namespace velmor::kb
namespace velmor::english {
class EnglishWriter;
}  // namespace velmor::english

namespace velmor::reaction {

// Messages, each written on a new line of the current output.
inline constexpr std::string_view kAccepted = "Accepted.";
inline constexpr std::string_view kSemanticsAccepted = "Semantics accepted.";
inline constexpr std::string_view kRuleAccepted = "Rule accepted.";
inline constexpr std::string_view kNoReaction = " No reaction for this sentence.";
inline constexpr std::string_view kYes = " Yes.";
inline constexpr std::string_view kNo = " No.";
inline constexpr std::string_view kDontKnow = " I don't know.";
inline constexpr std::string_view kCannotExecute = "Now I can't execute this action.";

// Question answering as the dispatcher uses it. The defaults answer
// nothing.
class QuestionAnswering {
 public:
  virtual ~QuestionAnswering() = default;
  // query_kb: proves `question` and writes its answers through the answer
  // stream. A yes/no question writes nothing and gives whether it was
  // proved; another question gives false when it cannot be answered at all
  // (the dispatcher then writes " I don't know.").
  virtual bool query_kb(dialogue::Dialogue&, const grammar::sent& /*question*/) { return false; }
  // know_about: writes through the answer stream every stored fact that
  // mentions the noun phrase `np`.
  virtual void know_about(dialogue::Dialogue&, const grammar::nounp1& /*np*/) {}
};

// The execution of orders, calls and compounds as the dispatcher uses it.
// The default carries out nothing.
class OrderExecution {
 public:
  virtual ~OrderExecution() = default;
  // execute: carries out `order`; the reply to show ("" for none).
  virtual std::string execute(dialogue::Dialogue&, const grammar::sent& /*order*/) {
    return std::string(kCannotExecute);
  }
};

// The forecast commands as the dispatcher uses them. The defaults take no
// forecast command.
class Forecasting {
 public:
  virtual ~Forecasting() = default;
  // forecast: one forecast step ("forecast:" with nothing after it); its
  // reply, which the dispatcher writes on a new line, or nothing when there
  // are no forecasts.
  virtual std::optional<std::string> forecast(dialogue::Dialogue&) { return std::nullopt; }
  // sel_forec_args: the modelling loop switched by the tokens after
  // "forecast:"; its reply, or nothing when the tokens are not a switch.
  virtual std::optional<std::string> sel_forec_args(dialogue::Dialogue&, const grammar::toklist& /*tokens*/) {
    return std::nullopt;
  }
};

// What the reaction takes from the program; every reference must outlive it.
struct ReactionEnv {
  state::ProgramState& state;
  dialogue::Dialogue& dialogue;
  kb::KnowledgeBase& kb;
  grammar::Semantics& semantics;
  // The forms of "be" and "do" for the English writers.
  grammar::FormSource& forms;
  // The built-in commands and functions that the inference engine calls.
  kb::Builtins& builtins;
};

// Runs and tellings nest through sentences that start another one (a chain
// that runs itself, a chapter that uses itself); past this depth the new
// one is refused with a message and the run stops.
inline constexpr int kMaxRunDepth = 64;
// Passes of the conscience after one statement; past this it stops with a
// message (each pass adds at least one new conclusion, so this bounds what
// one statement can add).
inline constexpr int kMaxConsciencePasses = 1000;

class Reactor;

class SentenceReaction final : public dialogue::Reaction {
 public:
  explicit SentenceReaction(ReactionEnv env);
  ~SentenceReaction() override;
  SentenceReaction(const SentenceReaction&) = delete;
  SentenceReaction& operator=(const SentenceReaction&) = delete;

  // The interfaces the program fills, in place of their defaults. Not
  // owned: each must outlive the reaction or be replaced before it goes.
  void set_questions(QuestionAnswering& q);
  void set_execution(OrderExecution& e);
  void set_forecasting(Forecasting& f);
  // The "forecast:" goals, alone and with tokens, that command_goals()
  // hands over; by default they fail.
  void set_forecast_goals(kb::Builtins& f);

  void react(dialogue::Dialogue& d, int offset, std::string_view text, const grammar::sent& s) override;
  // The goal ehandler(s(kind), arg) proved once against the user's rules
  // with a fresh environment, the first solution only; its output goes to
  // the current output. False when no rule proves it.
  bool ehandler(dialogue::Dialogue& d, std::string_view kind, const facts::Term& arg) override;
  void text_ended(dialogue::Dialogue& d) override;
  void clear_modes(dialogue::Dialogue& d) override;

  // run_chain: runs the stored chain `name` as a program, each recorded
  // sentence through react(). Break leaves it by core::RuntimeError
  // (kBreakCode); every cursor and flag it pushed is popped on every exit.
  void run_chain(const std::string& name);
  // tell_o: tells the stored chain `name` as English text in the answer
  // file and window, one element after the other.
  void tell_o(const std::string& name);
  // gen_contents: the table of contents of chapter `chain` through the
  // answer stream, its title behind `indent` blanks.
  void gen_contents(int indent, const std::string& chain);
  // cond_write: one text of the write command, where write_to sends it.
  void cond_write(const std::string& text);
  // The inference engine over the session, with which conditions are
  // proved; question answering proves its questions with it too.
  kb::Engine& engine();
  // The command verbs standing as goals that the inference engine proves
  // (remember, forget, write, run, behavior, contents and ":="), with the
  // same work and messages as the typed commands, and "forecast:" through
  // set_forecast_goals; every other command fails. For the engine's
  // built-ins to hand the command goals to.
  kb::Builtins& command_goals();
  // The English writers over the session's declared variables.
  english::EnglishWriter& writer();
  // tell_sent3: passes `text` to the chain being told; false when none is.
  bool tell_sent3(const std::string& text);
  // exe_behav: the behaviour command over its argument tokens ("on" and a
  // chain to run; "on", "conversation" and a chain to tell; "off", any
  // token and a name to stop); false when no form applies.
  bool exe_behav(const grammar::toklist& tokens);
  // put_stop: stop_flag while a chain is run or told, else edit_flag.
  void put_stop();
  // trace_comm: with tracing on, "Try: " and the sentence's text, then the
  // wait for Continue or Break; the text written ("" with tracing off).
  std::string trace_comm(const grammar::sent& s);

 private:
  std::unique_ptr<Reactor> r_;
};

}  // namespace velmor::reaction
