// The undo of a scope runs when an exception leaves it, and only then: not
// on a normal exit, not for an exception already on its way when the scope
// began (a scope inside a destructor run by unwinding), and a failing undo
// leaves the first exception to be reported.
#include "platform_layer/core/on_failure.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace velmor::core {
namespace {

TEST(OnFailure, UndoesOnlyWhenAnExceptionLeavesTheScope) {
  int undone = 0;
  { const OnFailure undo([&] { ++undone; }); }
  EXPECT_EQ(undone, 0);

  try {
    const OnFailure undo([&] { ++undone; });
    throw std::runtime_error("open failed");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "open failed");
  }
  EXPECT_EQ(undone, 1);

  // A failing undo: the exception that left the scope is the one caught.
  try {
    const OnFailure undo([] { throw std::logic_error("close failed too"); });
    throw std::runtime_error("open failed");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "open failed");
  }
}

TEST(OnFailure, AScopeLeftNormallyDuringUnwindingIsNoFailure) {
  int undone = 0;
  struct Cleanup {
    int& undone;
    ~Cleanup() { const OnFailure undo([&] { ++undone; }); }
  };
  try {
    const Cleanup c{undone};
    throw std::runtime_error("outer");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(undone, 0);
}

}  // namespace
}  // namespace velmor::core
