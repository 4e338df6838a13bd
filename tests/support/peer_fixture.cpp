/*
 * Connects dialogue peers inside one test process: two whole programs, or a program and a plain
 * socket. Both ends share one event loop, so waiting means pumping events, and a blocking call
 * would stop the other end too. OutputRecord listens in on a program's output, and ProgramPair
 * finds what a message caused by searching that text after a mark.
 */
#include "support/peer_fixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "program_state/fact_stores.h"
#include "program_state/program_state.h"
#include "support/loopback_socket.h"

namespace velmor::testing {

// Puts itself in front of the router's current output and passes each write on to it. Records on
// one router must end in reverse order of their making, because the destructor restores the output
// found here.
OutputRecord::OutputRecord(core::OutputRouter& router) : router_(router), next_(router.current()) {
  router_.set_current(*this);
}

OutputRecord::~OutputRecord() { router_.set_current(next_); }

void OutputRecord::write(std::string_view text) {
  text_ += text;
  next_.write(text);
}

// Moves a mark and keeps the text: after "ab" is taken and "cde" written, the next call returns
// "cde".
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
  s.dialogue().set_reaction(reaction);
}

dialogue::PeerChannel& PeerSide::channel() { return s.program().peer_channel; }

std::size_t PeerSide::sessions() { return channel().sessions().count<dialogue::sock>(); }

ProgramPair::ProgramPair() : server_out(server.program().state.output), client_out(client.program().state.output) {
  for (DialogueSession* s : {&server, &client}) {
    set_framing(*s, msg::Framing::null_terminated);
    s->program().peer_channel.set_clock([] { return dialogue::TimeOfDay{9, 5, 7}; });
  }
  EXPECT_TRUE(server.program().peer_channel.inetmsg_open("server", "", 0));
  // The client needs the port the server listens on, so the server opens first.
  EXPECT_TRUE(client.program().peer_channel.inetmsg_open("client", "127.0.0.1",
                                                            server.program().peer_channel.listen_port()));
  EXPECT_TRUE(pump_until([&] {
    return server.program().peer_channel.sessions().contains<dialogue::sock>() &&
           client_out.all().find("e_connect") != std::string::npos;
  }));
  server_out.take();
  client_out.take();
}

// The pair's fixed clock makes the arrival line predictable, starting with 9.5.7. The search
// begins at the mark, so the same text sent earlier cannot match.
std::string ProgramPair::send(const std::string& text) {
  const std::size_t mark = server_out.all().size();
  EXPECT_TRUE(client.program().peer_channel.write(text));
  const std::string arrival = "\n9.5.7 " + dialogue::shown_text(text);
  EXPECT_TRUE(pump_until([&] { return server_out.all().find(arrival, mark) != std::string::npos; }))
      << text << "\n" << server_out.all().substr(mark) << "\n---- client:\n" << client_out.all();
  // What the server sent back arrives.
  settle();
  server_out.take();
  const std::string log = server_out.all().substr(mark);
  // If the arrival line is missing, find gives npos; min turns that into an empty result where
  // substr would throw.
  return log.substr(std::min(log.find(arrival), log.size()));
}

void ProgramPair::talk_naturally() {
  server.program().peer_channel.set_allow_peer_dialogue(true);
  send("#inet_protocol(\"natural\")");
}

// The condition is tested once more after the last round, so an event handled there still counts.
bool pump_until(const std::function<bool()>& done, int rounds) {
  for (int i = 0; i < rounds && !done(); ++i) {
    // A round handles what is pending, or waits for the next event, at most
    // 20 ms (processEvents with a time limit never waits).
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(20);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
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

// The length counts the text alone, high byte first: 300 bytes give 0, 0, 1, 44, and with the two
// 8-byte marks the whole is 320 bytes.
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
    // MSG_NOSIGNAL turns a closed connection into an error return, where SIGPIPE would end the
    // test process.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return false;
    } else {
      // Nothing could be sent now; handling events lets a receiver on this event loop read and
      // make room.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }
  return sent == bytes.size();
}

// Bytes gather over calls. The socket does not block, so the loop ends when nothing is waiting; a
// closed connection or an error ends it the same way.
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
  // With -1 here, a second close does nothing.
  fd_ = -1;
}

}  // namespace velmor::testing
