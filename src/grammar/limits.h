// Named bounds for the recursions that input can drive (nested brackets,
// negations, clauses within clauses, stored terms), and the guard that keeps
// them.
#pragma once

#include <stdexcept>

namespace velmor::grammar {

// Deepest nesting of grammar rules (expressions, phrases, clauses) that one
// sentence may drive. Far above anything written by hand; low enough that
// the C++ stack of the continuation-passing readers never runs out.
inline constexpr int kMaxGrammarDepth = 200;

// Deepest nesting of a stored term that the decoder accepts.
inline constexpr int kMaxTermDepth = 1000;

// Thrown when a sentence nests deeper than its bound. The sentence's error
// trap reports what() and stops the run.
class DepthLimitError : public std::runtime_error {
 public:
  DepthLimitError() : std::runtime_error("The sentence is nested too deeply.") {}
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
    if (b_.depth_ >= b_.limit_) throw DepthLimitError();
    ++b_.depth_;
  }
  ~DepthGuard() { --b_.depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  DepthBudget& b_;
};

}  // namespace velmor::grammar
