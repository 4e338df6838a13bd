// Loops driven by a body that says when it is done: the repeat generators of
// the rule-style code.
#pragma once

#include "platform_layer/core/function_ref.h"

namespace velmor::shell {

// Calls `body` again and again until it returns true (its work is done).
// There is no other way out: a body that never returns true loops forever.
inline void repeat(FunctionRef<bool()> body) {
  while (!body()) {
  }
}

// Calls `body` until it returns true (result true) or, after a round that
// did not finish, `take_stop_flag` reports that the stop signal was present
// (result false). `take_stop_flag` removes the signal it reports, so the next
// loop starts clean. The first round always runs.
inline bool cond_repeat(FunctionRef<bool()> take_stop_flag, FunctionRef<bool()> body) {
  for (;;) {
    if (body()) return true;
    if (take_stop_flag()) return false;
  }
}

}  // namespace velmor::shell
