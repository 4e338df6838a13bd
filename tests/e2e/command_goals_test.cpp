// The command verbs standing as goals in the body of a rule, carried out
// when the rule's action is ordered, with the messages of the typed
// commands; and the user's ehandler rules run by a timer tick of the
// Command bar and by a text from the peer.
#include <gtest/gtest.h>

#include "support/dialogue_harness.h"
#include "support/peer_fixture.h"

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

// ---- The user's ehandler rules -----------------------------------------------------------

// The goal the user's rules are written for; the knowledge base shows what
// they did.
TEST(EventRules, ATimerTickProvesTheUsersRuleOnce) {
  DialogueSession s;
  s.run("#ehandler(\"timer\", 7) if remember: Ann is kind.");
  gui::Window* bar = s.dialogue().command_bar();
  ASSERT_NE(bar, nullptr);
  const std::size_t before = s.messages().size();
  bar->send(gui::Event::timer(7));
  EXPECT_EQ(s.messages().substr(before), "\nAccepted.");
  // Another timer has no rule: nothing happens, and nothing is written.
  bar->send(gui::Event::timer(8));
  EXPECT_EQ(s.messages().substr(before), "\nAccepted.");
  s.run("Is Ann kind?");
  EXPECT_EQ(s.run_messages(), "\n Yes." + std::string(kEnd));
}

// Only the first solution counts: a rule with two proofs acts once.
TEST(EventRules, OnlyTheFirstSolutionIsTaken) {
  DialogueSession s;
  s.run("Tom is rich. Bob is rich. #ehandler(\"timer\", @N) if @X is rich; write: @X is kind.");
  const std::size_t before = s.messages().size();
  s.dialogue().command_bar()->send(gui::Event::timer(3));
  EXPECT_EQ(s.messages().substr(before), "\n TOM is kind.");
}

TEST(EventRules, WithoutRulesATickDoesNothing) {
  DialogueSession s;
  s.run("John is tall.");
  const std::size_t before = s.messages().size();
  s.dialogue().command_bar()->send(gui::Event::timer(1));
  s.dialogue().command_bar()->send(gui::Event::timer(1));
  EXPECT_EQ(s.messages().substr(before), "");
}

// A text from a peer that is no channel command, no chat and no dialogue
// goes to the user's rules with "str".
TEST(EventRules, APeersTextReachesTheUsersRule) {
  DialogueSession s;
  testing::set_framing(s, msg::Framing::null_terminated);
  s.run("#ehandler(\"str\", @T) if remember: the peer is polite.");
  dialogue::PeerChannel& channel = s.program().peer_channel();
  ASSERT_TRUE(channel.inetmsg_open("server", "", 0));
  testing::RawPeer peer(channel.listen_port());
  ASSERT_TRUE(peer.send(std::string("hello there\0", 12)));
  ASSERT_TRUE(testing::pump_until([&] { return s.messages().find("Accepted.") != std::string::npos; }));
  EXPECT_NE(s.messages().find("hello there"), std::string::npos);
  s.run("Is the peer polite?");
  EXPECT_EQ(s.run_messages(), "\n Yes." + std::string(kEnd));
}

}  // namespace
}  // namespace velmor
