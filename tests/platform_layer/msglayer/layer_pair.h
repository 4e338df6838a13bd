// What the message-layer tests share: a handler that records every event,
// session options of a framing, and a server and a client layer joined over
// loopback.
#pragma once

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_layer/msglayer/message_layer.h"

namespace velmor::msg::testing {

inline constexpr int kWaitMs = 5000;

// Records every event it is given, in order.
class Recorder : public SessionHandler {
 public:
  std::vector<SessionHandle> connected;
  std::vector<SessionHandle> accepted;
  std::vector<std::string> messages;
  std::vector<std::string> framing_errors;
  std::vector<CloseReason> closes;
  std::vector<ErrorReport> errors;

  void on_connected(SessionHandle s) override { connected.push_back(s); }
  void on_accepted(SessionHandle, SessionHandle s) override { accepted.push_back(s); }
  void on_message(SessionHandle, const std::string& text) override { messages.push_back(text); }
  void on_framing_error(SessionHandle, const std::string& m) override {
    framing_errors.push_back(m);
  }
  void on_disconnected(SessionHandle, const CloseReason& r) override { closes.push_back(r); }
  void on_error(SessionHandle, const ErrorReport& e) override { errors.push_back(e); }

  std::string joined() const {
    std::string all;
    for (const auto& m : messages) all += m;
    return all;
  }
};

inline SessionOptions with(Framing framing, std::size_t limit = kDefaultMessageLimit) {
  SessionOptions o;
  o.framing = framing;
  o.message_limit = limit;
  return o;
}

// A server layer and a client layer joined over 127.0.0.1.
struct Pair {
  std::vector<std::string> failures;
  MessageLayer server_layer{[this](const std::string& m) { failures.push_back(m); }};
  MessageLayer client_layer{[this](const std::string& m) { failures.push_back(m); }};
  Recorder server;
  Recorder client;
  SessionHandle listener;
  SessionHandle client_session;

  void listen(const SessionOptions& options) {
    OpenResult l = server_layer.listen(0, "127.0.0.1", options, server);
    ASSERT_TRUE(l.ok()) << l.message;
    listener = l.session;
  }
  void connect(const SessionOptions& options) {
    OpenResult c = client_layer.connect("127.0.0.1", server_layer.port(listener), options, client);
    ASSERT_TRUE(c.ok()) << c.message;
    client_session = c.session;
  }
  void wait_joined() {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !client.connected.empty() && !server.accepted.empty(); }, kWaitMs));
  }
  SessionHandle accepted() const { return server.accepted.front(); }
};

}  // namespace velmor::msg::testing
