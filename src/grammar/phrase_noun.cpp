// Noun phrases of the object and subject families: lists, negated, plain,
// gerund, infinitive and clause phrases, formal variables, the article.
#include "grammar/phrase_rules_impl.h"

namespace velmor::grammar {

using phrase_detail::formal_of;
using phrase_detail::starts;

bool PhraseGrammar::s_nounp(int modal, TokSpan toks, PhraseCont<nounp> k) {
  return nounp_any(Family::object, modal, toks, k);
}
bool PhraseGrammar::s_nounp1(int modal, TokSpan toks, PhraseCont<nounps> k) {
  return nounp_list(Family::object, modal, toks, k);
}
bool PhraseGrammar::s_onenounp(int modal, TokSpan toks, PhraseCont<nounp1> k) {
  return onenounp(Family::object, modal, toks, k);
}
bool PhraseGrammar::s_nounp_s(TokSpan toks, PhraseCont<nounp> k) {
  return nounp_any(Family::subject, 0, toks, k);
}
bool PhraseGrammar::s_nounp_s1(TokSpan toks, PhraseCont<nounps> k) {
  return nounp_list(Family::subject, 0, toks, k);
}
bool PhraseGrammar::s_onenounp_s(TokSpan toks, PhraseCont<nounp1> k) {
  return onenounp(Family::subject, 0, toks, k);
}

TokSpan PhraseGrammar::s_art(TokSpan toks) const {
  if (!toks.empty())
    if (const std::string* w = word_of(toks[0]); w && can_be_art(readings_, *w))
      return toks.subspan(1);
  return toks;
}

bool PhraseGrammar::nounp_any(Family fam, int modal, TokSpan toks, PhraseCont<nounp> k) {
  Step step(*this);
  if (const auto* f = formal_of(toks, "np")) {
    TokSpan rest = toks.subspan(1);
    std::optional<bool> verdict;
    if (starts<onetok::lpar>(rest)) {
      // Committed at the "(": the bracketed list, or the formal fails.
      nounp_list(fam, 0, rest.subspan(1), [&](TokSpan r, const nounps& list) {
        if (!starts<onetok::rpar>(r)) return false;
        verdict = k(r.subspan(1), nounp::fn{f->var, list});
        return true;
      });
    } else {
      verdict = k(rest, nounp::f{f->var});
    }
    if (verdict) return *verdict;
  }
  return nounp_list(fam, modal, toks, [&](TokSpan r, const nounps& list) {
    return k(r, nounp::n{list});
  });
}

bool PhraseGrammar::nounp_list(Family fam, int modal, TokSpan toks, PhraseCont<nounps> k) {
  auto item = [this, fam, modal](TokSpan t, PhraseCont<nounp1> ik) {
    return onenounp(fam, modal, t, ik);
  };
  return chain_of<nounp1, true>(ListMode::open, toks, item, k);
}

bool PhraseGrammar::head_noun_phrase(Family fam, const std::string* article, TokSpan toks,
                                     PhraseCont<nounp1> k) {
  auto with_rel = [&](TokSpan r1, const determ& det, const words1& noun) {
    return s_relcl(r1.subspan(1), [&](TokSpan r2, const relcl& rel) {
      nounp1 phrase = nounp1::n{det, noun, rel};
      if (article) return k(r2, nounp1::no{*article, phrase});
      return k(r2, phrase);
    });
  };
  if (s_determ(toks, [&](TokSpan r1, const determ& det) {
        if (r1.empty()) return false;
        auto noun = head_noun(fam, r1[0]);
        return noun && with_rel(r1, det, *noun);
      }))
    return true;
  // After "be" an adjective that cannot be a noun is the head itself
  // ("John is tall."), so that the statement and the question "Is John
  // tall?" hold the same term.
  if (fam != Family::complement || toks.empty() || head_noun(fam, toks[0])) return false;
  auto adjective = word_test(is_adj, toks[0]);
  return adjective && with_rel(toks, determ::n{}, *adjective);
}

bool PhraseGrammar::onenounp(Family fam, int modal, TokSpan toks, PhraseCont<nounp1> k) {
  Step step(*this);
  if (toks.empty()) return false;
  // 1, 2. A formal simple phrase: committed.
  const onetok::f* f =
      formal_of(toks, fam == Family::subject ? "sp1" : "do1");
  if (!f) f = formal_of(toks, "np1");
  if (f) {
    TokSpan rest = toks.subspan(1);
    if (!starts<onetok::lpar>(rest)) return k(rest, nounp1::f{f->var});
    return onenounp(fam, 0, rest.subspan(1), [&](TokSpan r, const nounp1& phrase) {
      if (!starts<onetok::rpar>(r)) return false;
      return k(r.subspan(1), nounp1::fn{f->var, phrase});
    });
  }
  // 3. "not", an article, and the phrase.
  if (toks[0].is<onetok::no>()) {
    TokSpan rest = toks.subspan(1);
    TokSpan after_art = s_art(rest);
    if (after_art.size() < rest.size() && head_noun_phrase(fam, word_of(rest[0]), after_art, k))
      return true;
  }
  // 4. The plain phrase; the article is read and dropped.
  if (head_noun_phrase(fam, nullptr, s_art(toks), k)) return true;
  // 5. A gerund: the word's first verb reading is a present participle.
  const std::string* w = word_of(toks[0]);
  if (w && verb_form(readings_, *w) == 3) {
    words1::w gerund = *is_verb(readings_, *w);
    gerund.form = 12;
    if (s_oneverbp(0, 0, toks, [&](TokSpan r, const verbp1& vp) {
          const auto* plain = vp.get_if<verbp1::vp>();
          if (!plain) return false;
          return k(r, nounp1::vp{gerund, plain->object, plain->adverbs, plain->indirect,
                                 plain->modifiers});
        }))
      return true;
  }
  // 6. An infinitive (after "tu", or bare after a modal verb).
  if (s_oneverbp(0, fam == Family::subject ? 0 : modal, toks, [&](TokSpan r, const verbp1& vp) {
        const verbp1* inner = &vp;
        std::optional<std::string> neg;
        if (const auto* no = vp.get_if<verbp1::no>()) {
          neg = no->aux;
          inner = &*no->phrase;
        }
        const auto* plain = inner->get_if<verbp1::vp>();
        if (!plain) return false;
        const auto* w = plain->verb->get_if<words1::w>();
        if (!w || w->form != 0) return false;
        nounp1 phrase =
            nounp1::vp{plain->verb, plain->object, plain->adverbs, plain->indirect, plain->modifiers};
        if (neg) return k(r, nounp1::no{*neg, phrase});
        return k(r, phrase);
      }))
    return true;
  // 7. A clause used as a noun.
  return s_onesubcla(toks, [&](TokSpan r, const subcla1& clause) { return k(r, nounp1::cn{clause}); });
}

}  // namespace velmor::grammar
