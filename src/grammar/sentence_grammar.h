// The sentence grammar's readers: the parse entry's layers, compounds,
// commands, the sentence-kind dispatcher, statements, general questions and
// the special questions. Private to the grammar folder; parse.h is the
// public surface.
//
// Every reader is a relation in the phrase grammar's idiom: given a position
// in the token list it calls its continuation k(Rest, Result) once per
// reading, in the fixed order of its alternatives, until k returns true, and
// then returns true at once; false when k accepted no reading. A commit
// point takes the first reading of its deciding steps (first_of) and hands
// only that one to k, so k's verdict is final: no later alternative is tried.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "grammar/expression.h"
#include "grammar/limits.h"
#include "grammar/parse.h"
#include "grammar/phrase_grammar.h"
#include "platform_layer/core/function_ref.h"

namespace velmor::grammar {

using SentCont = FunctionRef<bool(TokSpan rest, const sent& x)>;
using ClaListCont = FunctionRef<bool(TokSpan rest, const clalist& clauses)>;

// The first reading of a rule that gives (Rest, T) readings: `run` is called
// with a continuation that keeps the first reading and stops the search.
template <class T>
struct Got {
  TokSpan rest;
  T value;
};
// take_first puts it into `got`, which it empties first, and tells whether
// there was one: a loop over alternatives holds one `got` for them all, as
// making an empty optional clears its whole room.
template <class T, class Run>
bool take_first(std::optional<Got<T>>& got, Run&& run) {
  got.reset();
  run([&](TokSpan r, const T& v) {
    got.emplace(Got<T>{r, v});
    return true;
  });
  return got.has_value();
}
template <class T, class Run>
std::optional<Got<T>> first_of(Run&& run) {
  std::optional<Got<T>> got;
  take_first(got, std::forward<Run>(run));
  return got;
}

class SentenceGrammar final : public ClauseReader, public StatementReader {
 public:
  SentenceGrammar(const SentenceReadings& readings, const Semantics& semantics, FormSource& forms,
                  SentListFn sent_list);
  SentenceGrammar(const SentenceGrammar&) = delete;
  SentenceGrammar& operator=(const SentenceGrammar&) = delete;

  PhraseGrammar& phrases() { return phrases_; }

  // A new sentence of `tokens` tokens: the phrase grammar's step budget
  // starts anew.
  void start_sentence(std::size_t tokens) { phrases_.reset_steps(tokens); }

  // ---- Parse entry and compounds ------------------------------------------
  // The top level: an assignment ended by tom1 (committed), a two-word
  // command (committed at the command), else the compound reader.
  bool s_sentence2(TokSpan toks, SentCont k);
  // The compound reader (module csynt): the first clause and what follows it
  // (s_cla, ended by tom; committed); only when that gives nothing, the
  // purpose compound split at the first "so as to" / "in order to".
  bool s_compound(TokSpan toks, SentCont k);
  // After the first clause: "if" and clauses ended by tom (committed); ";"
  // and further clauses ended by exactly "." (committed); else the clause
  // itself when the rest passes tom1.
  bool s_cla(TokSpan rest1, const sent& first, SentCont k);
  // One clause, then the further clauses each introduced by ";".
  bool s_clalist(TokSpan toks, ClaListCont k);
  // The condition of a rule: s_clalist, and where that gives nothing,
  // s_clalist with "and" read as ";" between whole clauses.
  bool s_rule_body(TokSpan toks, ClaListCont k);
  // The further clauses, each ";" and the first reading of a clause; never
  // fails. Gives the clauses and the tokens from the first ";" that no
  // clause follows (or from the end of the list).
  std::pair<clalist, TokSpan> s_clalist1(TokSpan toks);
  // One clause: an assignment (no end test), a one-word command (committed
  // at the command), else the dispatcher after one leading "if" is dropped.
  bool s_sentence1(TokSpan toks, SentCont k);

  // ---- Commands and assignments ---------------------------------------------
  // v(Name) ":" "=" and an expression: comm2(":=", [s(Name), Value]) and
  // the tokens after the expression. At most one reading.
  std::optional<Got<sent>> assignment(TokSpan toks);
  // A one-word command word and a colon (module synt): the word and the
  // tokens after the colon.
  std::optional<std::pair<std::string, TokSpan>> s_command(TokSpan toks) const;
  // Two command words and a colon (module csynt): "W1 W2" and the rest.
  std::optional<std::pair<std::string, TokSpan>> s_command2(TokSpan toks) const;
  // The argument of a command: nothing (comm(C, n)); raw tokens (comm1) for
  // a keyword argument or a raw-token command; else a sentence, read by the
  // dispatcher for a one-word command and by the compound reader for a
  // two-word command (`compound`). The first three commit.
  bool sel_comm_arg(bool compound, const std::string& command, TokSpan toks, SentCont k);

  // ---- The sentence-kind dispatcher ------------------------------------------
  // The 21 alternatives in order; 1 to 20 commit after their end test, 21
  // (the statement) gives further readings.
  bool s_sentence(TokSpan toks, SentCont k);

  // ---- Statements and general questions ---------------------------------------
  bool s_stat(TokSpan toks, SentCont k);
  bool s_stat1(TokSpan toks, ClauseCont k);
  bool s_stat2(TokSpan toks, ClauseCont k) override;
  bool s_stat3(TokSpan toks, ClauseCont k) override;
  // A statement or a lone call inside a logical expression, as a generic
  // term (sent_list). Fails when no converter was given.
  bool statement(TokSpan toks, ExpCont k) override;
  // The general question; `flag` 1 inside a special question.
  bool s_gen_q(int flag, TokSpan toks, ClauseCont k);
  // The do-question without passive conversion and end test.
  bool s_gen_q1(TokSpan toks, ClauseCont k);
  // The form `form` put into the verb of a predicate of exactly one verb
  // phrase (plain, or negated); fails for "be" and without the form's text.
  std::optional<predp> s_gen_q2(int form, const predp& p);
  // The question variable `name` put into the direct object after `verb`.
  std::optional<dirobj> set_modal_dirobj(const words1& verb, const std::string& name,
                                         const dirobj& object) const;
  // The end of a what/whom object question: after a form of "be" a final
  // "like" is read. The rest, when it passes tom.
  std::optional<TokSpan> s_q_do(TokSpan toks, const words1& verb) const;

  // ---- The special questions (dispatcher alternatives 4 to 18) ---------------
  bool q_subject(TokSpan toks, SentCont k);              // 4  sp
  bool q_subject_det(TokSpan toks, SentCont k);          // 5  sd
  bool q_subject_amount(TokSpan toks, SentCont k);       // 6  sa
  bool q_predicate(TokSpan toks, SentCont k);            // 7  pp
  bool q_predicate_will(TokSpan toks, SentCont k);       // 8  pp
  bool q_object(TokSpan toks, SentCont k);               // 9  do
  bool q_object_det(TokSpan toks, SentCont k);           // 10 dod
  bool q_object_amount(TokSpan toks, SentCont k);        // 11 doa
  bool q_indirect(TokSpan toks, SentCont k);             // 12 io
  bool q_indirect_end(TokSpan toks, SentCont k);         // 13 io
  bool q_indirect_det(TokSpan toks, SentCont k);         // 14 iod
  bool q_indirect_amount(TokSpan toks, SentCont k);      // 15 ioa
  bool q_manner(TokSpan toks, SentCont k);               // 16 amm
  bool q_time(TokSpan toks, SentCont k);                 // 17 amt
  bool q_place(TokSpan toks, SentCont k);                // 18 amp

  // ---- Word tests over the sentence's readings -----------------------------------
  using WordTest = std::optional<Word> (*)(const SentenceReadings&, std::string_view);
  std::optional<Word> word_test(WordTest test, const onetok& tok) const;
  // Whether toks[i] is a word that passes `test`, with no word term made.
  using YesTest = bool (*)(const SentenceReadings&, std::string_view);
  bool word_is(YesTest test, TokSpan toks, std::size_t i) const;
  const SentenceReadings& readings() const { return readings_; }

 private:
  bool order(TokSpan toks, SentCont k);     // 19
  bool there_is(TokSpan toks, SentCont k);  // 20
  bool subject_may_be_empty(TokSpan toks);
  // Whether the first token is a word whose first noun reading comes
  // before its first verb reading.
  bool noun_before_verb(TokSpan toks) const;
  // Whether the statement alternative reads `toks` with a subject.
  bool reads_as_statement(TokSpan toks);
  // Whether a token of `toks` has a past participle's reading, which a
  // passive verb needs after its "be" (chk_tense).
  bool has_participle(TokSpan toks) const;
  // The general question over the tokens after the question words, with
  // the special question's single-verb-phrase test; k gets the subject,
  // the verb phrase and the rest.
  using OneVpCont = FunctionRef<bool(TokSpan rest, const subjp& s, const verbp1::vp& vp)>;
  bool gen_q_one_vp(TokSpan toks, OneVpCont k);
  // Alternatives 11 and 15: "how", many/much and a plain noun phrase; k
  // gets the noun phrase with the question variable in its determiner.
  using AmountCont = FunctionRef<bool(TokSpan rest, const nounp1::n& phrase)>;
  bool amount_phrase(TokSpan toks, AmountCont k);
  bool predicate_question(TokSpan after_aux, const std::string& name, SentCont k);
  // Whether the predicate of a subject question begins with a form of "do"
  // that reads as the auxiliary of a do-question ("does John love?").
  bool aux_do_question(TokSpan predicate);
  bool modifier_question(TokSpan toks, const char* word, const char* type, const char* kind,
                         SentCont k);

  const SentenceReadings& readings_;
  FormSource& forms_;
  SentListFn sent_list_;
  DepthBudget budget_;
  ExpressionParser exprs_;
  PhraseGrammar phrases_;
};

// ---- Term helpers shared by the readers ---------------------------------------------

// one(X): ml(0, ll("", X, n)).
inline nounp one_nounp(nounp1 x) { return nounp::n{nounps::single(std::move(x))}; }
// p(vp(one(vp(...)))).
inline predp one_vp_predicate(verbp1::vp vp) {
  return predp::p{verbp::vp{verbps::single(std::move(vp))}};
}
// The chain of a predicate that holds exactly one verb phrase (any or-flag
// and connective), or nullptr.
const verbps* single_vp_chain(const predp& p);
// The word with its first character in upper case ("what" -> "What").
std::string cap(std::string word);

}  // namespace velmor::grammar
