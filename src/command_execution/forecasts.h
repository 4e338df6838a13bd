// Forecasts, the timed modelling loop and the combination search with
// prices: the orders of command execution that reach them call these, and
// the reaction's "forecast:" commands reach them through Forecasts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/sentence_term.h"
#include "grammar/tokens.h"
#include "knowledge_base/engine.h"
#include "reaction/reaction.h"

namespace velmor::exec {

class CommandExecution;

// Messages of the forecasts, each written on a new line of the current
// output.
inline constexpr std::string_view kForecastError = "Error code = ";  // followed by the code
// The loop keeps the handler that started it: a second one would nest
// inside it and never let the first one end.
inline constexpr std::string_view kLoopRunning = "The modelling loop is running already.";
// A step's pass proves the bodies of every rule: a rule whose body makes a
// step (or starts the loop) would make one inside the other without end.
inline constexpr std::string_view kForecastInStep = "No forecast inside a forecast step.";
// While a problem is open both work chains are the problem's own chain:
// a step would delete it.
inline constexpr std::string_view kForecastInProblem = "No forecast while a problem is being solved.";

// forecast: one forecast step. The consequences that the stored rules give
// now (every chain but the future work chain) are handled one by one: a
// command, an assignment or a call is carried out by execute() and its
// reply dropped; a statement whose predicate has a verb in the future form
// ("will" and the infinitive) is written once in the present tense, and
// appended to the future work chain while remem_forec_flag holds; any other
// consequence is passed over. An error or Break in that pass ends the pass
// with "Error code = N" or "Break."; then the present work chain is deleted
// and the future one, indexed, becomes the present. The reply is "". A step
// asked for while a step's pass runs, or while a problem is open, is
// refused with its message.
std::string forecast(CommandExecution& x);

// forecast(Mode, Seconds): Mode "on" runs the timed loop (a step, the
// pending events, a wait of `seconds`, again) until modell_flag is gone:
// switched off by a nested dialogue, or at once after a Break. A second
// "on" while a loop runs is refused with kLoopRunning, and so is "on" while
// a step's pass runs (kForecastInStep). Mode "off" removes
// modell_flag. The reply is ""; nullopt for any other Mode (compared byte
// for byte; nothing changes). The wait is checked before the loop starts:
// one above 42949672.95 seconds raises core::kOutOfRangeCode, a negative
// one is no wait.
std::optional<std::string> forecast(CommandExecution& x, const std::string& mode, double seconds);

// conv_val1: the value of a number token as a real; nullopt for any other.
std::optional<double> conv_val1(const grammar::onetok& t);

// sel_forec_args: the tokens after "forecast:". A quoted "off" first
// switches the loop off (whatever follows); exactly a quoted word and a
// number run forecast(word, number). nullopt for any other token list, and
// when forecast() refuses the word.
std::optional<std::string> sel_forec_args(CommandExecution& x, const grammar::toklist& tokens);

// get_price: the number of dollars of the first "for" phrase among the
// sentence's indirect objects that is a number word, the noun "dollar"
// (either number) and nothing after it; nullopt when there is none.
std::optional<double> get_price(const grammar::sent& s);

// find_comb: the combination search of a "combine" order, written on the
// current output, with the Choose dialog after each combination: for every
// item of the order's direct object one stored offer ("X sells Item for N
// dollars", a fact or a rule's head), the prices together within the
// order's budget. The reply is "OK.".
std::string find_comb(CommandExecution& x, const grammar::sent& order);

// The command goals of rule bodies that command execution carries out:
// "forecast:" (a step, its argument not looked at) and "forecast:" with
// tokens (sel_forec_args). Every other command fails.
class CommandGoals final : public kb::Builtins {
 public:
  // REQUIRES: `x` outlives this.
  explicit CommandGoals(CommandExecution& x) : x_(x) {}
  bool command(kb::Engine& e, int kind, std::string_view name, kb::terml args) override;

 private:
  CommandExecution& x_;
};

// The forecast commands as the reaction hands them over.
class Forecasts final : public reaction::Forecasting {
 public:
  // REQUIRES: `x` outlives this.
  explicit Forecasts(CommandExecution& x) : x_(x) {}
  std::optional<std::string> forecast(dialogue::Dialogue& d) override;
  std::optional<std::string> sel_forec_args(dialogue::Dialogue& d, const grammar::toklist& tokens) override;

 private:
  CommandExecution& x_;
};

}  // namespace velmor::exec
