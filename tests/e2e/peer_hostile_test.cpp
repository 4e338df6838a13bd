// The program as a server against hostile peers on plain sockets: broken
// and oversized frames, floods, half frames, many connections, and a peer
// that asks to run its texts without the user's consent. Nothing crashes,
// nothing is run, and the program still answers its own user.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue_loop/peer_channel.h"
#include "program_state/fact_stores.h"
#include "support/heap_in_use.h"
#include "support/peer_fixture.h"

namespace velmor {
namespace {

using namespace std::string_literals;

using testing::pump_until;
using testing::RawPeer;

// A program listening in the given framing, with a reaction that records
// what it is given to run and what reaches the user's ehandler rules.
struct Server : testing::PeerSide {
  explicit Server(msg::Framing f) : PeerSide(f, {12, 0, 0}) {
    reaction.received = [this](dialogue::Dialogue&, const std::string& text) {
      received.push_back(text);
      return true;
    };
    EXPECT_TRUE(channel().inetmsg_open("server", "", 0));
  }
  // The program's own user is still answered.
  void expect_it_answers_its_user() {
    const std::size_t before = reaction.seen.size();
    s.run("Tom is a man.");
    ASSERT_EQ(reaction.seen.size(), before + 1);
    EXPECT_EQ(reaction.seen.back().text, "Tom is a man.");
  }

  std::vector<std::string> received;
};

struct BadStream {
  const char* name;
  msg::Framing framing;
  std::string bytes;
  // The lines the server writes for it.
  std::string log;
};

class HostileStream : public ::testing::TestWithParam<BadStream> {};

TEST_P(HostileStream, ClosesTheSessionWithAMessageAndDeliversNothing) {
  const BadStream& c = GetParam();
  Server server(c.framing);
  RawPeer peer(server.channel().listen_port());
  ASSERT_TRUE(pump_until([&] { return server.sessions() == 1; }));
  server.out.take();
  peer.send(c.bytes);  // may break off when the server closes the session
  ASSERT_TRUE(pump_until([&] { return server.sessions() == 0; }));
  const std::string log = server.out.take();
  EXPECT_EQ(log.substr(0, c.log.size()), c.log);
  EXPECT_TRUE(server.received.empty());
  EXPECT_TRUE(server.reaction.seen.empty());
  server.expect_it_answers_its_user();
}

INSTANTIATE_TEST_SUITE_P(
    Streams, HostileStream,
    ::testing::Values(
        // A header that claims 4 GiB: refused at the header, not waited for.
        BadStream{"four_gib_length", msg::Framing::packed, std::string("\xFF\xFF\xFF\xFFREYALGSMabc", 15),
                  "\nServer: e_error(msglay_errevreadpacked)\nServer: e_close(msglay_error(0,0))\n"},
        BadStream{"garbage", msg::Framing::packed, std::string("\0\0\0\x02XEYALGSMHiMSGLAYER", 22),
                  "\nServer: e_error(msglay_errevreadpacked)\nServer: e_close(msglay_error(0,0))\n"},
        BadStream{"text_without_end", msg::Framing::null_terminated, std::string((1 << 20) + 10, 'x'),
                  "\nServer: e_error(msglay_errevreadpacked)\nServer: e_close(msglay_error(0,0))\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostilePeer, AHalfFrameThenACloseDeliversNothing) {
  Server server(msg::Framing::packed);
  {
    RawPeer peer(server.channel().listen_port());
    ASSERT_TRUE(pump_until([&] { return server.sessions() == 1; }));
    server.out.take();
    ASSERT_TRUE(peer.send(std::string("\0\0\0\x0AREYALGSMabc", 15)));
  }
  ASSERT_TRUE(pump_until([&] { return server.sessions() == 0; }));
  EXPECT_EQ(server.out.take(), "\nServer: e_close(msglay_incoming)");
  EXPECT_TRUE(server.received.empty());
  server.expect_it_answers_its_user();
}

TEST(HostilePeer, AFloodOfSmallFramesEachReachesTheRulesAndNothingRuns) {
  Server server(msg::Framing::null_terminated);
  RawPeer peer(server.channel().listen_port());
  ASSERT_TRUE(pump_until([&] { return server.sessions() == 1; }));
  std::string flood;
  for (int i = 0; i < 10000; ++i) flood += "Tom is a man.\0"s;
  server.received.reserve(10000);
  const std::size_t heap_before = testing::heap_in_use();
  ASSERT_TRUE(peer.send(flood));
  ASSERT_TRUE(pump_until([&] { return server.received.size() == 10000; }, 5000)) << server.received.size();
  // What stays is the test's own record of the texts and lines (some
  // 1 MiB), not the flood: the message window keeps its last lines.
  EXPECT_LT(testing::heap_in_use() - std::min(heap_before, testing::heap_in_use()), std::size_t{4} << 20);
  EXPECT_EQ(server.received.front(), "Tom is a man.");
  EXPECT_TRUE(server.reaction.seen.empty());
  server.expect_it_answers_its_user();
}

TEST(HostilePeer, AHundredConnectsAndDisconnectsLeaveNoSessionAndTheServerListening) {
  Server server(msg::Framing::packed);
  for (int i = 0; i < 100; ++i) {
    RawPeer peer(server.channel().listen_port());
    ASSERT_TRUE(pump_until([&] { return server.sessions() == 1; })) << i;
    peer.close();
    ASSERT_TRUE(pump_until([&] { return server.sessions() == 0; })) << i;
  }
  RawPeer last(server.channel().listen_port());
  ASSERT_TRUE(last.send(testing::packed_bytes("hello")));
  ASSERT_TRUE(pump_until([&] { return server.received.size() == 1; }));
  EXPECT_EQ(server.received.front(), "hello");
  server.expect_it_answers_its_user();
}

// Sixteen connections that say nothing fill the server; once they have
// been idle for the stall time (a setting), another program that connects
// is served, in place of the idlest.
TEST(HostilePeer, SixteenIdleSessionsDoNotLockOutAGenuinePeer) {
  Server server(msg::Framing::null_terminated);
  server.channel().inetmsg_close();
  server.s.program().state.screen_settings.add(state::inet_stall{100});
  ASSERT_TRUE(server.channel().inetmsg_open("server", "", 0));
  const int port = server.channel().listen_port();
  std::vector<std::unique_ptr<RawPeer>> idle;
  for (int i = 0; i < 16; ++i) idle.push_back(std::make_unique<RawPeer>(port));
  ASSERT_TRUE(pump_until([&] { return server.sessions() == 16; }));
  QTest::qWait(200);  // they fall idle

  testing::PeerSide genuine(msg::Framing::null_terminated);
  ASSERT_TRUE(genuine.channel().inetmsg_open("client", "127.0.0.1", port));
  ASSERT_TRUE(pump_until([&] { return genuine.out.all().find("e_connect") != std::string::npos; }));
  ASSERT_TRUE(genuine.channel().write("Hello from a peer."));
  ASSERT_TRUE(pump_until([&] { return server.received.size() == 1; }));
  EXPECT_EQ(server.received.front(), "Hello from a peer.");
  EXPECT_EQ(server.sessions(), 16u);
  EXPECT_NE(server.out.all().find(" ms while the server was full and a new peer came"), std::string::npos)
      << server.out.all();
  server.expect_it_answers_its_user();
}

// A text of 1 MiB reaches the rules whole, is shown cut to a readable
// length with its size, and is handled within a few rounds of the event
// loop.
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
