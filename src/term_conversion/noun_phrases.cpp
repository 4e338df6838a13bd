// The phrase converters of noun phrases, determiners, relative parts and
// subordinate clauses.
#include "term_conversion/convert_impl.h"

namespace velmor::conv::detail {

// ---- Noun phrases -------------------------------------------------------------------

std::optional<sterm> fwd(Ctx& cx, const nounp& x) {
  Level level(cx.budget);
  // The variable stands bare, without a tag around it, so the backward reader below tells it apart
  // by kind before it tests a tag.
  if (const auto* f = x.get_if<nounp::f>()) return V(f->var);
  if (const auto* fn = x.get_if<nounp::fn>()) return tag_fwd(cx, "fnp", *fn);
  return tag_fwd(cx, "np", x.as<nounp::n>());
}
template <class R>
bool bwd(Ctx& cx, const R& g, nounp& out) {
  Level level(cx.budget);
  switch (g.kind()) {
    // The kind is already known to be v here, which is why the variable's name is dereferenced
    // without a null test.
    case Kind::v: return become<nounp::f>(out, *g.var());
    // An fnp term fails the np try on its tag alone, before `out` is touched, so the second try
    // starts from the value as it was.
    case Kind::c: return tag_bwd<nounp::n>(cx, g, "np", out) || tag_bwd<nounp::fn>(cx, g, "fnp", out);
    default: return false;
  }
}

namespace {
// A labelled simple noun phrase fn(Name, n(D, W, R)), held flat.
struct labelled_np1 {
  std::string var;
  Box<determ> det;
  Box<words1> noun;
  Box<relcl> rel;
  // The order here is the argument order of the term: fnp1(var, det, noun, rel). Both directions
  // go through tie(), so a field added or moved changes what is written and what is accepted, and
  // the count 4 in take_flat must follow.
  auto tie() const { return std::tie(var, det, noun, rel); }
  auto tie() { return std::tie(var, det, noun, rel); }
};
}  // namespace

std::optional<sterm> fwd(Ctx& cx, const nounp1& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<nounp1::f>()) return V(f->var);
  if (const auto* n = x.get_if<nounp1::n>()) return tag_fwd(cx, "np1", *n);
  // No tag is added here: the verb phrase's own converter writes the vp1 compound and enters a
  // further level for it.
  if (const auto* vp = x.get_if<nounp1::vp>()) return fwd(cx, *vp);
  if (const auto* cn = x.get_if<nounp1::cn>()) return tag_fwd(cx, "cnp1", *cn);
  if (const auto* fn = x.get_if<nounp1::fn>()) {
    const auto* n = fn->phrase->get_if<nounp1::n>();
    // The flat form has room only for the three parts of a plain phrase, so a label on any other
    // alternative has no generic term and the whole conversion fails.
    if (!n) return std::nullopt;
    return tag_fwd(cx, "fnp1", labelled_np1{fn->var, n->det, n->noun, n->rel});
  }
  const auto& no = x.as<nounp1::no>();
  auto g = fwd(cx, *no.phrase);
  if (!g) return std::nullopt;
  return sterm::no{no.article, std::move(*g)};
}
template <class R>
bool bwd(Ctx& cx, const R& g, nounp1& out) {
  Level level(cx.budget);
  // A bare variable does not read back as nounp1::f, though that is what writes it. v(X) becomes a
  // plain phrase with no determiner, make_varname(X) as its noun and no relative part, and
  // converting that forward gives an np1 compound, not v(X).
  if (const std::string* v = g.var()) {
    out = nounp1::n{determ::n{}, words1::v{make_varname(*v)}, relcl::n{}};
    return true;
  }
  // The flat fields are made only for a term of that tag: most noun phrases
  // are np1 ones, tried first (no two readings share a form).
  auto take_flat = [&] {
    // Tested before the places are given up, so that a term of another tag costs the kept reading
    // nothing.
    if (!g.tagged("fnp1", 4)) return false;
    misplaced(cx);
    labelled_np1 flat;
    if (!tag_bwd_fields(cx, g, flat, std::make_index_sequence<4>{})) return false;
    out = nounp1::fn{std::move(flat.var), nounp1(nounp1::n{std::move(flat.det), std::move(flat.noun), std::move(flat.rel)})};
    return true;
  };
  return tag_bwd<nounp1::n>(cx, g, "np1", out) || negation_bwd<nounp1::no, nounp1>(cx, g, out) ||
         tag_bwd<nounp1::vp>(cx, g, "vp1", out) || tag_bwd<nounp1::cn>(cx, g, "cnp1", out) || take_flat();
}

// ---- Determiners, relative parts, subordinate clauses ------------------------------

std::optional<sterm> fwd(Ctx& cx, const determ& x) {
  Level level(cx.budget);
  if (x.is<determ::n>()) return A("n");
  if (const auto* f = x.get_if<determ::f>()) return V(f->var);
  if (const auto* d = x.get_if<determ::d>()) return tag_fwd(cx, "d", *d);
  return tag_fwd(cx, "fd", x.as<determ::fd>());
}
template <class R>
bool bwd(Ctx& cx, const R& g, determ& out) {
  Level level(cx.budget);
  // The atom n and variables must be taken before the lone-word reading below, which tries
  // whatever is not a compound.
  if (g.is_atom("n")) return become<determ::n>(out);
  if (const std::string* v = g.var()) return become<determ::f>(out, *v);
  if (tag_bwd<determ::d>(cx, g, "d", out)) return true;
  // A lone word is a one-word determiner, read into a word of its own.
  if (!g.is_compound()) {
    misplaced(cx);
    words1 word;
    if (bwd(cx, g, word)) {
      // Reading accepts more than writing produces: the word is wrapped as a one-word list, and
      // going forward it comes out inside a d compound, not as a lone word again.
      out = determ::d{words::single(std::move(word))};
      return true;
    }
  }
  return tag_bwd<determ::fd>(cx, g, "fd", out);
}

std::optional<sterm> fwd(Ctx& cx, const relcl& x) {
  Level level(cx.budget);
  if (x.is<relcl::n>()) return A("n");
  if (const auto* r = x.get_if<relcl::r>()) return tag_fwd(cx, "re", *r);
  if (const auto* cd = x.get_if<relcl::cd>()) return tag_fwd(cx, "c", *cd);
  const auto& p = x.as<relcl::p>();
  // Written by way of a temporary prepp1, so that a relative phrase has the same form as any plain
  // prepositional phrase, the form relative_phrase_bwd reads back.
  return fwd(cx, prepp1(prepp1::p{p.prep, p.np}));
}
template <class R>
bool bwd(Ctx& cx, const R& g, relcl& out) {
  Level level(cx.budget);
  if (g.is_atom("n")) return become<relcl::n>(out);
  if (tag_bwd<relcl::r>(cx, g, "re", out) || tag_bwd<relcl::cd>(cx, g, "c", out)) return true;
  // Any prepositional phrase that reads back plain, whatever its preposition.
  return relative_phrase_bwd(cx, g, out);
}

std::optional<sterm> fwd(Ctx& cx, const subcla& x) {
  Level level(cx.budget);
  return tag_fwd(cx, "sc", x.as<subcla::sc>());
}
template <class R>
bool bwd(Ctx& cx, const R& g, subcla& out) {
  Level level(cx.budget);
  return tag_bwd<subcla::sc>(cx, g, "sc", out);
}

std::optional<sterm> fwd(Ctx& cx, const subcla1& x) {
  Level level(cx.budget);
  // Tags and alternative names are one step apart: the tag sc1 belongs to the alternative sc, and
  // the alternative sc1 is written as sc11. The backward reader has to keep the same pairing.
  if (const auto* sc = x.get_if<subcla1::sc>()) return tag_fwd(cx, "sc1", *sc);
  return tag_fwd(cx, "sc11", x.as<subcla1::sc1>());
}
template <class R>
bool bwd(Ctx& cx, const R& g, subcla1& out) {
  Level level(cx.budget);
  return tag_bwd<subcla1::sc>(cx, g, "sc1", out) || tag_bwd<subcla1::sc1>(cx, g, "sc11", out);
}

// The header only declares these readers, so the other files link against the instantiations made
// here. A phrase type whose bwd is defined in this file needs its own line, after the definition.
VELMOR_BWD_VIEWS(nounp)
VELMOR_BWD_VIEWS(nounp1)
VELMOR_BWD_VIEWS(determ)
VELMOR_BWD_VIEWS(relcl)
VELMOR_BWD_VIEWS(subcla)
VELMOR_BWD_VIEWS(subcla1)

}  // namespace velmor::conv::detail
