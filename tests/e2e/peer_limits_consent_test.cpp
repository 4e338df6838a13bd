// The program as a server against peers that send oversized texts, that
// meet its message limit and listen address, or that ask to run their texts
// without the user's consent. Nothing is run that the user did not agree to.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue_loop/peer_channel.h"
#include "e2e/hostile_server.h"
#include "program_state/fact_stores.h"
#include "support/peer_fixture.h"

namespace velmor {
namespace {

using namespace std::string_literals;

using testing::pump_until;
using testing::RawPeer;
using testing::Server;

TEST(HostilePeer, AMebibyteTextIsShownCutAndHandledWhole) {
  Server server(msg::Framing::null_terminated);
  RawPeer peer(server.channel().listen_port());
  ASSERT_TRUE(pump_until([&] { return server.sessions() == 1; }));
  server.out.take();
  const std::string text(std::size_t{1} << 20, 'x');
  ASSERT_TRUE(peer.send(text + '\0'));
  ASSERT_TRUE(pump_until([&] { return server.received.size() == 1; }, 100));
  EXPECT_EQ(server.received.front(), text);
  const std::string shown = "\n12.0.0 " + std::string(dialogue::kShownTextBytes, 'x') + "... (1048576 characters)";
  EXPECT_EQ(server.out.take(), shown);
  // The message window lays out no line longer than that.
  std::istringstream lines(server.s.messages());
  std::size_t longest = 0;
  for (std::string line; std::getline(lines, line);) longest = std::max(longest, line.size());
  EXPECT_EQ(longest, shown.size() - 1);
  server.expect_it_answers_its_user();
}

// The message limit is a setting: a longer text closes its session, one at
// the limit is taken; a listen address of the settings is used when the
// open names none.
TEST(HostilePeer, TheMessageLimitAndTheListenAddressAreSettings) {
  Server server(msg::Framing::null_terminated);
  server.channel().inetmsg_close();
  server.s.program().state.screen_settings.add(state::inet_msg_limit{1000});
  ASSERT_TRUE(server.channel().inetmsg_open("server", "", 0));
  {
    RawPeer peer(server.channel().listen_port());
    ASSERT_TRUE(peer.send(std::string(1000, 'a') + '\0'));
    ASSERT_TRUE(pump_until([&] { return server.received.size() == 1; }));
    server.out.take();
    peer.send(std::string(1001, 'b') + '\0');
    ASSERT_TRUE(pump_until([&] { return server.sessions() == 0; }));
    EXPECT_EQ(server.out.take().substr(0, 40), "\nServer: e_error(msglay_errevreadpacked)");
  }
  server.channel().inetmsg_close();
  server.s.program().state.screen_settings.add(state::inet_address{"no address"});
  server.out.take();
  EXPECT_FALSE(server.channel().inetmsg_open("server", "", 0));
  EXPECT_EQ(server.out.take(), "\nNot able to listen: \"no address\" is not an address");
  EXPECT_TRUE(server.channel().inetmsg_open("server", "127.0.0.1", 0));
  EXPECT_EQ(server.received.size(), 1u);
}

TEST(HostilePeer, ANaturalProtocolWithoutConsentShowsTheTextsAndRunsNothing) {
  Server server(msg::Framing::null_terminated);
  RawPeer peer(server.channel().listen_port());
  ASSERT_TRUE(pump_until([&] { return server.sessions() == 1; }));
  server.out.take();
  server.s.dialogs.answerAsk(1);  // No
  ASSERT_TRUE(peer.send("#inet_protocol(\"natural\")\0"s));
  ASSERT_TRUE(pump_until([&] { return server.s.dialogs.pending() == 0; }));
  ASSERT_TRUE(peer.send("Forget everything.\0#inet_protocol(\"natural\")\0Tom is a fool.\0"s));
  ASSERT_TRUE(pump_until([&] { return server.out.all().find("Tom is a fool.") != std::string::npos; }));
  EXPECT_EQ(server.s.dialogs.asked().size(), 1u);  // asked once
  EXPECT_TRUE(server.reaction.seen.empty());
  EXPECT_TRUE(server.received.empty());
  EXPECT_FALSE(server.s.dialogue().session().contains<dialogue::inet_protocol>());
  EXPECT_EQ(server.out.take(), "\n12.0.0 #inet_protocol(\"natural\")\n" + std::string(dialogue::kNaturalRefused) +
                                   "\n12.0.0 Forget everything.\n12.0.0 #inet_protocol(\"natural\")\n" +
                                   std::string(dialogue::kNaturalRefused) + "\n12.0.0 Tom is a fool.");
  EXPECT_EQ(server.s.answers(), "Tom is a fool.");  // shown as chat
  // Nothing went back to the peer.
  testing::settle();
  EXPECT_EQ(peer.received(), "");
  server.expect_it_answers_its_user();
}

TEST(HostilePeer, ATalkToDirectiveFromThePeerMovesTheUsersSentencesOnlyWhenTheUserAgrees) {
  Server server(msg::Framing::null_terminated);
  RawPeer peer(server.channel().listen_port());
  ASSERT_TRUE(pump_until([&] { return server.sessions() == 1; }));
  server.s.dialogs.answerAsk(1);  // No
  ASSERT_TRUE(peer.send("#talk_to(\"remote_user\")\0"s));
  ASSERT_TRUE(pump_until([&] { return server.channel().peer_partner() == "remote_user"; }));
  EXPECT_EQ(server.s.dialogs.asked().size(), 1u);
  server.expect_it_answers_its_user();
  testing::settle();
  EXPECT_EQ(peer.received(), "");
  EXPECT_FALSE(server.s.dialogue().session().contains<dialogue::talk_to>());
  // Asked once a connection.
  ASSERT_TRUE(peer.send("#talk_to(\"user\")\0#talk_to(\"remote_user\")\0Hi.\0"s));
  ASSERT_TRUE(pump_until([&] { return server.s.answers() == "Hi."; }));
  EXPECT_EQ(server.s.dialogs.asked().size(), 1u);

  // A new peer, and a user who agrees: the user's sentences go to it, until
  // its chat ends.
  peer.close();
  ASSERT_TRUE(pump_until([&] { return server.sessions() == 0; }));
  RawPeer next(server.channel().listen_port());
  ASSERT_TRUE(pump_until([&] { return server.sessions() == 1; }));
  server.s.dialogs.answerAsk(0);  // Yes
  ASSERT_TRUE(next.send("#talk_to(\"remote_user\")\0"s));
  ASSERT_TRUE(pump_until([&] { return server.s.dialogue().session().contains<dialogue::talk_to>(); }));
  server.s.run("Hello.");
  ASSERT_TRUE(pump_until([&] { return next.received() == "Hello.\0"s; }));
  ASSERT_TRUE(next.send("#talk_to(\"user\")\0"s));
  ASSERT_TRUE(pump_until([&] { return server.channel().peer_partner() == "user"; }));
  server.expect_it_answers_its_user();
}

}  // namespace
}  // namespace velmor
