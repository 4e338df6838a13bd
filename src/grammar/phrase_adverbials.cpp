// Adverbs of manner (before the verb, after the object) and the adverbial
// modifiers at the end of a verb phrase, with their types.
#include "grammar/phrase_rules_impl.h"

namespace velmor::grammar {

using phrase_detail::formal_of;
using phrase_detail::starts;

// ---- Adverbs -------------------------------------------------------------------------

bool PhraseGrammar::s_adv_mm(std::string_view position, TokSpan toks, PhraseCont<adv_m> k) {
  Step step(*this);
  if (const auto* f = formal_of(toks, "amm")) {
    TokSpan rest = toks.subspan(1);
    // Once a "(" follows the label, the bare label is no longer offered as a reading; if the
    // bracketed list fails, the ordinary list below is tried on all the tokens.
    if (starts<onetok::lpar>(rest)) {
      if (adv_mm_list(position, rest.subspan(1), [&](TokSpan r, const adv_ms& list) {
            // Returning false rejects only this reading of the list, so that one ending right
            // before the ")" can still be found.
            if (!starts<onetok::rpar>(r)) return false;
            return k(r.subspan(1), adv_m::fa{f->var, list});
          }))
        return true;
    } else if (k(rest, adv_m::f{f->var})) {
      return true;
    }
  }
  if (adv_mm_list(position, toks, [&](TokSpan r, const adv_ms& list) { return k(r, adv_m::a{list}); }))
    return true;
  // Reading nothing comes last, so adverbs that are present are tried first. This rule therefore
  // fails only when `k` refuses every reading, including the empty one.
  return k(toks, adv_m::n{});
}

bool PhraseGrammar::adv_mm_list(std::string_view position, TokSpan toks, PhraseCont<adv_ms> k) {
  auto item = [this, position](TokSpan t, PhraseCont<adv_m1> ik) {
    return s_oneadv_mm(position, t, ik);
  };
  return chain_of<adv_m1, false>(ListMode::closed, toks, item, k);
}

bool PhraseGrammar::s_oneadv_mm(std::string_view position, TokSpan toks, PhraseCont<adv_m1> k) {
  Step step(*this);
  if (toks.empty()) return false;
  if (toks[0].is<onetok::no>()) {
    // Negation nests by recursion, and it is final: no other reading of the token is tried when
    // the negated one fails.
    return s_oneadv_mm(position, toks.subspan(1),
                       [&](TokSpan r, const adv_m1& a) { return k(r, adv_m1::no{"", a}); });
  }
  if (const auto* f = formal_of(toks, "amm1")) return k(toks.subspan(1), adv_m1::f{f->var});
  const std::string* text = word_of(toks[0]);
  if (!text) return false;
  // Position "p" admits plain adverbs only; a participle phrase is considered in the other
  // positions.
  if (position != "p") {
    if (verb_form(readings_, *text) == 3) {
      // A present-participle phrase: its first plain reading, committed.
      std::optional<bool> verdict;
      // The answer of `k` is kept in `verdict`, apart from the return value of the search. The
      // callback returns true after the first plain phrase even when `k` refused, which stops
      // further verb phrase readings.
      s_oneverbp(0, 0, toks, [&](TokSpan r, const verbp1& vp) {
        const auto* plain = vp.get_if<verbp1::vp>();
        if (!plain) return false;
        verdict = k(r, adv_m1::a{a_m::vp{plain->verb, plain->object, plain->adverbs,
                                         plain->indirect, plain->modifiers},
                                 "m"});
        return true;
      });
      // A refusal by `k` ends the rule too. Only when no plain phrase was found does the word get
      // its chance as an adverb.
      if (verdict) return *verdict;
    }
  }
  auto adverb = is_adv(readings_, *text);
  // Takes exactly the adverbs that s_oneadv_m leaves out, so an adverb is read by one of the two
  // rules and not by both.
  if (!adverb || select_adv_type(adverb->base) != "m") return false;
  return k(toks.subspan(1), adv_m1::a{a_m::a{*adverb}, "m"});
}

// ---- Modifiers ----------------------------------------------------------------------

bool PhraseGrammar::s_adv_m(TokSpan toks, PhraseCont<adv_m> k) {
  Step step(*this);
  if (const auto* f = formal_of(toks, "advm")) {
    TokSpan rest = toks.subspan(1);
    if (starts<onetok::lpar>(rest)) {
      if (adv_m_list(0, rest.subspan(1), [&](TokSpan r, const adv_ms& list) {
            if (!starts<onetok::rpar>(r)) return false;
            return k(r.subspan(1), adv_m::fa{f->var, list});
          }))
        return true;
    } else if (k(rest, adv_m::f{f->var})) {
      return true;
    }
  }
  // Flag 0 means that a formal noun phrase gets no type here; only the bracketed form of advm1
  // passes 1.
  if (adv_m_list(0, toks, [&](TokSpan r, const adv_ms& list) { return k(r, adv_m::a{list}); }))
    return true;
  return k(toks, adv_m::n{});
}

bool PhraseGrammar::adv_m_list(int flag, TokSpan toks, PhraseCont<adv_ms> k) {
  auto item = [this, flag](TokSpan t, PhraseCont<adv_m1> ik) { return s_oneadv_m(flag, t, ik); };
  return chain_of<adv_m1, false>(ListMode::closed, toks, item, k);
}

bool PhraseGrammar::s_oneadv_m(int flag, TokSpan toks, PhraseCont<adv_m1> k) {
  Step step(*this);
  if (toks.empty()) return false;
  if (toks[0].is<onetok::no>()) {
    return s_oneadv_m(flag, toks.subspan(1),
                      [&](TokSpan r, const adv_m1& a) { return k(r, adv_m1::no{"", a}); });
  }
  if (const auto* f = formal_of(toks, "advm1")) {
    TokSpan rest = toks.subspan(1);
    if (!starts<onetok::lpar>(rest)) return k(rest, adv_m1::f{f->var});
    // Committed at the "(": a quoted type, one modifier, ")".
    if (rest.size() < 2) return false;
    const auto* type = rest[1].get_if<onetok::s>();
    if (!type || (type->text != "t" && type->text != "p" && type->text != "d")) return false;
    // Flag 1 lets the inner modifier hold a formal noun phrase. The type found inside is not
    // compared with the quoted one: the result stores the quoted type, so ("p" ...) gives "p" even
    // if the inner reading was typed "u".
    return s_oneadv_m(1, rest.subspan(2), [&](TokSpan r, const adv_m1& inner) {
      auto content = sel_am(inner);
      if (!content || !starts<onetok::rpar>(r)) return false;
      return k(r.subspan(1), adv_m1::fa{f->var, *content, type->text});
    });
  }
  const std::string* text = word_of(toks[0]);
  if (!text) return false;
  // A prepositional phrase whose type the semantics give.
  if (can_be_prep(readings_, *text)) {
    // Only the first element of the noun phrase chain sets the type: for "in the house and the
    // garden" the semantics are asked about "in" with "house".
    if (s_nounp(0, toks.subspan(1), [&](TokSpan r, const nounp& np) {
          std::optional<symbol> type;
          if (const auto* n = np.get_if<nounp::n>()) {
            if (n->chain.links.empty()) return false;
            const nounp1& first = *n->chain.links[0].elem;
            if (const auto* plain = first.get_if<nounp1::n>()) {
              if (auto noun = word_str(*plain->noun)) type = select_am_type(*text, *noun);
            } else if (const auto* vp = first.get_if<nounp1::vp>()) {
              if (auto verb = word_str(*vp->verb)) type = select_am_type(*text, *verb);
            } else if (flag == 1 && (first.is<nounp1::fn>() || first.is<nounp1::f>())) {
              type = "u";
            }
          } else if (flag == 1) {
            type = "u";  // a formal noun phrase f(..) / fn(..)
          }
          // Without a type this reading is refused, and s_nounp may offer another one; the adverb
          // and clause readings below also remain open.
          if (!type) return false;
          return k(r, adv_m1::a{a_m::p{*text, np}, *type});
        }))
      return true;
  }
  // An adverb that is not of manner.
  if (auto adverb = is_adv(readings_, *text)) {
    symbol type = select_adv_type(adverb->base);
    // A refusal by `k` does not end the rule here, since the same word may still open an adverbial
    // clause.
    if (type != "m" && k(toks.subspan(1), adv_m1::a{a_m::a{*adverb}, type})) return true;
  }
  // An adverbial clause after its conjunction.
  if (auto conj = is_qword_am(*text, toks.subspan(1))) {
    // The clause starts at conj->rest, not simply after the first word, and the type comes from
    // the conjunction, whatever the clause contains.
    return s_onesubcla1(conj->conj, conj->rest, [&](TokSpan r, const subcla1& clause) {
      return k(r, adv_m1::a{a_m::ca{clause}, conj->type});
    });
  }
  return false;
}

}  // namespace velmor::grammar
