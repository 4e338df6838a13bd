// The peer channel's commands in the running program: File > Connect with
// the dialog's answers, and what a received text does.
#include <gtest/gtest.h>

#include <string>

#include "dialogue_loop/peer_channel.h"
#include "support/peer_fixture.h"

namespace velmor {
namespace {

using testing::pump_until;

using Side = testing::PeerSide;

// File > Connect with the dialog's answer; what the channel wrote.
std::string connect_with(Side& side, std::optional<gui::Fields> answer) {
  side.out.take();
  side.s.dialogs.answerCustom(std::move(answer));
  side.s.menu(10100);
  return side.out.take();
}

gui::Fields connect_fields(const std::string& role, const std::string& host, const std::string& port,
                           const std::string& allow = "0") {
  return {{"role", role}, {"host", host}, {"port", port}, {"allow", allow}};
}

TEST(ConnectDialog, OffersAClientAtTheDefaultPortAndOpensWhatTheUserChose) {
  Side server(msg::Framing::unpacked), client(msg::Framing::unpacked);
  ASSERT_TRUE(server.channel().inetmsg_open("server", "", 0));
  const std::string port = std::to_string(server.channel().listen_port());

  EXPECT_EQ(connect_with(client, connect_fields("client", "127.0.0.1", port, "1")), "\nConnecting...");
  const gui::Question& q = client.s.dialogs.last();
  EXPECT_EQ(q.custom.name, "connect");
  EXPECT_EQ(q.custom.title, "Connect as");
  EXPECT_EQ(q.custom.fields, connect_fields("client", "", "50100"));
  ASSERT_TRUE(pump_until([&] { return client.out.all().find("Client: e_connect(1)") != std::string::npos; }));
  EXPECT_TRUE(client.channel().allows_peer_dialogue());
  // The switch is offered as it was left.
  connect_with(client, std::nullopt);
  EXPECT_EQ(client.s.dialogs.last().custom.fields.at("allow"), "1");

  // A port that is taken says why.
  const std::string taken = connect_with(client, connect_fields("server", "", port));
  EXPECT_EQ(taken.rfind("\nNot able to listen: ", 0), 0u) << taken;
}

TEST(ConnectDialog, CancelOrABadPortOpensNothing) {
  Side side(msg::Framing::unpacked);
  EXPECT_EQ(connect_with(side, std::nullopt), "");
  for (const char* port : {"abc", "", "0", "65536", "-1", "12x"})
    EXPECT_EQ(connect_with(side, connect_fields("client", "127.0.0.1", port)), "\n" + std::string(dialogue::kBadPort))
        << port;
  EXPECT_FALSE(side.channel().sessions().contains<dialogue::sock>());
  EXPECT_EQ(side.channel().listen_port(), 0);
  // A listen address that is no address.
  EXPECT_EQ(connect_with(side, connect_fields("server", "no such", "50100")).rfind("\nNot able to listen: ", 0), 0u);
}

TEST(ConnectDialog, OkAtOnceConnectsToTheEmptyHostAndReportsTheFailure) {
  Side side(msg::Framing::unpacked);
  EXPECT_EQ(connect_with(side, connect_fields("client", "", "50100")), "\nConnecting...");
  ASSERT_TRUE(pump_until([&] { return !side.channel().sessions().contains<dialogue::sock>(); }));
  const std::string log = side.out.take();
  EXPECT_EQ(log.rfind("\nClient: e_error(msglay_errevconnect)\n", 0), 0u) << log;
}

// At the program's end the channel is shut: its sessions close without a
// message or the rules of a close event, and nothing opens again.
TEST(ShutChannel, ClosesItsSessionsSilentlyAndOpensNothingAfter) {
  Side server(msg::Framing::unpacked), client(msg::Framing::unpacked);
  int rules = 0;
  server.reaction.received = [&](dialogue::Dialogue&, const std::string&) { return ++rules, true; };
  ASSERT_TRUE(server.channel().inetmsg_open("server", "", 0));
  const int port = server.channel().listen_port();
  ASSERT_TRUE(client.channel().inetmsg_open("client", "127.0.0.1", port));
  ASSERT_TRUE(pump_until([&] { return server.channel().sessions().contains<dialogue::sock>(); }));
  server.out.take();

  server.channel().shut();
  EXPECT_EQ(server.out.take(), "");
  EXPECT_FALSE(server.channel().sessions().contains<dialogue::sock>());
  EXPECT_EQ(server.channel().listen_port(), 0);
  // The client sees the peer go.
  ASSERT_TRUE(pump_until([&] { return !client.channel().sessions().contains<dialogue::sock>(); }));

  EXPECT_FALSE(server.channel().inetmsg_open("server", "", port));
  EXPECT_FALSE(server.channel().inetmsg_open("client", "127.0.0.1", port));
  EXPECT_FALSE(server.channel().write("hello"));
  const std::size_t asked = server.s.dialogs.asked().size();
  server.s.menu(10100);  // File > Connect asks nothing
  EXPECT_EQ(server.s.dialogs.asked().size(), asked);
  server.channel().inetmsg_close();
  EXPECT_EQ(server.out.take(), "");
  EXPECT_EQ(rules, 0);
}

TEST(ReceivedText, ChannelCommandsAreExactAndEveryOtherTextGoesToTheRules) {
  Side side(msg::Framing::unpacked);
  std::vector<std::string> rules;
  side.reaction.received = [&](dialogue::Dialogue&, const std::string& text) {
    rules.push_back(text);
    return true;
  };
  const struct {
    const char* text;
    const char* written;
    bool to_rules;
  } cases[] = {
      {"#msg(\"Yes\")", "\nYes", false},
      {"#msg(\"\")", "\n", false},
      {"# msg(\"x\")", "\nx", false},  // the name is the first token after "#"
      {"#msg(\"", "", true},             // too short to be a message
      {" #msg(\"x\")", "", true},
      {"#talk_to (\"x\")", "", true},
      {"#MSG(\"x\")", "", true},
      {"#msg(x)", "", true},
      {"#inet_protocol(\"plain\")", "", false},
      {"hello", "", true},
  };
  const msg::SessionHandle none{};
  for (const auto& c : cases) {
    rules.clear();
    side.out.take();
    EXPECT_TRUE(side.channel().proc_inet_str(none, c.text)) << c.text;
    EXPECT_EQ(side.out.take(), c.written) << c.text;
    EXPECT_EQ(rules.size(), c.to_rules ? 1u : 0u) << c.text;
  }
  EXPECT_TRUE(side.s.dialogue().session().contains<dialogue::inet_protocol>(
      [](const dialogue::inet_protocol& p) { return p.protocol == "plain"; }));
  // Chat needs the answer window: without it the handling fails.
  side.s.dialogs.answerAsk(1);  // the user does not chat back
  EXPECT_TRUE(side.channel().proc_inet_str(none, "#talk_to(\"remote_user\")"));
  EXPECT_TRUE(side.channel().proc_inet_str(none, "hi"));
  EXPECT_EQ(side.s.dialogs.pending(), 0u);
  EXPECT_EQ(side.s.answers(), "hi");
  side.s.dialogue().command_bar()->destroy();
  EXPECT_FALSE(side.channel().proc_inet_str(none, "hi"));
}

TEST(ConnectDialog, DisconnectWithNothingOpenSaysThereIsNoConnection) {
  Side side(msg::Framing::unpacked);
  side.s.menu(10101);
  EXPECT_EQ(side.out.take(), "\nThere is no connection to close.");
}

}  // namespace
}  // namespace velmor
