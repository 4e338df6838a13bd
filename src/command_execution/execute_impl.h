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

}  // namespace velmor::exec
