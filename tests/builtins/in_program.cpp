// The built-ins in the running program: the session's reaction and runs.
#include "in_program.h"

namespace velmor::builtins::testing {

InProgram::InProgram() { session.dialogue().set_reaction(reaction); }
InProgram::~InProgram() { session.dialogue().reset_reaction(); }

void InProgram::during_run(std::function<void()> step) {
  reaction.step = [&](dialogue::Dialogue&, std::size_t, const std::string&) { step(); };
  session.run("Tom runs.");
  reaction.step = nullptr;
}

bool InProgram::pump_until(const std::function<bool()>& done, int passes) {
  for (int n = 0; n < passes && !done(); ++n) session.gui().waitForEvents(20);
  return done();
}

}  // namespace velmor::builtins::testing
