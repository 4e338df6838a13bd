// What the reaction does with each kind of sentence that is no plain
// statement or question: orders without a mood, there-is statements, and
// commands whose quoted keyword or command word has no reaction.
#include "support/dialogue_harness.h"

namespace velmor::testing {
namespace {

constexpr std::string_view kEnd = "\nSet cursor in front of the sentence.";
constexpr std::string_view kNoReaction = "\n No reaction for this sentence.";

TEST(SentenceKinds, OrdersAndThereIsStatements) {
  DialogueSession s;
  const struct {
    const char* text;
    const char* messages;
  } cases[] = {
      // An order has no mood: "!" changes nothing, and an order that no
      // rule carries out gets the fallback.
      {"Open the door!", "\nNow I can't execute this action."},
      {"Turn on the trace. Turn off trace.", "\nOK.\nOK."},
      {"There is a book on the table!", "\nAccepted."},
      {"Is there a book on the table? Is there a pen on the table?", "\n Yes.\n No."},
  };
  for (const auto& c : cases) {
    s.run(c.text);
    EXPECT_EQ(s.run_messages(), c.messages + std::string(kEnd)) << c.text;
  }
}

// Quoted block keywords are compared exactly, and "remember sentence" is
// read but has no reaction: the run stops there, before the statement
// after it.
TEST(SentenceKinds, CommandsWithoutReactionStopTheRun) {
  for (const char* command : {"start block: \"Chapter\"; \"x\"; John is a boy.",
                              "start block: \"Cycle\"; \"@i\"; \"1\"; \"1\"; @I < 3.",
                              "start block: \"If\"; John is tall.", "block: \"Subroutine\" \"x\".",
                              "remember sentence: John is a man if John is a boy."}) {
    DialogueSession s;
    s.run(std::string(command) + " Bob is tall.");
    EXPECT_EQ(s.run_messages(), kNoReaction) << command;
    EXPECT_EQ(s.err_pos(), 1) << command;
  }
}

}  // namespace
}  // namespace velmor::testing
