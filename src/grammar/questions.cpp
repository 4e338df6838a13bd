// The special questions: the subject, predicate, object, indirect-object
// and adverbial questions, each an ordinary sentence whose asked part holds
// a question variable.
#include "grammar/passive.h"
#include "grammar/question_vars.h"
#include "grammar/sentence_grammar.h"
#include "grammar/word_tests.h"

namespace velmor::grammar {

namespace {

sent::s ask(const subjp& s, const predp& p, const char* kind) {
  return sent::s{s, p, senttype::q{kind}};
}

// "what" or "which" before the noun whose determiner is asked: both ask
// the same question.
bool asks_det(TokSpan toks, std::size_t i) {
  // The bound is tested here, so callers may ask about an index past the end and get false.
  return i < toks.size() && (is_word(toks[i], "what") || is_word(toks[i], "which"));
}

// n(one(n(f("Determ"), Noun, Rel))): the noun whose determiner is asked,
// with what follows it ("which books that Ann reads").
nounp asked_det_noun(const words1& noun, const relcl& rel) {
  // The variable always has the name "Determ" here, whereas amount_phrase names it after the word
  // that follows "how".
  return one_nounp(nounp1::n{determ::f{"Determ"}, noun, rel});
}

// One prepositional phrase as indirect objects: i(one(p(Prep, Np))).
indirobj one_prep(const std::string& prep, nounp np) {
  return indirobj::i{prepp::single(prepp1::p{prep, std::move(np)})};
}

}  // namespace

bool SentenceGrammar::aux_do_question(TokSpan predicate) {
  // The word test is cheap and comes first, so the full question parse runs only when the span
  // opens with a form of "do".
  if (!word_is(can_be_do, predicate, 0)) return false;
  return first_of<sent::s>([&](ClauseCont k) { return s_gen_q(0, predicate, k); }).has_value();
}

// ---- Subject and predicate questions ------------------------------------------------------

bool SentenceGrammar::q_subject(TokSpan toks, SentCont k) {
  if (!word_is(can_be_who_what, toks, 0)) return false;
  // Leaves questions such as "what does Ann read" to the other rules; otherwise "does" could be
  // read as the verb of an asked subject.
  if (aux_do_question(toks.subspan(1))) return false;
  // "What dog barks?" asks which dog: a noun after "what" that reads as
  // the asked subject of a predicate is not taken as a verb ("dog") with
  // an object ("barks").
  auto det = first_of<sent>([&](SentCont k1) { return q_subject_det(toks, k1); });
  // The dereference holds because q_subject_det passes on only sentences built by ask, which are
  // sent::s. A reading with an empty predicate does not count, so the verb reading is still tried
  // for it.
  if (det && !det->value.get_if<sent::s>()->predicate->is<predp::n>()) return false;
  const subjp asked = subjp::f{cap(*word_of(toks[0]))};
  return phrases_.s_predp(toks.subspan(1), [&](TokSpan r, const predp& p) {
    // The predicate must reach the end mark; a shorter reading is refused by returning false.
    if (!tom(r)) return false;
    // The sentence is built from the returned pair, not from `asked` and `p`, since the check can
    // hand back a different subject and predicate. An empty result rejects the reading.
    auto active = chk_pred_form_parse(0, asked, p);
    return active && k(r, ask(active->first, active->second, "sp"));
  });
}

bool SentenceGrammar::q_subject_det(TokSpan toks, SentCont k) {
  if (toks.size() < 2 || !asks_det(toks, 0)) return false;
  auto noun = is_noun(readings_, toks[1]);
  if (!noun) return false;
  return phrases_.s_relcl(toks.subspan(2), [&](TokSpan r1, const relcl& rel) {
    // Tested after the relative clause, because the auxiliary stands behind the whole noun phrase.
    // In "which book does Ann read" the span here is "does Ann read", so the subject reading is
    // refused.
    if (aux_do_question(r1)) return false;
    const subjp asked = subjp::s{asked_det_noun(*noun, rel)};
    return phrases_.s_predp(r1, [&](TokSpan r, const predp& p) {
      if (!tom(r)) return false;
      auto active = chk_pred_form_parse(0, asked, p);
      return active && k(r, ask(active->first, active->second, "sd"));
    });
  });
}

bool SentenceGrammar::amount_phrase(TokSpan toks, AmountCont k) {
  if (toks.size() < 2 || !is_word(toks[0], "how") || !word_is(can_be_many_much, toks, 1)) return false;
  // The second word names the variable, so the reader can later tell "many" from "much" by the
  // determiner.
  const std::string name = cap(*word_of(toks[1]));
  return phrases_.s_onenounp(0, toks.subspan(2), [&](TokSpan r, const nounp1& np) {
    // Only a noun phrase with a determiner slot can be asked for an amount, so formal noun phrases
    // are refused.
    const auto* n = np.get_if<nounp1::n>();
    if (!n) return false;
    // set_det keeps a determiner that is already there behind the variable and refuses one that is
    // formal.
    auto det = set_det(name, *n->det);
    return det && k(r, nounp1::n{*det, n->noun, n->rel});
  });
}

bool SentenceGrammar::q_subject_amount(TokSpan toks, SentCont k) {
  return amount_phrase(toks, [&](TokSpan r1, const nounp1::n& np) {
    // As in q_subject_det, a form of "do" that opens a question after the noun means that the noun
    // is not the subject.
    if (aux_do_question(r1)) return false;
    const subjp asked = subjp::s{one_nounp(np)};
    return phrases_.s_predp(r1, [&](TokSpan r2, const predp& p) {
      if (!tom(r2)) return false;
      auto active = chk_pred_form_parse(0, asked, p);
      return active && k(r2, ask(active->first, active->second, "sa"));
    });
  });
}

// What (will|do) Subject do ...: the predicate from the second form of
// "do", with its verb emptied under the question variable `name`.
bool SentenceGrammar::predicate_question(TokSpan after_aux, const std::string& name, SentCont k) {
  return phrases_.s_subjp(after_aux, [&](TokSpan r1, const subjp& s) {
    // Only looks at the "do" and does not consume it. s_predp then reads it as the verb, and
    // set_predp empties that verb: in "what will Ann do", `after_aux` is "Ann do" and the
    // predicate is read from "do".
    if (!word_is(can_be_do, r1, 0)) return false;
    return phrases_.s_predp(r1, [&](TokSpan r2, const predp& p) {
      if (!tom(r2)) return false;
      // set_predp refuses lists of several verb phrases and negated ones, so those give no
      // predicate question.
      auto asked = set_predp(name, p);
      return asked && k(r2, ask(s, *asked, "pp"));
    });
  });
}

bool SentenceGrammar::q_predicate(TokSpan toks, SentCont k) {
  if (toks.size() < 2 || !is_word(toks[0], "what") || !word_is(can_be_do, toks, 1)) return false;
  // The form of "do" that was used becomes the variable name, which take_pp_var can later turn
  // back into the question word.
  return predicate_question(toks.subspan(2), cap(*word_of(toks[1])), k);
}

bool SentenceGrammar::q_predicate_will(TokSpan toks, SentCont k) {
  if (toks.size() < 2 || !is_word(toks[0], "what") || !is_word(toks[1], "will")) return false;
  // The name is fixed because only the word "will" gets this far.
  return predicate_question(toks.subspan(2), "Will", k);
}

// ---- Object questions ----------------------------------------------------------------------

bool SentenceGrammar::gen_q_one_vp(TokSpan toks, OneVpCont k) {
  return s_gen_q(1, toks, [&](TokSpan r, const sent::s& q) {
    // Shared by the object, indirect and adverbial rules, which fill one slot of one verb phrase.
    // With several verb phrases it would not be settled which one is asked about.
    const verbps* chain = single_vp_chain(*q.predicate);
    if (!chain) return false;
    const auto* vp = chain->links[0].elem->get_if<verbp1::vp>();
    // Subject and verb phrase are references into `q` and hold only during this call; the callers
    // copy the verb phrase before they change it.
    return vp && k(r, *q.subject, *vp);
  });
}

bool SentenceGrammar::q_object(TokSpan toks, SentCont k) {
  if (!word_is(can_be_what_whom, toks, 0)) return false;
  const std::string name = cap(*word_of(toks[0]));
  return gen_q_one_vp(toks.subspan(1), [&](TokSpan r, const subjp& s, const verbp1::vp& vp) {
    // The verb is passed along with the object, since the slot for the variable depends on both;
    // no result means that the question does not fit this verb.
    auto object = set_modal_dirobj(*vp.verb, name, *vp.object);
    if (!object) return false;
    // The end is not tested with tom here: s_q_do takes what remains after the verb phrase, and
    // the span it returns goes on to the caller.
    auto rest = s_q_do(r, *vp.verb);
    if (!rest) return false;
    verbp1::vp asked = vp;
    asked.object = *object;
    return k(*rest, ask(s, one_vp_predicate(std::move(asked)), "do"));
  });
}

bool SentenceGrammar::q_object_det(TokSpan toks, SentCont k) {
  if (toks.size() < 2 || !asks_det(toks, 0)) return false;
  auto noun = is_noun(readings_, toks[1]);
  if (!noun) return false;
  return phrases_.s_relcl(toks.subspan(2), [&](TokSpan r1, const relcl& rel) {
    return gen_q_one_vp(r1, [&](TokSpan r, const subjp& s, const verbp1::vp& vp) {
      // The asked noun takes the object slot, so the slot must be empty. "Which books does Ann
      // read" passes, while a sentence with an object of its own is refused.
      if (!vp.object->is<dirobj::n>()) return false;
      auto rest = s_q_do(r, *vp.verb);
      if (!rest) return false;
      verbp1::vp asked = vp;
      asked.object = dirobj::d{asked_det_noun(*noun, rel)};
      return k(*rest, ask(s, one_vp_predicate(std::move(asked)), "dod"));
    });
  });
}

bool SentenceGrammar::q_object_amount(TokSpan toks, SentCont k) {
  return amount_phrase(toks, [&](TokSpan r1, const nounp1::n& np) {
    return gen_q_one_vp(r1, [&](TokSpan r2, const subjp& s, const verbp1::vp& vp) {
      // Unlike q_object_det, nothing may follow the verb phrase here but the end mark.
      if (!vp.object->is<dirobj::n>() || !tom(r2)) return false;
      verbp1::vp asked = vp;
      asked.object = dirobj::d{one_nounp(np)};
      return k(r2, ask(s, one_vp_predicate(std::move(asked)), "doa"));
    });
  });
}

// ---- Indirect-object questions ----------------------------------------------------------------

bool SentenceGrammar::q_indirect(TokSpan toks, SentCont k) {
  if (!word_is(can_be_prep, toks, 0) || !word_is(can_be_what_whom, toks, 1)) return false;
  const std::string& prep = *word_of(toks[0]);
  const std::string name = cap(*word_of(toks[1]));
  // Calls s_gen_q directly and not gen_q_one_vp, so the whole predicate goes to chk_pred_form2,
  // which places the preposition and the variable.
  return s_gen_q(1, toks.subspan(2), [&](TokSpan r, const sent::s& q) {
    if (!tom(r)) return false;
    auto [s, p] = chk_pred_form2(prep, name, *q.subject, *q.predicate);
    return k(r, ask(s, p, "io"));
  });
}

bool SentenceGrammar::q_indirect_end(TokSpan toks, SentCont k) {
  if (!word_is(can_be_what_whom, toks, 0)) return false;
  const std::string name = cap(*word_of(toks[0]));
  return s_gen_q1(toks.subspan(1), [&](TokSpan r, const sent::s& q) {
    // The preposition comes last, as in "whom does Ann talk to", so the verb phrase must stop just
    // before it. subspan(1) is reached only once a word is known to be there.
    if (!word_is(can_be_prep, r, 0) || !tom(r.subspan(1))) return false;
    const verbps* chain = single_vp_chain(*q.predicate);
    if (!chain) return false;
    const auto* vp = chain->links[0].elem->get_if<verbp1::vp>();
    // The slot must be free, because the asked phrase replaces it as a whole.
    if (!vp || !vp->indirect->is<indirobj::n>()) return false;
    // Two more variables mark the open places inside the phrase: for "to" it is fp("Prepp1",
    // p("to", ..)) around the noun variable "Nounp1", all under `name` in the indirect object.
    const prepp1 asked_phrase =
        prepp1::fp{"Prepp1", prepp1::p{*word_of(r[0]), one_nounp(nounp1::f{"Nounp1"})}};
    verbp1::vp asked = *vp;
    asked.indirect = indirobj::fi{name, prepp::single(asked_phrase)};
    return k(r.subspan(1), ask(*q.subject, one_vp_predicate(std::move(asked)), "io"));
  });
}

bool SentenceGrammar::q_indirect_det(TokSpan toks, SentCont k) {
  // Three tokens are needed before the relative clause: the preposition, "what" or "which", and
  // the noun read from index 2.
  if (toks.size() < 3 || !word_is(can_be_prep, toks, 0) || !asks_det(toks, 1)) return false;
  auto noun = is_noun(readings_, toks[2]);
  if (!noun) return false;
  const std::string& prep = *word_of(toks[0]);
  return phrases_.s_relcl(toks.subspan(3), [&](TokSpan r1, const relcl& rel) {
    return gen_q_one_vp(r1, [&](TokSpan r, const subjp& s, const verbp1::vp& vp) {
      // Both conditions are needed: a free slot for the asked phrase, and no words left over after
      // the verb phrase.
      if (!vp.indirect->is<indirobj::n>() || !tom(r)) return false;
      verbp1::vp asked = vp;
      asked.indirect = one_prep(prep, asked_det_noun(*noun, rel));
      return k(r, ask(s, one_vp_predicate(std::move(asked)), "iod"));
    });
  });
}

bool SentenceGrammar::q_indirect_amount(TokSpan toks, SentCont k) {
  if (!word_is(can_be_prep, toks, 0)) return false;
  const std::string& prep = *word_of(toks[0]);
  // The preposition is skipped first, so "how" is the first token that amount_phrase sees in "to
  // how many girls".
  return amount_phrase(toks.subspan(1), [&](TokSpan r1, const nounp1::n& np) {
    return gen_q_one_vp(r1, [&](TokSpan r2, const subjp& s, const verbp1::vp& vp) {
      if (!vp.indirect->is<indirobj::n>() || !tom(r2)) return false;
      verbp1::vp asked = vp;
      asked.indirect = one_prep(prep, one_nounp(np));
      return k(r2, ask(s, one_vp_predicate(std::move(asked)), "ioa"));
    });
  });
}

// ---- Adverbial questions ---------------------------------------------------------------------

bool SentenceGrammar::q_manner(TokSpan toks, SentCont k) {
  if (toks.empty() || !is_word(toks[0], "how")) return false;
  return gen_q_one_vp(toks.subspan(1), [&](TokSpan r, const subjp& s, const verbp1::vp& vp) {
    // An adverb already in the sentence blocks the question, since the variable replaces the whole
    // adverb slot instead of joining a list.
    if (!vp.adverbs->is<adv_m::n>() || !tom(r)) return false;
    verbp1::vp asked = vp;
    asked.adverbs = adv_m::f{"Advm"};
    return k(r, ask(s, one_vp_predicate(std::move(asked)), "amm"));
  });
}

// When / where questions: the question variable goes into the modifiers.
bool SentenceGrammar::modifier_question(TokSpan toks, const char* word, const char* type,
                                        const char* kind, SentCont k) {
  if (toks.empty() || !is_word(toks[0], word)) return false;
  return gen_q_one_vp(toks.subspan(1), [&](TokSpan r, const subjp& s, const verbp1::vp& vp) {
    if (!tom(r)) return false;
    // Modifiers already present are kept behind the variable, so "when" can be asked of a sentence
    // that names a place. Formal modifiers give nullopt and end this reading.
    auto modifiers = set_am(type, *vp.modifiers);
    if (!modifiers) return false;
    verbp1::vp asked = vp;
    asked.modifiers = *modifiers;
    return k(r, ask(s, one_vp_predicate(std::move(asked)), kind));
  });
}

bool SentenceGrammar::q_time(TokSpan toks, SentCont k) {
  // The type reaches the term only if there are other modifiers, because set_am gives a bare
  // f("Advm") for an empty slot. The kind "amt" is then what tells this question from a "where"
  // question.
  return modifier_question(toks, "when", "t", "amt", k);
}

bool SentenceGrammar::q_place(TokSpan toks, SentCont k) {
  // Differs from q_time only in these arguments; "amp" must stay distinct from "amt" for the same
  // reason.
  return modifier_question(toks, "where", "p", "amp", k);
}

}  // namespace velmor::grammar
