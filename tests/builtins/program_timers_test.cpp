// The built-ins of timers and waits in the running program: ticks of the
// Command bar's timers and a wait that Break ends.
#include <QTimer>

#include <filesystem>
#include <set>

#include "dialogue_loop/session_state.h"
#include "in_program.h"

namespace velmor::builtins::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(InProgram, TimersTickOnTheCommandBarAndOnlyTheNewestIsRemembered) {
  std::vector<int> ticks;
  reaction.tick = [&](dialogue::Dialogue&, int id) {
    ticks.push_back(id);
    return true;
  };
  const std::string first = call("timer_on", list({i(1)}));
  const std::string second = call("timer_on", list({i(1)}));
  EXPECT_EQ(first, "s(\"1\")");
  EXPECT_EQ(second, "s(\"2\")");
  EXPECT_EQ(call("timer_off", list({})), "s(\"\")");
  EXPECT_EQ(call("timer_off", list({})), "s(\"\")");  // nothing left to stop
  ticks.clear();
  // The first timer, forgotten by the second timer_on, still ticks.
  EXPECT_TRUE(pump_until([&] { return ticks.size() >= 3; }));
  EXPECT_EQ(std::set<int>(ticks.begin(), ticks.end()), std::set<int>{1});
  EXPECT_EQ(call("timer_on", list({s("1")})), "fail");
  EXPECT_EQ(call("timer_on", list({free(kb::Form::i)})), "error 1040");

  // Closing the Command bar ends its timers.
  session.dialogue().command_bar()->destroy();
  session.gui().processEvents();
  ticks.clear();
  for (int n = 0; n < 10; ++n) session.gui().waitForEvents(5);
  EXPECT_TRUE(ticks.empty());
  EXPECT_EQ(call("timer_on", list({i(500)})), "fail");
  EXPECT_EQ(call("timer_off", list({})), "s(\"\")");
}

TEST_F(InProgram, ATickOfATimerWhoseHandlerStillRunsIsDropped) {
  int depth = 0, deepest = 0;
  std::vector<int> handled;
  reaction.tick = [&](dialogue::Dialogue& d, int id) {
    ++depth;
    deepest = std::max(deepest, depth);
    handled.push_back(id);
    // Ticks that come while the rules run (as they do inside a wait): one
    // of the same timer, which is dropped, and one of another.
    if (depth == 1 && id == 7) {
      d.command_bar()->send(gui::Event::timer(7));
      d.command_bar()->send(gui::Event::timer(8));
    }
    --depth;
    return true;
  };
  session.dialogue().command_bar()->send(gui::Event::timer(7));
  EXPECT_EQ(handled, (std::vector<int>{7, 8}));
  EXPECT_EQ(deepest, 2);  // the other timer's tick nests
  handled.clear();
  session.dialogue().command_bar()->send(gui::Event::timer(7));  // the guard is gone
  EXPECT_EQ(handled, (std::vector<int>{7, 8}));
}

TEST_F(InProgram, BreakEndsAWaitAtOnce) {
  bool pressed = false;
  EXPECT_EQ(call("wait_t", list({i(100000)})), "s(\"\")");  // more than a day
  during_run([&] {
    // The press comes as an event while the wait sleeps.
    QTimer::singleShot(0, [&] {
      session.dialogue().press_break();
      pressed = true;
    });
    EXPECT_EQ(call("wait", list({})), "s(\"\")");
    EXPECT_TRUE(session.dialogue().session().contains<dialogue::break_flag>());
  });
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(session.dialogue().session().contains<dialogue::wait_flag1>());
}

}  // namespace
}  // namespace velmor::builtins::testing
