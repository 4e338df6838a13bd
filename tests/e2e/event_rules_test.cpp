// The user's ehandler rules, run by a timer tick of the Command bar and by
// a text from the peer.
#include <gtest/gtest.h>

#include "support/dialogue_harness.h"
#include "support/peer_fixture.h"

namespace velmor {
namespace {

using testing::DialogueSession;

constexpr std::string_view kEnd = "\nSet cursor in front of the sentence.";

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

// Rules that fail with an error stop their timer after three errors in a
// row, with one message saying so; a tick whose rules go through starts
// the count again.
TEST(EventRules, FaultyTimerRulesStopTheirTimer) {
  DialogueSession s;
  s.run("#timer_on(100000). John is bad. #ehandler(\"timer\", @N) if John is bad; #pw(2, @X).");
  gui::Window* bar = s.dialogue().command_bar();
  ASSERT_TRUE(bar->timerActive(1));
  const std::size_t before = s.messages().size();
  const auto tick = [&] { s.dialogue().command_bar()->send(gui::Event::timer(1)); };
  tick();
  tick();
  s.run("forget: John is bad.");
  tick();  // the rules fail without an error
  s.run("John is bad.");
  tick();
  tick();
  ASSERT_TRUE(bar->timerActive(1));
  const std::string error = "\nError in the timer rules: ";
  std::string m = s.messages().substr(before);
  std::size_t errors = 0;
  for (std::size_t at = m.find(error); at != std::string::npos; at = m.find(error, at + 1)) ++errors;
  EXPECT_EQ(errors, 4u) << m;
  EXPECT_EQ(m.find("is stopped"), std::string::npos) << m;
  tick();
  EXPECT_FALSE(bar->timerActive(1));
  m = s.messages().substr(before);
  EXPECT_TRUE(m.ends_with("\nTimer 1 is stopped: its rules failed 3 times in a row.")) << m;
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
  dialogue::PeerChannel& channel = s.program().peer_channel;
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
