#include "support/peer_fixture.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cerrno>
#include <cstdint>

#include "program_state/fact_stores.h"
#include "program_state/program_state.h"
#include "support/loopback_socket.h"

namespace velmor::testing {

OutputRecord::OutputRecord(core::OutputRouter& router) : router_(router), next_(router.current()) {
  router_.set_current(*this);
}

OutputRecord::~OutputRecord() { router_.set_current(next_); }

void OutputRecord::write(std::string_view text) {
  text_ += text;
  next_.write(text);
}

std::string OutputRecord::take() {
  std::string t = text_.substr(taken_);
  taken_ = text_.size();
  return t;
}

void set_framing(DialogueSession& s, msg::Framing f) {
  if (f == msg::Framing::packed) s.program().state.screen_settings.add(state::send_packed_flag{});
  if (f == msg::Framing::null_terminated) s.program().state.screen_settings.add(state::send_nullterminated_flag{});
}

PeerSide::PeerSide(msg::Framing f, dialogue::TimeOfDay stamp) : out(s.program().state.output) {
  set_framing(s, f);
  channel().set_clock([stamp] { return stamp; });
  s.dialogue().set_reaction(&reaction);
}

dialogue::PeerChannel& PeerSide::channel() { return s.program().peer_channel(); }

std::size_t PeerSide::sessions() { return channel().sessions().count<dialogue::sock>(); }

bool pump_until(const std::function<bool()>& done, int rounds) {
  for (int i = 0; i < rounds && !done(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  return done();
}

void settle(int rounds) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void answer_as_the_reaction_will(RecordingReaction& r) {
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

std::string packed_bytes(std::string_view text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  std::string b{static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                static_cast<char>(n & 0xFF)};
  return b + "REYALGSM" + std::string(text) + "MSGLAYER";
}

RawPeer::RawPeer(int port) { fd_ = connect_loopback(port, connected_); }

bool RawPeer::send(std::string_view bytes) {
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

const std::string& RawPeer::received() {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) break;
    received_.append(buf, static_cast<std::size_t>(n));
  }
  return received_;
}

void RawPeer::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace velmor::testing
