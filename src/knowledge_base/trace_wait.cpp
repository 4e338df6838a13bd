/*
 * Lists each local event loop while it runs, for resume() to quit.
 */
#include "knowledge_base/trace_wait.h"

#include <QEventLoop>

#include <algorithm>

namespace velmor::kb {

void TraceWait::wait_once() {
  QEventLoop loop;
  loops_.push_back(&loop);
  loop.exec();
  loops_.erase(std::find(loops_.begin(), loops_.end(), &loop));
}

void TraceWait::resume() {
  // quit() only flags the exit, so loops_ stays unchanged here.
  for (QEventLoop* loop : loops_) loop->quit();
}

}  // namespace velmor::kb
