// The trace wait runs a local event loop: events are handled while it
// waits, and Continue (resume) ends it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "knowledge_base/trace_wait.h"

namespace velmor::kb {
namespace {

TEST(TraceWaitTest, HandlesEventsUntilResumed) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  TraceWait w;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    EXPECT_TRUE(w.waiting());
    if (ticks == 3) w.resume();
  });
  timer.start(0);
  w.wait();
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(w.waiting());
  // A resume before the wait ends the next wait at once.
  timer.stop();
  w.resume();
  w.wait();
  EXPECT_FALSE(w.waiting());
}

}  // namespace
}  // namespace velmor::kb
