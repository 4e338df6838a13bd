// Pieces of the peer-channel tests: a record of everything a program writes
// to its current output, the event pump, the reaction that answers
// questions as the sentence reaction will, and a peer on a plain socket.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/peer_channel.h"
#include "platform_layer/core/output.h"
#include "platform_layer/msglayer/frame_codec.h"
#include "program_state/fact_stores.h"
#include "support/dialogue_harness.h"
#include "support/loopback_socket.h"
#include "support/recording_reaction.h"

namespace velmor::testing {

// Keeps a copy of every text written to the program's current output (the
// message window keeps only its last lines) and passes it on.
class OutputRecord : public core::OutputSink {
 public:
  explicit OutputRecord(core::OutputRouter& router) : router_(router), next_(router.current()) {
    router_.set_current(*this);
  }
  ~OutputRecord() override { router_.set_current(next_); }
  OutputRecord(const OutputRecord&) = delete;
  OutputRecord& operator=(const OutputRecord&) = delete;

  void write(std::string_view text) override {
    text_ += text;
    next_.write(text);
  }
  // What was written since the last take().
  std::string take() {
    std::string t = text_.substr(taken_);
    taken_ = text_.size();
    return t;
  }
  const std::string& all() const { return text_; }

 private:
  core::OutputRouter& router_;
  core::OutputSink& next_;
  std::string text_;
  std::size_t taken_ = 0;
};

// Sets the program's send mode (Settings > Send strings over Internet).
inline void set_framing(DialogueSession& s, msg::Framing f) {
  if (f == msg::Framing::packed) s.program().state.screen_settings.add(state::send_packed_flag{});
  if (f == msg::Framing::null_terminated) s.program().state.screen_settings.add(state::send_nullterminated_flag{});
}

// One program of a test: the session in the given send mode, its channel
// with a clock fixed at `stamp`, a recording reaction and the record of its
// output.
struct PeerSide {
  explicit PeerSide(msg::Framing f, dialogue::TimeOfDay stamp = {9, 5, 7}) {
    set_framing(s, f);
    channel().set_clock([stamp] { return stamp; });
    s.dialogue().set_reaction(&reaction);
  }
  dialogue::PeerChannel& channel() { return s.program().peer_channel(); }
  std::size_t sessions() { return channel().sessions().count<dialogue::sock>(); }

  DialogueSession s;
  RecordingReaction reaction;
  OutputRecord out{s.program().state.output};
};

// Lets events through until `done` holds, for at most `rounds` rounds of
// waiting for more; true when it holds.
template <class Done>
bool pump_until(Done done, int rounds = 1000) {
  for (int i = 0; i < rounds && !done(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  return done();
}

// Lets events through for a few rounds: what is on its way arrives.
inline void settle(int rounds = 10) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Answers as the sentence reaction will answer these questions: a yes/no
// question with "Yes" or "No" written here and "#msg(\"Yes\")" or
// "#msg(\"No\")" for the peer, a wh-question with each answer line through
// the answer stream.
inline void answer_as_the_reaction_will(RecordingReaction& r) {
  r.step = [](dialogue::Dialogue& d, std::size_t, const std::string& text) {
    d.open_ansstream();
    if (text == "Is John tall?" || text == "Is Mary tall?") {
      const std::string yes_no = text == "Is John tall?" ? "Yes" : "No";
      d.write_line(yes_no);
      d.chk_write_inet("#msg(\"" + yes_no + "\")");
    } else if (text == "Who is tall?") {
      d.write_stream("John is tall.");
      d.write_stream("Ann is tall.");
    }
    d.close_ansstream();
    d.show_answers();
  };
}

// The bytes of a packed frame of `text`, written out as the wire format
// gives them.
inline std::string packed_bytes(std::string_view text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  std::string b{static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                static_cast<char>(n & 0xFF)};
  return b + "REYALGSM" + std::string(text) + "MSGLAYER";
}

// A peer on a plain socket, connected to a port of the loopback address or
// taking a socket that a LoopbackListener accepted.
class RawPeer {
 public:
  explicit RawPeer(int port) { fd_ = connect_loopback(port, connected_); }
  RawPeer(int fd, bool) : fd_(fd), connected_(fd >= 0) {}
  ~RawPeer() { close(); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool connected() const { return connected_; }
  // Sends all of `bytes`, letting the program's events run while the
  // socket is full. False when the connection broke.
  bool send(std::string_view bytes) {
    std::size_t sent = 0;
    for (int round = 0; sent < bytes.size() && round < 100000; ++round) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        return false;
      } else {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      }
    }
    return sent == bytes.size();
  }
  // Everything received so far.
  const std::string& received() {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      received_.append(buf, static_cast<std::size_t>(n));
    }
    return received_;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string received_;
};

}  // namespace velmor::testing
