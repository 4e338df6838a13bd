// A change that fails after its work, for the tests of what a failed
// change leaves.
#pragma once

#include <functional>

#include "platform_layer/extdb/extdb.h"

namespace velmor::extdb::testing {

// Runs `work` as one change that fails after it.
inline void failed_change(Database& d, const std::function<void()>& work) {
  try {
    d.atomically([&] {
      work();
      throw Error("refused");
    });
  } catch (const Error&) {
  }
}

}  // namespace velmor::extdb::testing
