// The dispatcher tests' fixture: a table of calls, each with its arguments
// and the text of its outcome.
#pragma once

#include <functional>
#include <vector>

#include "builtin_fixture.h"

namespace velmor::builtins::testing {

struct Case {
  const char* name;
  std::function<kb::terml(BuiltinTest&)> args;
  const char* expected;
};

class Dispatch : public BuiltinTest {
 protected:
  void run_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(call(c.name, c.args(*this)), c.expected) << c.name << " case";
  }
};

}  // namespace velmor::builtins::testing
