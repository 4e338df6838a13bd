// Two instances of the program talking over loopback in one test process:
// connecting, chat, questions answered for the peer, the exact log lines of
// both sides, and disconnecting; in each framing.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "dialogue_loop/peer_channel.h"
#include "program_state/fact_stores.h"
#include "support/peer_fixture.h"

namespace velmor {
namespace {

using testing::pump_until;

using Side = testing::PeerSide;

class PeerScenario : public ::testing::TestWithParam<msg::Framing> {};

TEST_P(PeerScenario, ChatQuestionsAndAnswersWithTheLogOfBothSides) {
  Side server(GetParam()), client(GetParam());
  testing::answer_as_the_reaction_will(server.reaction);
  server.channel().set_allow_peer_dialogue(true);
  // The server's user does not chat back: the client's sentences are shown
  // there, and the user's own sentences stay.
  server.s.dialogs.answerAsk(1);

  // Connect.
  ASSERT_TRUE(server.channel().inetmsg_open("server", "", 0));
  ASSERT_TRUE(client.channel().inetmsg_open("client", "127.0.0.1", server.channel().listen_port()));
  ASSERT_TRUE(pump_until([&] { return server.channel().sessions().contains<dialogue::sock>() && client.out.all().find("e_connect") != std::string::npos; }));
  EXPECT_EQ(server.out.take(), "\nListening...\nServer: e_connect(2)");
  EXPECT_EQ(client.out.take(), "\nConnecting...\nClient: e_connect(1)");

  // Each step waits until the other side has what was sent, so that no two
  // texts share a read (unpacked framing would show them as one).
  auto step = [&](Side& from, Side& to, const std::string& text, const std::string& last_arrival) {
    from.s.run(text);
    ASSERT_TRUE(pump_until([&] { return to.out.all().find(last_arrival) != std::string::npos; })) << last_arrival;
    testing::settle();
  };

  // The client talks to the server's user: its sentences are chat there.
  step(client, server, "#talk_to(\"remote_user\").", "#talk_to(\"remote_user\")");
  step(client, server, "Hello Ann.", "9.5.7 Hello Ann.");
  EXPECT_EQ(client.out.take(),
            "\nWrite: #talk_to(\"remote_user\")\nTalk to remote_user.\nSet cursor in front of the sentence."
            "\nWrite: Hello Ann.\nSet cursor in front of the sentence.");
  EXPECT_EQ(server.out.take(), "\n9.5.7 #talk_to(\"remote_user\")\n9.5.7 Hello Ann.");
  EXPECT_EQ(server.s.answers(), "Hello Ann.");
  EXPECT_TRUE(server.reaction.seen.empty());
  // The chat changed what the server shows, not where its user's sentences
  // go: the user was asked and said no.
  EXPECT_EQ(server.s.dialogs.pending(), 0u);
  EXPECT_FALSE(server.s.dialogue().session().contains<dialogue::talk_to>());

  // The client asks for the natural protocol (as its built-in will) and
  // talks to the machine: its questions are answered for it.
  ASSERT_TRUE(client.channel().write("#inet_protocol(\"natural\")"));
  ASSERT_TRUE(pump_until([&] { return server.out.all().find("#inet_protocol") != std::string::npos; }));
  step(client, server, "#talk_to(\"user\").", "#talk_to(\"user\")");
  step(client, server, "#talk_to(\"remote_machine\").", "#inet_protocol");
  step(client, server, "Is John tall?", "#msg(\"Yes\")");
  ASSERT_TRUE(pump_until([&] { return client.out.all().find("\nYes") != std::string::npos; }));
  step(client, server, "Is Mary tall?", "#msg(\"No\")");
  ASSERT_TRUE(pump_until([&] { return client.out.all().find("\nNo") != std::string::npos; }));
  step(client, server, "Who is tall?", "Write: Ann is tall.");
  ASSERT_TRUE(pump_until([&] { return client.out.all().find("Ann is tall.") != std::string::npos; }));
  EXPECT_EQ(server.reaction.texts(), (std::vector<std::string>{"Is John tall?", "Is Mary tall?", "Who is tall?"}));
  EXPECT_EQ(server.out.take(),
            "\n9.5.7 #inet_protocol(\"natural\")"
            "\n9.5.7 #talk_to(\"user\")"
            "\n9.5.7 Is John tall?\nYes\nWrite: #msg(\"Yes\")\nSet cursor in front of the sentence."
            "\n9.5.7 Is Mary tall?\nNo\nWrite: #msg(\"No\")\nSet cursor in front of the sentence."
            "\n9.5.7 Who is tall?\nWrite: John is tall.\nWrite: Ann is tall.\nSet cursor in front of the sentence.");
  // Unpacked framing keeps no boundaries: the two answer lines, sent one
  // right after the other, may arrive as one text.
  const bool unpacked = GetParam() == msg::Framing::unpacked;
  auto unstamped = [&](std::string t) {
    if (!unpacked) return t;
    for (std::size_t at; (at = t.find("\n9.5.7 John")) != std::string::npos || (at = t.find("\n9.5.7 Ann")) != std::string::npos;)
      t.erase(at, 7);
    return t;
  };
  EXPECT_EQ(unstamped(client.out.take()),
            unstamped("\nWrite: #inet_protocol(\"natural\")"
            "\nWrite: #talk_to(\"user\")\nTalk to user.\nSet cursor in front of the sentence."
            "\nTalk to remote_machine.\nSet cursor in front of the sentence."
            "\nWrite: Is John tall?\nSet cursor in front of the sentence.\n9.5.7 #msg(\"Yes\")\nYes"
            "\nWrite: Is Mary tall?\nSet cursor in front of the sentence.\n9.5.7 #msg(\"No\")\nNo"
            "\nWrite: Who is tall?\nSet cursor in front of the sentence.\n9.5.7 John is tall.\n9.5.7 Ann is tall."));
  // The wh-answers were sent line by line; the client's answer window shows
  // the last text that arrived.
  EXPECT_TRUE(client.s.answers() == "Ann is tall." || (unpacked && client.s.answers() == "John is tall.Ann is tall."))
      << client.s.answers();
  // A peer's run leaves the server's own answer file alone.
  EXPECT_FALSE(server.s.answer_file_exists());

  // Disconnect.
  client.s.menu(10101);
  ASSERT_TRUE(pump_until([&] { return server.out.all().find("e_close") != std::string::npos; }));
  EXPECT_EQ(client.out.take(), "\nClient: e_close(msglay_self)\nClosed.");
  EXPECT_EQ(server.out.take(), "\nServer: e_close(msglay_incoming)");
  EXPECT_FALSE(client.channel().sessions().contains<dialogue::sock>());
  EXPECT_FALSE(server.channel().sessions().contains<dialogue::sock>());
  // With nobody left, the protocol the peer was given is gone.
  EXPECT_FALSE(server.s.dialogue().session().contains<dialogue::inet_protocol>());

  // Talking to the machine with nobody connected stops at the sentence.
  client.s.run("Tom is a man. Is John tall?", 0);
  EXPECT_EQ(client.out.take(), "\nNot connected.");
  EXPECT_EQ(client.s.caret(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachFraming, PeerScenario,
                         ::testing::Values(msg::Framing::unpacked, msg::Framing::packed,
                                           msg::Framing::null_terminated),
                         [](const auto& info) {
                           switch (info.param) {
                             case msg::Framing::packed: return std::string("packed");
                             case msg::Framing::null_terminated: return std::string("null_terminated");
                             default: return std::string("unpacked");
                           }
                         });

}  // namespace
}  // namespace velmor
