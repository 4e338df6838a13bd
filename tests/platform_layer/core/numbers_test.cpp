// Tests of the "%lg" real formatter and of locale-independent number reading.
#include "platform_layer/core/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <string>

namespace velmor::core {
namespace {

struct RealCase {
  double value;
  const char* text;
};

TEST(FormatReal, FollowsTheConvention) {
  const RealCase cases[] = {
      // The examples of the convention.
      {8.0, "8"},
      {2.5, "2.5"},
      {1234567890.0, "1.23456789E+09"},
      {10000000000.0, "1.0E+10"},
      {0.0, "0"},
      {-0.0, "0"},
      {-2.5, "-2.5"},
      // Nine digits before the point stay plain; ten do not.
      {123456789.0, "123456789"},
      {999999999.0, "999999999"},
      {1000000000.0, "1.0E+09"},
      {100.0, "100"},
      // Ten significant digits, rounded, trailing zeros dropped.
      {1.0 / 3.0, "0.3333333333"},
      {2.0 / 3.0, "0.6666666667"},
      {0.1 + 0.2, "0.3"},
      {12345.678901234, "12345.6789"},
      {123456789.46, "123456789.5"},
      // Rounding may carry into a new digit and so into the other notation.
      {999999999.96, "1.0E+09"},
      {9.9999999999, "10"},
      // Up to nine zeros between the point and the first digit stay plain.
      {0.5, "0.5"},
      {0.000000000123, "0.000000000123"},
      {1e-10, "0.0000000001"},
      {1e-11, "1.0E-11"},
      {1.5e-11, "1.5E-11"},
      {-1234567890123.0, "-1.23456789E+12"},
      {1e100, "1.0E+100"},
      {1e-300, "1.0E-300"},
      {std::numeric_limits<double>::denorm_min(), "4.940656458E-324"},
      {std::numeric_limits<double>::max(), "1.797693135E+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_real(c.value), c.text) << c.value;
}

TEST(FormatReal, NonFiniteValuesAreNamed) {
  EXPECT_EQ(format_real(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(format_real(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(format_real(-std::numeric_limits<double>::infinity()), "-inf");
}

// Decimal comma and a thousands point, as German numbers are written.
class CommaPunct : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Makes the C++ global locale one with a decimal comma (and the C locale
// too where a German locale is installed) for the life of the scope.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale()
      : saved_cpp_(std::locale::global(std::locale(std::locale::classic(), new CommaPunct))) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_c_ = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
      if (std::setlocale(LC_NUMERIC, name)) break;
  }
  ~DecimalCommaLocale() {
    std::setlocale(LC_ALL, saved_c_.c_str());
    std::locale::global(saved_cpp_);
  }

 private:
  std::locale saved_cpp_;
  std::string saved_c_;
};

TEST(FormatReal, IgnoresTheLocale) {
  // A locale with a decimal comma must not change what is written or read.
  std::string text, big;
  std::optional<double> parsed;
  {
    DecimalCommaLocale comma;
    std::ostringstream probe;  // the facet is in force for streams made now
    probe << 2.5;
    ASSERT_EQ(probe.str(), "2,5");
    text = format_real(2.5);
    big = format_real(1234567.0);
    parsed = parse_real("2.5");
  }
  EXPECT_EQ(text, "2.5");
  EXPECT_EQ(big, format_real(1234567.0));  // no thousands point either
  EXPECT_EQ(parsed, 2.5);
}

TEST(FormatRealFixed, RoundsToTenDecimalsWithoutAnExponent) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {400.0 / 3.0, "133.3333333333"}, {100.0, "100"},       {0.0, "0"},
      {-0.0, "0"},                     {-0.25, "-0.25"},     {2.0 / 3.0, "0.6666666667"},
      {1e20, "100000000000000000000"}, {1e-11, "0"},         {-1e-11, "0"},
      {0.5e-9, "0.0000000005"},        {1234567.0, "1234567"}, {1.0E+09, "1000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_real_fixed(c.value), c.text) << c.value;
  EXPECT_EQ(format_real_fixed(std::numeric_limits<double>::infinity()), "inf");
}

TEST(ParseInt, TakesOnlyAWholeDecimalInteger) {
  EXPECT_EQ(parse_int("12"), 12);
  EXPECT_EQ(parse_int("-7"), -7);
  EXPECT_EQ(parse_int("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  for (const char* bad : {"", "-", "+3", " 1", "1 ", "1x", "1.0", "9223372036854775808"})
    EXPECT_EQ(parse_int(bad), std::nullopt) << '"' << bad << '"';
}

TEST(ParseReal, ReadsWhatTheFormatterWrites) {
  for (double d : {8.0, 2.5, -0.5, 1234567890.0, 1e10, 1e-11, 0.000000000123, 1e-300})
    EXPECT_EQ(parse_real(format_real(d)), d) << d;
  EXPECT_EQ(parse_real("1e5"), 1e5);
  EXPECT_TRUE(std::isinf(*parse_real("-inf")));
  EXPECT_TRUE(std::isnan(*parse_real("nan")));
  for (const char* bad : {"", "1e", "abc", "1.5 ", " 1.5", "1,5", "0x10", "1e999"})
    EXPECT_EQ(parse_real(bad), std::nullopt) << '"' << bad << '"';
}

TEST(ReadRealText, TakesBlanksAroundASignedDecimalNumber) {
  EXPECT_EQ(read_real_text(" 2.5 "), 2.5);
  EXPECT_EQ(read_real_text("\t+7\t"), 7.0);
  EXPECT_EQ(read_real_text("-1e3"), -1000.0);
  EXPECT_EQ(read_real_text("3."), 3.0);
  for (const char* bad : {"2.5x", "", " ", ".5", "e3", "1e", "inf", "nan", "1,5", "7\r", "1e999", "+-1"})
    EXPECT_EQ(read_real_text(bad), std::nullopt) << '"' << bad << '"';
}

}  // namespace
}  // namespace velmor::core
