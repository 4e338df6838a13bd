// The wait after a trace entry: a local event loop that runs until the user
// presses Continue or Break, so that the program stays responsive and takes
// no processor time while it waits. A host's wait_click() runs wait(); the
// Trace bar's buttons call resume().
#pragma once

#include <QEventLoop>

namespace velmor::kb {

class TraceWait {
 public:
  // Handles window events until resume() is called. Returns at once when
  // resume() came first since the last wait (a click that came early).
  void wait() {
    if (resumed_) {
      resumed_ = false;
      return;
    }
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    resumed_ = false;
  }
  // Ends the running wait, or the next one.
  void resume() {
    resumed_ = true;
    if (loop_) loop_->quit();
  }
  bool waiting() const { return loop_ != nullptr; }

 private:
  QEventLoop* loop_ = nullptr;
  bool resumed_ = false;
};

}  // namespace velmor::kb
