// Encoding and incremental decoding of the three peer framings.
#include "platform_layer/msglayer/frame_codec.h"

#include <algorithm>

namespace velmor::msg {

namespace {

// Both markers are string views without a terminating 0, so each is 8 bytes on the wire. With the
// 4 length bytes, a packed frame is its text plus 20 bytes.
constexpr std::string_view kBeginMarker = "REYALGSM";
constexpr std::string_view kEndMarker = "MSGLAYER";
constexpr std::size_t kLengthBytes = 4;

std::string too_long(std::size_t size, std::size_t limit) {
  return "Message of " + std::to_string(size) + " bytes is longer than the limit of " +
         std::to_string(limit) + " bytes";
}

}  // namespace

FrameCodec::FrameCodec(Framing framing, std::size_t message_limit)
    : framing_(framing), limit_(message_limit) {}

std::string FrameCodec::encode(std::string_view text) const {
  switch (framing_) {
    case Framing::packed: {
      // The length field counts the text alone, not the markers, which is what decode_packed
      // compares the body against.
      const auto n = static_cast<std::uint32_t>(text.size());
      std::string frame;
      frame.reserve(text.size() + kLengthBytes + kBeginMarker.size() + kEndMarker.size());
      // Shifting by 24, 16, 8 and 0 sends the highest byte first: a text of 258 bytes starts with
      // 0, 0, 1, 2.
      for (int shift = 24; shift >= 0; shift -= 8) {
        frame.push_back(static_cast<char>((n >> shift) & 0xFF));
      }
      frame.append(kBeginMarker);
      frame.append(text);
      frame.append(kEndMarker);
      return frame;
    }
    case Framing::null_terminated: {
      std::string frame(text);
      frame.push_back('\0');
      return frame;
    }
    case Framing::unpacked:
      break;
  }
  return std::string(text);
}

Decoded FrameCodec::decode(std::string_view read) {
  Decoded out;
  switch (framing_) {
    case Framing::packed:
      decode_packed(read, out);
      break;
    case Framing::null_terminated:
      decode_null_terminated(read, out);
      break;
    case Framing::unpacked:
      decode_unpacked(read, out);
      break;
  }
  return out;
}

// The length must go back to zero along with the stage, because decode_packed shifts new bytes
// into whatever it holds. The framing and the limit stay.
void FrameCodec::reset() {
  stage_ = Stage::length;
  stage_pos_ = 0;
  length_ = 0;
  held_.clear();
}

bool FrameCodec::mid_frame() const {
  // In the length stage a nonzero position means that part of a header has arrived, which already
  // counts as a begun frame.
  return framing_ == Framing::packed ? stage_ != Stage::length || stage_pos_ != 0 : !held_.empty();
}

void FrameCodec::decode_packed(std::string_view read, Decoded& out) {
  std::size_t i = 0;
  // Any failure below drops the rest of this read: the next read must begin
  // with a new length field.
  auto fail = [&](std::string reason) {
    out.error = std::move(reason);
    reset();
  };
  while (i < read.size()) {
    switch (stage_) {
      case Stage::length:
        // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended and setting
        // the higher bits of the length.
        length_ = (length_ << 8) | static_cast<unsigned char>(read[i++]);
        if (++stage_pos_ == kLengthBytes) {
          // A length equal to the limit passes. A larger one is refused after four bytes, before
          // any body is held.
          if (length_ > limit_) {
            return fail(too_long(length_, limit_));
          }
          stage_ = Stage::begin_marker;
          stage_pos_ = 0;
        }
        break;
      case Stage::begin_marker:
        if (read[i++] != kBeginMarker[stage_pos_]) {
          return fail("Packed frame without its begin marker");
        }
        if (++stage_pos_ == kBeginMarker.size()) {
          // The body is held as its bytes arrive, never reserved from the
          // length a peer claims: a header alone costs nothing.
          stage_ = Stage::body;
          stage_pos_ = 0;
        }
        break;
      case Stage::body: {
        // The body may span reads, or share one with what follows: with length 10, 7 bytes held
        // and 5 left to read, this takes 3 and leaves 2 for the end marker.
        const std::size_t take = std::min<std::size_t>(length_ - held_.size(), read.size() - i);
        held_.append(read.substr(i, take));
        i += take;
        break;
      }
      case Stage::end_marker:
        if (read[i++] != kEndMarker[stage_pos_]) {
          return fail("Packed frame without its end marker");
        }
        if (++stage_pos_ == kEndMarker.size()) {
          out.messages.push_back(std::move(held_));
          // Also clears the moved-from buffer, so the next frame's body starts empty.
          reset();
        }
        break;
    }
    // A body is complete as soon as it holds its length, even an empty one.
    if (stage_ == Stage::body && held_.size() == length_) {
      stage_ = Stage::end_marker;
      stage_pos_ = 0;
    }
  }
}

void FrameCodec::decode_null_terminated(std::string_view read, Decoded& out) {
  while (!read.empty()) {
    const std::size_t end = read.find('\0');
    const std::string_view part = read.substr(0, end);
    // Checked before appending, so the held bytes never exceed the limit: with a limit of 10 and 8
    // held, a part of 3 fails.
    if (held_.size() + part.size() > limit_) {
      out.error = too_long(held_.size() + part.size(), limit_);
      held_.clear();
      return;
    }
    held_.append(part);
    if (end == std::string_view::npos) {
      return;
    }
    out.messages.push_back(std::move(held_));
    held_.clear();
    // Skips the 0 as well. Reading "a", 0, 0, "b" gives the messages "a" and an empty one, and
    // holds "b".
    read.remove_prefix(end + 1);
  }
}

void FrameCodec::decode_unpacked(std::string_view read, Decoded& out) const {
  if (read.empty()) {
    return;
  }
  // Without a 0 byte, find returns npos and substr keeps the whole read. A read that starts with 0
  // still gives one empty message.
  const std::string_view text = read.substr(0, read.find('\0'));
  if (text.size() > limit_) {
    out.error = too_long(text.size(), limit_);
    return;
  }
  out.messages.emplace_back(text);
}

}  // namespace velmor::msg
