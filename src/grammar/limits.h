// Named bounds for the recursions that input can drive (nested brackets,
// negations, clauses within clauses), and the guard that keeps them. Terms
// are bounded by facts::kMaxTermDepth, the bound of every layer.
#pragma once

#include "platform_layer/core/runtime_error.h"

namespace velmor::grammar {

// Deepest nesting of grammar rules (expressions, phrases, clauses) that one
// sentence may drive. Far above anything written by hand; low enough that
// the C++ stack of the continuation-passing readers never runs out.
inline constexpr int kMaxGrammarDepth = 200;

// Thrown when a sentence nests deeper than its bound. It ends the parse of
// the sentence and reaches the sentence's error trap, which reports what()
// (not "I don't understand this sentence.": the user learns why) and stops
// the run.
class DepthLimitError : public core::LimitError {
 public:
  DepthLimitError() : core::LimitError("The sentence is nested too deeply.") {}
};

// The depth count of one reading of a sentence. Not copyable: every guard
// of one reading shares it.
class DepthBudget {
 public:
  explicit DepthBudget(int limit = kMaxGrammarDepth) : limit_(limit) {}
  DepthBudget(const DepthBudget&) = delete;
  DepthBudget& operator=(const DepthBudget&) = delete;

  int depth() const { return depth_; }
  int limit() const { return limit_; }

 private:
  friend class DepthGuard;
  int depth_ = 0;
  int limit_;
};

// One level of a recursive rule, held for the rule's extent.
// Throws DepthLimitError when the budget's limit would be passed; the depth
// is restored when the guard ends, also on an exception.
class DepthGuard {
 public:
  explicit DepthGuard(DepthBudget& b) : b_(b) {
    if (b_.depth_ >= b_.limit_) [[unlikely]] too_deep();
    ++b_.depth_;
  }
  ~DepthGuard() { --b_.depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  // The throw kept out of line, so that the guard itself is a compare and
  // an add wherever it is made (every level of every conversion and writer).
  [[noreturn, gnu::cold, gnu::noinline]] static void too_deep() { throw DepthLimitError(); }

  DepthBudget& b_;
};

}  // namespace velmor::grammar
