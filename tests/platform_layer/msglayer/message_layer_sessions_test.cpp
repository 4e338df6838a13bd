// Tests of the message layer's sessions: options taken when a session is
// announced, handler failures, closing every session, failed connections and
// requests, and the address a server listens on.
#include "platform_layer/msglayer/message_layer.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform_layer/msglayer/layer_pair.h"

namespace velmor::msg {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Pair;
using testing::Recorder;
using testing::kWaitMs;
using testing::with;

TEST(MessageLayer, AcceptedSessionTakesTheOptionsSetWhenItIsAnnounced) {
  // The listener was opened unpacked; the handler switches each new session
  // to packed before any of its data is read.
  struct Switcher : Recorder {
    MessageLayer* layer = nullptr;
    void on_accepted(SessionHandle l, SessionHandle s) override {
      Recorder::on_accepted(l, s);
      EXPECT_TRUE(layer->set_options(s, with(Framing::packed)));
    }
  } server;
  MessageLayer server_layer, client_layer;
  server.layer = &server_layer;
  OpenResult l = server_layer.listen(0, "", with(Framing::unpacked), server);
  ASSERT_TRUE(l.ok()) << l.message;
  Recorder client;
  OpenResult c = client_layer.connect("127.0.0.1", server_layer.port(l.session),
                                      with(Framing::packed), client);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(client_layer.send(c.session, "one"));
  ASSERT_TRUE(client_layer.send(c.session, "two"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.messages.size() >= 2; }, kWaitMs));
  EXPECT_THAT(server.messages, ElementsAre("one", "two"));
  EXPECT_FALSE(server_layer.set_options(server.accepted.front(), with(Framing::unpacked)).ok);
}

TEST(MessageLayer, HandlerExceptionIsReportedAndDeliveryGoesOn) {
  struct Thrower : Recorder {
    void on_message(SessionHandle s, const std::string& text) override {
      Recorder::on_message(s, text);
      if (text == "boom") throw std::runtime_error("handler broke");
    }
  };
  std::vector<std::string> failures;
  MessageLayer server_layer([&](const std::string& m) { failures.push_back(m); });
  MessageLayer client_layer;
  Thrower server;
  Recorder client;
  OpenResult l = server_layer.listen(0, "", with(Framing::null_terminated), server);
  ASSERT_TRUE(l.ok());
  OpenResult c = client_layer.connect("127.0.0.1", server_layer.port(l.session),
                                      with(Framing::null_terminated), client);
  ASSERT_TRUE(c.ok());
  for (const char* t : {"boom", "after", "boom", "end"}) ASSERT_TRUE(client_layer.send(c.session, t));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.messages.size() >= 4; }, kWaitMs));
  EXPECT_THAT(server.messages, ElementsAre("boom", "after", "boom", "end"));
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_THAT(failures[0], HasSubstr("handler broke"));
}

TEST(MessageLayer, CloseAllTellsEverySessionBeforeReturning) {
  Pair p;
  p.listen(with(Framing::packed));
  p.connect(with(Framing::packed));
  p.wait_joined();
  SessionHandle second = p.client_layer.connect("127.0.0.1", p.server_layer.port(p.listener),
                                                with(Framing::packed), p.client)
                             .session;
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.server.accepted.size() == 2; }, kWaitMs));
  p.server_layer.close_all();
  EXPECT_EQ(p.server.closes.size(), 2u);
  EXPECT_FALSE(p.server_layer.is_open(p.listener));
  for (SessionHandle s : p.server.accepted) EXPECT_FALSE(p.server_layer.send(s, "x").ok);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.client.closes.size() == 2; }, kWaitMs));
  EXPECT_FALSE(p.client_layer.is_open(second));
}

TEST(MessageLayer, FailedConnectionsReportAnErrorAndLeaveNoSession) {
  // A port nobody listens at: open a listener, note its port, close it.
  MessageLayer layer;
  Recorder handler;
  OpenResult l = layer.listen(0, "", with(Framing::packed), handler);
  ASSERT_TRUE(l.ok());
  const int free_port = layer.port(l.session);
  layer.close(l.session);

  struct Case {
    std::string host;
    ErrorKind kind;
  };
  for (const Case& c : {Case{"127.0.0.1", ErrorKind::connect_failed},
                        Case{"", ErrorKind::host_not_found}}) {
    Recorder client;
    OpenResult r = layer.connect(c.host, free_port, with(Framing::packed), client);
    ASSERT_TRUE(r.ok()) << "host " << c.host;  // the request itself is accepted
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.errors.empty(); }, kWaitMs)) << c.host;
    EXPECT_EQ(client.errors[0].kind, c.kind) << "host " << c.host;
    EXPECT_FALSE(client.errors[0].message.empty());
    EXPECT_THAT(client.connected, IsEmpty());
    EXPECT_FALSE(layer.is_open(r.session));
    EXPECT_FALSE(layer.send(r.session, "x").ok);
  }
}

TEST(MessageLayer, OpenRequestsThatCannotBeMetFailAtOnce) {
  MessageLayer layer;
  Recorder handler;
  OpenResult first = layer.listen(0, "", with(Framing::packed), handler);
  ASSERT_TRUE(first.ok());
  struct Case {
    const char* what;
    OpenResult result;
    OpenError expected;
  };
  const Case cases[] = {
      {"port in use", layer.listen(layer.port(first.session), "127.0.0.1", {}, handler),
       OpenError::cannot_listen},
      {"address of letters", layer.listen(0, "not an address", {}, handler),
       OpenError::bad_address},
      {"listen port too large", layer.listen(70000, "", {}, handler), OpenError::bad_port},
      {"client port zero", layer.connect("127.0.0.1", 0, {}, handler), OpenError::bad_port},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result.error, c.expected) << c.what;
    EXPECT_FALSE(c.result.message.empty()) << c.what;
    EXPECT_FALSE(c.result.session) << c.what;
  }
  EXPECT_FALSE(layer.send(first.session, "x").ok);  // a listener cannot send
}

TEST(MessageLayer, ListensOnLoopbackOnlyUnlessAnAddressIsGiven) {
  QHostAddress outside;
  for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) outside = a;
  }
  if (outside.isNull()) GTEST_SKIP() << "no non-loopback IPv4 address on this machine";
  MessageLayer layer;
  Recorder server;
  OpenResult l = layer.listen(0, "", with(Framing::packed), server);
  ASSERT_TRUE(l.ok());
  Recorder client;
  OpenResult c = layer.connect(outside.toString().toStdString(), layer.port(l.session),
                               with(Framing::packed), client);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !client.errors.empty() || !client.connected.empty(); },
                              kWaitMs));
  EXPECT_THAT(client.connected, IsEmpty());
  EXPECT_THAT(server.accepted, IsEmpty());
}

}  // namespace
}  // namespace velmor::msg
