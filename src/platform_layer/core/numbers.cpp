// The "%lg" real formatter and locale-independent number reading.
#include "platform_layer/core/numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace velmor::core {

namespace {

// Significant digits kept by the "%lg" convention.
constexpr int kSignificantDigits = 10;

// A line end is no blank here, so read_real_text refuses "5\n".
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string format_real(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  // Also catches -0.0, which compares equal to 0 and would otherwise get a "-" below.
  if (d == 0.0) return "0";

  // Scientific form with exactly ten significant digits does the rounding:
  // "d.ddddddddde[+-]XX". The exponent is the one of the rounded value.
  char buf[64];
  // Rounding comes before the choice of notation, because it can raise the exponent: 999999999.99
  // becomes 1.000000000e+09 and is written "1.0E+09", not as ten plain digits.
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific,
                           kSignificantDigits - 1);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));

  std::string out;
  std::size_t i = 0;
  if (sci[0] == '-') {
    out += '-';
    i = 1;
  }
  std::string digits;
  std::size_t e = sci.find('e');
  for (std::size_t j = i; j < e; ++j)
    if (sci[j] != '.') digits += sci[j];
  int exponent = 0;
  std::string_view exp_text = sci.substr(e + 1);
  // from_chars accepts a "-" but no "+", and would leave the exponent at 0.
  if (exp_text[0] == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  if (exponent >= -10 && exponent <= 8) {
    if (exponent < 0) {
      out += "0.";
      // The exponent counts the first digit's place after the point, so one zero fewer is needed:
      // 0.05 has exponent -2 and gets one zero before the 5.
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      // Digits before the point: 1234.5 has digits "12345" and exponent 3, so four go before the
      // point and "5" after it. For 1200 the digits are only "12", and two zeros dropped earlier
      // are put back.
      std::size_t int_len = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= int_len) {
        out += digits;
        out.append(int_len - digits.size(), '0');
      } else {
        out.append(digits, 0, int_len);
        out += '.';
        out.append(digits, int_len);
      }
    }
    return out;
  }

  out += digits[0];
  out += '.';
  out += digits.size() > 1 ? digits.substr(1) : "0";
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  int mag = exponent < 0 ? -exponent : exponent;
  if (mag < 10) out += '0';
  out += std::to_string(mag);
  return out;
}

std::string format_real_fixed(double d) {
  if (!std::isfinite(d)) return format_real(d);
  char buf[400];  // the largest double has 309 digits before the point
  // Ten fraction digits are always written, so the point is there to stop the removal of zeros:
  // "100.0000000000" shrinks to "100." and keeps the zeros of 100.
  const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 10);
  std::string out(buf, static_cast<std::size_t>(res.ptr - buf));
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  // A tiny negative value such as -1e-11 has shrunk to "-0" by now.
  if (out == "-0") out = "0";
  return out;
}

std::optional<std::int64_t> parse_int(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use and still reports success, so "12a" is
  // refused only by the test that the whole text was read.
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_real(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                   std::chars_format::general);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// The form is checked by hand before parse_real sees the text, since that would also take "inf",
// "nan" and ".5". Here " +2.5e3 " gives 2500 and "5." gives 5, but "1e" fails for want of exponent
// digits.
std::optional<double> read_real_text(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t digits_start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  if (i == digits_start) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::size_t exp_start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == exp_start) return std::nullopt;
  }
  // Anything left over, as in "1 2", makes the text no number.
  if (i != text.size()) return std::nullopt;
  // from_chars takes no leading "+".
  return parse_real(text[0] == '+' ? text.substr(1) : text);
}

}  // namespace velmor::core
