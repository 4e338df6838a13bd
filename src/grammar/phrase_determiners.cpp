// Determiners of a noun and what follows a head noun (relative clauses, an
// "of" phrase).
#include "grammar/phrase_rules_impl.h"

namespace velmor::grammar {

using phrase_detail::formal_of;
using phrase_detail::starts;

// Reads what stands before a head noun and what follows it; head_noun_phrase calls s_determ, takes
// the noun at the front of the remaining tokens, then calls s_relcl. Both rules offer their
// readings in a fixed order, so a refusal by the noun or by anything later brings control back for
// the next one. A formal determiner that reads ends the search whatever the continuation answers.
bool PhraseGrammar::s_determ(TokSpan toks, PhraseCont<determ> k) {
  Step step(*this);
  if (toks.empty()) return false;
  const onetok::f* f = formal_of(toks, "att");
  if (!f) f = formal_of(toks, "det");
  if (f) {
    // s_fdeterm: "(" words ")" (committed at the "(") or the plain formal;
    // the first reading commits.
    TokSpan rest = toks.subspan(1);
    std::optional<bool> verdict;
    if (starts<onetok::lpar>(rest)) {
      s_determ1(rest.subspan(1), [&](TokSpan r, const words& list) {
        if (!starts<onetok::rpar>(r)) return false;
        verdict = k(r.subspan(1), determ::fd{f->var, list});
        return true;
      });
    } else {
      verdict = k(rest, determ::f{f->var});
    }
    if (verdict) return *verdict;
  }
  // A word that can be the head noun is first left to the noun.
  if (can_be_noun(readings_, toks[0]) && k(toks, determ::n{})) return true;
  return s_determ1(toks, [&](TokSpan r, const words& list) { return k(r, determ::d{list}); });
}

bool PhraseGrammar::s_determ1(TokSpan toks, PhraseCont<words> k) {
  auto item = [this](TokSpan t, PhraseCont<words1> ik) { return s_onedeterm(t, ik); };
  // In determ mode a separator with no readable determiner after it fails that reading, rather
  // than ending the list before the separator.
  return chain_of<words1, false>(ListMode::determ, toks, item, k);
}

bool PhraseGrammar::s_onedeterm(TokSpan toks, PhraseCont<words1> k) {
  Step step(*this);
  if (toks.empty()) return false;
  const onetok::f* f = formal_of(toks, "att1");
  if (!f) f = formal_of(toks, "det1");
  if (f) return k(toks.subspan(1), words1::f{f->var});
  if (toks[0].is<onetok::no>() && toks.size() >= 2) {
    // Both tokens are consumed as one negated determiner. If the second is not a determiner, the
    // tests below start again from the first token.
    if (auto w = is_det(readings_, toks[1])) return k(toks.subspan(2), words1::no{"", *w});
  }
  if (auto w = is_det(readings_, toks[0])) return k(toks.subspan(1), *w);
  return s_exp(toks, [&](TokSpan r, const sterm& exp) { return k(r, words1::e{exp}); });
}

bool PhraseGrammar::s_relcl(TokSpan toks, PhraseCont<relcl> k) {
  Step step(*this);
  if (!toks.empty()) {
    if (const std::string* w = word_of(toks[0]); w && can_be_rel(readings_, *w) &&
        s_subcla_d(toks, [&](TokSpan r, const subcla& clauses) { return k(r, relcl::cd{clauses}); }))
      return true;
    // The noun phrase after "of" may carry its own "of" phrase through head_noun_phrase, so "A of
    // B of C" nests to the right.
    if (is_word(toks[0], "of") &&
        s_nounp(0, toks.subspan(1),
                [&](TokSpan r, const nounp& np) { return k(r, relcl::p{"of", np}); }))
      return true;
  }
  // The empty reading comes last and consumes nothing, so it also covers a noun at the end of the
  // tokens and clauses that were read but refused.
  return k(toks, relcl::n{});
}

}  // namespace velmor::grammar
