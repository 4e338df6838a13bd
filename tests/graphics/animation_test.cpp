// The animation's step loop and its waits over a counted fake clock: the
// step indices and the counter, the wait before every step and its
// rounding, the counter taken over by an animation run inside a wait, and
// Break.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dialogue_loop/session_state.h"
#include "graphics/animation.h"
#include "graphics/drawing_state.h"
#include "platform_layer/core/runtime_error.h"
#include "support/fake_pump.h"

namespace velmor::graphics {
namespace {

using testing::FakePump;

class Animation : public ::testing::Test {
 protected:
  std::optional<int> counter() const {
    const auto c = drawing.first<dr_move_n>();
    return c ? std::optional<int>(c->n) : std::nullopt;
  }

  DrawingState drawing;
  dialogue::SessionState session;
  FakePump pump;
};

TEST_F(Animation, EachStepComesAfterItsWaitWithTheCounterCountingDown) {
  std::vector<std::pair<int, int>> steps;  // (index, counter)
  std::vector<std::size_t> waits_before;
  dr_animate(drawing, pump, session, 3, 0.25, [&](int k) {
    steps.emplace_back(k, *counter());
    waits_before.push_back(pump.asked.size());
  });
  EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 3}, {1, 2}, {2, 1}}));
  EXPECT_EQ(waits_before, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(pump.asked, (std::vector<std::int64_t>{250, 250, 250}));
  EXPECT_FALSE(counter());
}

TEST_F(Animation, AStepTimeIsRoundedToHundredthsAndAnEmptyWaitPassesOnce) {
  struct Case {
    double seconds;
    std::vector<std::int64_t> asked;
  };
  const Case cases[] = {
      {0.004, {0}},    // 0 hundredths: one pass of the events
      {0.005, {10}},   // 1 hundredth
      {0.125, {130}},  // halves away from zero
      {-0.125, {0}},   // a negative time: one pass
      {0.0, {0}},
  };
  for (const Case& c : cases) {
    pump.asked.clear();
    dr_wait(pump, session, c.seconds);
    EXPECT_EQ(pump.asked, c.asked) << c.seconds;
  }
  EXPECT_EQ(dr_wait_hundredths(-0.125), -13);
  EXPECT_EQ(dr_wait_hundredths(21474836.47), 2147483647);
  for (const double seconds : {21474836.48, -21474836.49}) {
    pump.asked.clear();
    try {
      dr_wait(pump, session, seconds);
      ADD_FAILURE() << seconds;
    } catch (const core::RuntimeError& e) {
      EXPECT_EQ(e.code(), core::kOutOfRangeCode);
    }
    EXPECT_TRUE(pump.asked.empty()) << "nothing is let through before the error";
  }
}

TEST_F(Animation, AnAnimationStartedInAWaitTakesTheCounterAndEndsTheOuterOne) {
  std::vector<int> outer, inner;
  bool nested = false;
  pump.on_pass = [&](int) {
    if (nested) return;
    nested = true;
    dr_animate(drawing, pump, session, 2, 0.1, [&](int k) { inner.push_back(k); });
  };
  dr_animate(drawing, pump, session, 4, 0.5, [&](int k) { outer.push_back(k); });
  EXPECT_EQ(inner, (std::vector<int>{0, 1}));
  EXPECT_TRUE(outer.empty());  // its first wait ends to find no counter
  EXPECT_FALSE(counter());
  EXPECT_EQ(pump.asked.size(), 3u);  // the outer wait and the inner two
}

TEST_F(Animation, BreakEndsTheWaitAtOnceAndTheAnimationWithoutItsStep) {
  pump.event_gap = 10;
  std::vector<int> drawn;
  pump.on_pass = [&](int n) {
    if (n == 3) session.add(dialogue::break_flag{});
  };
  try {
    dr_animate(drawing, pump, session, 5, 60.0, [&](int k) { drawn.push_back(k); });
    ADD_FAILURE() << "Break must end the animation";
  } catch (const core::RuntimeError& e) {
    EXPECT_TRUE(e.is_break());
  }
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(pump.asked.size(), 3u);  // not a minute of passes
  EXPECT_FALSE(counter());
}

}  // namespace
}  // namespace velmor::graphics
