// The error of one sentence: an exception carrying the runtime error code.
#pragma once

#include <stdexcept>
#include <string>

namespace velmor::core {

// The code of Break: the user stopped the run.
inline constexpr int kBreakCode = 0;
// A file that cannot be opened, read or written.
inline constexpr int kFileErrorCode = 1002;
// A real outside the range of the integer it must become.
inline constexpr int kOutOfRangeCode = 1031;
// A number other than zero divided by zero.
inline constexpr int kDivisionByZeroCode = 1032;
// A floating-point operation without a valid result (ln of 0, asin of 2).
inline constexpr int kFloatErrorCode = 1033;
// A free value where a number or a text is needed.
inline constexpr int kFreeValueCode = 1040;
// A date or a time of day that does not exist (month 13, hour 25).
inline constexpr int kBadDateCode = 1113;
inline constexpr int kBadTimeCode = 1114;
// The program's own codes, above those of the run-time system:
// an input passed one of the bounds that keep recursion and search finite
// (nesting of sentences and terms, steps of a reading); what() says which.
inline constexpr int kLimitCode = 9000;
// A text that is not a term of the facts layout.
inline constexpr int kTermTextCode = 9001;
// Work started by a peer's text asked for what a peer may not start.
inline constexpr int kNotFromPeerCode = 9002;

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
