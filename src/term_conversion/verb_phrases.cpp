// The phrase converters of subject, predicate and verb phrases.
#include "term_conversion/convert_impl.h"

namespace velmor::conv::detail {

// ---- Subject, predicate and verb phrases ------------------------------------------

std::optional<sterm> fwd(Ctx& cx, const subjp& x) {
  // The guard lives until the function returns, so nested conversions run while this level is
  // still held against the budget.
  Level level(cx.budget);
  if (x.is<subjp::n>()) return A("n");
  if (const auto* f = x.get_if<subjp::f>()) return V(f->var);
  if (const auto* fs = x.get_if<subjp::fs>()) return tag_fwd(cx, "fsp", *fs);
  // Reached only when n, f and fs are ruled out; a new alternative of subjp needs its own test
  // above this line.
  return tag_fwd(cx, "sp", x.as<subjp::s>());
}
template <class R>
bool bwd(Ctx& cx, const R& g, subjp& out) {
  Level level(cx.budget);
  if (g.is_atom("n")) return become<subjp::n>(out);
  if (const std::string* v = g.var()) return become<subjp::f>(out, *v);
  // These tags must match the ones fwd writes, or a converted phrase would not read back; "sp" is
  // tried only when "fsp" fails.
  return tag_bwd<subjp::fs>(cx, g, "fsp", out) || tag_bwd<subjp::s>(cx, g, "sp", out);
}

std::optional<sterm> fwd(Ctx& cx, const predp& x) {
  Level level(cx.budget);
  if (x.is<predp::n>()) return A("n");
  if (const auto* f = x.get_if<predp::f>()) return V(f->var);
  // The tags differ from the subject's "fsp" and "sp", which keeps the two phrase types apart when
  // read back.
  if (const auto* fp = x.get_if<predp::fp>()) return tag_fwd(cx, "fpp", *fp);
  return tag_fwd(cx, "pp", x.as<predp::p>());
}
template <class R>
bool bwd(Ctx& cx, const R& g, predp& out) {
  Level level(cx.budget);
  if (g.is_atom("n")) return become<predp::n>(out);
  if (const std::string* v = g.var()) return become<predp::f>(out, *v);
  return tag_bwd<predp::fp>(cx, g, "fpp", out) || tag_bwd<predp::p>(cx, g, "pp", out);
}

std::optional<sterm> fwd(Ctx& cx, const verbp& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<verbp::f>()) return V(f->var);
  if (const auto* fvp = x.get_if<verbp::fvp>()) return tag_fwd(cx, "fvp", *fvp);
  return tag_fwd(cx, "vp", x.as<verbp::vp>());
}
template <class R>
bool bwd(Ctx& cx, const R& g, verbp& out) {
  Level level(cx.budget);
  switch (g.kind()) {
    // Kind v is what makes the unchecked dereference of var() valid.
    case Kind::v: return become<verbp::f>(out, *g.var());
    case Kind::c: return tag_bwd<verbp::vp>(cx, g, "vp", out) || tag_bwd<verbp::fvp>(cx, g, "fvp", out);
    // The atom n, which subjp and predp accept, is refused here, since fwd never writes it for a
    // verbp.
    default: return false;
  }
}

std::optional<sterm> fwd(Ctx& cx, const verbp1& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<verbp1::f>()) return V(f->var);
  if (const auto* fvp = x.get_if<verbp1::fvp>()) return tag_fwd(cx, "fvp1", *fvp);
  if (const auto* vp = x.get_if<verbp1::vp>()) return fwd(cx, *vp);
  // Only a plain phrase is negated.
  const auto& no = x.as<verbp1::no>();
  // A variable, an fvp or another negation inside gives null, so a no within a no has no generic
  // form.
  const auto* inner = no.phrase->get_if<verbp1::vp>();
  if (!inner) return std::nullopt;
  // The same overload converts an unnegated phrase, so the term inside the negation has the form
  // it would have alone.
  auto g = fwd(cx, *inner);
  if (!g) return std::nullopt;
  return sterm::no{no.aux, std::move(*g)};
}
template <class R>
bool bwd(Ctx& cx, const R& g, verbp1& out) {
  Level level(cx.budget);
  if (const std::string* v = g.var()) return become<verbp1::f>(out, *v);
  // The plain phrase, the most common, first (no two readings share a
  // form); only a plain phrase is negated.
  return tag_bwd<verbp1::vp>(cx, g, "vp1", out) || negation_bwd<verbp1::no, verbp1::vp>(cx, g, out) ||
         tag_bwd<verbp1::fvp>(cx, g, "fvp1", out);
}

// The template bodies are visible only in this source file, so other files depend on the
// instantiations made here.
VELMOR_BWD_VIEWS(subjp)
VELMOR_BWD_VIEWS(predp)
VELMOR_BWD_VIEWS(verbp)
VELMOR_BWD_VIEWS(verbp1)

}  // namespace velmor::conv::detail
