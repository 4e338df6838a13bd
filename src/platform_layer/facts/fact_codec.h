// Conversion between typed C++ facts and terms.
//
// A fact kind, and any compound used inside one (such as rct), is a plain
// struct with its name and, unless it has no arguments, the list of its
// fields in argument order:
//
//   struct rct {
//     static constexpr std::string_view name = "rct";
//     int left = 0, top = 0, right = 0, bottom = 0;
//     static constexpr auto fields() {
//       return facts::Fields<&rct::left, &rct::top, &rct::right, &rct::bottom>{};
//     }
//   };
//   struct remember_win_flag {  // a flag: no fields
//     static constexpr std::string_view name = "remember_win_flag";
//   };
//
// Field types and their terms: integral types (int, unsigned, std::int64_t,
// ...; window handles and references are integers) <-> Int, range checked;
// double <-> Real, also taking an Int (a whole real is written "8");
// std::string <-> Str and Symbol <-> Sym, each taking either; char <-> Char;
// TextChar <-> Char or a one-character Str;
// Term <-> itself (any term); std::vector<T> <-> List; a nested kind <->
// Compound. Other types can be added by specialising FieldCodec.
#pragma once

#include <compare>
#include <concepts>
#include <optional>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform_layer/facts/fact_kinds.h"
#include "platform_layer/facts/term.h"

namespace velmor::facts {

// A symbol field: a name compared by its text, written as a Sym term.
struct Symbol {
  std::string text;

  Symbol() = default;
  Symbol(std::string t) : text(std::move(t)) {}  // NOLINT: a symbol is its text
  Symbol(const char* t) : text(t) {}             // NOLINT
  friend auto operator<=>(const Symbol&, const Symbol&) = default;
  friend bool operator==(const Symbol&, const Symbol&) = default;
};

// One character of text, which in UTF-8 may take more than the one byte a
// char field holds: for kinds whose chars are letters of any alphabet (the
// character pairs). Its term is a Char when the character is one byte, else
// a Str of the character; it takes either (a Str only of one character).
struct TextChar {
  std::string text;
  friend bool operator==(const TextChar&, const TextChar&) = default;
};

// A term that does not have the shape of the type it is converted to.
// what() says what was expected and what was found.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A struct with a static `name`: a fact kind or a nested compound.
template <class T>
concept FactKind = requires {
  { T::name } -> std::convertible_to<std::string_view>;
};

// What a term is, for error messages: "an integer", "a text", ...
std::string describe_term(const Term& t);

// The real a term stands for: a Real, an Int (a whole real is written
// "8"), or the bare names inf and nan that format_real writes for the
// values that are not finite ("-inf" reads as a real). nullopt otherwise.
std::optional<double> real_of(const Term& t);

// FieldCodec<T>::to_term(value) and FieldCodec<T>::from_term(term) convert one
// field; from_term throws ConversionError.
template <class T>
struct FieldCodec;

namespace detail {

[[noreturn]] void conversion_failed(const char* expected, const Term& found);
[[noreturn]] void out_of_range(std::int64_t value);
[[noreturn]] void argument_failed(std::string_view kind, std::size_t index, const char* what);

template <class T>
inline constexpr bool kIsFields = false;
template <auto... Members>
inline constexpr bool kIsFields<Fields<Members...>> = true;

template <FactKind K>
constexpr auto field_pointers() {
  if constexpr (requires { K::fields(); }) {
    static_assert(kIsFields<decltype(K::fields())>,
                  "a fact kind's fields() returns facts::Fields<&kind::field, ...>{}");
    return K::fields();
  } else {
    return Fields<>{};
  }
}

}  // namespace detail

// The number of arguments of a kind.
template <FactKind K>
inline constexpr std::size_t kArity = decltype(detail::field_pointers<K>())::size;

namespace detail {

// Throws ConversionError unless `t` is a compound named `name` with `arity`
// arguments.
void check_fact_term(const Term& t, std::string_view name, std::size_t arity);

// Converts argument `index` (1-based) of a fact of `kind` into `field`; a
// ConversionError names the argument. One instance a field type, shared by
// every kind.
template <class F>
void field_from_term(F& field, const Term& arg, std::string_view kind, std::size_t index) {
  try {
    field = FieldCodec<F>::from_term(arg);
  } catch (const ConversionError& e) {
    argument_failed(kind, index, e.what());
  }
}

template <FactKind K, auto... Members>
void fields_from_term([[maybe_unused]] K& fact, [[maybe_unused]] const TermList& args, Fields<Members...>) {
  [[maybe_unused]] std::size_t index = 0;
  ((field_from_term(fact.*Members, args[index], K::name, index + 1), ++index), ...);
}

template <FactKind K, auto... Members>
Term fields_to_term([[maybe_unused]] const K& fact, Fields<Members...>) {
  TermList args;
  args.reserve(sizeof...(Members));
  (args.push_back(FieldCodec<std::remove_cvref_t<decltype(fact.*Members)>>::to_term(fact.*Members)), ...);
  return Term::compound(std::string(K::name), std::move(args));
}

}  // namespace detail

// The Compound term of a fact: K::name with the converted fields.
template <FactKind K>
Term to_term(const K& fact) {
  return detail::fields_to_term(fact, detail::field_pointers<K>());
}

// The fact of kind K that `t` stands for. Throws ConversionError when `t` is
// not a compound named K::name with kArity<K> arguments of the field types;
// the message names the argument (1-based) that did not fit.
template <FactKind K>
K from_term(const Term& t) {
  detail::check_fact_term(t, K::name, kArity<K>);
  K fact{};
  detail::fields_from_term(fact, t.args(), detail::field_pointers<K>());
  return fact;
}

template <class T>
  requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>)
struct FieldCodec<T> {
  static Term to_term(T v) { return Term::integer(static_cast<std::int64_t>(v)); }
  static T from_term(const Term& t) {
    if (!t.is(TermKind::Int)) detail::conversion_failed("an integer", t);
    if (!std::in_range<T>(t.as_int())) detail::out_of_range(t.as_int());
    return static_cast<T>(t.as_int());
  }
};

template <>
struct FieldCodec<double> {
  static Term to_term(double v) { return Term::real(v); }
  static double from_term(const Term& t);
};

template <>
struct FieldCodec<std::string> {
  static Term to_term(const std::string& v) { return Term::str(v); }
  static std::string from_term(const Term& t);
};

template <>
struct FieldCodec<Symbol> {
  static Term to_term(const Symbol& v) { return Term::sym(v.text); }
  static Symbol from_term(const Term& t);
};

template <>
struct FieldCodec<char> {
  static Term to_term(char v) { return Term::chr(v); }
  static char from_term(const Term& t);
};

template <>
struct FieldCodec<TextChar> {
  static Term to_term(const TextChar& v);
  static TextChar from_term(const Term& t);
};

template <>
struct FieldCodec<Term> {
  static Term to_term(const Term& v) { return v; }
  static Term from_term(const Term& t) { return t; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static Term to_term(const std::vector<T>& v) {
    TermList items;
    items.reserve(v.size());
    for (const T& x : v) items.push_back(FieldCodec<T>::to_term(x));
    return Term::list(std::move(items));
  }
  static std::vector<T> from_term(const Term& t) {
    if (!t.is(TermKind::List)) detail::conversion_failed("a list", t);
    std::vector<T> out;
    out.reserve(t.items().size());
    for (const Term& x : t.items()) out.push_back(FieldCodec<T>::from_term(x));
    return out;
  }
};

template <FactKind K>
struct FieldCodec<K> {
  static Term to_term(const K& v) { return facts::to_term(v); }
  static K from_term(const Term& t) { return facts::from_term<K>(t); }
};

}  // namespace velmor::facts
