// Tests of the message layer against hostile peers, played by raw sockets:
// headers that claim the largest message, messages that stop half way, a
// peer that never reads. Memory must follow the bytes received and the
// limits, never the claims of a peer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>

#include <QCoreApplication>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform_layer/msglayer/message_layer.h"
#include "support/heap_in_use.h"
#include "support/loopback_socket.h"

namespace velmor::msg {
namespace {

using ::testing::HasSubstr;

constexpr int kWaitMs = 20000;

using velmor::testing::heap_in_use;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The 12 bytes that begin a packed frame of `length` bytes.
std::string packed_header(std::uint32_t length) {
  std::string h;
  for (int shift = 24; shift >= 0; shift -= 8) h.push_back(static_cast<char>((length >> shift) & 0xFF));
  return h + "REYALGSM";
}

// A peer on a plain socket: connects at once, then writes without blocking
// what it was given, as far as the other side takes it.
class RawPeer {
 public:
  explicit RawPeer(int port) { fd_ = velmor::testing::connect_loopback(port, connected_); }
  ~RawPeer() { ::close(fd_); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool connected() const { return connected_; }
  void queue(const std::string& bytes) { pending_ += bytes; }
  // Writes what the socket takes now; true while bytes are left and the
  // connection stands.
  bool pump() {
    while (!failed_ && sent_ < pending_.size()) {
      const ssize_t n = ::send(fd_, pending_.data() + sent_, pending_.size() - sent_, MSG_NOSIGNAL);
      if (n > 0) {
        sent_ += static_cast<std::size_t>(n);
      } else {
        failed_ = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
        break;
      }
    }
    return !failed_ && sent_ < pending_.size();
  }

 private:
  int fd_;
  bool connected_ = false;
  bool failed_ = false;
  std::string pending_;
  std::size_t sent_ = 0;
};

struct Recorder : SessionHandler {
  std::vector<SessionHandle> accepted;
  std::vector<ErrorReport> errors;
  std::vector<CloseReason> closes;
  void on_accepted(SessionHandle, SessionHandle s) override { accepted.push_back(s); }
  void on_error(SessionHandle, const ErrorReport& e) override { errors.push_back(e); }
  void on_disconnected(SessionHandle, const CloseReason& r) override { closes.push_back(r); }
};

SessionOptions packed(std::size_t session_limit = SessionOptions{}.session_limit) {
  SessionOptions o;
  o.framing = Framing::packed;
  o.session_limit = session_limit;
  return o;
}

// 2,000 peers each send one header that claims a 1 MiB message and stop
// there. The server holds only as many sessions as its limit and refuses
// the rest with a message; no session reserves the claimed size.
TEST(HostilePeers, HeadersClaimingAMebibyteCostLittleAndSessionsAreCapped) {
  MessageLayer layer;
  Recorder server;
  OpenResult l = layer.listen(0, "", packed(), server);
  ASSERT_TRUE(l.ok()) << l.message;
  const std::size_t limit = SessionOptions{}.session_limit;
  const std::size_t before = heap_in_use();
  std::size_t peak = before;

  constexpr int kPeers = 2000;
  std::vector<std::unique_ptr<RawPeer>> peers;
  for (int i = 0; i < kPeers; ++i) {
    peers.push_back(std::make_unique<RawPeer>(layer.port(l.session)));
    ASSERT_TRUE(peers.back()->connected()) << "peer " << i;
    peers.back()->queue(packed_header(static_cast<std::uint32_t>(kMiB)));
    peers.back()->pump();
    if (i % 25 == 0) {
      QCoreApplication::processEvents();
      peak = std::max(peak, heap_in_use());
    }
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        peak = std::max(peak, heap_in_use());
        return server.accepted.size() + server.errors.size() >= kPeers;
      },
      kWaitMs));
  EXPECT_EQ(server.accepted.size(), limit);
  ASSERT_EQ(server.errors.size(), kPeers - limit);
  EXPECT_EQ(server.errors.front().kind, ErrorKind::session_refused);
  EXPECT_THAT(server.errors.front().message,
              HasSubstr(std::to_string(limit) + " sessions are open, the most this server accepts"));
  // Sixteen sessions with 12 bytes each, and 1,984 refusals written down:
  // far below a single claimed mebibyte per held session.
  EXPECT_LT(peak - before, 4 * kMiB);
  EXPECT_TRUE(layer.is_open(l.session));
}

// 200 peers each send all of a 1 MiB message but its last byte, and stall.
// Only the sessions under the limit are held; each is closed with a message
// once it has stalled for its timeout, and what it held is freed.
TEST(HostilePeers, StalledMessagesAreHeldWithinTheLimitAndTimedOut) {
  MessageLayer layer;
  Recorder server;
  SessionOptions options = packed();
  options.stall_timeout_ms = 500;
  OpenResult l = layer.listen(0, "", options, server);
  ASSERT_TRUE(l.ok()) << l.message;

  std::vector<std::unique_ptr<RawPeer>> peers;
  for (int i = 0; i < 200; ++i) {
    peers.push_back(std::make_unique<RawPeer>(layer.port(l.session)));
    ASSERT_TRUE(peers.back()->connected());
    peers.back()->queue(packed_header(static_cast<std::uint32_t>(kMiB)) + std::string(kMiB - 1, 'x'));
  }
  const std::size_t before = heap_in_use();  // the peers' own bytes included
  std::size_t peak = before;
  // Writes go on until every peer has sent all, or was refused.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        bool busy = false;
        for (auto& p : peers) busy = p->pump() || busy;
        peak = std::max(peak, heap_in_use());
        return !busy;
      },
      kWaitMs));
  const std::size_t limit = options.session_limit;
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.closes.size() >= limit; }, kWaitMs));
  EXPECT_EQ(server.accepted.size(), limit);
  for (const CloseReason& r : server.closes) {
    EXPECT_EQ(r.kind, CloseKind::by_error);
    EXPECT_THAT(r.message, HasSubstr("part of a message arrived and nothing more for 500 ms"));
  }
  // At most the limit's worth of received bytes was held, with room for
  // the socket buffers; once the sessions are gone, so is their memory.
  EXPECT_LT(peak - before, (limit + 8) * kMiB);
  QTest::qWait(50);  // sockets are deleted from the event loop
  EXPECT_LT(heap_in_use() - std::min(heap_in_use(), before), 2 * kMiB);
}

// Sixteen peers connect and say nothing. While they are fresh, the cap
// holds and a new peer is refused; once they have been idle for the stall
// time, a new peer closes the idlest one and is served. A session that
// received lately is not the one closed.
TEST(HostilePeers, IdleSessionsMakeRoomForANewPeer) {
  MessageLayer layer;
  struct Server : Recorder {
    std::vector<std::string> messages;
    std::vector<SessionHandle> closed;
    void on_message(SessionHandle, const std::string& text) override { messages.push_back(text); }
    void on_disconnected(SessionHandle s, const CloseReason& r) override {
      closed.push_back(s);
      Recorder::on_disconnected(s, r);
    }
  } server;
  SessionOptions options = packed();
  options.stall_timeout_ms = 200;
  OpenResult l = layer.listen(0, "", options, server);
  ASSERT_TRUE(l.ok()) << l.message;
  const int port = layer.port(l.session);
  const std::string hello = packed_header(5) + "helloMSGLAYER";

  std::vector<std::unique_ptr<RawPeer>> idle;
  for (std::size_t i = 0; i < options.session_limit; ++i) idle.push_back(std::make_unique<RawPeer>(port));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == options.session_limit; }, kWaitMs));
  RawPeer early(port);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.errors.size() == 1; }, kWaitMs));
  EXPECT_EQ(server.errors.front().kind, ErrorKind::session_refused);

  QTest::qWait(2 * options.stall_timeout_ms);  // the sixteen fall idle
  idle.front()->queue(hello);  // the oldest session speaks
  idle.front()->pump();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.messages.size() == 1; }, kWaitMs));
  RawPeer genuine(port);
  genuine.queue(hello);
  genuine.pump();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.messages.size() == 2; }, kWaitMs));
  EXPECT_EQ(server.accepted.size(), options.session_limit + 1);
  ASSERT_EQ(server.closes.size(), 1u);
  EXPECT_EQ(server.closes[0].kind, CloseKind::by_error);
  EXPECT_THAT(server.closes[0].message, HasSubstr("idle for"));
  EXPECT_EQ(server.closed[0], server.accepted[1]);
  EXPECT_EQ(server.errors.size(), 1u);
}

// A peer that never reads: the server's sends fill the system's buffers and
// then the session's queue; the send that would pass the queue's bound
// closes the session with a message instead of holding more.
TEST(HostilePeers, APeerThatNeverReadsIsClosedAtTheSendQueueBound) {
  MessageLayer layer;
  Recorder server;
  SessionOptions options = packed();
  options.send_queue_limit = 2 * kMiB;
  OpenResult l = layer.listen(0, "", options, server);
  ASSERT_TRUE(l.ok()) << l.message;
  RawPeer peer(layer.port(l.session));
  ASSERT_TRUE(peer.connected());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server.accepted.empty(); }, kWaitMs));
  const std::size_t before = heap_in_use();
  std::size_t peak = before;

  const std::string text(64 * 1024, 'y');
  Status sent;
  int sends = 0;
  // The system takes some megabytes first; the bound stops it long before
  // the 3,000 sends (192 MiB) this allows.
  for (; sends < 3000 && (sent = layer.send(server.accepted.front(), text)); ++sends) {
    QCoreApplication::processEvents();
    peak = std::max(peak, heap_in_use());
  }
  ASSERT_FALSE(sent.ok) << sends << " sends";
  EXPECT_THAT(sent.message, HasSubstr("the peer does not read"));
  ASSERT_EQ(server.closes.size(), 1u);
  EXPECT_EQ(server.closes[0].kind, CloseKind::by_error);
  EXPECT_EQ(server.closes[0].message, sent.message);
  EXPECT_FALSE(layer.is_open(server.accepted.front()));
  EXPECT_LT(peak - before, options.send_queue_limit + 2 * kMiB);
}

}  // namespace
}  // namespace velmor::msg
