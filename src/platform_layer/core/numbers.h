// Numbers as text: the one real-number formatter and locale-independent
// reading of integers and reals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::core {

// Writes `d` in the program's "%lg" convention: rounded to ten significant
// digits, trailing zeros dropped; plain decimal (no point when no fraction
// digits remain) when the rounded value has at most nine digits before the
// point or at most nine zeros between the point and its first significant
// digit; otherwise one digit, ".", the other digits (at least "0"), "E", the
// exponent's sign and at least two exponent digits.
//   8.0 -> "8", 2.5 -> "2.5", -0.5 -> "-0.5", 0.0 -> "0",
//   1234567890.0 -> "1.23456789E+09", 1e10 -> "1.0E+10", 1e-11 -> "1.0E-11".
// A negative value begins with "-"; -0.0 is written "0". Values that are not
// finite are written "nan", "inf" and "-inf". Independent of the locale.
std::string format_real(double d);

// Writes `d` in fixed-point notation rounded to ten digits after the point,
// trailing zeros of the fraction dropped and the point dropped when no
// fraction is left; never an exponent (the drawing's scale line):
//   133.33333333333 -> "133.3333333333", 100.0 -> "100", -0.25 -> "-0.25",
//   1e20 -> "100000000000000000000", 1e-11 -> "0".
// -0.0 and values that round to 0 are written "0"; values that are not
// finite as format_real writes them. Independent of the locale.
std::string format_real_fixed(double d);

// Reads a whole text as a decimal integer: an optional "-" and digits,
// nothing else (no blanks, no "+"). std::nullopt when the text is not such a
// number or does not fit in 64 bits.
std::optional<std::int64_t> parse_int(std::string_view text);

// Reads a whole text as a real: an optional "-", digits with an optional
// fraction and an optional exponent ("e" or "E"), as format_real writes them,
// and also "inf", "nan" (with an optional "-"). std::nullopt when the text is
// anything else or out of range.
std::optional<double> parse_real(std::string_view text);

// The standard text-to-real reading of the rule language and of chart data:
// leading blanks, an optional sign, one or more digits with an optional
// fraction and an optional exponent ("e" or "E", an optional sign, digits),
// then nothing but blanks (blanks are spaces and tabs). std::nullopt for
// anything else, "inf" and "nan" included, and out of range.
std::optional<double> read_real_text(std::string_view text);

}  // namespace velmor::core
