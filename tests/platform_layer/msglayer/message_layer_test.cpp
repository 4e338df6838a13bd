// Tests of the message layer: a server and a client in one process over loopback.
#include "platform_layer/msglayer/message_layer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace velmor::msg {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The sockets need a Qt application object for the whole test program.
class QtApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test_msglayer";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QCoreApplication> app_;
};

const auto* const kQtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

constexpr int kWaitMs = 5000;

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

SessionOptions with(Framing framing, std::size_t limit = kDefaultMessageLimit) {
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

std::vector<std::string> exchange_texts() {
  std::vector<std::string> texts = {"Hi", "Is a cat an animal?", std::string(1024, 'k'),
                                    std::string(5000, 'L'), "after the long ones"};
  for (int i = 0; i < 100; ++i) texts.push_back("message " + std::to_string(i));
  return texts;
}

class Exchange : public ::testing::TestWithParam<Framing> {};

TEST_P(Exchange, TextsArriveWholeAndInOrderBothWays) {
  Pair p;
  p.listen(with(GetParam()));
  p.connect(with(GetParam()));
  const std::vector<std::string> texts = exchange_texts();
  // Sent before the connection is made: queued and sent once it is.
  for (const auto& t : texts) ASSERT_TRUE(p.client_layer.send(p.client_session, t));
  p.wait_joined();

  std::string all;
  for (const auto& t : texts) all += t;
  if (GetParam() == Framing::unpacked) {
    // Message boundaries are not kept: only the bytes and their order are.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.server.joined().size() >= all.size(); }, kWaitMs));
    EXPECT_EQ(p.server.joined(), all);
  } else {
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.server.messages.size() >= texts.size(); }, kWaitMs));
    EXPECT_THAT(p.server.messages, ElementsAreArray(texts));
  }

  const std::string reply(3000, 'r');
  ASSERT_TRUE(p.server_layer.send(p.accepted(), reply));
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.client.joined().size() >= reply.size(); }, kWaitMs));
  EXPECT_EQ(p.client.joined(), reply);
  EXPECT_THAT(p.server.framing_errors, IsEmpty());
  EXPECT_THAT(p.failures, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(AllFramings, Exchange,
                         ::testing::Values(Framing::unpacked, Framing::packed,
                                           Framing::null_terminated));

TEST(MessageLayer, SendAfterThePeerClosedFailsWithAMessage) {
  Pair p;
  p.listen(with(Framing::packed));
  p.connect(with(Framing::packed));
  p.wait_joined();
  // Bytes queued just before the close still reach the peer.
  ASSERT_TRUE(p.server_layer.send(p.accepted(), "last words"));
  ASSERT_TRUE(p.server_layer.close(p.accepted()));
  ASSERT_EQ(p.server.closes.size(), 1u);  // told before close() returned
  EXPECT_EQ(p.server.closes[0].kind, CloseKind::by_self);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !p.client.closes.empty(); }, kWaitMs));
  EXPECT_THAT(p.client.messages, ElementsAre("last words"));
  EXPECT_EQ(p.client.closes[0].kind, CloseKind::by_peer);
  EXPECT_FALSE(p.client_layer.is_open(p.client_session));
  Status s = p.client_layer.send(p.client_session, "anyone there?");
  EXPECT_FALSE(s.ok);
  EXPECT_THAT(s.message, HasSubstr("closed"));
  EXPECT_FALSE(p.server_layer.send(p.accepted(), "x").ok);
}

// A session whose incoming bytes break the framing is closed by the
// receiver; the sender sees the peer close.
struct BadInput {
  const char* name;
  SessionOptions server;
  SessionOptions client;
  std::string text;
};

class BadFraming : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadFraming, ReceiverReportsOnceAndClosesTheSession) {
  const BadInput& c = GetParam();
  Pair p;
  p.listen(c.server);
  p.connect(c.client);
  p.wait_joined();
  ASSERT_TRUE(p.client_layer.send(p.client_session, c.text));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p.client.closes.empty(); }, kWaitMs));
  EXPECT_THAT(p.server.messages, IsEmpty());
  EXPECT_EQ(p.server.framing_errors.size(), 1u);
  ASSERT_EQ(p.server.closes.size(), 1u);
  EXPECT_EQ(p.server.closes[0].kind, CloseKind::by_error);
  EXPECT_FALSE(p.server_layer.is_open(p.accepted()));
  EXPECT_TRUE(p.server_layer.is_open(p.listener));  // the server keeps listening
  EXPECT_EQ(p.client.closes[0].kind, CloseKind::by_peer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFraming,
    ::testing::Values(
        BadInput{"packed_over_limit", with(Framing::packed, 100), with(Framing::packed),
                 std::string(101, 'x')},
        BadInput{"null_terminated_over_limit", with(Framing::null_terminated, 100),
                 with(Framing::null_terminated), std::string(3000, 'y')},
        BadInput{"unpacked_sender_to_packed_receiver", with(Framing::packed),
                 with(Framing::unpacked), "no frame at all, just text"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageLayer, HandlerClosingItsSessionStopsDeliveryAtOnce) {
  struct Closer : Recorder {
    MessageLayer* layer = nullptr;
    void on_message(SessionHandle s, const std::string& text) override {
      Recorder::on_message(s, text);
      if (text == "stop") layer->close(s);
    }
  } server;
  MessageLayer server_layer, client_layer;
  server.layer = &server_layer;
  OpenResult l = server_layer.listen(0, "", with(Framing::packed), server);
  ASSERT_TRUE(l.ok());
  Recorder client;
  OpenResult c = client_layer.connect("127.0.0.1", server_layer.port(l.session),
                                      with(Framing::packed), client);
  ASSERT_TRUE(c.ok());
  // Sent together, so that they usually arrive in one read.
  for (const char* t : {"a", "stop", "b", "c"}) ASSERT_TRUE(client_layer.send(c.session, t));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !client.closes.empty(); }, kWaitMs));
  QTest::qWait(20);
  EXPECT_THAT(server.messages, ElementsAre("a", "stop"));
  ASSERT_EQ(server.closes.size(), 1u);
  EXPECT_EQ(server.closes[0].kind, CloseKind::by_self);
}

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
