// Runs that involve the peer: forwarding while talking to a remote partner,
// and a peer's text run nested inside a local run.
#include <gtest/gtest.h>

#include "support/dialogue_harness.h"
#include "platform_layer/core/runtime_error.h"
#include "support/recording_reaction.h"

namespace velmor {
namespace {

using testing::DialogueSession;
using testing::RecordingReaction;

class FakePeer : public dialogue::PeerLink {
 public:
  bool connected = true;
  std::vector<std::string> sent;
  bool write(std::string_view text) override {
    if (!connected) return false;
    sent.emplace_back(text);
    return true;
  }
};

TEST(PeerRun, TalkingToARemotePartnerForwardsSentencesAsCut) {
  DialogueSession s;
  RecordingReaction r;
  FakePeer peer;
  s.dialogue().set_reaction(r);
  s.dialogue().set_peer(peer);
  s.run("Tom is a man. #talk_to(\"remote_user\"). % local comment. Ann is a woman.\nis it?");
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man."}));
  EXPECT_EQ(peer.sent,
            (std::vector<std::string>{"#talk_to(\"remote_user\")", " Ann is a woman.", "\nis it?"}));
  EXPECT_EQ(s.err_pos(), 1);  // forwarded sentences leave the caret where processing was
  // Back to local talk: the peer is told, and sentences run here again.
  peer.sent.clear();
  s.run("#talk_to(\"user\"). Tom is a man.");
  EXPECT_EQ(peer.sent, (std::vector<std::string>{"#talk_to(\"user\")"}));
  EXPECT_EQ(r.texts().size(), 2u);
  // A peer that went away: the run stops at the sentence with a message.
  s.run("#talk_to(\"remote_machine\"). Tom is a man.");
  peer.connected = false;
  s.run("Tom is a man. Ann is a woman.", 0);
  EXPECT_EQ(s.run_messages(), "\nNot connected.");
  EXPECT_EQ(s.caret(), 0u);
}

TEST(PeerRun, ANestedPeerRunLeavesTheLocalRunItsTextCursorAndCaret) {
  DialogueSession s;
  RecordingReaction r;
  FakePeer peer;
  std::optional<std::string> inner_stream;
  r.step = [&](dialogue::Dialogue& d, std::size_t i, const std::string&) {
    if (i == 0) {
      // A text from the peer arrives while the local run is at its first
      // sentence; its last sentence does not parse.
      d.inet_dialogue("Ann is a woman. #f(1) x.");
      inner_stream = d.stream_str();
    }
  };
  s.dialogue().set_reaction(r);
  s.dialogue().set_peer(peer);
  s.run("Tom is a man. Bob is a man.");
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man.", "Ann is a woman.", "Bob is a man."}));
  EXPECT_EQ(s.err_pos(), 15);
  EXPECT_EQ(s.caret(), 14u);
  EXPECT_EQ(inner_stream, std::string());  // back in the local run's answer stream
  EXPECT_EQ(s.dialogue().session().count<dialogue::stream_type>(), 0u);
}

TEST(PeerRun, APeerRunOpensNoDialogsOnThisSide) {
  DialogueSession s;
  FakePeer peer;
  s.dialogue().set_peer(peer);
  RecordingReaction r;
  r.step = [](dialogue::Dialogue&, std::size_t, const std::string&) {
    throw core::RuntimeError(1040, "Free variable in an expression.");
  };
  s.dialogue().set_reaction(r);
  s.dialogue().inet_dialogue("Tom is a blorf. ");
  s.dialogue().inet_dialogue("Tom is a man.");
  EXPECT_TRUE(s.dialogs.asked().empty());
  EXPECT_NE(s.messages().find("Unknown word: blorf"), std::string::npos) << s.messages();
  // The unknown word and the error go back to the peer as messages.
  EXPECT_EQ(peer.sent, (std::vector<std::string>{"#msg(\"Unknown word: blorf\")",
                                                 "#msg(\"Free variable in an expression.\")"}));
  EXPECT_FALSE(s.dialogue().session().contains<dialogue::pos>());
}

}  // namespace
}  // namespace velmor
