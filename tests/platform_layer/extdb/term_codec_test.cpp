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

TEST(TermCodec, EveryKindRoundTrips) {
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
  const double nan = std::nan("");
  EXPECT_TRUE(std::isnan(decode_term(encode_term(Term::real(nan))).as_real()));
}

TEST(TermCodec, DamagedBytesAreRefused) {
  const std::string good = encode_term(Term::compound("f", {Term::str("hello"), Term::integer(300)}));
  std::string wrong_version = good;
  wrong_version[0] = 9;
  const std::string cases[] = {
      "",
      wrong_version,
      good.substr(0, good.size() - 1),  // cut short
      good + "x",                       // bytes after the term
      std::string("\x01\x05\xff\xff\xff\xff\x0f", 7),  // a list claiming 4 billion items
      std::string("\x01\x07", 2),                      // unknown kind
  };
  for (const std::string& bytes : cases) {
    EXPECT_THROW(decode_term(bytes), Error) << ::testing::PrintToString(bytes);
  }
}

TEST(TermCodec, NestingIsBounded) {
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
  for (int i = 0; i < facts::kMaxTermDepth + 5; ++i) bytes += std::string("\x05\x01", 2);
  bytes += std::string("\x00\x02", 2);
  EXPECT_THROW(decode_term(bytes), Error);
}

}  // namespace
}  // namespace velmor::extdb
