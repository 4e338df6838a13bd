// The pickers: single parts of a typed sentence (its type, the subject's
// noun phrases, the one-verb phrases and their verbs, objects, adverbials
// and the noun phrases in them), taken from the sentence as it stands.
//
// A picker with several answers calls `k` once per answer, in the order
// stated, with a reference into the given term; when `k` returns true
// (accepted) the walk stops and the picker returns true. It returns false
// when `k` accepted no answer, or there was none. A picker with at most one
// answer returns a pointer into the given term, or null. The term must
// outlive what the picker hands out. No picker changes, copies or converts
// the term, keeps state or reports anything; chains are walked with loops.
//
// Sentence pickers read only a simple sentence s(Subject, Predicate, Type):
// every other sentence (a compound included) gives nothing, except to
// get_senttype and first_sent.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "grammar/sentence_term.h"
#include "platform_layer/core/function_ref.h"
#include "term_conversion/conversion.h"

namespace velmor::conv {

template <class T>
using Each = FunctionRef<bool(const T&)>;
// A simple noun phrase with the preposition it stands under.
using EachWithPrep = FunctionRef<bool(const nounp1& np, const std::string& prep)>;
// A noun-phrase chain with the preposition it stands under.
using EachChainWithPrep = FunctionRef<bool(const nounps& nps, const std::string& prep)>;

// ---- Subject, predicate, verbs ----------------------------------------------------

// The type of a simple sentence, or of the first clause of b(Clauses) when
// that clause is simple.
const senttype* get_senttype(const sent& x);
const subjp* get_subjp(const sent& x);
const predp* get_predp(const sent& x);

// The simple noun phrases of s(n(Chain)) or fs(Label, n(Chain)), every form
// of element, in chain order.
bool get_subjnounp_(const subjp& s, Each<nounp1> k);
bool get_subjnounp(const sent& x, Each<nounp1> k);

// The one-verb phrases of p(vp(Chain)) or fp(Label, vp(Chain)), in chain
// order.
bool get_predp1_(const predp& p, Each<verbp1> k);
bool get_predp1(const sent& x, Each<verbp1> k);

// The verb of vp(Verb, ..) or fvp(Label, vp(Verb, ..)).
const words1* get_pred_(const verbp1& vp);
bool get_pred(const sent& x, Each<words1> k);

// The modifiers (fifth argument) and the adverbs (third) of a plain vp(..).
const adv_m* get_advm_(const verbp1& vp);
bool get_advm(const sent& x, Each<adv_m> k);
const adv_m* get_advmm_(const verbp1& vp);
bool get_advmm(const sent& x, Each<adv_m> k);

// The noun-phrase chains and prepositions of the adverbials
// a(p(Prep, n(Chain)), Kind) of a(AdvMs), in chain order.
bool get_advmnpl_p_(const adv_m& a, EachChainWithPrep k);
// Each simple noun phrase of `nps`, with `prep`.
bool get_advmnp_p_(const nounps& nps, const std::string& prep, EachWithPrep k);
// The noun phrases of the prepositional modifiers, with their prepositions.
bool get_advmnp_p(const sent& x, EachWithPrep k);

// ---- Objects and nouns --------------------------------------------------------------

// The direct object of vp(..) or of fvp(Label, vp(..)) (one label only).
const dirobj* get_dirobj_(const verbp1& vp);
bool get_dirobj(const sent& x, Each<dirobj> k);
// The simple noun phrases of d(n(Chain)) or fd(Label, n(Chain)).
bool get_dirobjnounp_(const dirobj& d, Each<nounp1> k);
bool get_dirobjnounp(const sent& x, Each<nounp1> k);
// The head word of n(D, W, R), of fn(Label, n(D, W, R)), or the verb of a
// gerund vp(Verb, ..).
const words1* get_noun_(const nounp1& np);
bool get_dirobjnoun(const sent& x, Each<words1> k);
bool get_subjnoun(const sent& x, Each<words1> k);

// The indirect object of a plain vp(..) only.
const indirobj* get_indirobj_(const verbp1& vp);
bool get_indirobj(const sent& x, Each<indirobj> k);
// The noun-phrase chains and prepositions of the phrases p(Prep, n(Chain))
// of i(Chain), in chain order.
bool get_indirobjnpl_p_(const indirobj& i, EachChainWithPrep k);
bool get_indirobjnp_p_(const nounps& nps, const std::string& prep, EachWithPrep k);
bool get_indirobjnp_p(const sent& x, EachWithPrep k);

// The noun phrases of one one-verb phrase: the direct object's, then the
// indirect objects', then those of the prepositional modifiers.
bool get_predpnounp_(const verbp1& vp, Each<nounp1> k);
// The subject's noun phrases, then those of each one-verb phrase.
bool get_nounp(const sent& x, Each<nounp1> k);

// The first direct-object head word that is a call fun(Name, [v(Var)]):
// the function's name and the variable's name.
std::optional<std::pair<std::string, std::string>> get_calc_fun(const sent& x);

// A simple sentence itself; the first clause of b([Clause|..]) as a
// sentence; nullopt for anything else.
std::optional<sent> first_sent(const sent& x);

}  // namespace velmor::conv
