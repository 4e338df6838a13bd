// The goal machine: the goals of chain "goals" run pass after pass through
// execute until a goal, an error or Break stops the machine.
#include "command_execution/exec_fixture.h"

namespace velmor {
namespace {

using testing::add_goals;
using testing::DialogueSession;

constexpr const char* kEnd = "\nSet cursor in front of the sentence.";

// Without goals the machine stops after its first pass, instead of
// spinning where no stop order can reach it.
TEST(GoalMachine, WithoutGoalsItStopsAtOnce) {
  DialogueSession s;
  s.run("Turn on virtual machine.");
  EXPECT_EQ(s.run_messages(), std::string("\nStarting virtual machine 1.0.\nVirtual machine 1.0 is stopped.") + kEnd);
  EXPECT_FALSE(s.program().execution().vm_running());
}

}  // namespace
}  // namespace velmor
