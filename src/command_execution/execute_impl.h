// Small scoped guards of command execution, shared by its files.
#pragma once

#include "dialogue_loop/dialogue.h"
#include "knowledge_base/engine_term.h"

namespace velmor::exec {

// Closes the answer stream on every exit of its scope.
class AnswerStreamClose {
 public:
  explicit AnswerStreamClose(dialogue::Dialogue& d) : d_(d) {}
  ~AnswerStreamClose() { d_.close_ansstream(); }
  AnswerStreamClose(const AnswerStreamClose&) = delete;
  AnswerStreamClose& operator=(const AnswerStreamClose&) = delete;

 private:
  dialogue::Dialogue& d_;
};

// Releases every engine term made in its scope on every exit (what the
// proofs committed stays); the proofs of the scope must end before it.
class HeapScope {
 public:
  explicit HeapScope(kb::Heap& h) : h_(h), mark_(h.mark()) {}
  ~HeapScope() { h_.release(mark_); }
  HeapScope(const HeapScope&) = delete;
  HeapScope& operator=(const HeapScope&) = delete;

 private:
  kb::Heap& h_;
  kb::Heap::Mark mark_;
};

}  // namespace velmor::exec
