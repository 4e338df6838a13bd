// Verb phrases: the predicate's list of simple verb phrases, formal
// variables, negation, the infinitive marker and the parts of one phrase.
#include "grammar/phrase_rules_impl.h"

namespace velmor::grammar {

using phrase_detail::formal_of;
using phrase_detail::starts;

bool PhraseGrammar::s_verbp(TokSpan toks, PhraseCont<verbp> k) {
  Step step(*this);
  if (const auto* f = formal_of(toks, "vp")) {
    // s_fverbp: the bracketed list when it reads, else the plain formal with
    // the "(" left unread; either way committed.
    TokSpan rest = toks.subspan(1);
    if (starts<onetok::lpar>(rest)) {
      std::optional<bool> verdict;
      s_verbp1(rest.subspan(1), [&](TokSpan r, const verbps& list) {
        if (!starts<onetok::rpar>(r)) return false;
        verdict = k(r.subspan(1), verbp::fvp{f->var, list});
        return true;
      });
      if (verdict) return *verdict;
    }
    return k(rest, verbp::f{f->var});
  }
  return s_verbp1(toks, [&](TokSpan r, const verbps& list) { return k(r, verbp::vp{list}); });
}

bool PhraseGrammar::s_verbp1(TokSpan toks, PhraseCont<verbps> k) {
  auto item = [this](TokSpan t, PhraseCont<verbp1> ik) { return s_oneverbp(1, 0, t, ik); };
  return chain_of<verbp1, false>(ListMode::closed, toks, item, k);
}

bool PhraseGrammar::s_oneverbp(int finite, int tu_set, TokSpan toks, PhraseCont<verbp1> k) {
  Step step(*this);
  const onetok::f* f = formal_of(toks, "pp1");
  if (!f) f = formal_of(toks, "vp1");
  if (f) {
    // s_fverbp1, committed: "(" one phrase ")" or the plain formal.
    TokSpan rest = toks.subspan(1);
    if (!starts<onetok::lpar>(rest)) return k(rest, verbp1::f{f->var});
    return s_oneverbp(finite, 0, rest.subspan(1), [&](TokSpan r, const verbp1& phrase) {
      if (!starts<onetok::rpar>(r)) return false;
      return k(r.subspan(1), verbp1::fvp{f->var, phrase});
    });
  }
  return verb_body(finite, tu_set, toks, k);
}

bool PhraseGrammar::verb_body(int finite, int tu_set, TokSpan toks, PhraseCont<verbp1> k) {
  // s_donot: negation before the verb.
  int not_flag = 0;
  std::string aux;
  if (finite == 1) {
    if (toks.size() >= 2 && toks[1].is<onetok::no>()) {
      if (const std::string* w = word_of(toks[0]);
          w && can_be_do(readings_, *w)) {
        not_flag = 1;
        aux = *w;
        toks = toks.subspan(2);
      }
    }
  } else if (starts<onetok::no>(toks)) {
    not_flag = 1;
    toks = toks.subspan(1);
  }
  // s_tu: the infinitive marker.
  int tu_flag = 0;
  if (tu_set == 1) {
    tu_flag = 1;
  } else if (!toks.empty() && is_word(toks[0], "tu")) {
    tu_flag = 1;
    toks = toks.subspan(1);
  }
  return s_adv_mm("p", toks, [&](TokSpan r1, const adv_m& before) {
    return s_pred(tu_flag, r1, [&](TokSpan r2, const words1& verb) {
      auto text = word_str(verb);
      const int modal = text ? is_modal(*text) : 0;
      // s_donot1: negation after "have", "be" or a modal verb.
      TokSpan r3 = r2;
      int negated = not_flag;
      if (is_have_be_word(readings_, verb) || modal == 1) {
        if (not_flag == 1) return false;
        // "nt", and also "not", directly after the auxiliary negate it.
        if (starts<onetok::nt>(r2) || starts<onetok::no>(r2)) {
          negated = 1;
          r3 = r2.subspan(1);
        }
      }
      return dirobj_of(object_family(verb), modal, r3, [&](TokSpan r4, const dirobj& object) {
        return s_adv_mm("", r4, [&](TokSpan r5, const adv_m& after) {
          auto adverbs = add_adv_mm(before, after);
          if (!adverbs) return false;
          return s_indirobj(r5, [&](TokSpan r6, const indirobj& indirect) {
            return s_adv_m(r6, [&](TokSpan r7, const adv_m& modifiers) {
              verbp1 vp = verbp1::vp{verb, object, *adverbs, indirect, modifiers};
              if (negated == 1) return k(r7, verbp1::no{aux, vp});
              return k(r7, vp);
            });
          });
        });
      });
    });
  });
}

}  // namespace velmor::grammar
