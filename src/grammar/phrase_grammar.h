// The phrase rules: subject, predicate, verb, object, adverbial, noun,
// determiner, relative-clause and subordinate-clause phrases read from the
// front of a token list.
//
// Every rule is a relation in one idiom: given a position in the token list
// it calls its continuation k(Rest, Phrase) once per reading, in the fixed
// order of its alternatives (the longest lists first, shorter ones on
// backtracking), until k returns true; the rule then returns true at once.
// It returns false when k accepted no reading. A commit point takes the
// first reading of its deciding steps and tries no later alternative.
// Nothing is written and no store is changed; a phrase that cannot be read
// is an ordinary failure.
//
// Words are read only through the reading cache of the sentence (tw facts)
// and the semantics facts, by the word tests.
//
// Nesting is bounded: every rule that input can drive into recursion holds
// one level of the DepthBudget for its extent (continuations included). When
// a reading would pass the bound, the rule throws DepthLimitError: the whole
// parse ends, and the error (a core::LimitError) reaches the sentence's
// trap, which reports its text. Likewise a reading that takes more rule
// steps than its budget (kMaxPhraseSteps, and kPhraseStepsPerToken for each
// token of the sentence) throws PhraseStepsError, so that no input makes
// the search run on.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "grammar/expression.h"
#include "grammar/limits.h"
#include "grammar/semantics.h"
#include "grammar/sentence_readings.h"
#include "grammar/sentence_term.h"
#include "grammar/term_text.h"
#include "grammar/tokens.h"
#include "grammar/word_tests.h"
#include "platform_layer/core/function_ref.h"

namespace velmor::grammar {

// The continuation of a phrase rule: the tokens after the phrase, and the
// phrase. Returns true to accept the reading (and stop the search).
template <class T>
using PhraseCont = FunctionRef<bool(TokSpan rest, const T& phrase)>;

// Most rule steps one reading of a sentence may take before it is given up,
// and the steps each token of a longer sentence adds to that: a sentence
// whose clauses are read one after another (a long "A; B; C" compound)
// takes steps in proportion to its length, and is not to be refused for
// it, while the budget stays linear in the input.
inline constexpr long kMaxPhraseSteps = 2'000'000;
inline constexpr long kPhraseStepsPerToken = 100;

// Thrown when one reading takes more than its step budget; reported as
// DepthLimitError is.
class PhraseStepsError : public core::LimitError {
 public:
  PhraseStepsError() : core::LimitError("The sentence is too ambiguous to read.") {}
};

// The rules over one sentence's reading cache. Holds references only; the
// readings, semantics, clause reader and budget must outlive it. Not
// copyable. One thread.
class PhraseGrammar {
 public:
  // `clauses` supplies the sentence grammar's clause rules s_stat2/s_stat3
  // for subordinate clauses; nullptr uses the grammar's own basic clause
  // rule (basic_clause below). `exprs` is the expression parser; with
  // nullptr no expression is read (s_exp and s_logexp fail).
  PhraseGrammar(const SentenceReadings& readings, const Semantics& semantics,
                DepthBudget& budget, ClauseReader* clauses = nullptr,
                ExpressionParser* exprs = nullptr);
  PhraseGrammar(const PhraseGrammar&) = delete;
  PhraseGrammar& operator=(const PhraseGrammar&) = delete;

  // Starts a new step budget (call once per sentence reading): for a
  // sentence of `tokens` tokens, kMaxPhraseSteps and kPhraseStepsPerToken
  // for each token.
  void reset_steps(std::size_t tokens = 0) {
    steps_ = 0;
    max_steps_ = kMaxPhraseSteps + kPhraseStepsPerToken * static_cast<long>(tokens);
  }
  // The rule steps taken since the budget started; a reading that would
  // take more than its budget throws at the first step past it.
  long steps() const { return steps_; }

  // ---- Subject, predicate, verb and objects -----------------------------
  // s_subjp: formal "sp" (committed) s(f(V)) / s(fn(V, List)); every
  // subject-case noun phrase s(Np); last n.
  bool s_subjp(TokSpan toks, PhraseCont<subjp> k);
  // s_predp: formal "pp" (committed) p(f(V)) / p(fvp(V, List)); every verb
  // phrase p(Vp); last n.
  bool s_predp(TokSpan toks, PhraseCont<predp> k);
  // s_pred: the tensed verb: formal "p" gives f(V); a word with a verb
  // reading gives the word chk_tense settles. One reading.
  bool s_pred(int tu_flag, TokSpan toks, PhraseCont<words1> k);
  // s_dirobj: "|" gives n1 (committed); formal "do" (committed) d(f(V)) /
  // d(fn(V, List)); every noun phrase d(Np) read with `modal`; last n.
  bool s_dirobj(int modal, TokSpan toks, PhraseCont<dirobj> k);
  // s_indirobj: formal "io" (committed) f(V) / fi(V, List); every list of
  // prepositional phrases i(List); last n.
  bool s_indirobj(TokSpan toks, PhraseCont<indirobj> k);
  // s_there_is: "there" and a word with a reading of "be": that word.
  bool s_there_is(TokSpan toks, PhraseCont<words1> k);
  // The predicate of a there-is sentence: p(vp(ml(0, ll("", vp(Be, n, A, I,
  // M), n)))) with adverbs, indirect objects and modifiers read in order.
  bool s_predp_there_is(const words1& be, TokSpan toks, PhraseCont<predp> k);
  // The predicate of a question whose verb and subject were read: "any"
  // required after a "have" verb when both flags are 0 and tokens remain;
  // then object (with
  // `modal`), adverbs, indirect objects, modifiers; the rest must end the
  // clause (tom), or, with wh 1 and a "be" verb, be "like" and a clause end
  // ("like" stays in Rest).
  bool s_predp_wa_pred(int modal, int wh, const words1& verb, TokSpan toks,
                       PhraseCont<predp> k);

  // The expression entries: s_exp gives the arithmetic expression's term,
  // s_logexp le(Exp) of a logical expression.
  bool s_exp(TokSpan toks, PhraseCont<sterm> k);
  bool s_logexp(TokSpan toks, PhraseCont<logexp> k);

  // ---- Adverbials ---------------------------------------------------------
  // s_adv_mm: adverbs of manner; position "p" before the verb, "" after
  // the object. Formal "amm" f(V) / fa(V, List); a(List); last n.
  bool s_adv_mm(std::string_view position, TokSpan toks, PhraseCont<adv_m> k);
  // s_adv_m: adverbial modifiers. Formal "advm" f(V) / fa(V, List);
  // a(List); last n.
  bool s_adv_m(TokSpan toks, PhraseCont<adv_m> k);

  // ---- Noun phrases -------------------------------------------------------
  // Object family (`modal` 1 lets a bare infinitive be a noun phrase).
  bool s_nounp(int modal, TokSpan toks, PhraseCont<nounp> k);
  bool s_nounp1(int modal, TokSpan toks, PhraseCont<nounps> k);
  bool s_onenounp(int modal, TokSpan toks, PhraseCont<nounp1> k);
  // Subject family.
  bool s_nounp_s(TokSpan toks, PhraseCont<nounp> k);
  bool s_nounp_s1(TokSpan toks, PhraseCont<nounps> k);
  bool s_onenounp_s(TokSpan toks, PhraseCont<nounp1> k);
  // s_art: the tokens after the first word when it has an article reading
  // (committed), else all of them. Always one reading.
  TokSpan s_art(TokSpan toks) const;

  // ---- Verb phrases -------------------------------------------------------
  bool s_verbp(TokSpan toks, PhraseCont<verbp> k);
  bool s_verbp1(TokSpan toks, PhraseCont<verbps> k);
  // One simple verb phrase; `finite` 1 in a predicate (negation by a "do"
  // word and "not"), 0 elsewhere (a plain "not"); `tu_set` 1 when the
  // infinitive marker counts as present.
  bool s_oneverbp(int finite, int tu_set, TokSpan toks, PhraseCont<verbp1> k);

  // ---- Determiners, what follows a noun, clauses ---------------------------
  bool s_determ(TokSpan toks, PhraseCont<determ> k);
  bool s_relcl(TokSpan toks, PhraseCont<relcl> k);
  // One clause used as a noun: "that", "whether", "who", ... and a clause.
  bool s_onesubcla(TokSpan toks, PhraseCont<subcla1> k);
  // One clause after its connective `conj`: "(" clause ")" gives sc1
  // (committed at the "("), else sc.
  bool s_onesubcla1(const std::string& conj, TokSpan toks, PhraseCont<subcla1> k);
  // The relative clauses after a head noun, from the relative word on.
  bool s_subcla_d(TokSpan toks, PhraseCont<subcla> k);

  // The grammar's own clause rule: a subject phrase, then a predicate
  // phrase; s(Subjp, Predp, s(Mood)) with Mood "e" when the rest is exactly
  // "!", else "n". No end test, no passive conversion, every reading.
  bool basic_clause(TokSpan toks, ClauseCont k);

 private:
  // The noun-phrase families: the object, the subject, and the object after
  // a form of "be" (the complement), whose head may also be an adjective.
  enum class Family { object, subject, complement };
  class Step;
  // How a list continues after one element: closed (a separator and a
  // further list, else the end), open (as closed, and "|" right after an
  // element ends the list n1, committed), determ (a separator commits: a
  // further list must follow).
  enum class ListMode { closed, open, determ };
  template <class E>
  using ItemRule = FunctionRef<bool(TokSpan toks, PhraseCont<E> k)>;
  // A list of `item`s joined by separators: the longest first, shorter ones
  // on backtracking, except where `mode` commits.
  template <class E, bool Open>
  bool chain_of(ListMode mode, TokSpan toks, ItemRule<E> item, PhraseCont<Chain<E, Open>> k);

  // One rule step of the budget; past it, PhraseStepsError. In line, with
  // the throw kept out of line, as DepthGuard does: every rule takes one.
  void count_step() {
    if (++steps_ > max_steps_) [[unlikely]] too_many_steps();
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void too_many_steps() { throw PhraseStepsError(); }

  // Formal variants and lists.
  bool formal_subject(const onetok::f& f, TokSpan rest, PhraseCont<subjp> k);
  bool formal_dirobj(const onetok::f& f, TokSpan rest, PhraseCont<dirobj> k);
  bool formal_indirobj(const onetok::f& f, TokSpan rest, PhraseCont<indirobj> k);
  bool prepp_list(TokSpan toks, PhraseCont<prepp> k);
  bool s_oneindirobj(TokSpan toks, PhraseCont<prepp1> k);
  bool adv_mm_list(std::string_view position, TokSpan toks, PhraseCont<adv_ms> k);
  bool s_oneadv_mm(std::string_view position, TokSpan toks, PhraseCont<adv_m1> k);
  bool adv_m_list(int flag, TokSpan toks, PhraseCont<adv_ms> k);
  bool s_oneadv_m(int flag, TokSpan toks, PhraseCont<adv_m1> k);
  bool dirobj_of(Family fam, int modal, TokSpan toks, PhraseCont<dirobj> k);
  // The family of the object after `verb`: complement after "be".
  Family object_family(const words1& verb) const;
  bool nounp_any(Family fam, int modal, TokSpan toks, PhraseCont<nounp> k);
  bool nounp_list(Family fam, int modal, TokSpan toks, PhraseCont<nounps> k);
  bool onenounp(Family fam, int modal, TokSpan toks, PhraseCont<nounp1> k);
  bool head_noun_phrase(Family fam, const std::string* article, TokSpan toks,
                        PhraseCont<nounp1> k);
  bool verb_body(int finite, int tu_set, TokSpan toks, PhraseCont<verbp1> k);
  bool s_determ1(TokSpan toks, PhraseCont<words> k);
  bool s_onedeterm(TokSpan toks, PhraseCont<words1> k);
  bool onesubcla_from(bool relative, TokSpan toks, PhraseCont<subcla1> k);
  bool subcla_list(TokSpan toks, PhraseCont<subclas> k);
  bool clause3(TokSpan toks, ClauseCont k);

  // The word tests on the front token, over this sentence's readings.
  using WordTest = std::optional<Word> (*)(const SentenceReadings&, std::string_view);
  std::optional<Word> word_test(WordTest test, const onetok& tok) const;
  std::optional<words1> head_noun(Family fam, const onetok& tok) const;
  std::optional<symbol> select_am_type(const std::string& prep, const std::string& noun) const;
  symbol select_adv_type(const std::string& word) const;
  int passive_be_form(const words1::w& be) const;
  std::optional<std::pair<words1, TokSpan>> chk_tense(int tu_flag, words1::w verb,
                                                      TokSpan toks) const;

  const SentenceReadings& readings_;
  const Semantics& semantics_;
  DepthBudget& budget_;
  ClauseReader* clauses_;
  ExpressionParser* exprs_;
  long steps_ = 0;
  long max_steps_ = kMaxPhraseSteps;
};

// ---- Services shared with the sentence grammar ---------------------------------

// Joins the adverbs before the verb and those after the object into one
// list: both n / a(..) give one chain (n when empty) with the adverbs before
// the verb marked ap; a formal after, else a formal before, stands alone;
// anything else gives nullopt.
std::optional<adv_m> add_adv_mm(const adv_m& before, const adv_m& after);

// A subordinating conjunction at `word` with the tokens after it: the
// conjunction's text ("as soon as"), the tokens after it, and its adverbial
// type ("t", "p", "c", "m", "prp", "r", "cnc").
struct QwordAm {
  std::string conj;
  TokSpan rest;
  symbol type;
};
std::optional<QwordAm> is_qword_am(std::string_view word, TokSpan after);

// The command argument: the tokens before the first clause end (tom) and the
// tokens from there on. Never fails.
std::pair<toklist, TokSpan> s_comm_arg(TokSpan toks);

}  // namespace velmor::grammar
