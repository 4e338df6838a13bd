// The real program, headless, with question answering behind its dialogue:
// an inference engine over the program's knowledge base and semantics, the
// English writers over its dictionary, and a small reaction that does what
// the sentence reaction does with the sentences these tests type: a
// statement is stored in chain "general" as a fact (" Accepted."), a rule
// with its body, a yes/no question gives " Yes." or " No.", "What do you
// know about X?" lists what is known, any other question is answered (or
// " I don't know."), and "Calculate #f(@X); ..." folds the goal after it.
//
//   AnsweringSession s;
//   s.run("John likes Mary. Whom does John like?");
//   EXPECT_EQ(s.answer_file(), " John likes Mary.\n");
//
// A test that calls the parts includes their headers.
#pragma once

#include <memory>
#include <string>

#include "support/dialogue_harness.h"

namespace velmor::grammar {
struct sent;
class DictionaryForms;
}  // namespace velmor::grammar
namespace velmor::kb {
class Engine;
}  // namespace velmor::kb
namespace velmor::english {
class EnglishWriter;
}  // namespace velmor::english
namespace velmor::qa {
class QuestionAnswering;
}  // namespace velmor::qa

namespace velmor::testing {

class AnsweringSession : public DialogueSession {
  // The engine, the writers, question answering and the reaction over
  // them, made after the program and gone before it.
  struct Parts;
  std::unique_ptr<Parts> parts_;

 public:
  AnsweringSession();
  ~AnsweringSession();

  void short_answers(bool on);
  void add_answers(bool on);
  // The sentence term of a typed sentence, as the dialogue reads it (the
  // sentence is read by a run that does nothing with it).
  grammar::sent parse(const std::string& text);

  kb::Engine& engine;
  grammar::DictionaryForms& forms;
  english::EnglishWriter& writer;
  qa::QuestionAnswering& qa;
};

}  // namespace velmor::testing
