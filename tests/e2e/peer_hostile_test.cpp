// The program as a server against hostile peers on plain sockets: broken
// frames, floods, half frames and many connections. Nothing crashes,
// nothing is run, and the program still answers its own user.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dialogue_loop/peer_channel.h"
#include "e2e/hostile_server.h"
#include "program_state/fact_stores.h"
#include "support/heap_in_use.h"
#include "support/peer_fixture.h"

namespace velmor {
namespace {

using namespace std::string_literals;

using testing::pump_until;
using testing::RawPeer;
using testing::Server;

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
}  // namespace
}  // namespace velmor
