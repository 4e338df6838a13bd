// The network calls of the built-ins in the running program, over a peer on
// the message layer.
#include <string>
#include <vector>

#include "dialogue_loop/peer_channel.h"
#include "in_program.h"
#include "platform_layer/msglayer/message_layer.h"

namespace velmor::builtins::testing {
namespace {

// A peer on the message layer that keeps what it receives.
struct TestPeer : msg::SessionHandler {
  msg::MessageLayer layer;
  msg::SessionHandle session;
  bool connected = false, disconnected = false;
  std::vector<std::string> received;
  // The callbacks just record what happened; the tests poll these fields while pump_until lets
  // events through.
  void on_connected(msg::SessionHandle) override { connected = true; }
  void on_disconnected(msg::SessionHandle, const msg::CloseReason&) override { disconnected = true; }
  void on_message(msg::SessionHandle, const std::string& text) override { received.push_back(text); }
};

TEST_F(InProgram, NetworkCallsOverAPeerSession) {
  // Gives the text the message window has gained since a remembered length, so earlier output does
  // not disturb a comparison.
  const auto since = [&](std::size_t before) { return session.messages().substr(before); };
  std::size_t before = session.messages().size();
  EXPECT_EQ(call("write_inet", list({s("hello")})), "fail");
  EXPECT_EQ(call("inet_protocol", list({s("natural")})), "fail");
  EXPECT_EQ(since(before), "");
  // A protocol that could not be sent to a peer is not stored either.
  EXPECT_FALSE(session.dialogue().session().contains<dialogue::inet_protocol>());

  EXPECT_EQ(call("open_inet", list({s("Server"), s(""), i(0)})), "fail");
  EXPECT_EQ(call("open_inet", list({s("server"), s(""), i(70000)})), "fail");
  // One line for two failures: the unknown role "Server" fails silently, and port 70000, above the
  // highest port 65535, writes the message.
  EXPECT_EQ(since(before), "\nNot able to create Socket");
  before = session.messages().size();
  // The framing chosen in the Settings menu.
  session.program().state.screen_settings.replace(state::send_packed_flag{});
  // Port 0 lets the system pick a free port, which is then asked of the channel for the peer to
  // connect to.
  EXPECT_EQ(call("open_inet", list({s("server"), s(""), i(0)})), "s(\"\")");
  EXPECT_EQ(since(before), "\nListening...");
  const int port = session.program().peer_channel.listen_port();
  ASSERT_GT(port, 0);

  TestPeer peer;
  msg::SessionOptions packed;
  // Both ends need the same framing; the flag set before open_inet chose packed for the program's
  // side.
  packed.framing = msg::Framing::packed;
  ASSERT_TRUE(peer.layer.connect("127.0.0.1", port, packed, peer).ok());
  // Either side may learn of the connection first, and write_inet needs the program's session, so
  // the wait covers both.
  EXPECT_TRUE(pump_until([&] { return peer.connected && session.program().peer_channel.sessions().contains<dialogue::sock>(); }));
  before = session.messages().size();
  EXPECT_EQ(call("write_inet", list({s("hello")})), "s(\"\")");
  EXPECT_EQ(call("inet_protocol", list({s("natural")})), "s(\"\")");
  // inet_protocol travels to the peer as the text of a call, and the program also keeps the
  // protocol for itself.
  EXPECT_EQ(since(before), "\nWrite: hello\nWrite: #inet_protocol(\"natural\")");
  EXPECT_EQ(session.dialogue().session().first<dialogue::inet_protocol>()->protocol, "natural");
  EXPECT_TRUE(pump_until([&] { return peer.received.size() >= 2; }));
  EXPECT_EQ(peer.received, (std::vector<std::string>{"hello", "#inet_protocol(\"natural\")"}));

  // A second open closes the session open before.
  EXPECT_EQ(call("open_inet", list({s("server"), s(""), i(0)})), "s(\"\")");
  // The peer learns of the close through its own event, so this too needs events to pass.
  EXPECT_TRUE(pump_until([&] { return peer.disconnected; }));
  // The new listener has no peer yet.
  EXPECT_FALSE(session.program().peer_channel.sessions().contains<dialogue::sock>());

  before = session.messages().size();
  EXPECT_EQ(call("close_inet", list({i(1)})), "fail");
  EXPECT_EQ(call("close_inet", list({})), "s(\"\")");
  // Closing twice is no failure, and each close writes its own "Closed.".
  EXPECT_EQ(call("close_inet", list({})), "s(\"\")");
  // The channel writes its own close events before "Closed.".
  EXPECT_TRUE(since(before).ends_with("\nClosed.\nClosed.")) << since(before);
  EXPECT_EQ(call("write_inet", list({s("again")})), "fail");
}

TEST_F(InProgram, AClientThatCannotConnectSaysWhy) {
  // A port nobody listens at: the listener is closed before the call.
  int free_port = 0;
  {
    msg::MessageLayer probe;
    TestPeer idle;
    // The probe gets a free port from the system; leaving the block destroys the layer and with it
    // the listener.
    free_port = probe.port(probe.listen(0, "", {}, idle).session);
  }
  std::size_t before = session.messages().size();
  EXPECT_EQ(call("open_inet", list({s("client"), s("127.0.0.1"), i(0)})), "fail");
  // A client needs a real port and a host name; each lack has its own message, in the order of the
  // calls.
  EXPECT_EQ(call("open_inet", list({s("client"), s(""), i(50100)})), "fail");
  EXPECT_EQ(session.messages().substr(before), "\nNot able to create Socket\nWrong host name");
  before = session.messages().size();
  // The call succeeds as soon as the attempt starts. The refusal arrives later as an event, so
  // success here does not mean connected.
  EXPECT_EQ(call("open_inet", list({s("client"), s("127.0.0.1"), i(free_port)})), "s(\"\")");
  // The channel reports the failed connection as its error event.
  EXPECT_TRUE(pump_until([&] { return session.messages().find("e_error", before) != std::string::npos; }));
  EXPECT_TRUE(session.messages().substr(before).starts_with("\nConnecting...\n")) << session.messages().substr(before);
  EXPECT_FALSE(session.program().peer_channel.sessions().contains<dialogue::sock>());
}

}  // namespace
}  // namespace velmor::builtins::testing
