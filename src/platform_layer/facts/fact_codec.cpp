// The non-template parts of the fact conversion: scalar fields and messages.
#include "platform_layer/facts/fact_codec.h"

#include <limits>

#include "platform_layer/core/text_file.h"

namespace velmor::facts {

// Supplies the "found" half of conversion errors. Str and Sym share one wording because the text
// codecs below take either, and a compound is given by its name alone, without its arity.
std::string describe_term(const Term& t) {
  switch (t.kind()) {
    case TermKind::Int: return "an integer";
    case TermKind::Real: return "a real";
    case TermKind::Str:
    case TermKind::Sym: return "a text";
    case TermKind::Char: return "a character";
    case TermKind::List: return "a list";
    case TermKind::Compound: return t.name();
  }
  return "a term";
}

namespace detail {

// It always throws, so a from_term can end on a call to it without returning a value.
void conversion_failed(const char* expected, const Term& found) {
  throw ConversionError(std::string("expected ") + expected + ", found " + describe_term(found));
}

void out_of_range(std::int64_t value) {
  throw ConversionError("the integer " + std::to_string(value) + " is out of range");
}

void check_fact_term(const Term& t, std::string_view name, std::size_t arity) {
  // The kind is tested before the name is asked for, and the arity check below runs only on a
  // compound of the right name.
  if (!t.is(TermKind::Compound) || t.name() != name)
    throw ConversionError("expected " + std::string(name) + ", found " + describe_term(t));
  if (t.args().size() != arity)
    throw ConversionError(std::string(name) + " takes " + std::to_string(arity) + " arguments, not " +
                          std::to_string(t.args().size()));
}

void argument_failed(std::string_view kind, std::size_t index, const char* what) {
  // The index is printed as given, so the caller decides where numbering starts.
  throw ConversionError("argument " + std::to_string(index) + " of " + std::string(kind) + ": " +
                        what);
}

}  // namespace detail

std::optional<double> real_of(const Term& t) {
  if (t.is(TermKind::Real)) return t.as_real();
  // Integers beyond 2^53 in magnitude may be rounded: 9007199254740993 becomes 9007199254740992.
  if (t.is(TermKind::Int)) return static_cast<double>(t.as_int());
  if (t.is_compound("inf", 0)) return std::numeric_limits<double>::infinity();
  if (t.is_compound("nan", 0)) return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

double FieldCodec<double>::from_term(const Term& t) {
  // The test is for a value being present, so a real of 0.0 is returned and not refused.
  if (auto d = real_of(t)) return *d;
  detail::conversion_failed("a real", t);
}

std::string FieldCodec<std::string>::from_term(const Term& t) {
  if (!t.is(TermKind::Str) && !t.is(TermKind::Sym)) detail::conversion_failed("a text", t);
  return t.text();
}

Symbol FieldCodec<Symbol>::from_term(const Term& t) {
  if (!t.is(TermKind::Str) && !t.is(TermKind::Sym)) detail::conversion_failed("a symbol", t);
  return Symbol(t.text());
}

char FieldCodec<char>::from_term(const Term& t) {
  // A Str of one character is refused here, though the TextChar codec takes it.
  if (!t.is(TermKind::Char)) detail::conversion_failed("a character", t);
  return t.as_char();
}

Term FieldCodec<TextChar>::to_term(const TextChar& v) {
  // The size is in bytes, so a character of several UTF-8 bytes goes out as a Str.
  if (v.text.size() == 1) return Term::chr(v.text[0]);
  return Term::str(v.text);
}

TextChar FieldCodec<TextChar>::from_term(const Term& t) {
  if (t.is(TermKind::Char)) return TextChar{std::string(1, t.as_char())};
  // Valid UTF-8 guarantees that the first byte is a lead byte with its full set of continuation
  // bytes, so the loop need only look for the start of a second character.
  if (t.is(TermKind::Str) && !t.text().empty() && core::is_valid_utf8(t.text())) {
    // One character: a lead byte and nothing but continuation bytes after it.
    bool one = true;
    // The mask keeps the top two bits, which are 10 in a continuation byte. For C3 A9 the second
    // byte gives 80 and passes; for "ab" it gives 40 and fails. A single byte skips the loop and
    // is accepted.
    for (std::size_t i = 1; i < t.text().size(); ++i)
      one = one && (static_cast<unsigned char>(t.text()[i]) & 0xC0) == 0x80;
    if (one) return TextChar{t.text()};
  }
  detail::conversion_failed("a character", t);
}

}  // namespace velmor::facts
