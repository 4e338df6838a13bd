// The generic conversion of the term domains (sterm, onetok, sent and its
// phrases) to and from the platform term model. Private to the grammar:
// other code uses the to_text, to_facts and from_facts entry points that
// sentence_term.h, sterm.h and tokens.h declare, and write_facts
// (term_bytes.h), instantiated once in the term_codec*.cpp files.
//
// Every alternative is the compound of its functor and its fields in order;
// chains are nested ml/ll compounds, strings strings, parts of speech the
// dictionary's part terms. Levels are counted as every layer counts them
// (facts::kMaxTermDepth): a field, list element or chain link is one level
// below the compound that holds it; a Box adds none.
#pragma once

#include <limits>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "grammar/sentence_term.h"
#include "grammar/term_box.h"
#include "lexicon/part.h"
#include "lexicon/part_term.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/extdb/term_codec.h"
#include "platform_layer/facts/fact_codec.h"
#include "platform_layer/facts/term.h"
#include "platform_layer/facts/term_text.h"

namespace velmor::grammar::codec {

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
template <class E, std::size_t N>
struct is_vector<InlineVec<E, N>> : std::true_type {};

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

[[noreturn]] void too_deep();

// Each domain is encoded and decoded by its own non-template function,
// defined with VELMOR_TERM_CODEC_DOMAIN in one of the term_codec*.cpp files:
// a file that encodes a sentence then compiles the sentence's alternatives
// only, and calls the functions of the phrase domains below it.
#define VELMOR_TERM_CODEC_DECLARE(T)                                           \
  facts::Term encode_domain(const T& x, int depth);                           \
  bool decode_domain(const facts::Term& t, T& out, int depth);

VELMOR_TERM_CODEC_DECLARE(sterm)
VELMOR_TERM_CODEC_DECLARE(onetok)
VELMOR_TERM_CODEC_DECLARE(sent)
VELMOR_TERM_CODEC_DECLARE(cla)
VELMOR_TERM_CODEC_DECLARE(senttype)
VELMOR_TERM_CODEC_DECLARE(subjp)
VELMOR_TERM_CODEC_DECLARE(predp)
VELMOR_TERM_CODEC_DECLARE(nounp)
VELMOR_TERM_CODEC_DECLARE(nounp1)
VELMOR_TERM_CODEC_DECLARE(determ)
VELMOR_TERM_CODEC_DECLARE(words1)
VELMOR_TERM_CODEC_DECLARE(relcl)
VELMOR_TERM_CODEC_DECLARE(subcla)
VELMOR_TERM_CODEC_DECLARE(subcla1)
VELMOR_TERM_CODEC_DECLARE(verbp)
VELMOR_TERM_CODEC_DECLARE(verbp1)
VELMOR_TERM_CODEC_DECLARE(dirobj)
VELMOR_TERM_CODEC_DECLARE(indirobj)
VELMOR_TERM_CODEC_DECLARE(prepp1)
VELMOR_TERM_CODEC_DECLARE(adv_m)
VELMOR_TERM_CODEC_DECLARE(adv_m1)
VELMOR_TERM_CODEC_DECLARE(a_m)
VELMOR_TERM_CODEC_DECLARE(logexp)

#undef VELMOR_TERM_CODEC_DECLARE

// ---- Encoding to the platform term ------------------------------------------
// `depth` is the level of the term made; past facts::kMaxTermDepth encoding
// throws core::LimitError.

template <class T>
facts::Term encode(const T& x, int depth);

template <class Tuple, std::size_t... I>
facts::TermList encode_fields(const Tuple& t, [[maybe_unused]] int depth, std::index_sequence<I...>) {
  return facts::terms(encode(std::get<I>(t), depth)...);
}

template <class T>
facts::Term encode(const T& x, int depth) {
  using facts::Term;
  if (depth > facts::kMaxTermDepth) too_deep();
  if constexpr (std::is_same_v<T, std::string>) {
    return Term::str(x);
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char>) {
    return Term::integer(x);
  } else if constexpr (std::is_same_v<T, double>) {
    return Term::real(x);
  } else if constexpr (std::is_same_v<T, char>) {
    return Term::chr(x);
  } else if constexpr (std::is_same_v<T, lexicon::Part>) {
    Term part = lexicon::part_to_term(x);
    // The part's argument one level down, an anomaly list's integers two.
    const auto& args = part.args();
    const int below = args.empty() ? 0 : args[0].is(facts::TermKind::List) && !args[0].items().empty() ? 2 : 1;
    if (depth + below > facts::kMaxTermDepth) too_deep();
    return part;
  } else if constexpr (is_box<T>::value) {
    return encode(*x, depth);
  } else if constexpr (is_vector<T>::value) {
    facts::TermList items;
    items.reserve(x.size());
    for (const auto& e : x) items.push_back(encode(e, depth + 1));
    return Term::list(std::move(items));
  } else if constexpr (is_chain<T>::value) {
    // Built from the end, so that a long list costs no recursion. Link k
    // lies at level depth + 1 + k, its fields one below it.
    const int last = depth + 1 + static_cast<int>(x.links.size());
    if (last > facts::kMaxTermDepth) too_deep();
    Term chain = Term::compound(x.end == ChainEnd::n ? "n" : "n1");
    int level = last;
    for (auto it = x.links.rbegin(); it != x.links.rend(); ++it) {
      --level;
      chain = Term::compound(
          "ll", facts::terms(Term::str(it->conj), encode(*it->elem, level + 1), std::move(chain)));
    }
    return Term::compound("ml", facts::terms(Term::integer(x.or_flag), std::move(chain)));
  } else if constexpr (Domain<T>) {
    return encode_domain(x, depth);
  } else {
    static_assert(Alternative<T>);
    auto fields = x.tie();
    constexpr std::size_t n = std::tuple_size_v<decltype(fields)>;
    return Term::compound(std::string(T::kFunctor),
                          encode_fields(fields, depth + 1, std::make_index_sequence<n>{}));
  }
}

// The body of encode_domain for the domain D.
template <class D>
facts::Term encode_alternatives(const D& x, int depth) {
  static_assert(positions_ok<D>());
  return std::visit([depth](const auto& alt) { return encode(alt, depth); }, x.alt);
}

// ---- Writing the stored encoding straight ---------------------------------------
// The bytes extdb::encode_term writes for encode(x, depth), written part by
// part without the platform term being built, for the generic term (whose
// domain holds no chain). Levels are counted as encode counts them; false,
// the writer then holding part of the term, when a part would lie deeper
// than facts::kMaxTermDepth or is a socket.

// The part's term, as encode makes it, written at level `depth`.
bool write_part(const lexicon::Part& part, extdb::TermWriter& w, int depth);

template <class T>
bool write(const T& x, extdb::TermWriter& w, int depth);

template <class Tuple, std::size_t... I>
bool write_fields(const Tuple& t, [[maybe_unused]] extdb::TermWriter& w, [[maybe_unused]] int depth,
                  std::index_sequence<I...>) {
  return (write(std::get<I>(t), w, depth) && ...);
}

template <class T>
bool write(const T& x, extdb::TermWriter& w, int depth) {
  if (depth > facts::kMaxTermDepth) return false;
  if constexpr (std::is_same_v<T, std::string>) {
    w.str(x);
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char>) {
    w.integer(x);
  } else if constexpr (std::is_same_v<T, double>) {
    w.real(x);
  } else if constexpr (std::is_same_v<T, char>) {
    w.chr(x);
  } else if constexpr (std::is_same_v<T, lexicon::Part>) {
    return write_part(x, w, depth);
  } else if constexpr (is_box<T>::value) {
    return write(*x, w, depth);
  } else if constexpr (is_vector<T>::value) {
    w.list(x.size());
    for (const auto& e : x)
      if (!write(e, w, depth + 1)) return false;
  } else if constexpr (Domain<T>) {
    return std::visit([&w, depth](const auto& alt) { return write(alt, w, depth); }, x.alt);
  } else if constexpr (std::is_same_v<T, sterm::sck>) {
    // A socket is never stored: refused here, the term need not be walked
    // for one before it is written.
    return false;
  } else {
    static_assert(Alternative<T>);
    auto fields = x.tie();
    constexpr std::size_t n = std::tuple_size_v<decltype(fields)>;
    w.compound(T::kFunctor, n);
    return write_fields(fields, w, depth + 1, std::make_index_sequence<n>{});
  }
  return true;
}

// ---- Decoding from the platform term ------------------------------------------
// `depth` is the level of `t`; a term with a part past facts::kMaxTermDepth
// is not decoded (false), as one of another shape is not.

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
    if (!decode_fields(t.args(), fields, depth + 1, std::make_index_sequence<n>{})) return false;
  }
  out = D(std::move(alt));
  return true;
}

template <class D, std::size_t... I>
bool decode_alts(const facts::Term& t, D& out, int depth, std::index_sequence<I...>) {
  return (decode_alt<D, I>(t, out, depth) || ...);
}

template <class T>
bool decode(const facts::Term& t, T& out, int depth) {
  using facts::TermKind;
  if (depth > facts::kMaxTermDepth) return false;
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
    // As every real field of the facts layer: a whole real is written as an
    // integer and reads back as one.
    auto d = facts::real_of(t);
    if (!d) return false;
    out = *d;
    return true;
  } else if constexpr (std::is_same_v<T, char>) {
    if (!t.is(TermKind::Char)) return false;
    out = t.as_char();
    return true;
  } else if constexpr (std::is_same_v<T, lexicon::Part>) {
    auto p = lexicon::part_from_term(t);
    if (!p) return false;
    out = std::move(*p);
    return true;
  } else if constexpr (is_box<T>::value) {
    std::remove_cvref_t<decltype(*out)> inner{};
    if (!decode(t, inner, depth)) return false;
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
    int level = depth + 1;
    while (link->is_compound("ll", 3)) {
      if (level > facts::kMaxTermDepth) return false;
      Link<typename T::Element> l;
      if (!decode(link->args()[0], l.conj, level + 1) || !decode(link->args()[1], l.elem, level + 1))
        return false;
      chain.links.push_back(std::move(l));
      link = &link->args()[2];
      ++level;
    }
    if (level > facts::kMaxTermDepth) return false;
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
    return decode_domain(t, out, depth);
  }
}

// The body of decode_domain for the domain D.
template <class D>
bool decode_alternatives(const facts::Term& t, D& out, int depth) {
  if (!t.is(facts::TermKind::Compound)) return false;
  using V = typename D::Variant;
  return decode_alts(t, out, depth, std::make_index_sequence<std::variant_size_v<V>>{});
}

}  // namespace velmor::grammar::codec

namespace velmor::grammar {

template <class T>
std::optional<T> from_facts(const facts::Term& t) {
  T out{};
  if (!codec::decode(t, out, 0)) return std::nullopt;
  return out;
}

}  // namespace velmor::grammar

// Defines, in namespace velmor::grammar, the codec of the domain T: its
// encode_domain and decode_domain, and its public entry points.
#define VELMOR_TERM_CODEC_DOMAIN(T)                                            \
  facts::Term codec::encode_domain(const T& x, int depth) {                   \
    return codec::encode_alternatives(x, depth);                              \
  }                                                                           \
  bool codec::decode_domain(const facts::Term& t, T& out, int depth) {        \
    return codec::decode_alternatives(t, out, depth);                         \
  }                                                                           \
  VELMOR_TERM_FORMS(T)

// Defines, in namespace velmor::grammar, the public entry points of T (a
// domain, or a chain or list of domain values): to_facts, to_text and the
// instance of from_facts.
#define VELMOR_TERM_FORMS(T)                                                           \
  facts::Term to_facts(const T& x) { return codec::encode(x, 0); }                     \
  std::string to_text(const T& x) { return facts::write_term(codec::encode(x, 0)); }  \
  template std::optional<T> from_facts<T>(const facts::Term& t);
