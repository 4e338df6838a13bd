// The error of one sentence: an exception carrying the runtime error code.
#pragma once

#include <stdexcept>
#include <string>

namespace velmor::core {

// The code of Break: the user stopped the run.
inline constexpr int kBreakCode = 0;

// Raised by any operation that meets a runtime error while one sentence is
// handled; caught at that sentence's trap, which shows what() and stops the
// run. code() is the runtime error code (kBreakCode for Break).
class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int code, const std::string& message)
      : std::runtime_error(message), code_(code) {}

  // The error of Break.
  static RuntimeError break_error() { return RuntimeError(kBreakCode, "Break"); }

  int code() const { return code_; }
  bool is_break() const { return code_ == kBreakCode; }

 private:
  int code_;
};

}  // namespace velmor::core
