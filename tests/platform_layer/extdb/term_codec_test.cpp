// Tests of the stored-term encoding.
#include "platform_layer/extdb/term_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform_layer/core/runtime_error.h"
#include "platform_layer/extdb/extdb.h"

namespace velmor::extdb {
namespace {

using facts::Term;

// Each kind of value must come back equal after encoding and decoding, with the edge values that a
// careless encoding would lose.
TEST(TermCodec, EveryKindRoundTrips) {
  // The edge values are the smallest and largest 64-bit integers, an empty text, an empty list, a
  // name with no arguments and a character above 0x7F. The text with a zero byte is built with an
  // explicit length of 4, because a plain literal would end at that byte.
  const Term cases[] = {
      Term::integer(0),
      Term::integer(-1),
      Term::integer(std::numeric_limits<std::int64_t>::min()),
      Term::integer(std::numeric_limits<std::int64_t>::max()),
      Term::real(-0.0),
      Term::real(1.23456789e300),
      Term::str(""),
      Term::str(std::string("a\0b\xff", 4)),
      Term::sym("goal"),
      Term::chr('\x80'),
      Term::list({}),
      Term::compound("n"),
      Term::compound("c", {Term::str("x"), Term::list({Term::integer(258), Term::integer(512)}),
                           Term::compound("s", {Term::sym("a"), Term::real(2.5)})}),
  };
  for (const Term& t : cases) {
    EXPECT_EQ(decode_term(encode_term(t)), t);
  }
  // Kinds stay apart: the string "a" is not the symbol a.
  EXPECT_NE(encode_term(Term::str("a")), encode_term(Term::sym("a")));
  // NaN is not equal to itself, so the equality check of the loop could not pass for it and isnan
  // is asked instead.
  const double nan = std::nan("");
  EXPECT_TRUE(std::isnan(decode_term(encode_term(Term::real(nan))).as_real()));
}

// The same damaged bytes go to decoding, to checking and to storing, since a record that storing
// let through would fail only later, when it is read.
TEST(TermCodec, DamagedBytesAreRefused) {
  const std::string good = encode_term(Term::compound("f", {Term::str("hello"), Term::integer(300)}));
  std::string wrong_version = good;
  // The first byte of an encoded term is the encoding version, and the rest stays as it was, so
  // only the version can be the cause of the refusal.
  wrong_version[0] = 9;
  const std::string cases[] = {
      "",
      wrong_version,
      good.substr(0, good.size() - 1),  // cut short
      good + "x",                       // bytes after the term
      std::string("\x01\x05\xff\xff\xff\xff\x0f", 7),  // a list claiming 4 billion items
      std::string("\x01\x07", 2),                      // unknown kind
  };
  Registry reg;
  Database& db = reg.create("kb", Place::in_memory, "codec.kbo");
  for (const std::string& bytes : cases) {
    EXPECT_THROW(decode_term(bytes), Error) << ::testing::PrintToString(bytes);
    // Bytes given to be stored are checked the same way, and not stored.
    EXPECT_THROW(check_encoded(bytes), Error) << ::testing::PrintToString(bytes);
    EXPECT_THROW(db.chain_append_encoded("c", bytes), Error) << ::testing::PrintToString(bytes);
  }
  // The chain is still empty: none of the six refused appends left a record, not even a partial
  // one.
  EXPECT_FALSE(db.chain_first("c"));
  // check_encoded reports by throwing, so returning at all is the pass.
  check_encoded(good);
  EXPECT_EQ(db.term(db.chain_append_encoded("c", good)), decode_term(good));
}

// A record written part by part is the term built whole, and is stored and
// walked as any appended term.
TEST(TermCodec, WrittenPartsAreTheTermAndAreStoredAsWritten) {
  // A compound or list is announced with its count before its parts, so the writer must know the
  // count beforehand. Here r takes three parts: the text, the list and -300. The list takes two: s
  // with its own one text, and an empty list.
  std::string bytes;
  TermWriter w(bytes);
  w.compound("r", 3);
  w.str("Article");
  w.list(2);
  w.compound("s", 1);
  w.str("t\xC3\xA9");
  w.list(0);
  w.integer(-300);
  const Term whole = Term::compound(
      "r", {Term::str("Article"), Term::list({Term::compound("s", {Term::str("t\xC3\xA9")}), Term::list({})}),
            Term::integer(-300)});
  // The comparison is of bytes, not of decoded terms, so the writer must also produce the version
  // byte and the same number forms as encode_term.
  EXPECT_EQ(bytes, encode_term(whole));
  Registry reg;
  Database& db = reg.create("kb", Place::in_memory, "written.kbo");
  const Ref first = db.chain_append_written("c", bytes);
  const Ref second = db.chain_append_written("c", encode_term(Term::integer(7)));
  EXPECT_EQ(db.term(first), whole);
  EXPECT_EQ(db.chain_next(first), second);
  EXPECT_EQ(db.term(second), Term::integer(7));
}

// The reader gives the parts of a term in the order of the encoding, as
// views into the bytes, and refuses damaged bytes as decoding does.
TEST(TermCodec, ReaderReadsThePartsInPlace) {
  const std::string bytes = encode_term(Term::compound(
      "r", {Term::str("t\xC3\xA9"), Term::list({Term::integer(-300), Term::real(0.5), Term::sym("s"),
                                                 Term::chr('c')}),
            Term::compound("n")}));
  // The reader hands out views, so bytes has to outlive both r and the views taken from it.
  TermReader r(bytes);
  std::string_view name, text;
  std::size_t n = 0;
  std::int64_t i = 0;
  double d = 0;
  char c = 0;
  EXPECT_FALSE(r.compound_of("r", 2));  // the arity differs: nothing read
  // Asking for the wrong kind gives false and leaves the reader where it was, so a caller may try
  // one kind after another. The compound read next would fail if this call had moved on.
  EXPECT_FALSE(r.list(n));
  ASSERT_TRUE(r.compound(name, n));
  EXPECT_EQ(name, "r");
  EXPECT_EQ(n, 3u);
  EXPECT_FALSE(r.sym(text));
  ASSERT_TRUE(r.str(text));
  EXPECT_EQ(text, "t\xC3\xA9");
  // The text must point into bytes itself, which shows that nothing was copied.
  EXPECT_TRUE(text.data() >= bytes.data() && text.data() < bytes.data() + bytes.size());
  ASSERT_TRUE(r.list(n));
  EXPECT_EQ(n, 4u);
  EXPECT_TRUE(r.integer(i));
  EXPECT_EQ(i, -300);
  EXPECT_TRUE(r.real(d));
  EXPECT_EQ(d, 0.5);
  EXPECT_TRUE(r.sym(text));
  EXPECT_EQ(text, "s");
  EXPECT_TRUE(r.chr(c));
  EXPECT_EQ(c, 'c');
  // The list's four items are read, but the last argument of r is still to come.
  EXPECT_FALSE(r.at_end());
  EXPECT_TRUE(r.compound_of("n", 0));
  EXPECT_TRUE(r.at_end());
  // Reading beyond the end throws, unlike a kind that merely differs, which gives false.
  EXPECT_THROW(r.kind(), Error);

  const std::string good = encode_term(Term::compound("f", {Term::str("hello"), Term::integer(300)}));
  std::string wrong_version = good;
  wrong_version[0] = 9;
  // The version is checked when the reader is made, before any part is asked for.
  EXPECT_THROW(TermReader{""}, Error);
  EXPECT_THROW(TermReader{wrong_version}, Error);
  const std::string cut_bytes = good.substr(0, good.size() - 4);  // inside "hello"
  TermReader cut(cut_bytes);
  // The head of the compound is whole, so it reads well. The reader checks as it goes, and the
  // damage shows only at the text that was cut.
  ASSERT_TRUE(cut.compound(name, n));
  EXPECT_THROW(cut.str(text), Error);
  const std::string unknown_kind("\x01\x07", 2);
  TermReader unknown(unknown_kind);
  // An unknown kind byte is damage, not a mismatch, so it throws where another valid kind would
  // give false.
  EXPECT_THROW(unknown.integer(i), Error);
  const std::string huge_count("\x01\x05\xff\xff\xff\xff\x0f", 7);
  TermReader huge(huge_count);
  // The count is refused by list itself, before a caller could size or loop by it.
  EXPECT_THROW(huge.list(n), Error);
}

TEST(TermCodec, NestingIsBounded) {
  // Wraps the integer 1 in the given number of lists: two levels give [[1]]. The integer inside is
  // not counted, so kMaxTermDepth lists around it are still allowed.
  auto nested = [](int levels) {
    Term deep = Term::integer(1);
    for (int i = 0; i < levels; ++i) deep = Term::list({std::move(deep)});
    return deep;
  };
  const Term at_bound = nested(facts::kMaxTermDepth);
  EXPECT_EQ(decode_term(encode_term(at_bound)), at_bound);
  EXPECT_THROW(encode_term(nested(facts::kMaxTermDepth + 1)), core::LimitError);

  // A hand-made record nesting beyond the bound is refused, not recursed.
  std::string bytes(1, static_cast<char>(kTermEncodingVersion));
  // Each round opens one more list of one item, so the bytes nest five levels beyond the bound.
  // They are put together by hand because encode_term would refuse to write them.
  for (int i = 0; i < facts::kMaxTermDepth + 5; ++i) bytes += std::string("\x05\x01", 2);
  bytes += std::string("\x00\x02", 2);
  EXPECT_THROW(decode_term(bytes), Error);
  // Too deep a record is reported by check_encoded as a LimitError, the type encode_term throws
  // too.
  EXPECT_THROW(check_encoded(bytes), core::LimitError);
  check_encoded(encode_term(at_bound));
}

}  // namespace
}  // namespace velmor::extdb
