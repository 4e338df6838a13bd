// The sentence-kind dispatcher: decides what kind of simple sentence a token
// list holds, trying its 21 alternatives in a fixed order.
#include "grammar/passive.h"
#include "grammar/phrase_rules_impl.h"
#include "grammar/sentence_grammar.h"

namespace velmor::grammar {

namespace {

// Alternatives 1 to 20: each gives readings that passed its end test.
using Alternative = bool (SentenceGrammar::*)(TokSpan, SentCont);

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
  for (Alternative alt : kCommitted) {
    auto got = first_of<sent>([&](SentCont k1) { return (this->*alt)(toks, k1); });
    if (got) return k(got->rest, got->value);
  }
  // 21. The statement or logical expression, with further readings.
  return s_stat(toks, k);
}

// The order: no subject, and the predicate read from the front.
bool SentenceGrammar::order(TokSpan toks, SentCont k) {
  if (!subject_may_be_empty(toks)) return false;
  return phrases_.s_predp(toks, [&](TokSpan r, const predp& p) {
    return tom(r) && k(r, sent::s{subjp::n{}, p, senttype::o{}});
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
