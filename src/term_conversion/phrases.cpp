// The phrase converters: subject, predicate and verb phrases; noun phrases;
// determiners, relative parts and subordinate clauses; objects and
// prepositional phrases; adverbials.
#include "term_conversion/convert_impl.h"

namespace velmor::conv::detail {

// ---- Subject, predicate and verb phrases ------------------------------------------

std::optional<sterm> fwd(Ctx& cx, const subjp& x) {
  // Level is a named local, so it stays in scope through the nested conversions below and ends at
  // whichever return is taken. As an unnamed temporary it would end on this line, before those
  // calls.
  Level level(cx.budget);
  if (x.is<subjp::n>()) return A("n");
  if (const auto* f = x.get_if<subjp::f>()) return V(f->var);
  if (const auto* fs = x.get_if<subjp::fs>()) return tag_fwd(cx, "fsp", *fs);
  return tag_fwd(cx, "sp", x.as<subjp::s>());
}
bool bwd(Ctx& cx, const sterm& g, subjp& out) {
  Level level(cx.budget);
  // The comma makes this one return statement do two things: out is assigned first, then true is
  // returned. The same pattern is used in the other readers below.
  if (is_atom(g, "n")) return out = subjp::n{}, true;
  if (const auto* v = g.get_if<sterm::v>()) return out = subjp::f{v->name}, true;
  return tag_bwd<subjp::fs>(cx, g, "fsp", out) || tag_bwd<subjp::s>(cx, g, "sp", out);
}

std::optional<sterm> fwd(Ctx& cx, const predp& x) {
  Level level(cx.budget);
  if (x.is<predp::n>()) return A("n");
  if (const auto* f = x.get_if<predp::f>()) return V(f->var);
  if (const auto* fp = x.get_if<predp::fp>()) return tag_fwd(cx, "fpp", *fp);
  // With n, f and fp ruled out, p is the form left. The order of the tests matters only in that
  // this untested access comes last.
  return tag_fwd(cx, "pp", x.as<predp::p>());
}
bool bwd(Ctx& cx, const sterm& g, predp& out) {
  Level level(cx.budget);
  // The atom and the variable are checked before the tags because they carry no tag; a term that
  // is neither must match "fpp" or "pp".
  if (is_atom(g, "n")) return out = predp::n{}, true;
  if (const auto* v = g.get_if<sterm::v>()) return out = predp::f{v->name}, true;
  return tag_bwd<predp::fp>(cx, g, "fpp", out) || tag_bwd<predp::p>(cx, g, "pp", out);
}

std::optional<sterm> fwd(Ctx& cx, const verbp& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<verbp::f>()) return V(f->var);
  if (const auto* fvp = x.get_if<verbp::fvp>()) return tag_fwd(cx, "fvp", *fvp);
  // A verbp has no "n" form, in contrast to subjp and predp, so neither direction deals with that
  // atom.
  return tag_fwd(cx, "vp", x.as<verbp::vp>());
}
bool bwd(Ctx& cx, const sterm& g, verbp& out) {
  Level level(cx.budget);
  if (const auto* v = g.get_if<sterm::v>()) return out = verbp::f{v->name}, true;
  return tag_bwd<verbp::fvp>(cx, g, "fvp", out) || tag_bwd<verbp::vp>(cx, g, "vp", out);
}

std::optional<sterm> fwd(Ctx& cx, const verbp1& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<verbp1::f>()) return V(f->var);
  if (const auto* fvp = x.get_if<verbp1::fvp>()) return tag_fwd(cx, "fvp1", *fvp);
  // The plain phrase has its own fwd overload, which the negated case below shares, so a phrase is
  // written the same way with or without a negation.
  if (const auto* vp = x.get_if<verbp1::vp>()) return fwd(cx, *vp);
  // Only a plain phrase is negated.
  const auto& no = x.as<verbp1::no>();
  const auto* inner = no.phrase->get_if<verbp1::vp>();
  // A variable, a labelled phrase or a negation under the negation ends here with nullopt.
  if (!inner) return std::nullopt;
  auto g = fwd(cx, *inner);
  if (!g) return std::nullopt;
  // The auxiliary's text is carried in the first field of the negation, and bwd puts it back as
  // the first field of verbp1::no.
  return sterm::no{no.aux, std::move(*g)};
}
bool bwd(Ctx& cx, const sterm& g, verbp1& out) {
  Level level(cx.budget);
  if (const auto* v = g.get_if<sterm::v>()) return out = verbp1::f{v->name}, true;
  if (const auto* no = g.get_if<sterm::no>()) {
    // inner is a verbp1::vp and not a verbp1, which picks the overload for the plain phrase.
    // Declaring it as verbp1 would call this function again and let labels, variables and double
    // negations through.
    verbp1::vp inner;
    if (!bwd(cx, *no->item, inner)) return false;
    out = verbp1::no{no->neg, verbp1(std::move(inner))};
    return true;
  }
  // The plain tag is "vp1" here and "vp" for verbp, which holds the chain. Mixing them up would
  // confuse one phrase with a whole verb phrase.
  return tag_bwd<verbp1::fvp>(cx, g, "fvp1", out) || tag_bwd<verbp1::vp>(cx, g, "vp1", out);
}

// ---- Noun phrases -------------------------------------------------------------------

std::optional<sterm> fwd(Ctx& cx, const nounp& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<nounp::f>()) return V(f->var);
  if (const auto* fn = x.get_if<nounp::fn>()) return tag_fwd(cx, "fnp", *fn);
  return tag_fwd(cx, "np", x.as<nounp::n>());
}
bool bwd(Ctx& cx, const sterm& g, nounp& out) {
  Level level(cx.budget);
  if (const auto* v = g.get_if<sterm::v>()) return out = nounp::f{v->name}, true;
  // "fnp" and "np" stand for a nounp; the tags of a nounp1 are "fnp1" and "np1". The digit is what
  // keeps a chain apart from one of its elements.
  return tag_bwd<nounp::fn>(cx, g, "fnp", out) || tag_bwd<nounp::n>(cx, g, "np", out);
}

namespace {
// A labelled simple noun phrase fn(Name, n(D, W, R)), held flat.
struct labelled_np1 {
  std::string var;
  Box<determ> det;
  Box<words1> noun;
  Box<relcl> rel;
  // The order listed here is the order of the "fnp1" arguments: label, determiner, noun, relative
  // part. Both overloads must agree, and the number of fields must match the two 4s in the nounp1
  // reader. The const one gives read-only references, the other gives references that can be
  // filled.
  auto tie() const { return std::tie(var, det, noun, rel); }
  auto tie() { return std::tie(var, det, noun, rel); }
};
}  // namespace

std::optional<sterm> fwd(Ctx& cx, const nounp1& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<nounp1::f>()) return V(f->var);
  if (const auto* n = x.get_if<nounp1::n>()) return tag_fwd(cx, "np1", *n);
  if (const auto* vp = x.get_if<nounp1::vp>()) return fwd(cx, *vp);
  if (const auto* cn = x.get_if<nounp1::cn>()) return tag_fwd(cx, "cnp1", *cn);
  if (const auto* fn = x.get_if<nounp1::fn>()) {
    // A label is written only around an n phrase, whose three parts are lifted up beside it. So
    // fn(X, n(D, W, R)) becomes "fnp1" with the four arguments X, D, W, R, not a label and a
    // nested phrase. Around another form the label gives nullopt.
    const auto* n = fn->phrase->get_if<nounp1::n>();
    if (!n) return std::nullopt;
    return tag_fwd(cx, "fnp1", labelled_np1{fn->var, n->det, n->noun, n->rel});
  }
  const auto& no = x.as<nounp1::no>();
  // Unlike the negations of verbp1 and prepp1, this one converts its phrase with the full fwd, so
  // the inner phrase may be labelled, a gerund or negated itself.
  auto g = fwd(cx, *no.phrase);
  if (!g) return std::nullopt;
  return sterm::no{no.article, std::move(*g)};
}
bool bwd(Ctx& cx, const sterm& g, nounp1& out) {
  Level level(cx.budget);
  if (const auto* v = g.get_if<sterm::v>()) {
    // A variable reads back as a full n phrase with the variable as its noun, an n determiner and
    // an n relative part. So nounp1::f is written as a variable, but this reader does not produce
    // it.
    out = nounp1::n{determ::n{}, words1::v{make_varname(v->name)}, relcl::n{}};
    return true;
  }
  if (const auto* no = g.get_if<sterm::no>()) {
    nounp1 inner;
    // The recursion accepts whatever a nounp1 can be, matching fwd. Each nested negation takes a
    // further Level.
    if (!bwd(cx, *no->item, inner)) return false;
    out = nounp1::no{no->neg, std::move(inner)};
    return true;
  }
  // flat sits outside the lambda and is captured by reference; it is filled only when take_flat
  // runs, which is after the three other forms have failed.
  labelled_np1 flat;
  auto take_flat = [&] {
    const sterml* args = tagged(g, "fnp1", 4);
    // The null test must come first, because args is dereferenced in the second half. The index
    // sequence 0 to 3 covers the four fields in the order given by tie().
    if (!args || !tag_bwd_fields(cx, *args, flat, std::make_index_sequence<4>{})) return false;
    // The flat fields are folded back into a label around an n phrase, undoing what fwd did.
    out = nounp1::fn{flat.var, nounp1(nounp1::n{flat.det, flat.noun, flat.rel})};
    return true;
  };
  return tag_bwd<nounp1::n>(cx, g, "np1", out) || tag_bwd<nounp1::vp>(cx, g, "vp1", out) ||
         tag_bwd<nounp1::cn>(cx, g, "cnp1", out) || take_flat();
}

// ---- Determiners, relative parts, subordinate clauses ------------------------------

std::optional<sterm> fwd(Ctx& cx, const determ& x) {
  Level level(cx.budget);
  if (x.is<determ::n>()) return A("n");
  if (const auto* f = x.get_if<determ::f>()) return V(f->var);
  if (const auto* d = x.get_if<determ::d>()) return tag_fwd(cx, "d", *d);
  return tag_fwd(cx, "fd", x.as<determ::fd>());
}
bool bwd(Ctx& cx, const sterm& g, determ& out) {
  Level level(cx.budget);
  if (is_atom(g, "n")) return out = determ::n{}, true;
  if (const auto* v = g.get_if<sterm::v>()) return out = determ::f{v->name}, true;
  // The full "d" form is tried before the lone word, and "fd" after it. The atom "n" and a
  // variable have already returned above, so neither can end up as a one-word determiner.
  if (tag_bwd<determ::d>(cx, g, "d", out)) return true;
  // A lone word is a one-word determiner.
  words1 word;
  // The c form is kept out because the word reader might accept such a term, and an "fd" term must
  // reach the last line. An atom such as "the" does get here, and if it reads as a word it becomes
  // a d with that single word. Written again by fwd, it comes out under "d".
  if (!g.is<sterm::c>() && bwd(cx, g, word)) {
    out = determ::d{words::single(std::move(word))};
    return true;
  }
  return tag_bwd<determ::fd>(cx, g, "fd", out);
}

std::optional<sterm> fwd(Ctx& cx, const relcl& x) {
  Level level(cx.budget);
  if (x.is<relcl::n>()) return A("n");
  if (const auto* r = x.get_if<relcl::r>()) return tag_fwd(cx, "re", *r);
  if (const auto* cd = x.get_if<relcl::cd>()) return tag_fwd(cx, "c", *cd);
  const auto& p = x.as<relcl::p>();
  // Going through prepp1 gives this form the "pr" tag, which the prepp1 reader used in bwd
  // expects.
  return fwd(cx, prepp1(prepp1::p{p.prep, p.np}));
}
bool bwd(Ctx& cx, const sterm& g, relcl& out) {
  Level level(cx.budget);
  if (is_atom(g, "n")) return out = relcl::n{}, true;
  // The relative forms have tags of their own, so they are settled before the more general
  // prepositional reader is tried.
  if (tag_bwd<relcl::r>(cx, g, "re", out) || tag_bwd<relcl::cd>(cx, g, "c", out)) return true;
  // Any prepositional phrase that reads back plain, whatever its preposition.
  prepp1 phrase;
  if (!bwd(cx, g, phrase)) return false;
  // The prepp1 reader also succeeds on a variable, a labelled phrase and a negation. relcl::p has
  // room only for a preposition and a noun phrase, so those are turned down here, with out not yet
  // assigned.
  const auto* p = phrase.get_if<prepp1::p>();
  if (!p) return false;
  out = relcl::p{p->prep, p->np};
  return true;
}

std::optional<sterm> fwd(Ctx& cx, const subcla& x) {
  Level level(cx.budget);
  // sc is taken without a test, so a second form of subcla would need a branch here and a tag in
  // bwd.
  return tag_fwd(cx, "sc", x.as<subcla::sc>());
}
bool bwd(Ctx& cx, const sterm& g, subcla& out) {
  Level level(cx.budget);
  return tag_bwd<subcla::sc>(cx, g, "sc", out);
}

std::optional<sterm> fwd(Ctx& cx, const subcla1& x) {
  Level level(cx.budget);
  // The names are one step apart from the tags: the sc form is tagged "sc1", and the sc1 form is
  // tagged "sc11". The "sc" tag belongs to subcla.
  if (const auto* sc = x.get_if<subcla1::sc>()) return tag_fwd(cx, "sc1", *sc);
  return tag_fwd(cx, "sc11", x.as<subcla1::sc1>());
}
bool bwd(Ctx& cx, const sterm& g, subcla1& out) {
  Level level(cx.budget);
  return tag_bwd<subcla1::sc>(cx, g, "sc1", out) || tag_bwd<subcla1::sc1>(cx, g, "sc11", out);
}

// ---- Objects and prepositional phrases ---------------------------------------------

std::optional<sterm> fwd(Ctx& cx, const dirobj& x) {
  Level level(cx.budget);
  if (x.is<dirobj::n>()) return A("n");
  if (x.is<dirobj::n1>()) return A("n1");
  if (const auto* f = x.get_if<dirobj::f>()) return V(f->var);
  if (const auto* fd = x.get_if<dirobj::fd>()) return tag_fwd(cx, "fdo", *fd);
  return tag_fwd(cx, "do", x.as<dirobj::d>());
}
bool bwd(Ctx& cx, const sterm& g, dirobj& out) {
  Level level(cx.budget);
  // "n" and "n1" are two separate forms of dirobj, and each must read back to its own; they are
  // not two spellings of one.
  if (is_atom(g, "n")) return out = dirobj::n{}, true;
  if (is_atom(g, "n1")) return out = dirobj::n1{}, true;
  if (const auto* v = g.get_if<sterm::v>()) return out = dirobj::f{v->name}, true;
  return tag_bwd<dirobj::fd>(cx, g, "fdo", out) || tag_bwd<dirobj::d>(cx, g, "do", out);
}

std::optional<sterm> fwd(Ctx& cx, const indirobj& x) {
  Level level(cx.budget);
  if (x.is<indirobj::n>()) return A("n");
  if (const auto* f = x.get_if<indirobj::f>()) return V(f->var);
  if (const auto* fi = x.get_if<indirobj::fi>()) return tag_fwd(cx, "fio", *fi);
  return tag_fwd(cx, "io", x.as<indirobj::i>());
}
bool bwd(Ctx& cx, const sterm& g, indirobj& out) {
  Level level(cx.budget);
  if (is_atom(g, "n")) return out = indirobj::n{}, true;
  if (const auto* v = g.get_if<sterm::v>()) return out = indirobj::f{v->name}, true;
  // An indirobj holding phrases is tagged "io", one with a label "fio". An atom other than "n"
  // matches nothing above and has no tag to match here.
  return tag_bwd<indirobj::fi>(cx, g, "fio", out) || tag_bwd<indirobj::i>(cx, g, "io", out);
}

std::optional<sterm> fwd(Ctx& cx, const prepp1& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<prepp1::f>()) return V(f->var);
  if (const auto* fp = x.get_if<prepp1::fp>()) return tag_fwd(cx, "fpr", *fp);
  if (const auto* p = x.get_if<prepp1::p>()) return tag_fwd(cx, "pr", *p);
  const auto& no = x.as<prepp1::no>();
  const auto* inner = no.phrase->get_if<prepp1::p>();
  if (!inner) return std::nullopt;
  // The inner phrase is written with the same "pr" tag as an unnegated one, so bwd can read it
  // with the same call.
  auto g = tag_fwd(cx, "pr", *inner);
  if (!g) return std::nullopt;
  return sterm::no{no.text, std::move(*g)};
}
bool bwd(Ctx& cx, const sterm& g, prepp1& out) {
  Level level(cx.budget);
  if (const auto* v = g.get_if<sterm::v>()) return out = prepp1::f{v->name}, true;
  if (const auto* no = g.get_if<sterm::no>()) {
    prepp1 inner;
    // The item is read by its tag and not with bwd, so just a plain "pr" phrase is accepted under
    // a negation. If that fails the function returns false at once, without trying the tags below
    // on g.
    if (!tag_bwd<prepp1::p>(cx, *no->item, "pr", inner)) return false;
    out = prepp1::no{no->neg, std::move(inner)};
    return true;
  }
  return tag_bwd<prepp1::fp>(cx, g, "fpr", out) || tag_bwd<prepp1::p>(cx, g, "pr", out);
}

// ---- Adverbials -----------------------------------------------------------------------

std::optional<sterm> fwd(Ctx& cx, const adv_m& x) {
  Level level(cx.budget);
  if (x.is<adv_m::n>()) return A("n");
  if (const auto* f = x.get_if<adv_m::f>()) return V(f->var);
  if (const auto* fa = x.get_if<adv_m::fa>()) return tag_fwd(cx, "fam", *fa);
  return tag_fwd(cx, "am", x.as<adv_m::a>());
}
bool bwd(Ctx& cx, const sterm& g, adv_m& out) {
  Level level(cx.budget);
  if (is_atom(g, "n")) return out = adv_m::n{}, true;
  if (const auto* v = g.get_if<sterm::v>()) return out = adv_m::f{v->name}, true;
  // "fam" and "am" cover the whole modifier list; the single adverbials inside use "fa1" and "a1".
  return tag_bwd<adv_m::fa>(cx, g, "fam", out) || tag_bwd<adv_m::a>(cx, g, "am", out);
}

// The kind of an adverbial is stored as the text of its symbol, s(Kind).
std::optional<sterm> fwd(Ctx& cx, const adv_m1& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<adv_m1::f>()) return V(f->var);
  if (const auto* fa = x.get_if<adv_m1::fa>()) return tag_fwd(cx, "fa1", *fa);
  if (const auto* a = x.get_if<adv_m1::a>()) return tag_fwd(cx, "a1", *a);
  const auto& no = x.as<adv_m1::no>();
  const auto* inner = no.inner->get_if<adv_m1::a>();
  if (!inner) return std::nullopt;
  auto g = tag_fwd(cx, "a1", *inner);
  // A failure inside is passed on, so no negation is ever built around a missing item.
  if (!g) return std::nullopt;
  return sterm::no{no.text, std::move(*g)};
}
bool bwd(Ctx& cx, const sterm& g, adv_m1& out) {
  Level level(cx.budget);
  if (const auto* v = g.get_if<sterm::v>()) return out = adv_m1::f{v->name}, true;
  if (const auto* no = g.get_if<sterm::no>()) {
    adv_m1 inner;
    // Only the a form is accepted as the negated item, the mirror of the test in fwd.
    if (!tag_bwd<adv_m1::a>(cx, *no->item, "a1", inner)) return false;
    out = adv_m1::no{no->neg, std::move(inner)};
    return true;
  }
  return tag_bwd<adv_m1::a>(cx, g, "a1", out) || tag_bwd<adv_m1::fa>(cx, g, "fa1", out);
}

std::optional<sterm> fwd(Ctx& cx, const a_m& x) {
  Level level(cx.budget);
  if (const auto* f = x.get_if<a_m::f>()) return V(f->var);
  // p is copied into a temporary prepp1 so that its writer can be reused; the result is then the
  // plain "pr" form that bwd looks for.
  if (const auto* p = x.get_if<a_m::p>()) return fwd(cx, prepp1(prepp1::p{p->prep, p->np}));
  if (const auto* vp = x.get_if<a_m::vp>()) return fwd(cx, *vp);
  if (const auto* ca = x.get_if<a_m::ca>()) return tag_fwd(cx, "ca", *ca);
  if (const auto* a = x.get_if<a_m::a>()) return tag_fwd(cx, "ad", *a);
  if (const auto* ap = x.get_if<a_m::ap>()) return tag_fwd(cx, "adp", *ap);
  return std::nullopt;  // v(Name) has no generic form
}
bool bwd(Ctx& cx, const sterm& g, a_m& out) {
  Level level(cx.budget);
  // The variable test comes first since a variable has no tag. After it the five tags are tried in
  // turn until one matches, and a term with none of them gives false.
  if (const auto* v = g.get_if<sterm::v>()) return out = a_m::f{v->name}, true;
  // Only the plain "pr" and "vp1" shapes: no labelled or negated phrase.
  return tag_bwd<a_m::p>(cx, g, "pr", out) || tag_bwd<a_m::vp>(cx, g, "vp1", out) ||
         tag_bwd<a_m::ca>(cx, g, "ca", out) || tag_bwd<a_m::a>(cx, g, "ad", out) ||
         tag_bwd<a_m::ap>(cx, g, "adp", out);
}

}  // namespace velmor::conv::detail
