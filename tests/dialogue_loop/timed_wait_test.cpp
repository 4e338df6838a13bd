// The timed wait over a counted fake clock: the
// passes a wait makes, its end at the deadline or at Break, and the flags
// it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dialogue_loop/timed_wait.h"
#include "support/fake_pump.h"

namespace velmor::dialogue {
namespace {

using testing::FakePump;

TEST(TimedWait, SleepsToTheDeadlineInOnePassWithoutBusyLooping) {
  SessionState s;
  FakePump pump;
  s.add(wait_t{200});
  pump.on_pass = [&](int) { EXPECT_TRUE(s.contains<wait_flag1>()); };
  wait_tim(s, pump);
  EXPECT_EQ(pump.asked, std::vector<std::int64_t>{2000});
  EXPECT_FALSE(s.contains<wait_flag1>());
}

TEST(TimedWait, EventsBeforeTheDeadlineAreHandledAndTheWaitGoesOn) {
  SessionState s;
  FakePump pump;
  pump.event_gap = 700;
  s.add(wait_t{200});
  wait_tim(s, pump);
  EXPECT_EQ(pump.asked, (std::vector<std::int64_t>{2000, 1300, 600}));
}

TEST(TimedWait, ZeroLengthPassesOnceAndNoLengthNotAtAll) {
  SessionState s;
  FakePump pump;
  wait_tim(s, pump);
  EXPECT_TRUE(pump.asked.empty());
  s.add(wait_t{0});
  wait_tim(s, pump);
  EXPECT_EQ(pump.asked, std::vector<std::int64_t>{0});
}

TEST(TimedWait, BreakEndsTheWaitAtTheEventThatSetIt) {
  SessionState s;
  FakePump pump;
  pump.event_gap = 10;
  s.add(wait_t{4294967295u});  // the longest wait: some 497 days
  pump.on_pass = [&](int n) {
    if (n == 3) s.add(break_flag{});
  };
  wait_tim(s, pump);
  EXPECT_EQ(pump.asked.size(), 3u);
  EXPECT_TRUE(s.contains<break_flag>());  // left for the run to act on
  EXPECT_FALSE(s.contains<wait_flag1>());
}

TEST(TimedWait, AWaitInsideAnEventOfAnotherEndsFirstAndTakesBothFlags) {
  SessionState s;
  FakePump pump;
  pump.event_gap = 100;
  s.add(wait_t{10});
  bool nested = false;
  pump.on_pass = [&](int) {
    if (nested) return;
    nested = true;
    wait_tim(s, pump);
    EXPECT_FALSE(s.contains<wait_flag1>());
  };
  wait_tim(s, pump);
  EXPECT_FALSE(s.contains<wait_flag1>());
}

}  // namespace
}  // namespace velmor::dialogue
