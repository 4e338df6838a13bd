// The wait for the user runs a local event loop: events are handled while
// its condition holds, and a resume makes it (and every wait around it)
// test the condition again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "knowledge_base/trace_wait.h"

namespace velmor::kb {
namespace {

TEST(TraceWaitTest, HandlesEventsUntilItsConditionEnds) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  TraceWait w;
  int ticks = 0;
  bool clicked = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    EXPECT_TRUE(w.waiting());
    w.resume();  // a resume that changed nothing: the wait goes on
    if (ticks == 3) {
      clicked = true;
      w.resume();
    }
  });
  timer.start(0);
  w.wait_while([&] { return !clicked; });
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(w.waiting());
  // A condition that no longer holds ends the wait before it begins.
  timer.stop();
  w.wait_while([&] { return !clicked; });
  EXPECT_FALSE(w.waiting());
}

// A wait begun inside another: the inner one ends first; a condition that
// ends both (Break) releases the outer one after it.
TEST(TraceWaitTest, NestedWaitsEachTestTheirOwnCondition) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  TraceWait w;
  bool inner_done = false, outer_done = false, inner_ran = false;
  int depth_seen = 0;
  QTimer::singleShot(0, [&] {
    inner_ran = true;
    QTimer::singleShot(0, [&] {
      depth_seen = 2;
      outer_done = true;  // the outer condition ends first...
      w.resume();
      QTimer::singleShot(0, [&] {
        inner_done = true;  // ...but the inner wait still holds until now
        w.resume();
      });
    });
    w.wait_while([&] { return !inner_done; });
    EXPECT_TRUE(inner_done);
  });
  w.wait_while([&] { return !outer_done; });
  EXPECT_TRUE(inner_ran);
  EXPECT_EQ(depth_seen, 2);
  EXPECT_TRUE(inner_done);
  EXPECT_FALSE(w.waiting());
}

}  // namespace
}  // namespace velmor::kb
