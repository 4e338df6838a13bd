// Child processes for the tests of writers that die without closing.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace velmor::extdb::testing {

// Forks a child that runs `body` and ends with _exit(its result) (1 when it
// throws), never returning into the test. Returns the child's pid, negative
// when fork failed.
inline pid_t start_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 1;
    try {
      rc = body();
    } catch (...) {
    }
    ::_exit(rc);
  }
  return pid;
}

// Waits for the child `pid` to end: its exit code, or -1 when a signal
// ended it.
inline int wait_child(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velmor::extdb::testing
