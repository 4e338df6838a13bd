// The goal machine: the orders compiled into chain "goals" run pass after
// pass, an order with conditions once for each way they hold, until a stop
// is asked for, a goal fails with an error, or Break; an empty chain keeps
// the program responsive.
#include <QTimer>

#include "platform_layer/core/runtime_error.h"
#include "reaction/reaction_fixture.h"

namespace velmor {
namespace {

using testing::DialogueSession;
using testing::errors;
using testing::FakeExecution;

bool says(const std::vector<std::string>& executed, std::size_t i, std::string_view word) {
  return i < executed.size() && executed[i].find(word) != std::string::npos;
}

// The machine's orders go to the test's execution, which starts the
// machine for "start the machine" as the order that turns it on does.
struct Machine {
  DialogueSession s;
  FakeExecution e;
  std::function<std::string(const std::string&)> order;
  Machine() {
    e.step = [this](dialogue::Dialogue&, const grammar::sent& x) {
      const std::string text = grammar::to_text(x);
      if (text.find("\"start\"") != std::string::npos) return s.program().reaction().vm_on();
      return order ? order(text) : std::string("OK.");
    };
    s.program().reaction().set_execution(&e);
  }
};

TEST(GoalMachine, PassesRunUntilAStopIsAskedFor) {
  Machine m;
  int passes = 0;
  m.order = [&](const std::string& text) -> std::string {
    if (text.find("\"say\"") != std::string::npos) {
      if (++passes == 3) m.s.program().reaction().vm_off();
      return "Hello.";
    }
    return "Hi.";
  };
  m.s.run(
      "John is a man. Bob is a man. "
      "block: \"compile to\" \"goals\". say hello. Ann is young. greet @X if @X is a man. start the machine. "
      "end block: \"compile\". "
      "start the machine. Mary is kind.");
  const std::string pass = "\nHello.\nHi.\nHi.\nVirtual machine 1.0 is already running.";
  EXPECT_EQ(m.s.run_messages(), "\nAccepted.\nAccepted.\nStarting virtual machine 1.0." + pass + pass + pass +
                                    "\nVirtual machine 1.0 is stopped.\nAccepted.\nSet cursor in front of the sentence.");
  // The conditional order is executed with each solution's name in it.
  EXPECT_TRUE(says(m.e.executed, 2, "\"JOHN\"") || says(m.e.executed, 2, "\"john\"")) << m.e.executed[2];
  EXPECT_TRUE(says(m.e.executed, 3, "\"BOB\"") || says(m.e.executed, 3, "\"bob\"")) << m.e.executed[3];
  EXPECT_FALSE(m.s.program().reaction().vm_running());
}

// An error in a goal: its box, the later goals of the pass still run, then
// the machine stops.
TEST(GoalMachine, AnErrorStopsTheMachineAtTheEndOfItsPass) {
  Machine m;
  m.order = [&](const std::string& text) -> std::string {
    if (text.find("\"fail\"") != std::string::npos) throw core::RuntimeError(1234, "The order failed.");
    return "Hello.";
  };
  m.s.run("block: \"compile to\" \"goals\". fail now. say hello. end block: \"compile\". start the machine.");
  EXPECT_EQ(m.s.run_messages(),
            "\nStarting virtual machine 1.0.\nHello.\nVirtual machine 1.0 is stopped.\nSet cursor in front of the sentence.");
  EXPECT_EQ(errors(m.s), (std::vector<std::string>{"The order failed."}));
}

// Break ends the machine at once, also when there is no goal to run: the
// events of the idle passes get through.
TEST(GoalMachine, BreakEndsItEvenWithoutGoals) {
  for (const char* goals : {"", "block: \"compile to\" \"goals\". say hello. end block: \"compile\". "}) {
    Machine m;
    int orders = 0;
    m.order = [&](const std::string&) { return ++orders, std::string(); };
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
      if (m.s.program().reaction().vm_running() && orders >= (*goals ? 5 : 0)) m.s.dialogue().request_break();
    });
    press.start(0);
    m.s.run(std::string(goals) + "start the machine. Mary is kind.");
    EXPECT_EQ(m.s.run_messages(), "\nStarting virtual machine 1.0.\nVirtual machine 1.0 is stopped.") << goals;
    EXPECT_EQ(errors(m.s), (std::vector<std::string>{" Break."})) << goals;
    EXPECT_FALSE(m.s.program().reaction().vm_running());
  }
}

}  // namespace
}  // namespace velmor
