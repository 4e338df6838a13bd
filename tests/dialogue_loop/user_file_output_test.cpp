// Writing a list of values to the current output, and reading a number
// from the front of a text.
#include <gtest/gtest.h>

#include <string>

#include "dialogue_loop/peer_channel.h"
#include "platform_layer/core/output.h"

namespace velmor::dialogue {
namespace {

using facts::Term;

TEST(WriteFile, ValuesFollowEachOtherWithoutSeparatorsAndOtherTermsWriteNothing) {
  core::StringSink sink;
  core::OutputRouter out(sink);
  write_file(out, {Term::str("A"), Term::integer(12), Term::str("B"), Term::sym("word"),
                   Term::compound("f", {Term::integer(1)}), Term::list({}), Term::real(2.5), Term::real(8.0),
                   Term::integer(-3)});
  EXPECT_EQ(sink.text(), "A12B2.58-3");
  write_file(out, {});
  EXPECT_EQ(sink.text(), "A12B2.58-3");
}

TEST(ConvRates, TheFirstTokenIfItIsANumber) {
  const struct {
    const char* text;
    double number;
  } cases[] = {{"12", 12.0},       {"3.5 dollars", 3.5}, {"  7 ", 7.0}, {"1e3", 1000.0},
               {"-5", 0.0},        {"abc 12", 0.0},      {"", 0.0},     {"inf", 0.0},
               {"12abc", 12.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(conv_rates(c.text), c.number) << c.text;
}

}  // namespace
}  // namespace velmor::dialogue
