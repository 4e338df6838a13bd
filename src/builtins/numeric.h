// The numbers of the built-in functions: the mathematical functions with
// their run-time errors, the power, the direction angle, the step count,
// reading numbers from texts and the wait length in hundredths.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform_layer/core/angles.h"

namespace velmor::builtins {

// The constant the direction angle uses for pi, and the direction angle
// (shared with the drawing).
using core::kPi5;
using core::calc_ang;

// exp, ln, log, sin, asin, cos, tan, atan of `x`. Throws RuntimeError
// core::kFloatErrorCode where the result is not a real: ln and log of x <= 0,
// asin of |x| >= 1 (computed as atan(x / exp(0.5 * ln(1 - x*x)))), and any
// result that is not finite for a finite argument.
double math_exp(double x);
double math_ln(double x);
double math_log(double x);
double math_sin(double x);
double math_asin(double x);
double math_cos(double x);
double math_tan(double x);
double math_atan(double x);
// floor(x + 0.5), a real: round(-2.5) is -2.0.
double math_round(double x);
// x truncated toward zero; RuntimeError core::kOutOfRangeCode outside 32 bits.
std::int32_t math_trunc(double x);

// base to an integer power: 1.0 for 0; for 1 <= n <= 64 the product of n
// factors multiplied one after the other from the left; above 64 by
// squaring (so a huge exponent takes some sixty steps, not billions); for
// n < 0 the reciprocal of the power -n, RuntimeError core::kDivisionByZeroCode
// when that power is zero.
double pow_int(double base, std::int64_t n);
// base to a real power: 1.0 for y = 0.0 or base <= 0 (whatever y is),
// else exp(y * ln(base)).
double pow_real(double base, double y);

// The count of animation steps: n when n >= 1, else 1.
int to_natural_num(int n);

// A real rounded to the nearest integer, halves away from zero.
double round_half_away(double x);

// A text read as an integer: leading blanks, an optional "-", then decimal
// digits, "0x"/"0X" and hex digits, or "0o"/"0O" and octal digits, then
// nothing but blanks; the value must fit in 32 bits. nullopt otherwise.
std::optional<std::int32_t> read_int_text(std::string_view text);

// Seconds as a count of hundredths for wait_t: rounded half away from
// zero; RuntimeError core::kOutOfRangeCode above 4294967295 (or not a number). A
// negative length gives 0, a wait that ends at once.
std::uint32_t seconds_to_hundredths(double seconds);

}  // namespace velmor::builtins
