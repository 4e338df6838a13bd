// Tests of the frame codec: exact bytes of each framing and how reads are split.
#include "platform_layer/msglayer/frame_codec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor::msg {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using namespace std::string_literals;

std::string packed(const std::string& text) { return FrameCodec(Framing::packed).encode(text); }

// Everything a sequence of reads gave: the messages, and the index of each
// read that reported a framing error.
struct Outcome {
  std::vector<std::string> messages;
  std::vector<std::size_t> error_reads;
};

Outcome feed(FrameCodec& codec, const std::vector<std::string>& reads) {
  Outcome outcome;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    Decoded d = codec.decode(reads[i]);
    for (auto& m : d.messages) outcome.messages.push_back(std::move(m));
    if (d.failed()) outcome.error_reads.push_back(i);
  }
  return outcome;
}

TEST(FrameCodecEncode, PackedHiIsTheTwentyTwoBytesOfTheWireFormat) {
  const std::string expected = "\x00\x00\x00\x02"s + "REYALGSM" + "Hi" + "MSGLAYER";
  EXPECT_EQ(packed("Hi"), expected);
  EXPECT_EQ(packed("Hi").size(), 22u);
}

TEST(FrameCodecEncode, PackedLengthIsBigEndianOverAllFourBytes) {
  const std::string text(0x010203, 'x');
  const std::string frame = packed(text);
  ASSERT_EQ(frame.size(), text.size() + 20);
  EXPECT_EQ(frame.substr(0, 4), "\x00\x01\x02\x03"s);
  EXPECT_EQ(frame.substr(frame.size() - 8), "MSGLAYER");
}

TEST(FrameCodecEncode, EmptyTextAndOtherModes) {
  EXPECT_EQ(packed(""), "\x00\x00\x00\x00"s + "REYALGSMMSGLAYER");
  EXPECT_EQ(FrameCodec(Framing::null_terminated).encode("ab"), "ab\0"s);
  EXPECT_EQ(FrameCodec(Framing::unpacked).encode("ab"), "ab");
}

TEST(FrameCodecDecode, PackedFrameOneBytePerReadIsDeliveredOnceComplete) {
  FrameCodec codec(Framing::packed);
  const std::string frame = packed("Hello, peer");
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
    Decoded d = codec.decode(frame.substr(i, 1));
    ASSERT_THAT(d.messages, IsEmpty()) << "at byte " << i;
    ASSERT_FALSE(d.failed()) << "at byte " << i;
  }
  Decoded last = codec.decode(frame.substr(frame.size() - 1));
  EXPECT_THAT(last.messages, ElementsAre("Hello, peer"));
  EXPECT_EQ(codec.held_bytes(), 0u);
}

TEST(FrameCodecDecode, PackedFrameSplitAtEveryPointIsReassembled) {
  const std::string stream = packed("first") + packed("") + packed("third one");
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    FrameCodec codec(Framing::packed);
    Outcome o = feed(codec, {stream.substr(0, cut), stream.substr(cut)});
    EXPECT_THAT(o.messages, ElementsAre("first", "", "third one")) << "cut at " << cut;
    EXPECT_THAT(o.error_reads, IsEmpty()) << "cut at " << cut;
  }
}

TEST(FrameCodecDecode, PackedBadBeginMarkerLosesTheRestOfThatReadOnly) {
  std::string bad = packed("lost");
  bad[11] = 'X';  // last byte of "REYALGSM"
  FrameCodec codec(Framing::packed);
  // The good frame after the bad one in the same read is lost too; the next
  // read begins with a new length field and is decoded again.
  Decoded d = codec.decode(bad + packed("also lost"));
  EXPECT_THAT(d.messages, IsEmpty());
  EXPECT_TRUE(d.failed());
  EXPECT_THAT(codec.decode(packed("next")).messages, ElementsAre("next"));
}

TEST(FrameCodecDecode, PackedErrorKeepsFramesCompletedEarlierInTheRead) {
  std::string bad = packed("bad");
  bad[bad.size() - 1] = '!';  // last byte of "MSGLAYER"
  FrameCodec codec(Framing::packed);
  Decoded d = codec.decode(packed("good") + bad + packed("dropped"));
  EXPECT_THAT(d.messages, ElementsAre("good"));
  EXPECT_TRUE(d.failed());
}

TEST(FrameCodecDecode, PackedOversizedLengthFailsBeforeTheBodyArrives) {
  FrameCodec codec(Framing::packed, 16);
  const std::string frame = packed(std::string(17, 'a'));
  // Only the length field: the error comes before any body byte is held.
  Decoded d = codec.decode(frame.substr(0, 4));
  EXPECT_TRUE(d.failed());
  EXPECT_EQ(codec.held_bytes(), 0u);
  // A frame at the limit passes.
  EXPECT_THAT(codec.decode(packed(std::string(16, 'b'))).messages,
              ElementsAre(std::string(16, 'b')));
}

TEST(FrameCodecDecode, NullTerminatedHoldsTheTailUntilItsZeroArrives) {
  FrameCodec codec(Framing::null_terminated);
  Decoded d = codec.decode("a\0b\0c"s);
  EXPECT_THAT(d.messages, ElementsAre("a", "b"));
  EXPECT_EQ(codec.held_bytes(), 1u);
  EXPECT_THAT(codec.decode("d\0"s).messages, ElementsAre("cd"));
}

TEST(FrameCodecDecode, NullTerminatedOverLimitFailsEvenWithoutAZero) {
  FrameCodec codec(Framing::null_terminated, 8);
  EXPECT_FALSE(codec.decode("12345").failed());
  Decoded d = codec.decode("6789");
  EXPECT_TRUE(d.failed());
  EXPECT_EQ(codec.held_bytes(), 0u);
}

// Many modes and read patterns, each with what the receiver must see.
struct DecodeCase {
  const char* name;
  Framing framing;
  std::vector<std::string> reads;
  std::vector<std::string> messages;
  std::vector<std::size_t> error_reads;
};

// Test listings show a case by its name, not by its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class FrameCodecTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(FrameCodecTable, DeliversMessagesAndErrorsAsTheFramingSays) {
  const DecodeCase& c = GetParam();
  FrameCodec codec(c.framing, 64);
  Outcome o = feed(codec, c.reads);
  EXPECT_THAT(o.messages, ElementsAreArray(c.messages));
  EXPECT_THAT(o.error_reads, ElementsAreArray(c.error_reads));
}

std::string with_byte(std::string s, std::size_t i, char c) {
  s[i] = c;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameCodecTable,
    ::testing::Values(
        DecodeCase{"packed_two_frames_one_read", Framing::packed, {packed("a") + packed("bc")},
                   {"a", "bc"}, {}},
        DecodeCase{"packed_empty_text_is_twenty_bytes", Framing::packed, {packed("")}, {""}, {}},
        DecodeCase{"packed_marker_error_split_across_reads",
                   Framing::packed,
                   {packed("x").substr(0, 6), with_byte(packed("x"), 6, '?').substr(6) + packed("y"),
                    packed("z")},
                   {"z"},
                   {1}},
        DecodeCase{"packed_bad_end_marker", Framing::packed,
                   {with_byte(packed("abc"), 15, 'm'), packed("ok")}, {"ok"}, {0}},
        DecodeCase{"packed_text_over_limit", Framing::packed,
                   {packed(std::string(65, 'x')), packed("ok")}, {"ok"}, {0}},
        DecodeCase{"packed_reader_of_null_terminated_stream", Framing::packed, {"hello\0"s}, {}, {0}},
        DecodeCase{"null_terminated_across_reads", Framing::null_terminated,
                   {"he", "llo\0wor"s, "ld\0\0"s}, {"hello", "world", ""}, {}},
        DecodeCase{"null_terminated_reader_of_packed_stream", Framing::null_terminated,
                   {packed("Hi")}, {"", "", ""}, {}},
        DecodeCase{"unpacked_each_read_is_a_message", Framing::unpacked, {"one", "two three"},
                   {"one", "two three"}, {}},
        DecodeCase{"unpacked_cut_at_zero", Framing::unpacked, {"ab\0cd"s, "\0x"s}, {"ab", ""}, {}},
        DecodeCase{"unpacked_over_limit", Framing::unpacked, {std::string(65, 'u'), "ok"}, {"ok"},
                   {0}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Whether a message has begun and not ended, after each of a series of
// reads: what the message layer's stall timeout watches.
TEST(FrameCodecDecode, MidFrameFromTheFirstByteOfAMessageToItsLast) {
  struct Case {
    Framing framing;
    std::vector<std::string> reads;
    std::vector<bool> mid_after;
  };
  const std::string frame = packed("Hi");
  const Case cases[] = {
      {Framing::packed, {frame.substr(0, 1), frame.substr(1, 12), frame.substr(13), ""}, {true, true, false, false}},
      {Framing::packed, {frame + frame.substr(0, 4)}, {true}},
      {Framing::null_terminated, {"ab", "c\0"s, "d\0e"s}, {true, false, true}},
      {Framing::unpacked, {"ab", "c"}, {false, false}},
  };
  for (const Case& c : cases) {
    FrameCodec codec(c.framing);
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      codec.decode(c.reads[i]);
      EXPECT_EQ(codec.mid_frame(), c.mid_after[i]) << static_cast<int>(c.framing) << " read " << i;
    }
  }
}

}  // namespace
}  // namespace velmor::msg
