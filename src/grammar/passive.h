// Passive conversion between the order a passive sentence is read in and
// the active order it is stored in, and the passive tests of a verb word
// and of a sentence. All operations are pure: they build new phrase terms.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "grammar/sentence_readings.h"
#include "grammar/sentence_term.h"

namespace velmor::grammar {

// True when `w` is a verb word w(S, B, v(..), Form) whose Form has the
// passive bit (words1::kPassiveBit) set.
bool chk_pred_form1(const words1& w);

// The chain of verb phrases of a predicate p(vp(C)), p(fvp(_, C)),
// fp(_, vp(C)) or fp(_, fvp(_, C)); nullptr for n and f(..).
const verbps* predicate_chain(const predp& p);

// The first verb word of the sentence's predicate (simple verb phrases in
// order, labelled ones included, negated ones skipped), or nullptr.
const words1* first_pred_verb(const sent& x);

// True when the first verb word of `x` (first_pred_verb) is passive; later
// verbs are not looked at.
bool chk_p_v(const sent& x);

// The personal pronoun in the other case (i <-> me, he <-> him, ...): the
// first row of the case table whose subject case (subject_given) or object
// case (!subject_given) is `word`. nullopt for a word outside the table.
std::optional<std::string> prn_obj_case(const std::string& word, bool subject_given);

// Subject to direct object: n -> n, f(V) -> f(V), s(n(Chain)) -> d(n(Chain'))
// with subject-case pronouns (w(S,S,pro(G),1), S in the case table) turned
// into object case. nullopt for fs(..) and s(f(..)) / s(fn(..)).
std::optional<dirobj> subj_to_obj(const subjp& s);
// Direct object to subject, the mirror image: d(n(Chain)) -> s(n(Chain'))
// with object-case pronouns turned into subject case. nullopt for n1, fd(..),
// d(f(..)) and d(fn(..)).
std::optional<subjp> obj_to_subj(const dirobj& d);

// The "by" agent of a passive verb, parsing direction: removes the first
// p("by", Np) phrase from `passive_indir` and gives (the other phrases, the
// agent as a subject phrase). Indirect n gives (n, n); a chain without a
// "by" phrase gives (the same phrases, n) when its or-flag is 0 and fails
// when it is 1; formal indirect objects fail.
std::optional<std::pair<indirobj, subjp>> chk_by0_parse(const indirobj& passive_indir);
// Writing direction: puts `agent` back as a "by" phrase in front of the
// indirect objects. Agent n gives `active_indir` unchanged; an agent that is
// no plain noun-phrase subject, or formal indirect objects, fail.
std::optional<indirobj> chk_by0_write(const indirobj& active_indir, const subjp& agent);

// Passive to active (parsing mode of chk_pred_form). Applies when `p` is
// one verb phrase p(vp(ml(Or, ll("", vp(Verb, n, A, I, M), n)))) with a
// passive Verb: the subject becomes the direct object and the "by" agent the
// subject. When it does not apply, flag 0 gives (s, p) unchanged and flag 1
// gives nullopt.
std::optional<std::pair<subjp, predp>> chk_pred_form_parse(int flag, const subjp& s,
                                                           const predp& p);
// Active to passive (writing mode): the mirror image, applied to one verb
// phrase with a passive verb and any object. Same flag rule.
std::optional<std::pair<subjp, predp>> chk_pred_form_write(int flag, const subjp& s1,
                                                           const predp& p1);

// The "by"-agent question: with prep "by", a predicate of one verb phrase
// (or-flag 0, no indirect objects) and a passive verb, the subject becomes
// the formal f(name); otherwise (s, p) unchanged. Always gives an answer.
std::pair<subjp, predp> chk_pred_form2(const std::string& prep, const std::string& name,
                                       const subjp& s, const predp& p);

// The numeric value of a word: r(X) -> X, i(N) -> N, e(..) -> 0.0;
// nullopt for any other word.
std::optional<double> is_num(const words1& w);

// check_qdirobj: false when `qword` is "what" and `p` is one verb phrase
// with or-flag 0 whose verb (of vp(Verb, ..) or fvp(Name, vp(Verb, ..))) is
// a "have" or "be" reading that `r` holds; true in every other case.
bool check_qdirobj(const SentenceReadings& r, std::string_view qword, const predp& p);

// The one verb phrase of a predicate p(vp(ml(Or, ll("", VP1, n)))), or
// nullptr when the predicate has another shape.
const verbp1* single_verb_phrase(const predp& p);

}  // namespace velmor::grammar
