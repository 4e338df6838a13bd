// Subject, predicate, tensed verb, direct and indirect objects, there-is and
// question-order predicates, and the basic clause rule.
#include "grammar/phrase_rules_impl.h"

namespace velmor::grammar {

using phrase_detail::formal_of;
using phrase_detail::starts;

// Reads the main parts of a clause from left to right, each rule passing its phrase and the
// remaining tokens to a continuation. basic_clause runs the predicate rule inside the subject's
// continuation, and the there-is and question rules nest objects, adverbs and modifiers the same
// way, so a refusal further right reopens the choices to its left. Subject, predicate and object
// rules end with an empty n that consumes nothing, unless a formal token has settled the matter.
// The object holds its collaborators by reference or pointer, and both pointers may be null.
PhraseGrammar::PhraseGrammar(const SentenceReadings& readings, const Semantics& semantics,
                             DepthBudget& budget, ClauseReader* clauses,
                             ExpressionParser* exprs)
    : readings_(readings),
      semantics_(semantics),
      budget_(budget),
      clauses_(clauses),
      exprs_(exprs) {}

// ---- Subject and predicate ------------------------------------------------------------

bool PhraseGrammar::formal_subject(const onetok::f& f, TokSpan rest, PhraseCont<subjp> k) {
  if (starts<onetok::lpar>(rest)) {
    // Committed at the "(": the bracketed list or nothing.
    return s_nounp_s1(rest.subspan(1), [&](TokSpan r, const nounps& list) {
      if (!starts<onetok::rpar>(r)) return false;
      return k(r.subspan(1), subjp::s{nounp::fn{f.var, list}});
    });
  }
  return k(rest, subjp::s{nounp::f{f.var}});
}

bool PhraseGrammar::s_subjp(TokSpan toks, PhraseCont<subjp> k) {
  Step step(*this);
  if (const auto* f = formal_of(toks, "sp")) {
    std::optional<bool> verdict;
    formal_subject(*f, toks.subspan(1), [&](TokSpan r, const subjp& s) {
      // The lambda returns true to stop the search at the first reading, while verdict keeps the
      // continuation's real answer. A stored false therefore ends s_subjp with no further
      // alternatives; an empty verdict means the bracket never read, and the ordinary noun phrases
      // are tried.
      verdict = k(r, s);
      return true;
    });
    if (verdict) return *verdict;
  }
  if (s_nounp_s(toks, [&](TokSpan r, const nounp& np) { return k(r, subjp::s{np}); }))
    return true;
  // An empty token list also arrives here and gives n, so a missing subject is a reading and not a
  // failure.
  return k(toks, subjp::n{});
}

bool PhraseGrammar::s_predp(TokSpan toks, PhraseCont<predp> k) {
  Step step(*this);
  if (const auto* f = formal_of(toks, "pp")) {
    TokSpan rest = toks.subspan(1);
    // The bracketed list when it reads; else the plain formal, "(" unread.
    if (starts<onetok::lpar>(rest)) {
      std::optional<bool> verdict;
      s_verbp1(rest.subspan(1), [&](TokSpan r, const verbps& list) {
        if (!starts<onetok::rpar>(r)) return false;
        verdict = k(r.subspan(1), predp::p{verbp::fvp{f->var, list}});
        return true;
      });
      // A list that was read but refused stops here. The plain formal below is for a bracket that
      // did not read at all.
      if (verdict) return *verdict;
    }
    return k(rest, predp::p{verbp::f{f->var}});
  }
  if (s_verbp(toks, [&](TokSpan r, const verbp& vp) { return k(r, predp::p{vp}); })) return true;
  return k(toks, predp::n{});
}

// ---- The tensed verb -----------------------------------------------------------------

// The form of "be" that a passive code carries: the person or number form
// (6 to 9) where the word has one, so that "was written" is the past
// singular 8 and not the past indefinite 2 that "was" reads as first.
int PhraseGrammar::passive_be_form(const words1::w& be) const {
  for (const auto& r : readings_.readings_of(be.surface))
    if (r.base == "be" && r.part == be.part && r.form_no >= 6 && r.form_no <= 9)
      return r.form_no;
  // A word with no form from 6 to 9 keeps the form it came with.
  return be.form;
}

std::optional<std::pair<words1, TokSpan>> PhraseGrammar::chk_tense(int tu_flag, words1::w verb,
                                                                   TokSpan toks) const {
  // Here toks starts after the verb. Joining an auxiliary to the next word is tried for tu_flag 0
  // only.
  if (tu_flag == 0 && !toks.empty()) {
    if (verb.base == "will") {
      if (auto next = word_test(is_verb, toks[0]); next && next->form == 1) {
        // "will go" becomes the single word "go" with form 10. Both tokens are consumed and "will"
        // leaves no trace in the term. If the next word's form is not 1, "will" stands as the verb
        // itself.
        next->form = 10;
        return std::pair{words1{std::move(*next)}, toks.subspan(1)};
      }
    } else if (verb.base == "be") {
      if (const std::string* x = word_of(toks[0])) {
        // All readings are searched, because the form 4 reading need not be the word's first. For
        // "was written" the result has the text and base of "written", and its form is 8 with the
        // passive bit set.
        for (const auto& r : readings_.readings_of(*x)) {
          if (r.part.kind != lexicon::PartKind::v || r.form_no != 4) continue;
          words1::w passive{r.word, r.base, r.part, passive_be_form(verb) | words1::kPassiveBit};
          return std::pair{words1{std::move(passive)}, toks.subspan(1)};
        }
      }
    }
  }
  if (tu_flag == 1) {
    // After the infinitive marker form 1 alone is accepted, and it is recoded as 0, the value
    // onenounp tests for when it takes a verb phrase as an infinitive.
    if (verb.form != 1) return std::nullopt;
    verb.form = 0;
  }
  return std::pair{words1{std::move(verb)}, toks};
}

bool PhraseGrammar::s_pred(int tu_flag, TokSpan toks, PhraseCont<words1> k) {
  if (const auto* f = formal_of(toks, "p")) return k(toks.subspan(1), words1::f{f->var});
  if (toks.empty()) return false;
  auto verb = word_test(is_verb, toks[0]);
  if (!verb) return false;
  auto settled = chk_tense(tu_flag, std::move(*verb), toks.subspan(1));
  if (!settled) return false;
  // There is one settled reading, so a refusal by the continuation ends the rule.
  return k(settled->second, settled->first);
}

// ---- Objects ---------------------------------------------------------------------------

bool PhraseGrammar::formal_dirobj(const onetok::f& f, TokSpan rest, PhraseCont<dirobj> k) {
  if (starts<onetok::lpar>(rest)) {
    // Inside the brackets modal is 0, even when the caller of s_dirobj passed 1, so a bare
    // infinitive is not read as a noun phrase there.
    return s_nounp1(0, rest.subspan(1), [&](TokSpan r, const nounps& list) {
      if (!starts<onetok::rpar>(r)) return false;
      return k(r.subspan(1), dirobj::d{nounp::fn{f.var, list}});
    });
  }
  return k(rest, dirobj::d{nounp::f{f.var}});
}

bool PhraseGrammar::s_dirobj(int modal, TokSpan toks, PhraseCont<dirobj> k) {
  return dirobj_of(Family::object, modal, toks, k);
}

bool PhraseGrammar::dirobj_of(Family fam, int modal, TokSpan toks, PhraseCont<dirobj> k) {
  Step step(*this);
  if (starts<onetok::eol>(toks)) return k(toks.subspan(1), dirobj::n1{});
  if (const auto* f = formal_of(toks, "do")) {
    std::optional<bool> verdict;
    formal_dirobj(*f, toks.subspan(1), [&](TokSpan r, const dirobj& d) {
      // Same scheme as in s_subjp: the first formal reading decides, and its answer is returned
      // even when it is false.
      verdict = k(r, d);
      return true;
    });
    if (verdict) return *verdict;
  }
  // The family is passed on so that after "be" the head may be an adjective.
  if (nounp_any(fam, modal, toks, [&](TokSpan r, const nounp& np) { return k(r, dirobj::d{np}); }))
    return true;
  return k(toks, dirobj::n{});
}

bool PhraseGrammar::formal_indirobj(const onetok::f& f, TokSpan rest, PhraseCont<indirobj> k) {
  if (starts<onetok::lpar>(rest)) {
    return prepp_list(rest.subspan(1), [&](TokSpan r, const prepp& list) {
      if (!starts<onetok::rpar>(r)) return false;
      return k(r.subspan(1), indirobj::fi{f.var, list});
    });
  }
  return k(rest, indirobj::f{f.var});
}

bool PhraseGrammar::s_indirobj(TokSpan toks, PhraseCont<indirobj> k) {
  Step step(*this);
  if (const auto* f = formal_of(toks, "io")) {
    std::optional<bool> verdict;
    formal_indirobj(*f, toks.subspan(1), [&](TokSpan r, const indirobj& i) {
      verdict = k(r, i);
      return true;
    });
    if (verdict) return *verdict;
  }
  if (prepp_list(toks, [&](TokSpan r, const prepp& list) { return k(r, indirobj::i{list}); }))
    return true;
  return k(toks, indirobj::n{});
}

bool PhraseGrammar::prepp_list(TokSpan toks, PhraseCont<prepp> k) {
  auto item = [this](TokSpan t, PhraseCont<prepp1> ik) { return s_oneindirobj(t, ik); };
  // In closed mode "|" has no special meaning, and a separator with no prepositional phrase after
  // it stays in the remaining tokens.
  return chain_of<prepp1, false>(ListMode::closed, toks, item, k);
}

bool PhraseGrammar::s_oneindirobj(TokSpan toks, PhraseCont<prepp1> k) {
  Step step(*this);
  if (toks.empty()) return false;
  if (toks[0].is<onetok::no>()) {
    // The rule calls itself, so repeated negations nest one prepp1::no in another; the Step above
    // bounds how deep this goes.
    return s_oneindirobj(toks.subspan(1),
                         [&](TokSpan r, const prepp1& p) { return k(r, prepp1::no{"", p}); });
  }
  if (const auto* f = formal_of(toks, "io1")) {
    TokSpan rest = toks.subspan(1);
    if (starts<onetok::lpar>(rest)) {
      return s_oneindirobj(rest.subspan(1), [&](TokSpan r, const prepp1& p) {
        if (!starts<onetok::rpar>(r)) return false;
        return k(r.subspan(1), prepp1::fp{f->var, p});
      });
    }
    // A formal "io1" returns on both paths, so the preposition test below is not tried for it.
    return k(rest, prepp1::f{f->var});
  }
  const std::string* prep = word_of(toks[0]);
  if (!prep || !can_be_prep(readings_, *prep)) return false;
  // The first noun phrase decides whether the phrase is an indirect object
  // rather than an adverbial modifier.
  return s_nounp(0, toks.subspan(1), [&](TokSpan r, const nounp& np) {
    if (const auto* n = np.get_if<nounp::n>()) {
      // Checked before links[0] is read.
      if (n->chain.links.empty()) return false;
      const nounp1& first = *n->chain.links[0].elem;
      if (const auto* plain = first.get_if<nounp1::n>()) {
        auto noun = word_str(*plain->noun);
        // A type from select_am_type marks the phrase as an adverbial modifier. Refusing it here
        // leaves its tokens for s_adv_m, which runs after s_indirobj in the predicate rules below.
        // Later elements of the list are not examined.
        if (!noun || select_am_type(*prep, *noun)) return false;
      } else if (first.is<nounp1::vp>() || first.is<nounp1::no>()) {
        // Verb phrases and negated phrases are refused as well, while formal variables and clauses
        // used as nouns pass.
        return false;
      }
    }
    return k(r, prepp1::p{*prep, np});
  });
}

// ---- There-is and question-order predicates -------------------------------------------

bool PhraseGrammar::s_there_is(TokSpan toks, PhraseCont<words1> k) {
  if (toks.size() < 2 || !is_word(toks[0], "there")) return false;
  const std::string* w = word_of(toks[1]);
  if (!w) return false;
  auto be = is_be(readings_, *w);
  if (!be) return false;
  // Both tokens are consumed, but the term receives only the "be" word.
  return k(toks.subspan(2), *be);
}

namespace {
predp one_verb_phrase(verbp1::vp vp) { return predp::p{verbp::vp{verbps::single(std::move(vp))}}; }
}  // namespace

bool PhraseGrammar::s_predp_there_is(const words1& be, TokSpan toks, PhraseCont<predp> k) {
  Step step(*this);
  return s_adv_mm("", toks, [&](TokSpan r1, const adv_m& adverbs) {
    return s_indirobj(r1, [&](TokSpan r2, const indirobj& indirect) {
      return s_adv_m(r2, [&](TokSpan r3, const adv_m& modifiers) {
        // The object is fixed as n, since this rule reads no noun phrase in that place. The term
        // is built in the innermost continuation because the parts captured by reference are sure
        // to exist only while their rules are still running.
        return k(r3, one_verb_phrase(verbp1::vp{be, dirobj::n{}, adverbs, indirect, modifiers}));
      });
    });
  });
}

bool PhraseGrammar::s_predp_wa_pred(int modal, int wh, const words1& verb, TokSpan toks,
                                    PhraseCont<predp> k) {
  Step step(*this);
  // "any" is asked for after "have" only ("have you any books?"): after
  // "be" the object follows the subject ("is John a man?").
  if (modal == 0 && wh == 0 && !toks.empty() && !is_be_word(readings_, verb)) {
    // In "have you any books" the tokens here are "any books": "any" is dropped and "books" is
    // read as the object. With no tokens left the word is not required.
    if (!is_word(toks[0], "any")) return false;
    toks = toks.subspan(1);
  }
  const bool like_allowed = wh == 1 && is_be_word(readings_, verb);
  return dirobj_of(object_family(verb), modal, toks, [&](TokSpan r1, const dirobj& object) {
    return s_adv_mm("", r1, [&](TokSpan r2, const adv_m& adverbs) {
      return s_indirobj(r2, [&](TokSpan r3, const indirobj& indirect) {
        return s_adv_m(r3, [&](TokSpan r4, const adv_m& modifiers) {
          // In "what is John like?" the tokens "like ?" may remain here. They pass because tom
          // accepts what follows "like", and the continuation must deal with the word itself.
          const bool ends = (like_allowed && !r4.empty() && is_word(r4[0], "like") &&
                             tom(r4.subspan(1))) ||
                            tom(r4);
          // Refusing a reading that leaves tokens over makes the search try other modifiers, then
          // other indirect objects, adverbs and objects, until the split reaches the clause end.
          if (!ends) return false;
          return k(r4, one_verb_phrase(verbp1::vp{verb, object, adverbs, indirect, modifiers}));
        });
      });
    });
  });
}

// ---- Expressions ---------------------------------------------------------------------

bool PhraseGrammar::s_exp(TokSpan toks, PhraseCont<sterm> k) {
  // Tested before the Step, so a grammar without an expression parser spends no budget on these
  // calls.
  if (!exprs_) return false;
  Step step(*this);
  auto exp = exprs_->s_exp1(toks);
  // s_exp1 gives at most one expression. If the continuation refuses it, no shorter one is tried.
  return exp && k(exp->rest, exp->exp);
}

bool PhraseGrammar::s_logexp(TokSpan toks, PhraseCont<logexp> k) {
  if (!exprs_) return false;
  Step step(*this);
  return exprs_->s_logexp(toks, k);
}

// ---- Clauses -------------------------------------------------------------------------------

bool PhraseGrammar::basic_clause(TokSpan toks, ClauseCont k) {
  Step step(*this);
  return s_subjp(toks, [&](TokSpan r1, const subjp& subject) {
    return s_predp(r1, [&](TokSpan r2, const predp& predicate) {
      // The size test makes "!" count only as the very last token; with anything after it the mood
      // is "n". The "!" is left in the remaining tokens either way.
      const bool exclaim = r2.size() == 1 && r2[0].is<onetok::exclmmark>();
      return k(r2, sent::s{subject, predicate, senttype::s{exclaim ? "e" : "n"}});
    });
  });
}

bool PhraseGrammar::clause3(TokSpan toks, ClauseCont k) {
  if (clauses_) {
    // basic_clause takes a Step of its own, so this one is needed only on the path through
    // clauses_, where clauses can nest back into this rule.
    Step step(*this);
    return clauses_->s_stat3(toks, k);
  }
  return basic_clause(toks, k);
}

}  // namespace velmor::grammar
