// The goal machine: the goals of chain "goals" run pass after pass through
// execute until a goal, an error or Break stops the machine.
#include <QTimer>

#include "command_execution/command_execution.h"
#include "command_execution/exec_fixture.h"

namespace velmor {
namespace {

using testing::add_goals;
using testing::DialogueSession;
using testing::errors;

constexpr std::string_view kEnd = "\nSet cursor in front of the sentence.";
constexpr std::string_view kStart = "\nStarting virtual machine 1.0.";
constexpr std::string_view kStopped = "\nVirtual machine 1.0 is stopped.";

// One pass of each goal list, stopped by its own last goal: the replies of
// the goals in chain order between the start and the stop.
TEST(GoalMachine, GoalsRunInChainOrderUntilOneStopsTheMachine) {
  const struct {
    std::vector<std::string> goals;
    std::string replies;
  } cases[] = {
      // A stop ordered while the machine is stopped is cleared by the start.
      {{"Pause.", "Turn off virtual machine."}, "\nPause.\nOK."},
      // Inside the machine, a second start is refused.
      {{"Turn on virtual machine.", "Turn off virtual machine."}, "\nVirtual machine 1.0 is already running.\nOK."},
      // "Stop." stops the dialogue, not the machine.
      {{"Stop.", "Turn off virtual machine."}, "\nStop.\nOK."},
      // A goal no command takes.
      {{"Go home.", "Turn off virtual machine."}, "\nNow I can't execute this action.\nOK."},
  };
  for (const auto& c : cases) {
    DialogueSession s;
    add_goals(s, c.goals);
    s.run("Turn off virtual machine. Turn on virtual machine.");
    const bool stopped_dialogue = c.goals.front() == "Stop.";
    EXPECT_EQ(s.run_messages(), "\nOK." + std::string(kStart) + c.replies + std::string(kStopped) +
                                    std::string(stopped_dialogue ? "" : kEnd))
        << c.goals.front();
    EXPECT_FALSE(s.program().execution.vm_running());
  }
}

// An order with conditions runs once for every solution, with the order's
// variables taken from it.
TEST(GoalMachine, AnOrderWithConditionsRunsOncePerSolution) {
  DialogueSession s;
  s.run("John is rich. Ann is rich. Bob is poor.");
  add_goals(s, {"#note(\"rich\", @X) if @X is rich.", "Turn off virtual machine."});
  s.run("Turn on virtual machine.");
  EXPECT_EQ(s.run_messages(), std::string(kStart) + "\nOK." + std::string(kStopped) + std::string(kEnd));
  std::vector<std::string> notes;
  for (const gui::Question& q : s.dialogs.asked())
    if (q.kind == gui::QuestionKind::Note) notes.push_back(q.text);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0], notes[1]);
  EXPECT_EQ(notes[0], " JOHN");
  EXPECT_EQ(notes[1], " ANN");
}

// Without goals the machine stops after its first pass, instead of
// spinning where no stop order can reach it.
TEST(GoalMachine, WithoutGoalsItStopsAtOnce) {
  DialogueSession s;
  s.run("Turn on virtual machine.");
  EXPECT_EQ(s.run_messages(), std::string(kStart) + std::string(kStopped) + std::string(kEnd));
  EXPECT_FALSE(s.program().execution.vm_running());
}

// An error in a goal is shown; the later goals of the pass still run, and
// the machine stops when the pass ends.
TEST(GoalMachine, AnErrorStopsTheMachineAfterItsPass) {
  DialogueSession s;
  add_goals(s, {"#sin(@Y).", "Pause."});
  QTimer guard;  // Break, should the machine go on past its first pass
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (s.dialogue().session().count<dialogue::pause_flag>() > 1) s.dialogue().press_break();
  });
  guard.start(1);
  s.run("Turn on virtual machine.");
  EXPECT_EQ(s.run_messages(), std::string(kStart) + "\nPause." + std::string(kStopped) + std::string(kEnd));
  ASSERT_EQ(errors(s).size(), 1u);
}

// Break stops a machine whose goals never stop it.
TEST(GoalMachine, BreakStopsTheMachine) {
  DialogueSession s;
  add_goals(s, {"Pause."});
  QTimer press;  // Break, once the machine has run three passes
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (s.dialogue().session().count<dialogue::pause_flag>() >= 3) s.dialogue().press_break();
  });
  press.start(1);
  s.run("Turn on virtual machine.");
  EXPECT_TRUE(s.run_messages().starts_with(std::string(kStart) + "\nPause.\nPause.\nPause.")) << s.run_messages();
  EXPECT_NE(s.run_messages().find(kStopped), std::string::npos) << s.run_messages();
  EXPECT_FALSE(s.program().execution.vm_running());
}

}  // namespace
}  // namespace velmor
