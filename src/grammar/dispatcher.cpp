// The sentence-kind dispatcher: decides what kind of simple sentence a token
// list holds, trying its 21 alternatives in a fixed order.
#include "grammar/passive.h"
#include "grammar/phrase_rules_impl.h"
#include "grammar/sentence_grammar.h"

namespace velmor::grammar {

namespace {

// Alternatives 1 to 20: each gives readings that passed its end test.
using Alternative = bool (SentenceGrammar::*)(TokSpan, SentCont);

// Whether the first verb of an order's predicate is imperative: the base
// form (form 1), or "do" carrying the "not" of a negated order ("do not
// stop."). Without this a plural noun with a verb reading ("dogs") would
// read as an order's verb. A formal verb phrase or verb is let through.
bool imperative(const predp& p) {
  const auto* pp = p.get_if<predp::p>();
  if (!pp) return true;
  const auto* vps = pp->vps->get_if<verbp::vp>();
  if (!vps || vps->chain.links.empty()) return true;
  const verbp1* first = &*vps->chain.links[0].elem;
  if (const auto* neg = first->get_if<verbp1::no>()) {
    if (!neg->aux.empty() && neg->aux != "do") return false;
    first = &*neg->phrase;
  }
  const auto* vp = first->get_if<verbp1::vp>();
  if (!vp) return true;
  const auto* w = vp->verb->get_if<words1::w>();
  return !w || w->form == 1;
}

}  // namespace

bool SentenceGrammar::s_sentence(TokSpan toks, SentCont k) {
  // 1, 2. A lone call: the token itself, whatever follows.
  if (!toks.empty()) {
    if (const auto* f = toks[0].get_if<onetok::fun>()) return k(toks.subspan(1), sent::fun{f->name, f->args});
    if (const auto* p = toks[0].get_if<onetok::pred>())
      return k(toks.subspan(1), sent::pred{p->name, p->args});
  }
  // 3. The general question over the whole list.
  if (auto q = first_of<sent::s>([&](ClauseCont k1) { return s_gen_q(0, toks, k1); }))
    return k(q->rest, q->value);

  static constexpr Alternative kCommitted[] = {
      &SentenceGrammar::q_subject,         &SentenceGrammar::q_subject_det,
      &SentenceGrammar::q_subject_amount,  &SentenceGrammar::q_predicate,
      &SentenceGrammar::q_predicate_will,  &SentenceGrammar::q_object,
      &SentenceGrammar::q_object_det,      &SentenceGrammar::q_object_amount,
      &SentenceGrammar::q_indirect,        &SentenceGrammar::q_indirect_end,
      &SentenceGrammar::q_indirect_det,    &SentenceGrammar::q_indirect_amount,
      &SentenceGrammar::q_manner,          &SentenceGrammar::q_time,
      &SentenceGrammar::q_place,           &SentenceGrammar::order,
      &SentenceGrammar::there_is,
  };
  std::optional<Got<sent>> got;
  for (Alternative alt : kCommitted)
    if (take_first(got, [&](SentCont k1) { return (this->*alt)(toks, k1); })) return k(got->rest, got->value);
  // 21. The statement or logical expression, with further readings.
  return s_stat(toks, k);
}

// The order: no subject, and the predicate read from the front; its verb is
// imperative. A first word that the dictionary gives as a noun before its
// verb ("people like cats.") starts a statement instead, when one reads.
bool SentenceGrammar::order(TokSpan toks, SentCont k) {
  if (!subject_may_be_empty(toks)) return false;
  std::optional<bool> statement_first;
  return phrases_.s_predp(toks, [&](TokSpan r, const predp& p) {
    if (!tom(r) || !imperative(p)) return false;
    if (!statement_first) statement_first = noun_before_verb(toks) && reads_as_statement(toks);
    return !*statement_first && k(r, sent::s{subjp::n{}, p, senttype::o{}});
  });
}

bool SentenceGrammar::noun_before_verb(TokSpan toks) const {
  const std::string* w = toks.empty() ? nullptr : word_of(toks[0]);
  if (!w) return false;
  for (const Tw& f : readings_.readings_of(*w)) {
    if (f.part.kind == lexicon::PartKind::v) return false;
    if (f.part.kind == lexicon::PartKind::n) return true;
  }
  return false;
}

bool SentenceGrammar::reads_as_statement(TokSpan toks) {
  return s_stat(toks, [&](TokSpan, const sent& x) {
    const auto* s = x.get_if<sent::s>();
    return s && !s->subject->is<subjp::n>();
  });
}

// Whether s_subjp offers its empty reading: it always does, after its other
// readings, unless a formal subject (role "sp") at the front reads, which
// is then its only reading.
bool SentenceGrammar::subject_may_be_empty(TokSpan toks) {
  const onetok::f* f = phrase_detail::formal_of(toks, "sp");
  if (!f) return true;
  bool formal = false;
  phrases_.s_subjp(toks, [&](TokSpan, const subjp& s) {
    if (const auto* ss = s.get_if<subjp::s>()) {
      if (const auto* v = ss->np->get_if<nounp::f>()) formal = v->var == f->var;
      if (const auto* v = ss->np->get_if<nounp::fn>()) formal = v->var == f->var;
    }
    return true;
  });
  return !formal;
}

// "there" and a form of "be": what is said to exist, and where.
bool SentenceGrammar::there_is(TokSpan toks, SentCont k) {
  return phrases_.s_there_is(toks, [&](TokSpan r0, const words1& be) {
    return phrases_.s_subjp(r0, [&](TokSpan r1, const subjp& s) {
      return phrases_.s_predp_there_is(be, r1, [&](TokSpan r2, const predp& p) {
        return tom(r2) && k(r2, sent::s{s, p, senttype::s{make_senttype(r2)}});
      });
    });
  });
}

}  // namespace velmor::grammar
