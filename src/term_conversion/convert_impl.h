// The converters' shared machinery, private to the folder: one forward
// function fwd(cx, Typed) and one backward function bwd(cx, Generic, Typed&)
// per typed type, the walk of chains, and the generic conversion of a tagged
// alternative c(Tag, [Field1', Field2', ...]) over its fields in order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "grammar/limits.h"
#include "platform_layer/facts/term.h"
#include "term_conversion/conversion.h"

namespace velmor::conv::detail {

using grammar::Box;
using grammar::Chain;
using grammar::ChainEnd;
using grammar::Link;

// The nesting count of one conversion. Each typed phrase entered is one
// level; past the one bound of terms the conversion throws
// DepthLimitError, which the public entry points turn into failure.
struct Ctx {
  grammar::DepthBudget budget{facts::kMaxTermDepth};
};
using Level = grammar::DepthGuard;

// Runs `f(cx)` in a fresh context; a conversion nested too deeply fails.
template <class F>
auto guarded(F&& f) -> decltype(f(std::declval<Ctx&>())) {
  Ctx cx;
  try {
    return f(cx);
  } catch (const grammar::DepthLimitError&) {
    return std::nullopt;
  }
}

// ---- Generic-term builders and tests ----------------------------------------

inline sterm A(std::string atom) { return sterm::a{std::move(atom)}; }
inline sterm S(std::string text) { return sterm::s{std::move(text)}; }
inline sterm V(std::string name) { return sterm::v{std::move(name)}; }
inline sterm C(std::string tag, sterml args) { return sterm::c{std::move(tag), std::move(args)}; }

inline bool is_atom(const sterm& g, std::string_view atom) {
  const auto* a = g.get_if<sterm::a>();
  return a && a->atom == atom;
}
// The arguments of c(Tag, Args) with exactly `arity` arguments, else null.
inline const sterml* tagged(const sterm& g, std::string_view tag, std::size_t arity) {
  const auto* c = g.get_if<sterm::c>();
  return c && c->tag == tag && c->args.size() == arity ? &c->args : nullptr;
}
// The text of s(Text), else null.
inline const std::string* text_of(const sterm& g) {
  const auto* s = g.get_if<sterm::s>();
  return s ? &s->text : nullptr;
}

// ---- One converter pair per typed type ----------------------------------------

std::optional<sterm> fwd(Ctx& cx, const sent& x);
bool bwd(Ctx& cx, const sterm& g, sent& out);
std::optional<sterm> fwd(Ctx& cx, const senttype& x);
bool bwd(Ctx& cx, const sterm& g, senttype& out);
std::optional<sterm> fwd(Ctx& cx, const clalist& x);
bool bwd(Ctx& cx, const sterm& g, clalist& out);

std::optional<sterm> fwd(Ctx& cx, const subjp& x);
bool bwd(Ctx& cx, const sterm& g, subjp& out);
std::optional<sterm> fwd(Ctx& cx, const predp& x);
bool bwd(Ctx& cx, const sterm& g, predp& out);
std::optional<sterm> fwd(Ctx& cx, const verbp& x);
bool bwd(Ctx& cx, const sterm& g, verbp& out);
std::optional<sterm> fwd(Ctx& cx, const verbp1& x);
bool bwd(Ctx& cx, const sterm& g, verbp1& out);
std::optional<sterm> fwd(Ctx& cx, const nounp& x);
bool bwd(Ctx& cx, const sterm& g, nounp& out);
std::optional<sterm> fwd(Ctx& cx, const nounp1& x);
bool bwd(Ctx& cx, const sterm& g, nounp1& out);
std::optional<sterm> fwd(Ctx& cx, const determ& x);
bool bwd(Ctx& cx, const sterm& g, determ& out);
std::optional<sterm> fwd(Ctx& cx, const relcl& x);
bool bwd(Ctx& cx, const sterm& g, relcl& out);
std::optional<sterm> fwd(Ctx& cx, const subcla& x);
bool bwd(Ctx& cx, const sterm& g, subcla& out);
std::optional<sterm> fwd(Ctx& cx, const subcla1& x);
bool bwd(Ctx& cx, const sterm& g, subcla1& out);
std::optional<sterm> fwd(Ctx& cx, const dirobj& x);
bool bwd(Ctx& cx, const sterm& g, dirobj& out);
std::optional<sterm> fwd(Ctx& cx, const indirobj& x);
bool bwd(Ctx& cx, const sterm& g, indirobj& out);
std::optional<sterm> fwd(Ctx& cx, const prepp1& x);
bool bwd(Ctx& cx, const sterm& g, prepp1& out);
std::optional<sterm> fwd(Ctx& cx, const adv_m& x);
bool bwd(Ctx& cx, const sterm& g, adv_m& out);
std::optional<sterm> fwd(Ctx& cx, const adv_m1& x);
bool bwd(Ctx& cx, const sterm& g, adv_m1& out);
std::optional<sterm> fwd(Ctx& cx, const a_m& x);
bool bwd(Ctx& cx, const sterm& g, a_m& out);
std::optional<sterm> fwd(Ctx& cx, const words1& x);
bool bwd(Ctx& cx, const sterm& g, words1& out);

// The one-verb phrase vp(Verb, DirObj, Adverbs, IndirObj, Modifiers), as
// verbp1, nounp1 and a_m hold it: c("vp1", [5 arguments]).
template <int P>
std::optional<sterm> fwd(Ctx& cx, const grammar::verb_phrase<P>& x);
template <int P>
bool bwd(Ctx& cx, const sterm& g, grammar::verb_phrase<P>& out);

// ---- Fields: strings as s(Text), boxes as their content, chains ---------------

inline std::optional<sterm> fwd(Ctx&, const std::string& x) { return S(x); }
inline bool bwd(Ctx&, const sterm& g, std::string& out) {
  const std::string* t = text_of(g);
  if (!t) return false;
  out = *t;
  return true;
}

template <class T>
std::optional<sterm> fwd(Ctx& cx, const Box<T>& x) {
  return fwd(cx, *x);
}
template <class T>
bool bwd(Ctx& cx, const sterm& g, Box<T>& out) {
  T inner{};
  if (!bwd(cx, g, inner)) return false;
  // The empty first alternative (n) is the value every default box already
  // shares: a phrase's many absent parts take no room of their own.
  if constexpr (std::is_empty_v<std::variant_alternative_t<0, typename T::Variant>>) {
    if (inner.alt.index() == 0) {
      out = Box<T>();
      return true;
    }
  }
  out = Box<T>(std::move(inner));
  return true;
}

// ml(Flag, ll(Conj, Item', ... End)), built from the last link.
template <class E, bool O>
std::optional<sterm> fwd(Ctx& cx, const Chain<E, O>& x) {
  sterm rest = x.end == ChainEnd::n ? sterm(sterm::n{}) : sterm(sterm::n1{});
  for (auto it = x.links.rbegin(); it != x.links.rend(); ++it) {
    auto item = fwd(cx, *it->elem);
    if (!item) return std::nullopt;
    rest = sterm::ll{it->conj, std::move(*item), std::move(rest)};
  }
  return sterm::ml{x.or_flag, std::move(rest)};
}
// The open end n1 is accepted only where the typed chain has one.
template <class E, bool O>
bool bwd(Ctx& cx, const sterm& g, Chain<E, O>& out) {
  const auto* ml = g.get_if<sterm::ml>();
  if (!ml) return false;
  Chain<E, O> chain;
  chain.or_flag = ml->or_flag;
  const sterm* link = &*ml->chain;
  while (const auto* ll = link->get_if<sterm::ll>()) {
    E elem{};
    if (!bwd(cx, *ll->item, elem)) return false;
    chain.links.push_back(Link<E>{ll->conj, std::move(elem)});
    link = &*ll->rest;
  }
  if (link->is<sterm::n>()) {
    chain.end = ChainEnd::n;
  } else if (O && link->is<sterm::n1>()) {
    chain.end = ChainEnd::n1;
  } else {
    return false;
  }
  out = std::move(chain);
  return true;
}

// ---- Tagged alternatives --------------------------------------------------------

// c(Tag, [F1', F2', ...]) of the fields of `x` in their order.
template <class Alt>
std::optional<sterm> tag_fwd(Ctx& cx, std::string tag, const Alt& x) {
  sterml args;
  args.reserve(std::tuple_size_v<decltype(x.tie())>);
  bool ok = std::apply(
      [&](const auto&... field) {
        return ([&] {
          auto g = fwd(cx, field);
          if (g) args.push_back(std::move(*g));
          return g.has_value();
        }() && ...);
      },
      x.tie());
  if (!ok) return std::nullopt;
  return C(std::move(tag), std::move(args));
}

template <class Alt, std::size_t... I>
bool tag_bwd_fields(Ctx& cx, const sterml& args, Alt& alt, std::index_sequence<I...>) {
  auto fields = alt.tie();
  return (bwd(cx, args[I], std::get<I>(fields)) && ...);
}

// When `g` is c(Tag, Args) with exactly one argument per field of Alt and
// every argument converts back, `out` becomes that Alt.
// The tag is tested before an Alt is made, as most tries are of another
// alternative's tag.
template <class Alt, class D>
bool tag_bwd(Ctx& cx, const sterm& g, std::string_view tag, D& out) {
  constexpr std::size_t n = std::tuple_size_v<decltype(std::declval<Alt&>().tie())>;
  const sterml* args = tagged(g, tag, n);
  if (!args) return false;
  Alt alt{};
  if (!tag_bwd_fields(cx, *args, alt, std::make_index_sequence<n>{})) return false;
  out = D(std::move(alt));
  return true;
}

template <int P>
std::optional<sterm> fwd(Ctx& cx, const grammar::verb_phrase<P>& x) {
  Level level(cx.budget);
  return tag_fwd(cx, "vp1", x);
}
template <int P>
bool bwd(Ctx& cx, const sterm& g, grammar::verb_phrase<P>& out) {
  Level level(cx.budget);
  return tag_bwd<grammar::verb_phrase<P>>(cx, g, "vp1", out);
}

}  // namespace velmor::conv::detail
