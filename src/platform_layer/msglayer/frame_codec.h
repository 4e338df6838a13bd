// Framing of peer messages on a byte stream: encoding and incremental decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::msg {

// How the texts of one session are cut out of its byte stream.
enum class Framing {
  unpacked,         // the text bytes alone; each read is one message, cut at a 0 byte
  packed,           // 4-byte big-endian length, "REYALGSM", text, "MSGLAYER"
  null_terminated,  // the text bytes followed by one 0 byte
};

// The largest message a receiver accepts unless told otherwise. A longer
// message is a framing error: a peer cannot make us hold unbounded data.
inline constexpr std::size_t kDefaultMessageLimit = std::size_t{1} << 20;

// What one read of the stream gave: the complete messages in arrival order
// and, when the read broke the framing, the reason (empty when it did not).
struct Decoded {
  std::vector<std::string> messages;
  std::string error;

  bool failed() const { return !error.empty(); }
};

// Encoder and decoder of one framing mode. Pure: no sockets, no Qt. One
// instance holds the receive state of one session.
class FrameCodec {
 public:
  explicit FrameCodec(Framing framing, std::size_t message_limit = kDefaultMessageLimit);

  Framing framing() const { return framing_; }
  std::size_t message_limit() const { return limit_; }

  // The bytes that carry `text` on the wire in this framing.
  // Packed: text.size() + 20 bytes. Null-terminated: text and one 0 byte.
  // Unpacked: text itself.
  std::string encode(std::string_view text) const;

  // Feeds the bytes of exactly one read of the stream (the decoder needs to
  // know where a read ends: a packed framing error drops the rest of it).
  // Returns the messages completed by this read, in order.
  //
  // Packed: a marker byte that does not match, or a length over the message
  // limit, sets `error`, drops the rest of this read and expects the next
  // read to begin with a new length field; messages completed earlier in the
  // same read are still returned. The body of an oversized frame is never
  // buffered.
  // Null-terminated: every run ended by a 0 byte is one message; the bytes
  // after the last 0 are held for the next read. Held bytes over the limit
  // set `error` and are dropped.
  // Unpacked: the read is one message, ending before its first 0 byte (an
  // empty read gives none); a message over the limit sets `error` instead.
  Decoded decode(std::string_view read);

  // Forgets everything held from earlier reads.
  void reset();

  // Bytes of an incomplete message held from earlier reads. A packed body
  // is held as it arrives: memory follows the bytes received, not the
  // length the frame claims.
  std::size_t held_bytes() const { return held_.size(); }

  // True while a message has begun and not ended: part of a packed frame
  // (its length field included), or null-terminated bytes without their 0.
  bool mid_frame() const;

 private:
  enum class Stage { length, begin_marker, body, end_marker };

  void decode_packed(std::string_view read, Decoded& out);
  void decode_null_terminated(std::string_view read, Decoded& out);
  void decode_unpacked(std::string_view read, Decoded& out) const;

  Framing framing_;
  std::size_t limit_;
  // Packed receive state: the stage, how many bytes of it have been seen,
  // the length read so far.
  Stage stage_ = Stage::length;
  std::size_t stage_pos_ = 0;
  std::uint32_t length_ = 0;
  std::string held_;  // packed: body so far; null-terminated: bytes after the last 0
};

}  // namespace velmor::msg
