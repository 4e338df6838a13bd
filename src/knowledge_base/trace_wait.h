// The program's one wait for the user: a local event loop that handles
// window events while what it waits for has not happened (Continue of the
// trace, the end of a pause, Break), so that the program stays responsive
// and takes no processor time while it waits. Whoever may end a wait calls
// resume(); every running wait then tests its condition again.
#pragma once

#include <vector>

// Only pointed to here: Qt's headers are costly to compile and stay in
// trace_wait.cpp.
class QEventLoop;

namespace velmor::kb {

class TraceWait {
 public:
  // Handles window events as long as `holds()` gives true, testing it
  // again after each resume(). Returns at once when it gives false.
  // Waits nest: a wait begun by an event handled inside another one ends
  // first, and the outer one then tests its own condition.
  template <class Holds>
  void wait_while(Holds holds) {
    while (holds()) wait_once();
  }
  // Wakes every running wait.
  void resume();
  bool waiting() const { return !loops_.empty(); }

 private:
  // One local event loop, until resume() ends it.
  void wait_once();

  std::vector<QEventLoop*> loops_;
};

}  // namespace velmor::kb
