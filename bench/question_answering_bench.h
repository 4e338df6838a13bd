// What the sides of the question-answering benchmark share: the program
// with its answerer (made in question_answering_setup.cpp, its facts stored
// by question_answering_ours.cpp) and the measures.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace velmor::core {
class OutputRouter;
}  // namespace velmor::core
namespace velmor::qa {
class QuestionAnswering;
}  // namespace velmor::qa
namespace velmor::shell {
class Program;
}  // namespace velmor::shell

// The constant of a walk over n facts: microseconds per fact.
inline void per_fact(benchmark::State& state, double seconds, int n) {
  state.counters["us_per_fact"] = seconds / n * 1e6;
}

// The program headless in a fresh folder, with an engine and the answerer.
class Bench {
  struct Parts;
  std::unique_ptr<Parts> parts_;

 public:
  Bench();
  ~Bench();
  // Stores the statement written as `s` in chain "general".
  void store(const std::string& s);
  // Commits what store() wrote, as the program does once a run ends and
  // before the user's next question, and lets the window's own events
  // through: the answers are timed, not the store or the window.
  void stored();

  velmor::shell::Program& program;
  velmor::qa::QuestionAnswering& qa;
  // The program's output router.
  velmor::core::OutputRouter& output;
};
