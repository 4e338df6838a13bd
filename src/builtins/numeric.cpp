// The numbers of the built-in functions.
#include "builtins/numeric.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform_layer/core/runtime_error.h"

namespace velmor::builtins {

namespace {

[[noreturn]] void float_error(const char* what) {
  throw core::RuntimeError(core::kFloatErrorCode, std::string("Floating-point error in ") + what + ".");
}

// Only a finite argument that gives a non-finite result is an error: exp(1000) overflows and
// throws, while an infinite or NaN argument hands its result through.
double checked(double x, double result, const char* what) {
  if (std::isfinite(x) && !std::isfinite(result)) float_error(what);
  return result;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view t) {
  while (!t.empty() && is_blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_blank(t.back())) t.remove_suffix(1);
  return t;
}

// Repeated multiplication up to this exponent gives the very bits the
// rules were written against; beyond it the power is taken by squaring.
constexpr std::int64_t kLeftToRightLimit = 64;

}  // namespace

double math_exp(double x) { return checked(x, std::exp(x), "exp"); }
double math_ln(double x) {
  // Written as a negation so that NaN, for which each comparison is false, throws too.
  if (!(x > 0)) float_error("ln");
  return std::log(x);
}
double math_log(double x) {
  if (!(x > 0)) float_error("log");
  return std::log10(x);
}
double math_sin(double x) { return checked(x, std::sin(x), "sin"); }
double math_asin(double x) {
  const double rest = 1 - x * x;
  // At x = 1 or -1 the rest is 0 and its logarithm would be minus infinity; beyond that it is
  // negative.
  if (!(rest > 0)) float_error("asin");
  return std::atan(x / std::exp(0.5 * std::log(rest)));
}
double math_cos(double x) { return checked(x, std::cos(x), "cos"); }
double math_tan(double x) { return checked(x, std::tan(x), "tan"); }
double math_atan(double x) { return std::atan(x); }
double math_round(double x) { return std::floor(x + 0.5); }

std::int32_t math_trunc(double x) {
  const double t = std::trunc(x);
  // The range is tested on the double, because casting a value outside it is undefined. NaN fails
  // the test, and 2147483647.9 passes, being truncated first.
  if (!(t >= std::numeric_limits<std::int32_t>::min() && t <= std::numeric_limits<std::int32_t>::max()))
    throw core::RuntimeError(core::kOutOfRangeCode, "The number does not fit an integer.");
  return static_cast<std::int32_t>(t);
}

double pow_int(double base, std::int64_t n) {
  if (n == 0) return 1.0;
  // The magnitude of n as unsigned, so that the smallest 64-bit value works.
  std::uint64_t m = n < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  double power;
  if (m <= static_cast<std::uint64_t>(kLeftToRightLimit)) {
    power = base;
    // The count starts at 1 since power already holds one factor: n = 3 multiplies twice.
    for (std::uint64_t i = 1; i < m; ++i) power *= base;
  } else {
    power = 1.0;
    double square = base;
    while (m != 0) {
      // Each set bit of m contributes its square: 65 is 1000001 in binary, so power takes base at
      // the first bit and base^64 at the last.
      if (m & 1u) power *= square;
      m >>= 1;
      if (m != 0) square *= square;
    }
  }
  if (n > 0) return power;
  // Underflow lands here as well as a zero base: 1e-200 to the power -2 squares to 0.
  if (power == 0.0) throw core::RuntimeError(core::kDivisionByZeroCode, "Division by zero.");
  return 1.0 / power;
}

double pow_real(double base, double y) {
  if (y == 0.0 || base <= 0) return 1.0;
  return std::exp(y * std::log(base));
}

int to_natural_num(int n) { return n >= 1 ? n : 1; }

// The sign picks the direction: -2.5 becomes ceil(-3.0) = -3, where math_round gives -2.
double round_half_away(double x) { return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5); }

std::optional<std::int32_t> read_int_text(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  text = trim_blanks(text);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" is too short to count as a prefix; it stays decimal and fails below at the "x".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'o' || text[1] == 'O')) {
    base = 8;
    text.remove_prefix(2);
  }
  // from_chars takes a minus sign itself, so without this test "--5" would be read as 5.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  // 64 bits hold the magnitude 2147483648, so "-2147483648" can be read before it is negated.
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::uint32_t seconds_to_hundredths(double seconds) {
  const double h = round_half_away(seconds * 100);
  // NaN needs its own test, as it would slip past both comparisons to the cast.
  if (std::isnan(h) || h > 4294967295.0)
    throw core::RuntimeError(core::kOutOfRangeCode, "The wait is too long.");
  if (h < 0) return 0;
  return static_cast<std::uint32_t>(h);
}

}  // namespace velmor::builtins
