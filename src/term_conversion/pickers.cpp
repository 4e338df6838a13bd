// The pickers of sentence parts.
#include "term_conversion/pickers.h"

#include "grammar/parse.h"

namespace velmor::conv {

namespace {

// Each element of a chain, first link first.
template <class Chain, class K>
bool each_link(const Chain& chain, K&& k) {
  // The walk ends at the first link that k accepts. A false from k means "go on", so with three
  // links and the second accepted, k runs twice. An empty chain gives false.
  for (const auto& link : chain.links)
    if (k(*link.elem)) return true;
  return false;
}

// Each one-verb phrase of the sentence's predicate, then `step` on it.
template <class T, class Step>
bool each_vp(const sent& x, Step step, Each<T> k) {
  return get_predp1(x, [&](const verbp1& vp) {
    // When step finds no such part in a phrase, the lambda returns false and the walk moves on to
    // the next phrase. If the second of three phrases lacks the part, k sees those of the first
    // and the third.
    const T* part = step(vp);
    return part && k(*part);
  });
}

// The chain of a noun phrase n(Chain), or null.
const nounps* plain_np_chain(const nounp& np) {
  const auto* n = np.get_if<nounp::n>();
  return n ? &n->chain : nullptr;
}

// The simple noun phrases of a part that holds a noun phrase plainly
// (Plain) or under a label (Labelled), when that noun phrase is n(Chain).
template <class Plain, class Labelled, class Part>
bool each_np1(const Part& part, Each<nounp1> k) {
  // A part holds one form at a time, so at most one of the two tests sets np. If neither does, as
  // for a part that is just a variable, np stays null and the result is false.
  const nounp* np = nullptr;
  if (const auto* plain = part.template get_if<Plain>()) np = &*plain->np;
  if (const auto* labelled = part.template get_if<Labelled>()) np = &*labelled->np;
  const nounps* chain = np ? plain_np_chain(*np) : nullptr;
  // The null check guards the dereference, and it also makes a noun phrase that is not n(Chain)
  // count as having no answers.
  return chain && each_link(*chain, k);
}

}  // namespace

// ---- Subject, predicate, verbs ----------------------------------------------------

const senttype* get_senttype(const sent& x) {
  if (const auto* s = x.get_if<sent::s>()) return &*s->type;
  if (const auto* b = x.get_if<sent::b>()) {
    // front() on an empty list is undefined behaviour, so this must come before the next line.
    // Later clauses are not looked at: if the first one is not simple, the result is null.
    if (b->clauses.empty()) return nullptr;
    if (const auto* s = b->clauses.front().get_if<grammar::cla::s>()) return &*s->type;
  }
  return nullptr;
}

const subjp* get_subjp(const sent& x) {
  const auto* s = x.get_if<sent::s>();
  return s ? &*s->subject : nullptr;
}

const predp* get_predp(const sent& x) {
  const auto* s = x.get_if<sent::s>();
  return s ? &*s->predicate : nullptr;
}

bool get_subjnounp_(const subjp& s, Each<nounp1> k) {
  // The two template arguments name the plain form first and the labelled one second, in the order
  // each_np1 expects.
  return each_np1<subjp::s, subjp::fs>(s, k);
}

bool get_subjnounp(const sent& x, Each<nounp1> k) {
  const subjp* s = get_subjp(x);
  return s && get_subjnounp_(*s, k);
}

bool get_predp1_(const predp& p, Each<verbp1> k) {
  const verbp* vp = nullptr;
  if (const auto* plain = p.get_if<predp::p>()) vp = &*plain->vps;
  if (const auto* labelled = p.get_if<predp::fp>()) vp = &*labelled->vps;
  // The chain is reached only through verbp::vp. A variable or a labelled verbp inside the
  // predicate gives no phrases, even though a label on the predicate itself is looked through.
  const auto* chain = vp ? vp->get_if<verbp::vp>() : nullptr;
  return chain && each_link(chain->chain, k);
}

bool get_predp1(const sent& x, Each<verbp1> k) {
  const predp* p = get_predp(x);
  return p && get_predp1_(*p, k);
}

const words1* get_pred_(const verbp1& vp) {
  // phrase starts at vp and moves one step inward if vp is labelled. A label inside that label, or
  // a negated phrase, is not the vp form and gives null, so get_pred skips such phrases.
  const verbp1* phrase = &vp;
  if (const auto* labelled = vp.get_if<verbp1::fvp>()) phrase = &*labelled->phrase;
  const auto* plain = phrase->get_if<verbp1::vp>();
  return plain ? &*plain->verb : nullptr;
}

bool get_pred(const sent& x, Each<words1> k) { return each_vp<words1>(x, get_pred_, k); }

const adv_m* get_advm_(const verbp1& vp) {
  // No label is looked through here, in contrast to get_pred_. For fvp(Label, vp(..)) there is a
  // verb but no modifiers.
  const auto* plain = vp.get_if<verbp1::vp>();
  return plain ? &*plain->modifiers : nullptr;
}

bool get_advm(const sent& x, Each<adv_m> k) { return each_vp<adv_m>(x, get_advm_, k); }

const adv_m* get_advmm_(const verbp1& vp) {
  const auto* plain = vp.get_if<verbp1::vp>();
  // adverbs and modifiers are both of type adv_m, so the compiler would not notice if this field
  // and the one in get_advm_ were swapped.
  return plain ? &*plain->adverbs : nullptr;
}

bool get_advmm(const sent& x, Each<adv_m> k) { return each_vp<adv_m>(x, get_advmm_, k); }

bool get_advmnpl_p_(const adv_m& a, EachChainWithPrep k) {
  const auto* list = a.get_if<adv_m::a>();
  if (!list) return false;
  return each_link(list->chain, [&](const adv_m1& adverbial) {
    // An adverbial that is labelled, negated, a variable or not prepositional leaves one of these
    // pointers null. The lambda then returns false, which skips that adverbial and keeps the walk
    // going.
    const auto* plain = adverbial.get_if<adv_m1::a>();
    const auto* p = plain ? plain->content->get_if<a_m::p>() : nullptr;
    const nounps* chain = p ? plain_np_chain(*p->np) : nullptr;
    return chain && k(*chain, p->prep);
  });
}

bool get_advmnp_p_(const nounps& nps, const std::string& prep, EachWithPrep k) {
  // Each noun phrase of the chain gets the same preposition: with "in" and a chain of two, k is
  // called twice, both times with "in".
  return each_link(nps, [&](const nounp1& np) { return k(np, prep); });
}

bool get_advmnp_p(const sent& x, EachWithPrep k) {
  // Each lambda has to return what the inner walk returned. That is how a true from k stops all
  // the nested walks, not just the innermost.
  return get_advm(x, [&](const adv_m& a) {
    return get_advmnpl_p_(a, [&](const nounps& nps, const std::string& prep) {
      return get_advmnp_p_(nps, prep, k);
    });
  });
}

// ---- Objects and nouns --------------------------------------------------------------

const dirobj* get_dirobj_(const verbp1& vp) {
  const verbp1* phrase = &vp;
  if (const auto* labelled = vp.get_if<verbp1::fvp>()) phrase = &*labelled->phrase;
  const auto* plain = phrase->get_if<verbp1::vp>();
  return plain ? &*plain->object : nullptr;
}

bool get_dirobj(const sent& x, Each<dirobj> k) { return each_vp<dirobj>(x, get_dirobj_, k); }

bool get_dirobjnounp_(const dirobj& d, Each<nounp1> k) {
  // The forms n, n1 and f of dirobj hold no noun phrase, so they give false.
  return each_np1<dirobj::d, dirobj::fd>(d, k);
}

bool get_dirobjnounp(const sent& x, Each<nounp1> k) {
  return get_dirobj(x, [&](const dirobj& d) { return get_dirobjnounp_(d, k); });
}

const words1* get_noun_(const nounp1& np) {
  if (const auto* n = np.get_if<nounp1::n>()) return &*n->noun;
  if (const auto* labelled = np.get_if<nounp1::fn>()) {
    // The label must stand directly around an n phrase; around another form there is no head word.
    const auto* n = labelled->phrase->get_if<nounp1::n>();
    return n ? &*n->noun : nullptr;
  }
  if (const auto* gerund = np.get_if<nounp1::vp>()) return &*gerund->verb;
  return nullptr;
}

namespace {
bool each_noun(const nounp1& np, Each<words1> k) {
  const words1* w = get_noun_(np);
  return w && k(*w);
}
}  // namespace

bool get_dirobjnoun(const sent& x, Each<words1> k) {
  return get_dirobjnounp(x, [&](const nounp1& np) { return each_noun(np, k); });
}

bool get_subjnoun(const sent& x, Each<words1> k) {
  return get_subjnounp(x, [&](const nounp1& np) { return each_noun(np, k); });
}

const indirobj* get_indirobj_(const verbp1& vp) {
  // A labelled phrase gives null here although get_dirobj_ looks through the label, so its direct
  // object is found but its indirect object is not.
  const auto* plain = vp.get_if<verbp1::vp>();
  return plain ? &*plain->indirect : nullptr;
}

bool get_indirobj(const sent& x, Each<indirobj> k) {
  return each_vp<indirobj>(x, get_indirobj_, k);
}

bool get_indirobjnpl_p_(const indirobj& i, EachChainWithPrep k) {
  const auto* plain = i.get_if<indirobj::i>();
  if (!plain) return false;
  return each_link(plain->chain, [&](const prepp1& phrase) {
    // Variables, labelled phrases and negations in the chain are passed over, and the phrases
    // after them are still visited.
    const auto* p = phrase.get_if<prepp1::p>();
    const nounps* chain = p ? plain_np_chain(*p->np) : nullptr;
    return chain && k(*chain, p->prep);
  });
}

bool get_indirobjnp_p_(const nounps& nps, const std::string& prep, EachWithPrep k) {
  return get_advmnp_p_(nps, prep, k);
}

bool get_indirobjnp_p(const sent& x, EachWithPrep k) {
  return get_indirobj(x, [&](const indirobj& i) {
    return get_indirobjnpl_p_(i, [&](const nounps& nps, const std::string& prep) {
      return get_indirobjnp_p_(nps, prep, k);
    });
  });
}

bool get_predpnounp_(const verbp1& vp, Each<nounp1> k) {
  // This adapts k, which takes no preposition, to the two pickers that hand one out. It returns
  // the result of its own walk, so an accepted noun phrase also ends the outer one.
  auto drop_prep = [&](const nounps& nps, const std::string&) { return each_link(nps, k); };
  const dirobj* d = get_dirobj_(vp);
  // An accepted object ends the search before the other parts are read. For a labelled phrase this
  // is the only source, since the two pickers below give null for it. The adverbs field is not
  // searched.
  if (d && get_dirobjnounp_(*d, k)) return true;
  const indirobj* i = get_indirobj_(vp);
  if (i && get_indirobjnpl_p_(*i, drop_prep)) return true;
  const adv_m* m = get_advm_(vp);
  return m && get_advmnpl_p_(*m, drop_prep);
}

bool get_nounp(const sent& x, Each<nounp1> k) {
  // The predicate is walked only if k accepted nothing in the subject.
  if (get_subjnounp(x, k)) return true;
  return get_predp1(x, [&](const verbp1& vp) { return get_predpnounp_(vp, k); });
}

std::optional<std::pair<std::string, std::string>> get_calc_fun(const sent& x) {
  std::optional<std::pair<std::string, std::string>> found;
  // The returned bool is not needed, because found is set exactly when the lambda accepts a word.
  get_dirobjnoun(x, [&](const words1& w) {
    const auto* f = w.get_if<words1::fun>();
    // A word that does not fit returns false, so the search goes on to the next head word. With
    // f(X, Y) followed by g(Z), the first has two arguments and is skipped, and the result is the
    // pair g, Z.
    if (!f || f->args.size() != 1) return false;
    const auto* v = f->args[0].get_if<sterm::v>();
    if (!v) return false;
    // The two names are copied into the pair, so the result does not depend on x staying alive.
    found.emplace(f->name, v->name);
    return true;
  });
  return found;
}

std::optional<sent> first_sent(const sent& x) {
  // The sentence is returned by value, unlike the pickers that return pointers into x.
  if (x.is<sent::s>()) return x;
  // The emptiness check protects front(). Unlike get_senttype, this does not ask whether the first
  // clause is simple.
  if (const auto* b = x.get_if<sent::b>(); b && !b->clauses.empty())
    return grammar::cla_sent(b->clauses.front());
  return std::nullopt;
}

}  // namespace velmor::conv
