// Forecasts, the timed modelling loop and the combination search with
// prices: the orders of command execution that reach them call these.
#pragma once

#include <optional>
#include <string>

#include "grammar/sentence_term.h"

namespace velmor::exec {

class CommandExecution;

// forecast: one forecast step. The consequences that the stored rules give
// now are handled (those in the future tense written in the present tense,
// and remembered in the future work chain while remem_forec_flag holds;
// commands, assignments and calls carried out), then the present work
// chain is deleted and the future one becomes the present. The reply is "".
std::string forecast(CommandExecution& x);

// forecast(Mode, Seconds): Mode "on" runs the timed loop, a step every
// `seconds`, until it is switched off; Mode "off" switches it off. The
// reply is ""; nullopt for any other Mode (nothing changes).
std::optional<std::string> forecast(CommandExecution& x, const std::string& mode, double seconds);

// find_comb: the combination search of a "combine" order, written on the
// current output, with the Choose dialog after each combination. The reply
// is "OK.".
std::string find_comb(CommandExecution& x, const grammar::sent& order);

}  // namespace velmor::exec
