// The program against a peer on a plain socket: the exact bytes of the
// messages it sends in each framing, and answers going back to the session
// the question came from.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogue_loop/peer_channel.h"
#include "program_state/fact_stores.h"
#include "support/peer_fixture.h"

namespace velmor {
namespace {

using testing::DialogueSession;
using testing::pump_until;
using testing::RawPeer;
using testing::RecordingReaction;

bool has_natural(DialogueSession& s) {
  return s.dialogue().session().contains<dialogue::inet_protocol>(
      [](const dialogue::inet_protocol& p) { return p.protocol == "natural"; });
}

std::size_t session_count(dialogue::PeerChannel& c) { return c.sessions().count<dialogue::sock>(); }

struct WireCase {
  const char* name;
  msg::Framing framing;
  // The bytes of one message, as the wire format gives them.
  std::string (*frame)(std::string_view);
};

std::string null_terminated(std::string_view text) { return std::string(text) + '\0'; }
std::string unpacked(std::string_view text) { return std::string(text); }

// A program listening in the given framing that lets its peer run texts as
// dialogue, and answers the questions of the tests, with one peer connected.
struct AnsweringServer {
  explicit AnsweringServer(msg::Framing f) {
    testing::set_framing(s, f);
    testing::answer_as_the_reaction_will(r);
    s.dialogue().set_reaction(r);
    channel().set_allow_peer_dialogue(true);
    EXPECT_TRUE(channel().inetmsg_open("server", "", 0));
  }
  dialogue::PeerChannel& channel() { return s.program().peer_channel; }
  // A new peer, once the server has accepted it.
  std::unique_ptr<RawPeer> connect() {
    const std::size_t before = session_count(channel());
    auto peer = std::make_unique<RawPeer>(channel().listen_port());
    EXPECT_TRUE(pump_until([&] { return session_count(channel()) == before + 1; }));
    return peer;
  }

  DialogueSession s;
  RecordingReaction r;
};

class PeerWire : public ::testing::TestWithParam<WireCase> {};

TEST_P(PeerWire, FixedMessagesLeaveByteForByte) {
  const WireCase& c = GetParam();
  AnsweringServer server(c.framing);
  DialogueSession& s = server.s;
  dialogue::PeerChannel& channel = server.channel();
  RecordingReaction& r = server.r;
  const std::unique_ptr<RawPeer> connected = server.connect();
  RawPeer& peer = *connected;

  s.run("#talk_to(\"remote_user\").");
  ASSERT_TRUE(channel.write(""));
  ASSERT_TRUE(channel.write("#inet_protocol(\"natural\")"));
  s.run("#talk_to(\"user\").");
  // The peer asks for dialogue, then asks two questions.
  ASSERT_TRUE(peer.send(c.frame("#inet_protocol(\"natural\")")));
  ASSERT_TRUE(pump_until([&] { return has_natural(s); }));
  ASSERT_TRUE(peer.send(c.frame("Is John tall?") + c.frame("Is Mary tall?")));

  const std::string expected = c.frame("#talk_to(\"remote_user\")") + c.frame("") +
                               c.frame("#inet_protocol(\"natural\")") + c.frame("#talk_to(\"user\")") +
                               c.frame("#msg(\"Yes\")") + c.frame("#msg(\"No\")");
  ASSERT_TRUE(pump_until([&] { return peer.received().size() >= expected.size(); }));
  EXPECT_EQ(peer.received(), expected);
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Is John tall?", "Is Mary tall?"}));
}

INSTANTIATE_TEST_SUITE_P(EachFraming, PeerWire,
                         ::testing::Values(WireCase{"packed", msg::Framing::packed, testing::packed_bytes},
                                           WireCase{"null_terminated", msg::Framing::null_terminated, null_terminated},
                                           WireCase{"unpacked", msg::Framing::unpacked, unpacked}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PeerWire, PackedFramesAreTheLengthTheMarkersAndTheText) {
  // The frame builder of these tests, against bytes written out by hand.
  EXPECT_EQ(testing::packed_bytes("Hi"), std::string("\0\0\0\x02REYALGSMHiMSGLAYER", 22));
  EXPECT_EQ(testing::packed_bytes(""), std::string("\0\0\0\0REYALGSMMSGLAYER", 20));
}

TEST(PeerWire, ASessionKeepsTheSendModeItWasAcceptedWith) {
  AnsweringServer server(msg::Framing::packed);
  const auto peer = server.connect();
  server.s.program().state.screen_settings.remove_all<state::send_packed_flag>();
  server.s.program().state.screen_settings.add(state::send_nullterminated_flag{});
  ASSERT_TRUE(server.channel().write("Hi"));
  ASSERT_TRUE(pump_until([&] { return peer->received().size() >= 22; }));
  EXPECT_EQ(peer->received(), std::string("\0\0\0\x02REYALGSMHiMSGLAYER", 22));
}

TEST(PeerWire, AnswersGoBackToTheSessionTheQuestionCameFrom) {
  AnsweringServer server(msg::Framing::null_terminated);
  dialogue::PeerChannel& channel = server.channel();
  const auto asker = server.connect();
  const auto newer = server.connect();

  ASSERT_TRUE(asker->send(std::string("#inet_protocol(\"natural\")\0Is John tall?\0", 40)));
  ASSERT_TRUE(pump_until([&] { return !asker->received().empty(); }));
  testing::settle();
  EXPECT_EQ(asker->received(), std::string("#msg(\"Yes\")\0", 12));
  EXPECT_EQ(newer->received(), "");
  // Outside a peer's run, what is sent goes to the newest session.
  ASSERT_TRUE(channel.write("hello"));
  ASSERT_TRUE(pump_until([&] { return !newer->received().empty(); }));
  EXPECT_EQ(newer->received(), std::string("hello\0", 6));
}

TEST(PeerWire, AQuestionArrivingDuringALocalRunIsAnsweredInItsOwnContext) {
  AnsweringServer server(msg::Framing::null_terminated);
  DialogueSession& s = server.s;
  RecordingReaction& r = server.r;
  auto answer = r.step;
  const std::unique_ptr<RawPeer> connected = server.connect();
  RawPeer& peer = *connected;
  ASSERT_TRUE(peer.send(std::string("#inet_protocol(\"natural\")\0", 26)));
  ASSERT_TRUE(pump_until([&] { return has_natural(s); }));
  // The peer's question arrives while the local run is at its first
  // sentence, and is handled there.
  r.step = [&](dialogue::Dialogue& d, std::size_t i, const std::string& text) {
    answer(d, i, text);
    if (text == "Tom is a man.") {
      ASSERT_TRUE(peer.send(std::string("Is John tall?\0", 14)));
      ASSERT_TRUE(pump_until([&] { return r.seen.size() == 2; }));
    }
  };
  s.run("Tom is a man. Bob is a man.");
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man.", "Is John tall?", "Bob is a man."}));
  EXPECT_EQ(s.err_pos(), 15);
  EXPECT_EQ(s.caret(), 14u);
  ASSERT_TRUE(pump_until([&] { return !peer.received().empty(); }));
  EXPECT_EQ(peer.received(), std::string("#msg(\"Yes\")\0", 12));
}

}  // namespace
}  // namespace velmor
