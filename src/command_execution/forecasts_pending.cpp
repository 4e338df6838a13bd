// Until the forecasts and the combination search are part of the program,
// their orders get the reply of an action that cannot be executed. The file
// that builds them replaces this one.
#include "command_execution/command_execution.h"
#include "command_execution/forecasts.h"

namespace velmor::exec {

std::string forecast(CommandExecution&) { return std::string(kCannotExecute); }

std::optional<std::string> forecast(CommandExecution&, const std::string&, double) {
  return std::string(kCannotExecute);
}

std::string find_comb(CommandExecution&, const grammar::sent&) { return std::string(kCannotExecute); }

}  // namespace velmor::exec
