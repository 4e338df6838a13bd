// Tests of the message layer: a server and a client in one process over loopback.
#include "platform_layer/msglayer/message_layer.h"

#include <QCoreApplication>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_layer/msglayer/layer_pair.h"

namespace velmor::msg {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Pair;
using testing::Recorder;
using testing::kWaitMs;
using testing::with;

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

}  // namespace
}  // namespace velmor::msg
