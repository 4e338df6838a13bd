// The reaction's tests: the real program through GO, with stand-ins for the
// question answering and the execution of orders, and a look into the
// knowledge base and the session facts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grammar/sentence_term.h"
#include "knowledge_base/kb_store.h"
#include "reaction/reaction.h"
#include "support/dialogue_harness.h"

namespace velmor::testing {

// Answers every question with `answer` and records what it was asked.
class FakeQuestions : public reaction::QuestionAnswering {
 public:
  bool answer = true;
  std::vector<std::string> asked;
  std::vector<std::string> about;
  // Defined in reaction_fixture.cpp, so that the stand-ins' tables and the
  // sentence-term writer are compiled once.
  bool query_kb(dialogue::Dialogue&, const grammar::sent& q) override;
  void know_about(dialogue::Dialogue& d, const grammar::nounp1& np) override;
};

// Executes each order by the test's step; the reply is the step's.
class FakeExecution : public reaction::OrderExecution {
 public:
  std::function<std::string(dialogue::Dialogue&, const grammar::sent&)> step;
  std::vector<std::string> executed;
  std::string execute(dialogue::Dialogue& d, const grammar::sent& s) override;
};

// Compiles `body` into chain `name`.
inline std::string compile(std::string_view name, std::string_view body) {
  return "block: \"compile to\" \"" + std::string(name) + "\". " + std::string(body) + " end block: \"compile\". ";
}

// What `chain` holds: "c" for a clause, "s" for a recorded step.
inline std::string chain_shape(DialogueSession& s, std::string_view chain) {
  std::string out;
  for (auto at = s.program().kb.chain_first(chain); at; at = s.program().kb.chain_next(*at)) {
    const auto e = s.program().kb.element(*at);
    out += e.clause ? "c" : e.step ? "s" : "?";
  }
  return out;
}

// The run state that every run and telling pushes and must pop again.
inline std::string run_state(DialogueSession& s) {
  const dialogue::SessionState& f = s.dialogue().session();
  return "cur_chain " + std::to_string(f.count<dialogue::cur_chain>()) + ", run_chain_flag " +
         std::to_string(f.count<dialogue::run_chain_flag>()) + ", tell_flag " +
         std::to_string(f.count<dialogue::tell_flag>()) + ", cpos " + std::to_string(f.count<dialogue::cpos>());
}
inline const std::string kNoRunState = "cur_chain 0, run_chain_flag 0, tell_flag 0, cpos 0";

// The error boxes shown so far.
inline std::vector<std::string> errors(DialogueSession& s) {
  std::vector<std::string> out;
  for (const gui::Question& q : s.dialogs.asked())
    if (q.kind == gui::QuestionKind::Error) out.push_back(q.text);
  return out;
}

// How many times the last run told " Break." in the message window.
inline std::size_t breaks(DialogueSession& s) {
  const std::string& m = s.run_messages();
  std::size_t n = 0;
  for (std::size_t at = m.find("\n Break."); at != std::string::npos; at = m.find("\n Break.", at + 1)) ++n;
  return n;
}

}  // namespace velmor::testing
