// Command execution: an order given as an English sentence (typed, from a
// running chain, a goal of the goal machine or a forecast's consequence) is
// matched against the built-in system commands in a fixed order, and, when
// none takes it, proved as the user's own action against the knowledge
// base; "Now I can't execute this action." when that fails too.
//
// Orders are recognised on the parsed sentence term, never on the typed
// text: verbs, direct-object nouns and prepositional adverbials are picked
// out with the sentence-term pickers and compared by their base forms
// ("answers" reads "answer"); "on" and "off" are compared byte for byte.
// The first command of the table that matches wins.
//
// The reaction hands every order, call and compound to execute() through
// its reaction::OrderExecution interface; the goal machine runs inside
// "Turn on virtual machine." until a goal (or an error in one) stops it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dialogue_loop/dialogue.h"
#include "program_state/program_state.h"
#include "reaction/reaction.h"

// Only referred to here; their headers are costly to compile and are
// included where they are used.
namespace velmor::grammar {
struct sent;
class FormSource;
}  // namespace velmor::grammar
namespace velmor::kb {
class Engine;
class KnowledgeBase;
}  // namespace velmor::kb
namespace velmor::english {
class EnglishWriter;
}  // namespace velmor::english
namespace velmor::qa {
class QuestionAnswering;
}  // namespace velmor::qa

namespace velmor::exec {

// What command execution takes from the program; every reference must
// outlive the CommandExecution.
struct ExecEnv {
  state::ProgramState& state;
  dialogue::Dialogue& dialogue;
  kb::KnowledgeBase& kb;
  // The inference engine over the session (the reaction's), with which the
  // user's actions, the goals and the forecasts are proved.
  kb::Engine& engine;
  // The English writers over the session's declared variables.
  english::EnglishWriter& writer;
  // Question answering: the fold of "Calculate" and the solutions of a
  // goal's conditions.
  qa::QuestionAnswering& questions;
  // The word forms for verb agreement (a forecast's present tense).
  grammar::FormSource& forms;
  // The reaction: its stop request and its trace of commands.
  reaction::SentenceReaction& reaction;
};

// Replies, each written by the caller on a new line of the current output.
inline constexpr std::string_view kOk = "OK.";
inline constexpr std::string_view kStopReply = "Stop.";
inline constexpr std::string_view kPauseReply = "Pause.";
inline constexpr std::string_view kContinueReply = "Continue.";
inline constexpr std::string_view kShortAlready = "I already turned on short answers.";
inline constexpr std::string_view kFullAlready = "I already turned on full answers.";
inline constexpr std::string_view kVmStarting = "Starting virtual machine 1.0.";
inline constexpr std::string_view kVmAlready = "Virtual machine 1.0 is already running.";
inline constexpr std::string_view kVmStopped = "Virtual machine 1.0 is stopped.";
inline constexpr std::string_view kErased = "Knowledge base was erased.";
inline constexpr std::string_view kNotErased = "Knowledge base was not erased.";
// Erase while a program (a running or told chain, the goal machine, the
// modelling loop, a proof) reads the knowledge base.
inline constexpr std::string_view kKbInUse =
    "Knowledge base was not erased: a running program uses it. Stop it first.";
using reaction::kCannotExecute;

class CommandExecution final : public reaction::OrderExecution {
 public:
  explicit CommandExecution(ExecEnv env);
  CommandExecution(const CommandExecution&) = delete;
  CommandExecution& operator=(const CommandExecution&) = delete;

  // execute: carries out `order` and gives the reply to show ("" for none).
  // Always gives a reply; an error raised by a command or by the user's
  // rules (Break included) propagates as core::RuntimeError to the caller's
  // trap. While the goal machine runs, the call does not return.
  std::string execute(dialogue::Dialogue& d, const grammar::sent& order) override;

  // run_vm: the goal machine ("Virtual machine 1.0"). Runs every goal of
  // chain "goals" pass after pass until a stop is ordered, which takes
  // effect at the end of the pass in progress; lets window events through
  // after every goal and once a pass. An error in a goal is shown, and the
  // machine stops after that pass; Break (break_flag) stops it too. A
  // machine without goals stops after its first pass.
  void run_vm(dialogue::Dialogue& d);
  // vm_flag: the machine runs. stop_vm_flag: a stop has been ordered (the
  // next start clears it).
  bool vm_running() const { return vm_flag_; }
  bool vm_stop_ordered() const { return stop_vm_flag_; }

  ExecEnv& env() { return env_; }

 private:
  // The command table (execute.cpp).
  struct Commands;
  using Reply = std::optional<std::string>;
  Reply calculate(dialogue::Dialogue& d, const grammar::sent& s);
  Reply erase_knowledge(dialogue::Dialogue& d);
  // The user's own action: the order proved once against the knowledge
  // base; "" when it holds, nothing when it cannot be proved.
  Reply user_action(const grammar::sent& s);
  void run_goal(dialogue::Dialogue& d, const grammar::sent& goal);

  ExecEnv env_;
  // The goal machine's flags (the vm_flags store).
  bool vm_flag_ = false;
  bool stop_vm_flag_ = false;
};

}  // namespace velmor::exec
