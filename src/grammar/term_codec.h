// Generic printing and storing of the term domains (sterm, onetok, sent and
// its phrases): the facts-text notation and the platform term model. Works on
// any type declared with VELMOR_TERM_DOMAIN / VELMOR_TERM_ALT, on chains,
// lists, strings, numbers and parts of speech.
#pragma once

#include <charconv>
#include <limits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "grammar/limits.h"
#include "grammar/sentence_term.h"
#include "grammar/term_box.h"
#include "lexicon/part.h"
#include "platform_layer/facts/term.h"

namespace velmor::grammar {

namespace codec {

template <class T>
concept Domain = requires { typename T::Variant; } && requires(const T& t) { t.alt; };
template <class T>
concept Alternative = requires { T::kFunctor; T::kPosition; };
template <class T>
struct is_chain : std::false_type {};
template <class E, bool O>
struct is_chain<Chain<E, O>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class E>
struct is_vector<std::vector<E>> : std::true_type {};

// The declared positions must be the declaration order: a changed order
// would change stored data.
template <class V, std::size_t... I>
constexpr bool positions_match(std::index_sequence<I...>) {
  return ((std::variant_alternative_t<I, V>::kPosition == static_cast<int>(I) + 1) && ...);
}
template <class D>
constexpr bool positions_ok() {
  using V = typename D::Variant;
  return positions_match<V>(std::make_index_sequence<std::variant_size_v<V>>{});
}

std::string quoted(std::string_view s);
std::string real_text(double d);
void print_part(std::string& out, const lexicon::Part& p);
facts::Term part_term(const lexicon::Part& p);
bool part_from(const facts::Term& t, lexicon::Part& p);

// ---- Printing -----------------------------------------------------------

template <class T>
void print(std::string& out, const T& x);

template <class Tuple, std::size_t... I>
void print_fields(std::string& out, const Tuple& t, std::index_sequence<I...>) {
  ((out += (I == 0 ? "" : ","), print(out, std::get<I>(t))), ...);
}

template <class T>
void print(std::string& out, const T& x) {
  if constexpr (std::is_same_v<T, std::string>) {
    out += codec::quoted(x);
  } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::int32_t> ||
                       std::is_same_v<T, std::int64_t>) {
    out += std::to_string(x);
  } else if constexpr (std::is_same_v<T, double>) {
    out += real_text(x);
  } else if constexpr (std::is_same_v<T, char>) {
    out += '\'';
    out += x;
    out += '\'';
  } else if constexpr (std::is_same_v<T, lexicon::Part>) {
    print_part(out, x);
  } else if constexpr (is_box<T>::value) {
    print(out, *x);
  } else if constexpr (is_vector<T>::value) {
    out += '[';
    for (std::size_t k = 0; k < x.size(); ++k) {
      if (k) out += ',';
      print(out, x[k]);
    }
    out += ']';
  } else if constexpr (is_chain<T>::value) {
    out += "ml(" + std::to_string(x.or_flag) + ",";
    for (const auto& link : x.links) {
      out += "ll(" + codec::quoted(link.conj) + ",";
      print(out, *link.elem);
      out += ',';
    }
    out += x.end == ChainEnd::n ? "n" : "n1";
    for (std::size_t k = 0; k < x.links.size(); ++k) out += ')';
    out += ')';
  } else if constexpr (Domain<T>) {
    static_assert(positions_ok<T>());
    std::visit([&out](const auto& alt) { print(out, alt); }, x.alt);
  } else {
    static_assert(Alternative<T>);
    out += T::kFunctor;
    auto fields = x.tie();
    constexpr std::size_t n = std::tuple_size_v<decltype(fields)>;
    if constexpr (n > 0) {
      out += '(';
      print_fields(out, fields, std::make_index_sequence<n>{});
      out += ')';
    }
  }
}

template <class T>
std::string text_of(const T& x) {
  std::string out;
  print(out, x);
  return out;
}

// ---- Encoding to the platform term ------------------------------------------

template <class T>
facts::Term encode(const T& x);

template <class Tuple, std::size_t... I>
facts::TermList encode_fields(const Tuple& t, std::index_sequence<I...>) {
  return facts::TermList{encode(std::get<I>(t))...};
}

template <class T>
facts::Term encode(const T& x) {
  using facts::Term;
  if constexpr (std::is_same_v<T, std::string>) {
    return Term::str(x);
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char>) {
    return Term::integer(x);
  } else if constexpr (std::is_same_v<T, double>) {
    return Term::real(x);
  } else if constexpr (std::is_same_v<T, char>) {
    return Term::chr(x);
  } else if constexpr (std::is_same_v<T, lexicon::Part>) {
    return part_term(x);
  } else if constexpr (is_box<T>::value) {
    return encode(*x);
  } else if constexpr (is_vector<T>::value) {
    facts::TermList items;
    items.reserve(x.size());
    for (const auto& e : x) items.push_back(encode(e));
    return Term::list(std::move(items));
  } else if constexpr (is_chain<T>::value) {
    // Built from the end, so that a long list costs no recursion.
    Term chain = Term::compound(x.end == ChainEnd::n ? "n" : "n1");
    for (auto it = x.links.rbegin(); it != x.links.rend(); ++it)
      chain = Term::compound("ll", {Term::str(it->conj), encode(*it->elem), std::move(chain)});
    return Term::compound("ml", {Term::integer(x.or_flag), std::move(chain)});
  } else if constexpr (Domain<T>) {
    static_assert(positions_ok<T>());
    return std::visit([](const auto& alt) { return encode(alt); }, x.alt);
  } else {
    static_assert(Alternative<T>);
    auto fields = x.tie();
    constexpr std::size_t n = std::tuple_size_v<decltype(fields)>;
    return Term::compound(std::string(T::kFunctor),
                          encode_fields(fields, std::make_index_sequence<n>{}));
  }
}

// ---- Decoding from the platform term ------------------------------------------

template <class T>
bool decode(const facts::Term& t, T& out, int depth);

template <class Tuple, std::size_t... I>
bool decode_fields(const facts::TermList& args, Tuple t, int depth, std::index_sequence<I...>) {
  return (decode(args[I], std::get<I>(t), depth) && ...);
}

template <class D, std::size_t I>
bool decode_alt(const facts::Term& t, D& out, int depth) {
  using A = std::variant_alternative_t<I, typename D::Variant>;
  if (t.name() != A::kFunctor) return false;
  A alt{};
  auto fields = alt.tie();
  constexpr std::size_t n = std::tuple_size_v<decltype(fields)>;
  if (t.args().size() != n) return false;
  if constexpr (n > 0) {
    if (!decode_fields(t.args(), fields, depth, std::make_index_sequence<n>{})) return false;
  }
  out = D(std::move(alt));
  return true;
}

template <class D, std::size_t... I>
bool decode_domain(const facts::Term& t, D& out, int depth, std::index_sequence<I...>) {
  return (decode_alt<D, I>(t, out, depth) || ...);
}

template <class T>
bool decode(const facts::Term& t, T& out, int depth) {
  using facts::TermKind;
  if (depth > kMaxTermDepth) return false;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!t.is(TermKind::Str)) return false;
    out = t.text();
    return true;
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char>) {
    if (!t.is(TermKind::Int)) return false;
    if (t.as_int() < std::numeric_limits<T>::min() || t.as_int() > std::numeric_limits<T>::max())
      return false;
    out = static_cast<T>(t.as_int());
    return true;
  } else if constexpr (std::is_same_v<T, double>) {
    if (!t.is(TermKind::Real)) return false;
    out = t.as_real();
    return true;
  } else if constexpr (std::is_same_v<T, char>) {
    if (!t.is(TermKind::Char)) return false;
    out = t.as_char();
    return true;
  } else if constexpr (std::is_same_v<T, lexicon::Part>) {
    return part_from(t, out);
  } else if constexpr (is_box<T>::value) {
    std::remove_cvref_t<decltype(*out)> inner{};
    if (!decode(t, inner, depth + 1)) return false;
    out = T(std::move(inner));
    return true;
  } else if constexpr (is_vector<T>::value) {
    if (!t.is(TermKind::List)) return false;
    T items;
    items.reserve(t.items().size());
    for (const auto& e : t.items()) {
      typename T::value_type v{};
      if (!decode(e, v, depth + 1)) return false;
      items.push_back(std::move(v));
    }
    out = std::move(items);
    return true;
  } else if constexpr (is_chain<T>::value) {
    if (!t.is_compound("ml", 2) || !t.args()[0].is(TermKind::Int)) return false;
    T chain;
    chain.or_flag = static_cast<int>(t.args()[0].as_int());
    const facts::Term* link = &t.args()[1];
    while (link->is_compound("ll", 3)) {
      Link<typename T::Element> l;
      if (!decode(link->args()[0], l.conj, depth + 1) || !decode(link->args()[1], l.elem, depth + 1))
        return false;
      chain.links.push_back(std::move(l));
      link = &link->args()[2];
    }
    if (link->is_compound("n", 0)) {
      chain.end = ChainEnd::n;
    } else if (T::kOpenEnd && link->is_compound("n1", 0)) {
      chain.end = ChainEnd::n1;
    } else {
      return false;
    }
    out = std::move(chain);
    return true;
  } else {
    static_assert(Domain<T>);
    if (!t.is(TermKind::Compound)) return false;
    using V = typename T::Variant;
    return decode_domain(t, out, depth + 1, std::make_index_sequence<std::variant_size_v<V>>{});
  }
}

}  // namespace codec

// The facts-text notation of any term value.
template <class T>
std::string term_text(const T& x) {
  return codec::text_of(x);
}

// The stored form of any term value in the platform term model.
template <class T>
facts::Term to_facts_term(const T& x) {
  return codec::encode(x);
}

// The value of type T that `t` stores, or nullopt when `t` is not one.
template <class T>
std::optional<T> from_facts_term(const facts::Term& t) {
  T out{};
  if (!codec::decode(t, out, 0)) return std::nullopt;
  return out;
}

}  // namespace velmor::grammar
