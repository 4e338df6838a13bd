// Pieces of the peer-channel tests: a record of everything a program writes
// to its current output, the event pump, the reaction that answers
// questions as the sentence reaction will, and a peer on a plain socket.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/peer_channel.h"
#include "platform_layer/core/output.h"
#include "platform_layer/msglayer/frame_codec.h"
#include "support/dialogue_harness.h"
#include "support/recording_reaction.h"

namespace velmor::testing {

// Keeps a copy of every text written to the program's current output (the
// message window keeps only its last lines) and passes it on.
class OutputRecord : public core::OutputSink {
 public:
  explicit OutputRecord(core::OutputRouter& router);
  ~OutputRecord() override;
  OutputRecord(const OutputRecord&) = delete;
  OutputRecord& operator=(const OutputRecord&) = delete;

  void write(std::string_view text) override;
  // What was written since the last take().
  std::string take();
  const std::string& all() const { return text_; }

 private:
  core::OutputRouter& router_;
  core::OutputSink& next_;
  std::string text_;
  std::size_t taken_ = 0;
};

// Sets the program's send mode (Settings > Send strings over Internet).
void set_framing(DialogueSession& s, msg::Framing f);

// One program of a test: the session in the given send mode, its channel
// with a clock fixed at `stamp`, a recording reaction and the record of its
// output.
struct PeerSide {
  explicit PeerSide(msg::Framing f, dialogue::TimeOfDay stamp = {9, 5, 7});
  dialogue::PeerChannel& channel();
  std::size_t sessions();

  DialogueSession s;
  RecordingReaction reaction;
  OutputRecord out;
};

// Two whole programs on loopback, null-terminated, with their own
// reactions: the client connects to the server, and what the client sends
// is handled there as a peer's text (shown with the time 9.5.7).
struct ProgramPair {
  ProgramPair();
  // The client's text to the server: the server's log of its handling
  // (from the time-stamped line on), once the server has handled it.
  std::string send(const std::string& text);
  // The client asks for the "natural" protocol, and the server's user has
  // allowed it: the client's texts run as dialogue there.
  void talk_naturally();

  DialogueSession server, client;
  OutputRecord server_out, client_out;
};

// Lets events through until `done` holds, for at most `rounds` rounds,
// each of which handles the events pending or waits up to 20 ms for the
// next one; true when it holds.
bool pump_until(const std::function<bool()>& done, int rounds = 1000);

// Lets events through for a few rounds: what is on its way arrives.
void settle(int rounds = 10);

// Answers as the sentence reaction will answer these questions: a yes/no
// question with "Yes" or "No" written here and "#msg(\"Yes\")" or
// "#msg(\"No\")" for the peer, a wh-question with each answer line through
// the answer stream.
void answer_as_the_reaction_will(RecordingReaction& r);

// The bytes of a packed frame of `text`, written out as the wire format
// gives them.
std::string packed_bytes(std::string_view text);

// A peer on a plain socket, connected to a port of the loopback address or
// taking a socket that a LoopbackListener accepted.
class RawPeer {
 public:
  explicit RawPeer(int port);
  RawPeer(int fd, bool) : fd_(fd), connected_(fd >= 0) {}
  ~RawPeer() { close(); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  bool connected() const { return connected_; }
  // Sends all of `bytes`, letting the program's events run while the
  // socket is full. False when the connection broke.
  bool send(std::string_view bytes);
  // Everything received so far.
  const std::string& received();
  void close();

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string received_;
};

}  // namespace velmor::testing
