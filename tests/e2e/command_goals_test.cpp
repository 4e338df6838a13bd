// The command verbs standing as goals in the body of a rule, carried out
// when the rule's action is ordered, with the messages of the typed
// commands.
#include <gtest/gtest.h>

#include "support/dialogue_harness.h"

namespace velmor {
namespace {

using testing::DialogueSession;

constexpr std::string_view kEnd = "\nSet cursor in front of the sentence.";

struct GoalCase {
  const char* name;
  // Stored first; its messages are not looked at.
  const char* setup;
  const char* run;
  // The run's messages, without the closing line.
  const char* messages;
};

class CommandGoal : public ::testing::TestWithParam<GoalCase> {};

TEST_P(CommandGoal, IsCarriedOutWhenTheRuleIsProved) {
  const GoalCase& c = GetParam();
  DialogueSession s;
  s.run(c.setup);
  s.run(c.run);
  EXPECT_EQ(s.run_messages(), std::string(c.messages) + std::string(kEnd));
}

INSTANTIATE_TEST_SUITE_P(
    Verbs, CommandGoal,
    ::testing::Values(
        // Remembering twice stores two copies.
        GoalCase{"remember", "praise Ann if remember: Ann is kind.", "Praise Ann. Praise Ann. Is Ann kind?",
                 "\nAccepted.\nAccepted.\n Yes."},
        // Forget deletes every copy of the fact, and never a rule with that
        // head; with nothing left it deletes none.
        GoalCase{"forget",
                 "Ann is kind. remember: Ann is kind. Ann is kind if Ann is rich. blame Ann if forget: Ann is kind.",
                 "Blame Ann. Is Ann kind? Blame Ann. Ann is rich. Is Ann kind?",
                 "\nDeleted 2.\n No.\nDeleted 0.\nAccepted.\n Yes."},
        GoalCase{"write", "greet Ann if write: Ann is kind.", "Greet Ann.", "\n ANN is kind."},
        GoalCase{"assignment", "variables: \"real\" \"@N\". count the dogs if @N := @N + 1.",
                 "Count the dogs. Count the dogs. write: dogs are @N.", "\n dogs are 2."},
        GoalCase{"run",
                 "block: \"compile to\" \"greeting\". write: visitors are welcome. end block: \"compile\". "
                 "greet visitors if run: \"greeting\".",
                 "Greet visitors.", "\n visitors are welcome."},
        GoalCase{"behavior",
                 "block: \"compile to\" \"greeting\". write: visitors are welcome. end block: \"compile\". "
                 "greet visitors if behavior: \"on\" \"greeting\".",
                 "Greet visitors.", "\n visitors are welcome."},
        // Commands that only the typed dialogue carries out fail as goals, and
        // so does a run of something that is not a chain's name.
        GoalCase{"other verbs fail",
                 "paint it if use chapter: \"intro\". sing it if call: \"sub\". wash it if run: 3.",
                 "Paint it. Sing it. Wash it.",
                 "\nNow I can't execute this action.\nNow I can't execute this action.\nNow I can't execute "
                 "this action."}),
    [](const ::testing::TestParamInfo<GoalCase>& i) {
      std::string n = i.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// The table of contents goes to the answer stream, without the "OK." that
// the typed command writes after it.
TEST(CommandGoals, ContentsWritesTheTableOnly) {
  DialogueSession s;
  s.run("start block: \"chapter\"; \"intro\"; John is a boy.\n"
        "start block: \"chapter\"; \"sub\"; Mary is a girl.\n"
        "end block: \"chapter\"; \"sub\".\n"
        "end block: \"chapter\"; \"intro\".\n"
        "Show the chapters if contents: \"intro\".");
  s.run("Show the chapters.");
  EXPECT_EQ(s.answer_file(), "\n     JOHN is boy.\n       MARY is girl.");
  EXPECT_EQ(s.run_messages(), std::string(kEnd));
}

// A variable of the rule bound by the proof is remembered as its value; an
// unbound one as a variable that matches anything when forgotten.
TEST(CommandGoals, RememberAndForgetTakeTheProofsBindings) {
  DialogueSession s;
  s.run("Tom is rich. praise the people if @X is rich; remember: @X is kind.");
  s.run("Praise the people. Is Tom kind? Is Ann kind?");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\n Yes.\n No." + std::string(kEnd));
  s.run("Bob is kind. blame the people if forget: @Y is kind.");
  s.run("Blame the people. Is Tom kind? Is Bob kind?");
  EXPECT_EQ(s.run_messages(), "\nDeleted 2.\n No.\n No." + std::string(kEnd));
}

}  // namespace
}  // namespace velmor
