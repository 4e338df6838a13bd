// Question answering: a typed question proved by the inference engine over
// the knowledge base and answered in English through the dialogue's answer
// stream. Yes/no questions are only proved (the reaction writes " Yes." or
// " No."); wh-questions give one line per solution, in full (the matching
// statement) or in short form (the asked part alone, while flag(1, 1)
// holds); how, when and where questions keep the solutions whose adverbials
// are of the asked kind; amount questions add up what the asked phrases of
// the answers count (a name as one, "5 and 3 books" as 8) and the calculate
// order folds the numbers the solutions give. What is known about a noun
// phrase lists every stored fact that mentions it. Verb agreement puts a
// derived statement's verb back into the form its subject calls for.
//
// Every answer line ends in "\n"; a question without any answer writes the
// one line "\n". The answers of a question are written in the order in
// which the engine finds its solutions, duplicates included, one solution
// at a time (a question with many answers holds one solution in memory).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "knowledge_base/engine_term.h"
#include "platform_layer/core/function_ref.h"

// Only referred to here; their headers are costly to compile and are
// included where they are used.
namespace velmor::grammar {
struct sent;
struct nounp1;
struct words1;
class FormSource;
}  // namespace velmor::grammar
namespace velmor::dialogue {
class Dialogue;
}  // namespace velmor::dialogue
namespace velmor::kb {
class Engine;
}  // namespace velmor::kb
namespace velmor::english {
class EnglishWriter;
}  // namespace velmor::english

namespace velmor::qa {

struct QuestionGoal;
struct AnswerLine;

// The chain teller as question answering uses it: while a chain is told
// (tell_flag), a wh-question first passes "\n" to the telling. The default
// tells nothing.
class Telling {
 public:
  virtual ~Telling() = default;
  virtual void tell_sent3(const std::string& /*text*/) {}
};

// The functions of the amount fold.
inline constexpr std::string_view kAmountFunctions[] = {"amount", "min", "max", "num", "mean"};
// The message of a fold function outside those five ("%": its name).
inline constexpr std::string_view kUnknownFunction = "Unknown function: %.";

class QuestionAnswering {
 public:
  // `engine` proves the questions over its knowledge base; `writer` writes
  // the answers. Both must outlive this object.
  QuestionAnswering(kb::Engine& engine, english::EnglishWriter& writer);
  ~QuestionAnswering();
  QuestionAnswering(const QuestionAnswering&) = delete;
  QuestionAnswering& operator=(const QuestionAnswering&) = delete;

  // The chain teller in place of the default. Not owned: `t` must outlive
  // this.
  void set_telling(Telling& t) { telling_ = &t; }

  // query_kb: a yes/no question (kind g) is proved for its first solution
  // and nothing is written: true when it holds. Any other question writes
  // its answers through the answer stream of `d` (opened and closed here)
  // and gives true, except an amount question whose asked noun phrase has
  // no determiner variable, and a question whose asked part (other than
  // its subject) stands only under "not": the answer window is cleared and
  // it gives false (the caller says that it does not know).
  bool query_kb(dialogue::Dialogue& d, const grammar::sent& question);

  // know_about: writes to the current output, one line each, every stored
  // fact (not a rule, question or order) one of whose simple noun phrases
  // matches `np` under the engine's rules, in storage order. Writes nothing
  // when none does.
  void know_about(const grammar::nounp1& np);

  // calc_amount: folds the numbers that the solutions of `goal` bind to the
  // variable `var` with `function` (amount, min, max, num or mean; where
  // `var` is the one word of a determiner it takes the whole determiner, so
  // that "5 and 3" gives 8) and
  // writes one line through `d`'s answer stream: the first clause of `goal`
  // restated with the result in the variable's place, " N ." for num, "\n"
  // alone when nothing was read. A function outside the five writes the
  // line kUnknownFunction on the current output, proves nothing and gives
  // false.
  bool calc_amount(dialogue::Dialogue& d, std::string_view function, const std::string& var,
                   const grammar::sent& goal);

  // proc_unif: each solution of a simple sentence (proved as a statement)
  // or of a compound b(..) (its clauses in order), as the sentence with the
  // found values, and the question's binding list; k returns true to stop.
  // False when k accepted none (no solution, or another sentence form).
  // A simple question with an "and" list, a negated part, a relative clause
  // or an asked indirect object is taken apart into the statements that
  // must hold together (answering_impl.h, question_goal).
  bool proc_unif(const grammar::sent& s, FunctionRef<bool(const grammar::sent& answer, kb::binding_list env)> k);

  kb::Engine& engine() { return engine_; }

 private:
  struct Answering;
  // proc_unif of `s` with its goal taken apart already (`parts`, as
  // asked_goal gives it for `s`; null for another sentence form), so that
  // a question is taken apart once. A simple sentence's answers are read
  // one after another into one value, the answer of `line` through its
  // reading when it is given (the caller then sees how each was read),
  // else into one of its own.
  bool proc_unif(const grammar::sent& s, const QuestionGoal* parts,
                 FunctionRef<bool(const grammar::sent& answer, kb::binding_list env)> k, AnswerLine* line = nullptr);
  // The answers of `question` formed one after another in the answer line
  // the question before left, `reply` writing each one accepted.
  void answer_lines(const grammar::sent& question, const QuestionGoal* parts,
                    FunctionRef<bool(const grammar::sent& answer, kb::binding_list env, AnswerLine& line)> reply);
  // question_goal of the simple sentence `s` with its goal compiled; null
  // for another sentence form or when it has no goal. The goal of the
  // question asked last is kept and given again for the same question,
  // unless its making read the semantics.
  std::shared_ptr<const QuestionGoal> asked_goal(const grammar::sent& s);
  void form_ans(dialogue::Dialogue& d, const grammar::sent& question, const QuestionGoal* parts);
  // proc_unif of a question taken apart: each solution of its goal, as the
  // question restated or the statement its first part matched; a subject
  // question whose every part is negated over the subjects of the stored
  // facts.
  bool prove_parts(const QuestionGoal& qg, FunctionRef<bool(const grammar::sent&, kb::binding_list)> k);
  bool over_known_subjects(const QuestionGoal& qg, FunctionRef<bool(const grammar::sent&, kb::binding_list)> k);
  void form_ans_am(dialogue::Dialogue& d, const grammar::sent& question, const QuestionGoal* parts,
                   const std::string& type);
  // The amount question of `kind` ("sa", "doa", "ioa") whose asked noun
  // phrase has the determiner variable `var`: the sum of what the asked
  // noun phrases of every answer contribute, written as calc_amount writes
  // "amount" (`parts`: the question taken apart).
  void amount_answer(dialogue::Dialogue& d, const std::string& kind, const std::string& var,
                     const grammar::sent& question, const QuestionGoal* parts);
  // The line of a fold: the count sentence for "num", else the first clause
  // of `goal` restated with `result` in the place of `var`; "\n" alone
  // without a result.
  void write_amount(dialogue::Dialogue& d, std::string_view function, const std::string& var,
                    const grammar::sent& goal, std::optional<double> result);

  kb::Engine& engine_;
  english::EnglishWriter& writer_;
  Telling no_telling_;
  Telling* telling_ = &no_telling_;
  std::shared_ptr<const QuestionGoal> asked_;
  // The answer line of the question answered last; taken out while a
  // question's answers are formed, so that one answered meanwhile (from an
  // event pass among them) forms its own.
  std::unique_ptr<AnswerLine> line_;
};

// ---- Verb agreement ------------------------------------------------------------

// agree_verb: the form of the verb `verb` (a dictionary word in its
// infinitive form) that the subject head word `noun` calls for: "am" after
// "i" and the base form of other verbs; the present plural of "be" and the
// base form of other verbs after "you", "we", "they" and plural nouns; the
// third person singular after other singular nouns and proper names.
// nullopt when no rule applies or `forms` cannot give the form.
std::optional<grammar::words1> agree_verb(const grammar::words1& noun, const grammar::words1& verb,
                                          grammar::FormSource& forms);

// agree_pred: `s` with the first verb of its plain predicate agreeing with
// the first subject noun phrase whose head word gives an agreement; `s`
// itself when none does or the predicate is not a plain verb phrase chain
// (a negated, labelled or variable verb keeps its form).
grammar::sent agree_pred(const grammar::sent& s, grammar::FormSource& forms);

}  // namespace velmor::qa
