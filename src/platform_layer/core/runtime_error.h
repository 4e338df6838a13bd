// The error of one sentence: an exception carrying the runtime error code.
#pragma once

#include <stdexcept>
#include <string>

namespace velmor::core {

// The code of Break: the user stopped the run.
inline constexpr int kBreakCode = 0;
// A free value where a number or a text is needed.
inline constexpr int kFreeValueCode = 1040;
// The program's own codes, above those of the run-time system:
// an input passed one of the bounds that keep recursion and search finite
// (nesting of sentences and terms, steps of a reading); what() says which.
inline constexpr int kLimitCode = 9000;
// A text that is not a term of the facts layout.
inline constexpr int kTermTextCode = 9001;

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

// An input passed one of the program's bounds. The trap reports what(),
// which names the bound, so that the user learns why the input was refused.
class LimitError : public RuntimeError {
 public:
  explicit LimitError(const std::string& message) : RuntimeError(kLimitCode, message) {}
};

}  // namespace velmor::core
