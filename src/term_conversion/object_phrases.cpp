// The phrase converters of objects, prepositional phrases and adverbials.
#include "term_conversion/convert_impl.h"

namespace velmor::conv::detail {

// ---- Objects and prepositional phrases ---------------------------------------------

std::optional<sterm> fwd(Ctx& cx, const dirobj& x) {
  // The tests go from the bare forms to the tagged ones, and the last line takes d without asking
  // first, so a form added to dirobj needs its own test above that line. The tags written here
  // must stay the ones bwd reads back.
  Level level(cx.budget);
  if (x.is<dirobj::n>()) return A("n");
  if (x.is<dirobj::n1>()) return A("n1");
  if (const auto* f = x.get_if<dirobj::f>()) return V(f->var);
  if (const auto* fd = x.get_if<dirobj::fd>()) return tag_fwd(cx, "fdo", *fd);
  return tag_fwd(cx, "do", x.as<dirobj::d>());
}
template <class R>
bool bwd(Ctx& cx, const R& g, dirobj& out) {
  Level level(cx.budget);
  // Switching on the kind means an atom is compared only with "n" and "n1", and a term of kind c
  // only with "do" and "fdo". A kind with no case here is refused, as is an atom such as "n2".
  switch (g.kind()) {
    case Kind::a:
      if (g.is_atom("n")) return become<dirobj::n>(out);
      return g.is_atom("n1") && become<dirobj::n1>(out);
    case Kind::v: return become<dirobj::f>(out, *g.var());
    case Kind::c: return tag_bwd<dirobj::d>(cx, g, "do", out) || tag_bwd<dirobj::fd>(cx, g, "fdo", out);
    default: return false;
  }
}

std::optional<sterm> fwd(Ctx& cx, const indirobj& x) {
  Level level(cx.budget);
  if (x.is<indirobj::n>()) return A("n");
  if (const auto* f = x.get_if<indirobj::f>()) return V(f->var);
  if (const auto* fi = x.get_if<indirobj::fi>()) return tag_fwd(cx, "fio", *fi);
  return tag_fwd(cx, "io", x.as<indirobj::i>());
}
template <class R>
bool bwd(Ctx& cx, const R& g, indirobj& out) {
  Level level(cx.budget);
  switch (g.kind()) {
    // Unlike dirobj there is no "n1" form, so "n" is the one atom accepted here.
    case Kind::a: return g.is_atom("n") && become<indirobj::n>(out);
    case Kind::v: return become<indirobj::f>(out, *g.var());
    case Kind::c: return tag_bwd<indirobj::i>(cx, g, "io", out) || tag_bwd<indirobj::fi>(cx, g, "fio", out);
    default: return false;
  }
}

std::optional<sterm> fwd(Ctx& cx, const prepp1& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<prepp1::f>()) return V(f->var);
  if (const auto* fp = x.get_if<prepp1::fp>()) return tag_fwd(cx, "fpr", *fp);
  if (const auto* p = x.get_if<prepp1::p>()) return tag_fwd(cx, "pr", *p);
  const auto& no = x.as<prepp1::no>();
  // Only a p phrase can be written under a negation. A variable, a labelled phrase or a second
  // negation inside gives nullopt for the whole term.
  const auto* inner = no.phrase->get_if<prepp1::p>();
  if (!inner) return std::nullopt;
  auto g = tag_fwd(cx, "pr", *inner);
  if (!g) return std::nullopt;
  return sterm::no{no.text, std::move(*g)};
}
template <class R>
bool bwd(Ctx& cx, const R& g, prepp1& out) {
  Level level(cx.budget);
  if (const std::string* v = g.var()) return become<prepp1::f>(out, *v);
  const std::string* neg = nullptr;
  // item starts as a copy of g because it needs some value before g.no() can set it. neg is null
  // until then, so both are used only once the call has returned true.
  R item = g;
  if (g.no(neg, item)) {
    // This runs before the inner phrase is read, so it happens even when that read then fails.
    misplaced(cx);
    prepp1 inner;
    // Reading by the "pr" tag, not by calling bwd again, keeps variables, labels and nested
    // negations out, which matches what fwd can write. The phrase goes into a local, so out is not
    // assigned on failure.
    if (!tag_bwd<prepp1::p>(cx, item, "pr", inner)) return false;
    out = prepp1::no{*neg, std::move(inner)};
    return true;
  }
  return tag_bwd<prepp1::fp>(cx, g, "fpr", out) || tag_bwd<prepp1::p>(cx, g, "pr", out);
}

template <class R>
bool relative_phrase_bwd(Ctx& cx, const R& g, relcl& out) {
  Level level(cx.budget);
  // This is narrower than reading a prepp1: a variable, an "fpr" phrase or a negation is not
  // taken, since the fields go straight into relcl::p.
  return tag_bwd<relcl::p>(cx, g, "pr", out);
}

// ---- Adverbials -----------------------------------------------------------------------

std::optional<sterm> fwd(Ctx& cx, const adv_m& x) {
  Level level(cx.budget);
  if (x.is<adv_m::n>()) return A("n");
  if (const auto* f = x.get_if<adv_m::f>()) return V(f->var);
  if (const auto* fa = x.get_if<adv_m::fa>()) return tag_fwd(cx, "fam", *fa);
  return tag_fwd(cx, "am", x.as<adv_m::a>());
}
template <class R>
bool bwd(Ctx& cx, const R& g, adv_m& out) {
  Level level(cx.budget);
  switch (g.kind()) {
    case Kind::a: return g.is_atom("n") && become<adv_m::n>(out);
    case Kind::v: return become<adv_m::f>(out, *g.var());
    case Kind::c: return tag_bwd<adv_m::a>(cx, g, "am", out) || tag_bwd<adv_m::fa>(cx, g, "fam", out);
    default: return false;
  }
}

// The kind of an adverbial is stored as the text of its symbol, s(Kind).
std::optional<sterm> fwd(Ctx& cx, const adv_m1& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<adv_m1::f>()) return V(f->var);
  if (const auto* fa = x.get_if<adv_m1::fa>()) return tag_fwd(cx, "fa1", *fa);
  if (const auto* a = x.get_if<adv_m1::a>()) return tag_fwd(cx, "a1", *a);
  const auto& no = x.as<adv_m1::no>();
  // As with prepp1, just the a form can be negated; the other forms give nullopt rather than a
  // term that bwd would refuse.
  const auto* inner = no.inner->get_if<adv_m1::a>();
  if (!inner) return std::nullopt;
  auto g = tag_fwd(cx, "a1", *inner);
  if (!g) return std::nullopt;
  return sterm::no{no.text, std::move(*g)};
}
template <class R>
bool bwd(Ctx& cx, const R& g, adv_m1& out) {
  Level level(cx.budget);
  if (const std::string* v = g.var()) return become<adv_m1::f>(out, *v);
  const std::string* neg = nullptr;
  R item = g;
  if (g.no(neg, item)) {
    misplaced(cx);
    adv_m1 inner;
    // A term that is a negation is settled in this block: if its item is not a proper "a1", the
    // result is false and the tags below are not tried.
    if (!tag_bwd<adv_m1::a>(cx, item, "a1", inner)) return false;
    out = adv_m1::no{*neg, std::move(inner)};
    return true;
  }
  return tag_bwd<adv_m1::a>(cx, g, "a1", out) || tag_bwd<adv_m1::fa>(cx, g, "fa1", out);
}

std::optional<sterm> fwd(Ctx& cx, const a_m& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<a_m::f>()) return V(f->var);
  // The phrase is rewrapped as a prepp1 so that it gets the same "pr" form as any other
  // prepositional phrase. This makes one more nested fwd call, with a Level of its own.
  if (const auto* p = x.get_if<a_m::p>()) return fwd(cx, prepp1(prepp1::p{p->prep, p->np}));
  if (const auto* vp = x.get_if<a_m::vp>()) return fwd(cx, *vp);
  if (const auto* ca = x.get_if<a_m::ca>()) return tag_fwd(cx, "ca", *ca);
  if (const auto* a = x.get_if<a_m::a>()) return tag_fwd(cx, "ad", *a);
  if (const auto* ap = x.get_if<a_m::ap>()) return tag_fwd(cx, "adp", *ap);
  return std::nullopt;  // v(Name) has no generic form
}
template <class R>
bool bwd(Ctx& cx, const R& g, a_m& out) {
  Level level(cx.budget);
  // A variable becomes f. The v form is never produced here, as fwd has no output for it.
  if (const std::string* v = g.var()) return become<a_m::f>(out, *v);
  // Only the plain "pr" and "vp1" shapes: no labelled or negated phrase.
  return tag_bwd<a_m::p>(cx, g, "pr", out) || tag_bwd<a_m::vp>(cx, g, "vp1", out) ||
         tag_bwd<a_m::ca>(cx, g, "ca", out) || tag_bwd<a_m::a>(cx, g, "ad", out) ||
         tag_bwd<a_m::ap>(cx, g, "adp", out);
}

VELMOR_BWD_VIEWS(dirobj)
VELMOR_BWD_VIEWS(indirobj)
VELMOR_BWD_VIEWS(prepp1)
template bool relative_phrase_bwd(Ctx&, const TermView&, relcl&);
// The template body is in this source file, so other source files can link only to the views
// instantiated here. Another view type needs its own line.
template bool relative_phrase_bwd(Ctx&, const NodeView&, relcl&);
VELMOR_BWD_VIEWS(adv_m)
VELMOR_BWD_VIEWS(adv_m1)
VELMOR_BWD_VIEWS(a_m)

}  // namespace velmor::conv::detail
