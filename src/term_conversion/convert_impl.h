// The converters' shared machinery, private to the folder: one forward
// function fwd(cx, Typed) and one backward function bwd(cx, Generic, Typed&)
// per typed type, the walk of chains, and the generic conversion of a tagged
// alternative c(Tag, [Field1', Field2', ...]) over its fields in order. A
// backward function reads its generic term through either view of
// term_reader.h, a stored term or a compiled one; each is compiled for both
// where it is defined (VELMOR_BWD_VIEWS).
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
#include "term_conversion/term_reader.h"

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
  // What the value read into keeps of the term read into it last, if kept,
  // and the box being read into (LastRead::entered), for its places.
  LastRead* last = nullptr;
  std::uint32_t box = LastRead::kNoBox;
};
using Level = grammar::DepthGuard;

// Runs `f(cx)` in a fresh context; a conversion nested too deeply fails
// (nullopt, or false).
template <class F>
auto guarded(F&& f) -> decltype(f(std::declval<Ctx&>())) {
  Ctx cx;
  try {
    return f(cx);
  } catch (const grammar::DepthLimitError&) {
    return {};
  }
}

// False, for a converter that drops what it has read (or reads a part into
// a value of its own, to be moved): the places of the reading, if kept,
// are not to be trusted (LastRead::misplaced).
inline bool misplaced(Ctx& cx) {
  if (cx.last != nullptr) cx.last->misplaced();
  return false;
}

// ---- Generic-term builders and tests ----------------------------------------

inline sterm A(std::string atom) { return sterm::a{std::move(atom)}; }
inline sterm S(std::string text) { return sterm::s{std::move(text)}; }
inline sterm V(std::string name) { return sterm::v{std::move(name)}; }
// c(Tag, [Args...]), each argument made or moved in its place.
template <class... T>
sterm C(std::string tag, T&&... arg) {
  sterml args;
  args.reserve(sizeof...(T));
  (args.emplace_back(std::forward<T>(arg)), ...);
  return sterm::c{std::move(tag), std::move(args)};
}

inline bool is_atom(const sterm& g, std::string_view atom) {
  const auto* a = g.get_if<sterm::a>();
  return a && a->atom == atom;
}

// ---- One converter pair per typed type ----------------------------------------

std::optional<sterm> fwd(Ctx& cx, const sent& x);
template <class R>
bool bwd(Ctx& cx, const R& g, sent& out);
std::optional<sterm> fwd(Ctx& cx, const senttype& x);
template <class R>
bool bwd(Ctx& cx, const R& g, senttype& out);
std::optional<sterm> fwd(Ctx& cx, const clalist& x);
template <class R>
bool bwd(Ctx& cx, const R& g, clalist& out);

std::optional<sterm> fwd(Ctx& cx, const subjp& x);
template <class R>
bool bwd(Ctx& cx, const R& g, subjp& out);
std::optional<sterm> fwd(Ctx& cx, const predp& x);
template <class R>
bool bwd(Ctx& cx, const R& g, predp& out);
std::optional<sterm> fwd(Ctx& cx, const verbp& x);
template <class R>
bool bwd(Ctx& cx, const R& g, verbp& out);
std::optional<sterm> fwd(Ctx& cx, const verbp1& x);
template <class R>
bool bwd(Ctx& cx, const R& g, verbp1& out);
std::optional<sterm> fwd(Ctx& cx, const nounp& x);
template <class R>
bool bwd(Ctx& cx, const R& g, nounp& out);
std::optional<sterm> fwd(Ctx& cx, const nounp1& x);
template <class R>
bool bwd(Ctx& cx, const R& g, nounp1& out);
std::optional<sterm> fwd(Ctx& cx, const determ& x);
template <class R>
bool bwd(Ctx& cx, const R& g, determ& out);
std::optional<sterm> fwd(Ctx& cx, const relcl& x);
template <class R>
bool bwd(Ctx& cx, const R& g, relcl& out);
std::optional<sterm> fwd(Ctx& cx, const subcla& x);
template <class R>
bool bwd(Ctx& cx, const R& g, subcla& out);
std::optional<sterm> fwd(Ctx& cx, const subcla1& x);
template <class R>
bool bwd(Ctx& cx, const R& g, subcla1& out);
std::optional<sterm> fwd(Ctx& cx, const dirobj& x);
template <class R>
bool bwd(Ctx& cx, const R& g, dirobj& out);
std::optional<sterm> fwd(Ctx& cx, const indirobj& x);
template <class R>
bool bwd(Ctx& cx, const R& g, indirobj& out);
std::optional<sterm> fwd(Ctx& cx, const prepp1& x);
template <class R>
bool bwd(Ctx& cx, const R& g, prepp1& out);
std::optional<sterm> fwd(Ctx& cx, const adv_m& x);
template <class R>
bool bwd(Ctx& cx, const R& g, adv_m& out);
std::optional<sterm> fwd(Ctx& cx, const adv_m1& x);
template <class R>
bool bwd(Ctx& cx, const R& g, adv_m1& out);
std::optional<sterm> fwd(Ctx& cx, const a_m& x);
template <class R>
bool bwd(Ctx& cx, const R& g, a_m& out);
std::optional<sterm> fwd(Ctx& cx, const words1& x);
template <class R>
bool bwd(Ctx& cx, const R& g, words1& out);

// A plain prepositional phrase pr(Prep, NP) as the relative part p(Prep,
// NP), one level down as a prepositional phrase is, read into `out` in its
// place, so that the phrase of the answer read there before keeps its
// nodes; a labelled or negated phrase is none.
template <class R>
bool relative_phrase_bwd(Ctx& cx, const R& g, relcl& out);

// The one-verb phrase vp(Verb, DirObj, Adverbs, IndirObj, Modifiers), as
// verbp1, nounp1 and a_m hold it: c("vp1", [5 arguments]).
template <int P>
std::optional<sterm> fwd(Ctx& cx, const grammar::verb_phrase<P>& x);
template <int P, class R>
bool bwd(Ctx& cx, const R& g, grammar::verb_phrase<P>& out);

// A backward function defined in a file, compiled there for both views.
#define VELMOR_BWD_VIEWS(T)                                    \
  template bool bwd(Ctx&, const TermView&, T&);                \
  template bool bwd(Ctx&, const NodeView&, T&);

// ---- Fields: strings as s(Text), boxes as their content, chains ---------------

inline std::optional<sterm> fwd(Ctx&, const std::string& x) { return S(x); }
template <class R>
bool bwd(Ctx&, const R& g, std::string& out) {
  const std::string* t = g.text();
  if (!t) return false;
  assign(out, *t);
  return true;
}

template <class T>
std::optional<sterm> fwd(Ctx& cx, const Box<T>& x) {
  return fwd(cx, *x);
}
// The box that every default Box<T> shares, made before the program's
// first conversion: read in place, without the test of a first use that a
// static inside the reader costs at each absent part it reads.
template <class T>
inline const Box<T> kSharedDefault{};

// The part of box `box` read into `inner`, its value, into the value read
// last (cx.last): left as it stands where it reads as it did then, else
// read with the places of its texts (LastRead::entered). Out of line, as
// only the answers of a question are read so.
template <class R, class T>
[[gnu::noinline]] bool placed_bwd(Ctx& cx, const R& g, const Box<T>& box, T& inner) {
  if (&inner == &box.get() && g.read_before(cx.last)) return true;
  const std::uint32_t outer = cx.box;
  cx.box = cx.last->entered(box, outer);
  const bool read = bwd(cx, g, inner);
  cx.box = outer;
  return read;
}

// A box is read where its field is: an absent part is a test, and a part
// there is read in its box's node (not moved there after) with one call,
// that of its own converter. A part that the box alone holds, read there
// last from the same nodes (LastRead), is left as it stands.
template <class R, class T>
[[gnu::always_inline]] inline bool bwd(Ctx& cx, const R& g, Box<T>& out) {
  if constexpr (std::is_empty_v<std::variant_alternative_t<0, typename T::Variant>>) {
    // In every domain whose first alternative is empty (n), the atom n reads
    // back as that alternative, one level deep: it is the value every
    // default box already shares, so that a phrase's many absent parts take
    // no room of their own. The box to fill is nearly always a default one
    // already, and is then left as it is.
    if (g.is_atom("n")) {
      Level level(cx.budget);
      if (&out.get() != &kSharedDefault<T>.get()) out = kSharedDefault<T>;
      return true;
    }
  }
  return out.build([&](T& inner) {
    // Only a compiled term is read into the value read last.
    if constexpr (std::is_same_v<R, NodeView>) {
      if (cx.last != nullptr) return placed_bwd(cx, g, out, inner);
    }
    return bwd(cx, g, inner);
  });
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
// The open end n1 is accepted only where the typed chain has one. The chain
// is read in the place of `out`, which a caller given false drops (as
// tag_bwd's callers drop a field that fails to read back). It is read
// inline in the phrase that holds it: most chains are of one link, and a
// call would cost as much as their walk.
template <class R, class E, bool O>
[[gnu::always_inline]] inline bool bwd(Ctx& cx, const R& g, Chain<E, O>& out) {
  // One view walks the links (each ll's rest read into it), another reads
  // each element: no view is made per link beyond those two.
  R link = g;
  if (!g.ml(out.or_flag, link)) return false;
  R item = link;
  const std::string* conj = nullptr;
  std::size_t k = 0;
  while (link.ll(conj, item, link)) {
    // Each element is read in its link's box: the links the chain holds
    // already are read again, as their boxes are (Box::build).
    if (k == out.links.size()) {
      // The links before may move, and the places in their boxes' with them.
      if (k > 0 && cx.last != nullptr) cx.last->misplaced();
      out.links.emplace_back(*conj, Box<E>());
    } else {
      assign(out.links[k].conj, *conj);
    }
    if (!bwd(cx, item, out.links[k].elem)) return misplaced(cx);
    ++k;
  }
  while (out.links.size() > k) out.links.pop_back();
  if (link.is_n()) {
    out.end = ChainEnd::n;
  } else if (O && link.is_n1()) {
    out.end = ChainEnd::n1;
  } else {
    return misplaced(cx);
  }
  return true;
}

// ---- Tagged alternatives --------------------------------------------------------

// c(Tag, [F1', F2', ...]) of the fields of `x` in their order. The
// compound is made first and each argument moved into its place, so that
// the term is not moved again on its way out.
template <class Alt>
std::optional<sterm> tag_fwd(Ctx& cx, std::string_view tag, const Alt& x) {
  std::optional<sterm> out(std::in_place, sterm::c{std::string(tag), {}});
  sterml& args = std::get<sterm::c>(out->alt).args;
  args.reserve(std::tuple_size_v<decltype(x.tie())>);
  const bool ok = std::apply(
      [&](const auto&... field) {
        return ([&] {
          auto g = fwd(cx, field);
          if (g) args.push_back(std::move(*g));
          return g.has_value();
        }() && ...);
      },
      x.tie());
  if (!ok) out.reset();
  return out;
}

// The arguments of `g`, a compound of one argument per field, into the
// fields of `alt` in their order.
template <class R, class Alt, std::size_t... I>
bool tag_bwd_fields(Ctx& cx, const R& g, Alt& alt, std::index_sequence<I...>) {
  auto fields = alt.tie();
  return (bwd(cx, g.arg(I), std::get<I>(fields)) && ...);
}

// When `g` is c(Tag, Args) with exactly one argument per field of Alt and
// every argument converts back, `out` becomes that Alt.
// The tag is tested before an Alt is made, as most tries are of another
// alternative's tag.
template <class Alt, class R, class D>
[[gnu::always_inline]] inline bool tag_bwd(Ctx& cx, const R& g, std::string_view tag, D& out) {
  constexpr std::size_t n = std::tuple_size_v<decltype(std::declval<Alt&>().tie())>;
  if (!g.tagged(tag, n)) return false;
  // Into a domain value the alternative is read in its place (what a field
  // that fails to read back leaves there, the caller drops with the false);
  // one that holds that alternative already has each field read again in
  // its place, so that the boxes it alone holds are kept (Box::build).
  // A plain phrase (D is Alt) is read in its place likewise.
  if constexpr (std::is_same_v<Alt, D>) {
    return tag_bwd_fields(cx, g, out, std::make_index_sequence<n>{}) || misplaced(cx);
  } else {
    Alt* held = std::get_if<Alt>(&out.alt);
    if (!held) held = &out.alt.template emplace<Alt>();
    return tag_bwd_fields(cx, g, *held, std::make_index_sequence<n>{}) || misplaced(cx);
  }
}

// A negation no(Neg, Item) whose item reads back as an Inner: `out`
// becomes Alt{Neg, Inner}. False for any other term, and when the item does
// not read back.
template <class Alt, class Inner, class R, class D>
bool negation_bwd(Ctx& cx, const R& g, D& out) {
  const std::string* neg = nullptr;
  R item = g;
  if (!g.no(neg, item)) return false;
  misplaced(cx);
  Inner inner{};
  if (!bwd(cx, item, inner)) return false;
  out = Alt{*neg, std::move(inner)};
  return true;
}

template <int P>
std::optional<sterm> fwd(Ctx& cx, const grammar::verb_phrase<P>& x) {
  Level level(cx.budget);
  return tag_fwd(cx, "vp1", x);
}
template <int P, class R>
bool bwd(Ctx& cx, const R& g, grammar::verb_phrase<P>& out) {
  Level level(cx.budget);
  return tag_bwd<grammar::verb_phrase<P>>(cx, g, "vp1", out);
}

}  // namespace velmor::conv::detail
