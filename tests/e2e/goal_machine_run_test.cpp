// The goal machine inside a dialogue: while it runs its goals pass after
// pass, the window events get through, and Break ends the machine and the
// run it was started in.
#include <QTimer>
#include <gtest/gtest.h>

#include "command_execution/command_execution.h"
#include "dialogue_loop/dialogue.h"
#include "support/dialogue_harness.h"

namespace velmor {
namespace {

using testing::DialogueSession;

TEST(GoalMachineRun, BreakEndsTheMachineAndTheRun) {
  DialogueSession s;
  int ticks = 0;
  QTimer user;  // the user presses Break once the machine has run a while
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (s.program().execution.vm_running() && ++ticks == 20) s.dialogue().request_break();
  });
  user.start(0);
  s.run("John is a man. block: \"compile to\" \"goals\". Go home. Greet @X if @X is a man. end block: \"compile\". "
        "Turn on virtual machine. Mary is kind.");
  EXPECT_GE(ticks, 20);
  const std::string& m = s.run_messages();
  EXPECT_TRUE(m.starts_with("\nAccepted.\nStarting virtual machine 1.0.\nNow I can't execute this action.")) << m;
  EXPECT_TRUE(m.ends_with("\nVirtual machine 1.0 is stopped.\n Break.")) << m;  // Mary is kind. did not run
  EXPECT_FALSE(s.program().execution.vm_running());
  // One Break, told once, in the message window.
  EXPECT_TRUE(s.dialogs.asked().empty());
  std::size_t breaks = 0;
  for (std::size_t at = m.find("\n Break."); at != std::string::npos; at = m.find("\n Break.", at + 1)) ++breaks;
  EXPECT_EQ(breaks, 1u) << m;
}

}  // namespace
}  // namespace velmor
