// The numbers of the built-ins: powers, angles, rounding, the errors of the
// mathematical functions and the readings of numbers from texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "builtins/numeric.h"
#include "platform_layer/core/runtime_error.h"

namespace velmor::builtins {
namespace {

int error_code(const std::function<void()>& f) {
  try {
    f();
  } catch (const core::RuntimeError& e) {
    return e.code();
  }
  // No error code is -1 in these tests, so a call that throws nothing fails its check.
  return -1;
}

TEST(Power, IntegerAndRealExponentsTakeTheirOwnRoads) {
  EXPECT_EQ(pow_int(2, 10), 1024.0);
  EXPECT_EQ(pow_int(2, 0), 1.0);
  // A negative exponent gives the reciprocal of the positive power: 1 / (2 * 2) = 0.25.
  EXPECT_EQ(pow_int(2, -2), 0.25);
  EXPECT_EQ(pow_int(-2, 3), -8.0);
  EXPECT_EQ(pow_int(-3, 2), 9.0);
  EXPECT_EQ(pow_real(-3, 2.0), 1.0);  // a real exponent of a base <= 0 gives 1
  EXPECT_EQ(pow_real(-2, 0.5), 1.0);
  EXPECT_EQ(pow_real(0, 2.5), 1.0);
  EXPECT_EQ(pow_real(0, 0.0), 1.0);
  EXPECT_NEAR(pow_real(4, 0.5), 2.0, 1e-12);
  EXPECT_EQ(error_code([] { pow_int(0, -1); }), core::kDivisionByZeroCode);
}

TEST(Power, SixtyFourFactorsAreMultipliedFromTheLeftAndLargerOnesBySquaring) {
  // Up to 64 the very product of repeated multiplication.
  const double base = 1.0000001;
  // Starts with one factor and multiplies 63 times, which makes 64. The comparison is exact, so
  // pow_int has to round in the same order.
  double product = base;
  for (int i = 1; i < 64; ++i) product *= base;
  EXPECT_EQ(pow_int(base, 64), product);
  // Beyond it a huge exponent ends at once and agrees with the library.
  EXPECT_NEAR(pow_int(base, 2000000000), std::pow(base, 2000000000.0), 1e-6 * std::pow(base, 2e9));
  // An odd exponent keeps the sign of the base, also on the squaring road.
  EXPECT_EQ(pow_int(-1, 2000000001), -1.0);
  EXPECT_EQ(pow_int(2, -1000), 0x1p-1000);
  // 0.5 to the power 100000 is too small for a double and becomes 0, so its reciprocal is a
  // division by zero.
  EXPECT_EQ(error_code([] { pow_int(0.5, -100000); }), core::kDivisionByZeroCode);
}

TEST(Angle, DirectionsWithTheFiveDigitPi) {
  struct Case { double dx, dy, angle; };
  // A dx as small as 1e-200 counts as zero, giving 3.14159 / 2 = 1.570795 upward and three times
  // that downward. A negative dx adds 3.14159 to the arctangent of dy / dx; a positive one adds
  // nothing, so (1, -1) stays negative.
  const Case cases[] = {
      {0, 0, 1.570795},  {1e-200, 5, 1.570795}, {0, -2, 4.712385},         {-3, 0, 3.14159},
      {2, 0, 0.0},       {-1, 1, std::atan(-1.0) + 3.14159}, {1, -1, std::atan(-1.0)},
      {-1, -1, std::atan(1.0) + 3.14159},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(calc_ang(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
  // Numbers below 1 are raised to 1.
  EXPECT_EQ(to_natural_num(0), 1);
  EXPECT_EQ(to_natural_num(-5), 1);
  EXPECT_EQ(to_natural_num(7), 7);
}

TEST(MathFunctions, ValuesAndErrors) {
  EXPECT_DOUBLE_EQ(math_log(100), 2.0);
  EXPECT_EQ(math_ln(1), 0.0);
  EXPECT_EQ(math_exp(0), 1.0);
  EXPECT_NEAR(math_asin(0.5), 0.5235987755982989, 1e-15);
  EXPECT_EQ(math_round(2.5), 3.0);
  EXPECT_EQ(math_round(-2.5), -2.0);
  EXPECT_EQ(math_round(-2.6), -3.0);
  EXPECT_EQ(math_trunc(-2.7), -2);
  // The fraction is dropped before the limit counts, so the largest 32-bit integer plus 0.9 still
  // fits.
  EXPECT_EQ(math_trunc(2147483647.9), 2147483647);
  // math_asin refuses 1 itself, not just values beyond it. NAN is listed because it is neither
  // above nor below a limit, yet must not reach the integer conversion.
  const std::pair<std::function<void()>, int> errors[] = {
      {[] { math_ln(0); }, core::kFloatErrorCode},
      {[] { math_log(-1); }, core::kFloatErrorCode},
      {[] { math_asin(1); }, core::kFloatErrorCode},
      {[] { math_asin(-1.5); }, core::kFloatErrorCode},
      {[] { math_exp(1e6); }, core::kFloatErrorCode},
      {[] { math_trunc(3000000000.0); }, core::kOutOfRangeCode},
      {[] { math_trunc(NAN); }, core::kOutOfRangeCode},
  };
  for (std::size_t i = 0; i < std::size(errors); ++i) EXPECT_EQ(error_code(errors[i].first), errors[i].second) << i;
}

TEST(NumberTexts, Integers) {
  EXPECT_EQ(read_int_text(" 42  "), 42);
  EXPECT_EQ(read_int_text("-7"), -7);
  EXPECT_EQ(read_int_text("0x1F"), 31);
  EXPECT_EQ(read_int_text("0o17"), 15);
  // Blanks may surround a number but not split it, a prefix needs digits after it, and 2147483648
  // is one more than a 32-bit integer holds.
  for (const char* bad : {"42a", "", "  ", "4 2", "0x", "--1", "2147483648", "1.0"})
    EXPECT_FALSE(read_int_text(bad)) << bad;
}

TEST(WaitLength, SecondsBecomeHundredthsRoundedAwayFromZero) {
  EXPECT_EQ(seconds_to_hundredths(0.005), 1u);
  EXPECT_EQ(seconds_to_hundredths(0), 0u);
  EXPECT_EQ(seconds_to_hundredths(2), 200u);
  EXPECT_EQ(seconds_to_hundredths(-3), 0u);  // a negative wait ends at once
  // The largest wait: 42949672.95 * 100 = 4294967295, the top of a 32-bit unsigned count. One
  // hundredth more is an error and does not wrap round to 0.
  EXPECT_EQ(seconds_to_hundredths(42949672.95), 4294967295u);
  EXPECT_EQ(error_code([] { seconds_to_hundredths(42949672.96); }), core::kOutOfRangeCode);
  EXPECT_EQ(error_code([] { seconds_to_hundredths(NAN); }), core::kOutOfRangeCode);
}

}  // namespace
}  // namespace velmor::builtins
