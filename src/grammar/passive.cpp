// Passive conversion: subject <-> object with pronoun case, the "by" agent,
// and the passive tests.
#include "grammar/passive.h"

#include "grammar/word_tests.h"

#include <array>

namespace velmor::grammar {

namespace {

using lexicon::PartKind;

struct CaseRow {
  const char* subject;
  const char* object;
};
// Each word stands once in its column, so a lookup has one answer and swapping there and back
// restores the word. "it" and "you" map to themselves. A new row must keep both columns free of
// duplicates, because the scan stops at the first match.
constexpr std::array<CaseRow, 9> kCaseTable{{{"i", "me"},
                                             {"he", "him"},
                                             {"she", "her"},
                                             {"it", "it"},
                                             {"we", "us"},
                                             {"you", "you"},
                                             {"they", "them"},
                                             {"who", "whom"},
                                             {"whoever", "whomever"}}};

// A pronoun phrase n(Det, w(S, S, pro(G), 1), Rel) whose S is in the case
// table gets the other case; every other phrase stays.
nounp1 swap_case(const nounp1& np, bool subject_given) {
  const auto* n = np.get_if<nounp1::n>();
  if (!n) return np;
  const auto* w = n->noun->get_if<words1::w>();
  // Only a bare pronoun is touched, with surface equal to base and form 1. A word of another part
  // of speech, or an inflected pronoun, leaves the phrase as it was.
  if (!w || w->part.kind != PartKind::pro || w->surface != w->base || w->form != 1) return np;
  auto other = prn_obj_case(w->surface, subject_given);
  if (!other) return np;
  // The new word goes into both surface and base, so the result passes the test above again and
  // can be swapped back by the opposite conversion.
  return nounp1::n{n->det, words1::w{*other, *other, w->part, 1}, n->rel};
}

nounps swap_chain(const nounps& chain, bool subject_given) {
  // Working on a copy keeps the or-flag, the conjunctions and the chain end; only the elements are
  // replaced.
  nounps out = chain;
  for (auto& link : out.links) link.elem = swap_case(*link.elem, subject_given);
  return out;
}

// The pointer leads into `p` and is valid only as long as `p` is. A labelled phrase (fvp) gives
// nullptr even when the verb inside it is passive.
const verbp1::vp* passive_vp(const predp& p) {
  const verbp1* one = single_verb_phrase(p);
  if (!one) return nullptr;
  const auto* vp = one->get_if<verbp1::vp>();
  if (!vp || !chk_pred_form1(*vp->verb)) return nullptr;
  return vp;
}

// p(vp(ml(Or, ll("", vp(...), n)))) with the or-flag of `like`.
predp one_phrase_predicate(const predp& like, verbp1::vp vp) {
  // The as<> calls rely on the caller having got a phrase from passive_vp(like), which proves this
  // shape.
  const auto& chain = like.as<predp::p>().vps->as<verbp::vp>().chain;
  verbps out = verbps::single(std::move(vp));
  out.or_flag = chain.or_flag;
  return predp::p{verbp::vp{std::move(out)}};
}

}  // namespace

bool chk_pred_form1(const words1& w) {
  const auto* x = w.get_if<words1::w>();
  // Tests the one bit instead of comparing the whole form, so the other bits of the form do not
  // matter.
  return x && x->part.kind == PartKind::v && (x->form & words1::kPassiveBit) != 0;
}

const verbp1* single_verb_phrase(const predp& p) {
  const auto* pp = p.get_if<predp::p>();
  if (!pp) return nullptr;
  const auto* vp = pp->vps->get_if<verbp::vp>();
  // The or-flag is deliberately not part of the test: callers that need it to be 0 look at it
  // themselves, and the passive conversions carry it over.
  if (!vp || vp->chain.links.size() != 1 || vp->chain.end != ChainEnd::n) return nullptr;
  const auto& link = vp->chain.links[0];
  if (!link.conj.empty()) return nullptr;
  return &*link.elem;
}

bool check_qdirobj(const SentenceReadings& r, std::string_view qword, const predp& p) {
  if (qword != "what") return true;
  const verbp1* one = single_verb_phrase(p);
  const auto* pp = p.get_if<predp::p>();
  // `pp` is dereferenced only after `one` is known to be set, which implies a p(..) predicate;
  // swapping the two tests could dereference null.
  if (!one || pp->vps->as<verbp::vp>().chain.or_flag != 0) return true;
  if (const auto* named = one->get_if<verbp1::fvp>()) one = &*named->phrase;
  const auto* vp = one->get_if<verbp1::vp>();
  return !vp || !is_have_be_word(r, *vp->verb);
}

const verbps* predicate_chain(const predp& p) {
  const verbp* vps = nullptr;
  if (const auto* pp = p.get_if<predp::p>()) vps = &*pp->vps;
  if (const auto* fp = p.get_if<predp::fp>()) vps = &*fp->vps;
  if (!vps) return nullptr;
  // Both predicate shapes meet here, so the label of an fvp is dropped and callers see just its
  // chain.
  if (const auto* v = vps->get_if<verbp::vp>()) return &v->chain;
  if (const auto* v = vps->get_if<verbp::fvp>()) return &v->chain;
  return nullptr;
}

const words1* first_pred_verb(const sent& x) {
  const auto* s = x.get_if<sent::s>();
  const verbps* chain = s ? predicate_chain(*s->predicate) : nullptr;
  if (!chain) return nullptr;
  for (const auto& link : chain->links) {
    const verbp1* one = &*link.elem;
    // A label is looked through for one level. A phrase that is still no plain vp, such as a
    // negated one, is passed over and the next link is tried.
    if (const auto* fvp = one->get_if<verbp1::fvp>()) one = &*fvp->phrase;
    if (const auto* vp = one->get_if<verbp1::vp>()) return &*vp->verb;
  }
  return nullptr;
}

bool chk_p_v(const sent& x) {
  const words1* v = first_pred_verb(x);
  return v && chk_pred_form1(*v);
}

std::optional<std::string> prn_obj_case(const std::string& word, bool subject_given) {
  for (const auto& row : kCaseTable) {
    // The direction picks the column: "her" with subject_given false gives "she", but with true it
    // is sought among the subject forms and gives nullopt.
    if (subject_given && word == row.subject) return row.object;
    if (!subject_given && word == row.object) return row.subject;
  }
  return std::nullopt;
}

std::optional<dirobj> subj_to_obj(const subjp& s) {
  if (s.is<subjp::n>()) return dirobj::n{};
  if (const auto* f = s.get_if<subjp::f>()) return dirobj::f{f->var};
  if (const auto* ss = s.get_if<subjp::s>()) {
    // A formal noun phrase has no chain whose pronouns could be swapped, so it falls through to
    // nullopt.
    if (const auto* n = ss->np->get_if<nounp::n>())
      return dirobj::d{nounp::n{swap_chain(n->chain, true)}};
  }
  return std::nullopt;
}

std::optional<subjp> obj_to_subj(const dirobj& d) {
  if (d.is<dirobj::n>()) return subjp::n{};
  if (const auto* f = d.get_if<dirobj::f>()) return subjp::f{f->var};
  if (const auto* dd = d.get_if<dirobj::d>()) {
    if (const auto* n = dd->np->get_if<nounp::n>())
      return subjp::s{nounp::n{swap_chain(n->chain, false)}};
  }
  return std::nullopt;
}

std::optional<std::pair<indirobj, subjp>> chk_by0_parse(const indirobj& passive_indir) {
  if (passive_indir.is<indirobj::n>()) return std::pair{indirobj{indirobj::n{}}, subjp{subjp::n{}}};
  const auto* i = passive_indir.get_if<indirobj::i>();
  if (!i) return std::nullopt;
  const prepp& chain = i->chain;
  for (std::size_t k = 0; k < chain.links.size(); ++k) {
    const auto* p = chain.links[k].elem->get_if<prepp1::p>();
    // Links that are no plain prepositional phrase, and those with another preposition, stay in
    // the list and the search goes on.
    if (!p || p->prep != "by") continue;
    // The noun phrase is wrapped as a direct object to reuse the case swap: "by him" gives the
    // subject "he".
    auto agent = obj_to_subj(dirobj::d{p->np});
    // The first "by" phrase decides: if its noun phrase is formal the whole call fails, and a
    // later "by" is not tried.
    if (!agent) return std::nullopt;
    prepp rest = chain;
    rest.links.erase(rest.links.begin() + static_cast<std::ptrdiff_t>(k));
    // An emptied list becomes n, never a chain without links; chk_by0_write and chk_pred_form2
    // recognise "no indirect objects" by n.
    if (rest.links.empty()) return std::pair{indirobj{indirobj::n{}}, *agent};
    return std::pair{indirobj{indirobj::i{std::move(rest)}}, *agent};
  }
  // No "by" phrase: an "or" list has no rule to keep it, so it fails.
  if (chain.or_flag != 0) return std::nullopt;
  return std::pair{passive_indir, subjp{subjp::n{}}};
}

std::optional<indirobj> chk_by0_write(const indirobj& active_indir, const subjp& agent) {
  if (agent.is<subjp::n>()) return active_indir;
  // The agent returns to object case here, "he" to "him". A formal subject f(V) converts too, but
  // to an object without a noun phrase, so the next test refuses it.
  auto obj = subj_to_obj(agent);
  if (!obj) return std::nullopt;
  const auto* d = obj->get_if<dirobj::d>();
  if (!d) return std::nullopt;
  prepp1 by = prepp1::p{"by", d->np};
  if (active_indir.is<indirobj::n>()) return indirobj::i{prepp::single(by)};
  const auto* i = active_indir.get_if<indirobj::i>();
  if (!i) return std::nullopt;
  prepp out = i->chain;
  // The phrase goes to the front wherever it stood when read: "to Mary by him" read and written
  // back gives "by him" before "to Mary".
  out.links.insert(out.links.begin(), Link<prepp1>{"", by});
  return indirobj::i{std::move(out)};
}

std::optional<std::pair<subjp, predp>> chk_pred_form_parse(int flag, const subjp& s,
                                                           const predp& p) {
  auto unchanged = [&]() -> std::optional<std::pair<subjp, predp>> {
    if (flag == 1) return std::nullopt;
    return std::pair{s, p};
  };
  const verbp1::vp* vp = passive_vp(p);
  // An object that is already filled leaves no place for the subject, so such a phrase counts as
  // not convertible.
  if (!vp || !vp->object->is<dirobj::n>()) return unchanged();
  auto object = subj_to_obj(s);
  if (!object) return unchanged();
  auto by = chk_by0_parse(*vp->indirect);
  if (!by) return unchanged();
  // The verb word keeps its passive form in the active order. That bit is how chk_pred_form_write
  // later knows that the phrase must be turned back.
  verbp1::vp active{vp->verb, *object, vp->adverbs, by->first, vp->modifiers};
  // For "the book is seen by him" the result has subject "he", object "the book" and indirect n.
  // Without a "by" phrase the subject is n.
  return std::pair{by->second, one_phrase_predicate(p, std::move(active))};
}

std::optional<std::pair<subjp, predp>> chk_pred_form_write(int flag, const subjp& s1,
                                                           const predp& p1) {
  auto unchanged = [&]() -> std::optional<std::pair<subjp, predp>> {
    if (flag == 1) return std::nullopt;
    return std::pair{s1, p1};
  };
  const verbp1::vp* vp = passive_vp(p1);
  if (!vp) return unchanged();
  // Unlike the parsing direction, no particular object is required: an object n simply gives the
  // subject n.
  auto subject = obj_to_subj(*vp->object);
  if (!subject) return unchanged();
  auto indirect = chk_by0_write(*vp->indirect, s1);
  if (!indirect) return unchanged();
  // The object is cleared because it has become the subject, which also restores the empty object
  // that chk_pred_form_parse asks for.
  verbp1::vp passive{vp->verb, dirobj::n{}, vp->adverbs, *indirect, vp->modifiers};
  return std::pair{*subject, one_phrase_predicate(p1, std::move(passive))};
}

std::pair<subjp, predp> chk_pred_form2(const std::string& prep, const std::string& name,
                                       const subjp& s, const predp& p) {
  if (prep == "by") {
    const verbp1* one = single_verb_phrase(p);
    const auto* vp = one ? one->get_if<verbp1::vp>() : nullptr;
    // as<> is reached only with `vp` set, so the predicate shape is already proven. Requiring
    // indirect n also excludes a phrase that still holds its own "by" agent.
    if (vp && p.as<predp::p>().vps->as<verbp::vp>().chain.or_flag == 0 &&
        vp->indirect->is<indirobj::n>() && chk_pred_form1(*vp->verb))
      return {subjp::f{name}, p};
  }
  return {s, p};
}

std::optional<double> is_num(const words1& w) {
  if (const auto* r = w.get_if<words1::r>()) return r->value;
  if (const auto* i = w.get_if<words1::i>()) return static_cast<double>(i->value);
  if (w.is<words1::e>()) return 0.0;
  return std::nullopt;
}

}  // namespace velmor::grammar
