// What the files of question answering share: the answer mode, the writing
// of one answer, the entries of a binding list, the kept outcomes of phrase
// matches and the answer stream held open for one question.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogue_loop/dialogue.h"
#include "english_writer/english_writer.h"
#include "grammar/sentence_term.h"
#include "knowledge_base/engine.h"
#include "question_answering/question_answering.h"
#include "question_answering/question_goals_impl.h"
#include "term_conversion/conversion.h"

namespace velmor::qa {

// The answer stream of `d` opened for one answering step and closed on every
// way out, errors included, so that the current output is never left on the
// answer file. After a normal end the answer window shows the whole file.
class AnswerStream {
 public:
  explicit AnswerStream(dialogue::Dialogue& d) : d_(d) { d_.open_ansstream(); }
  ~AnswerStream() { d_.drop_ansstream(); }
  AnswerStream(const AnswerStream&) = delete;
  AnswerStream& operator=(const AnswerStream&) = delete;
  void done() {
    d_.close_ansstream();
    d_.show_answers();
  }

 private:
  dialogue::Dialogue& d_;
};

// full_short: true ("short") while flag(1, 1) holds.
bool short_answers(const dialogue::SessionState& s);

// Each e(Name, Value) entry of `env`, first to last (fe entries passed
// over); k returns true to stop.
bool each_entry(kb::Heap& h, kb::binding_list env, FunctionRef<bool(std::string_view name, kb::term value)> k);

// The generic term of an engine value, its unbound cells named "@1", "@2",
// ... (unify_term1 from engine to generic under an empty binding list).
std::optional<grammar::sterm> stored_value(kb::Engine& e, kb::term value);

// The outcomes of matching noun phrases against one phrase asked about. A
// match depends on the phrase's value alone, and the phrases met while one
// question is answered repeat few values ("3 books", "5 books", or the name
// asked about in fact after fact): the last phrases matched are kept with
// their outcome, so that a repeated one is not compiled and unified again.
class KeptMatches {
 public:
  // The kept outcome for `np`, else match(np), then kept.
  bool outcome(const grammar::nounp1& np, FunctionRef<bool(const grammar::nounp1&)> match);

 private:
  static constexpr std::size_t kKeptPhrases = 16;
  std::vector<std::pair<grammar::nounp1, bool>> kept_;
  std::size_t next_ = 0;
};

// The phrase with the determiner variable of the which or amount question
// `question` of `kind`, compiled once for all the question's answers.
class AskedPhrase {
 public:
  AskedPhrase(const grammar::sent& question, const std::string& kind);
  // Each noun phrase of the statement `answer` that the question asks
  // about: the phrases of its asked part (for an indirect object also of
  // its modifiers) that match the asked phrase, in order; k returns true to
  // stop. False when the question has no such phrase.
  bool each(kb::Engine& e, const grammar::sent& answer, FunctionRef<bool(const grammar::nounp1&)> k) const;

 private:
  // Whether the noun phrase `np` matches the asked phrase (the outcome
  // kept for a repeated phrase).
  bool matches(kb::Engine& e, const grammar::nounp1& np) const;

  std::string kind_;
  kb::Pattern pattern_;
  std::optional<std::uint32_t> root_;
  // Where each phrase of an answer is compiled to be matched, its room kept
  // from one phrase to the next.
  mutable kb::Pattern room_;
  mutable KeptMatches kept_;
};

// The short answer of a which-question whose determiner variable has no
// determiner words of its own in the solution `env` (the matching phrase
// was "Tom", "a dog"): the answer's phrases that the question asks about.
// nullopt for other questions and solutions.
std::optional<std::string> which_answer(kb::Engine& e, english::EnglishWriter& w, const grammar::sent& question,
                                        const grammar::sent& answer, kb::binding_list env);

// A noun in its plural form ("boys"): how many it names is not said.
bool plural_noun(const grammar::words1& noun);

// The proof of the goal of `qg` under `env`: laid from its compiled
// pattern when it has one, else compiled from its term.
kb::Proof goal_proof(kb::Engine& e, const QuestionGoal& qg, kb::binding_list env);

// The closing empty line of a question without any answer.
void write_empty_unless_answered(dialogue::Dialogue& d);

// The line the answers of one question are formed in, one after another,
// so that its room serves them all. With the answers read into `answer`
// through `reading` (proc_unif), a full answer read from the one before by
// assigning new texts to its names alone is that one's line with those
// names written anew. The question answered next takes the line on, so
// that its first answer is formed from the last one before it alike.
struct AnswerLine {
  std::string text;
  grammar::sent answer;
  conv::LastRead reading;
  english::WrittenNames names;
  // The answer `text` was written for and the reading it was written
  // after; null when the next answer is written whole.
  const grammar::sent* of = nullptr;
  std::uint64_t read_as = 0;
};

// One answer of `question`, formed in `line` and written as one line to the
// answer stream when it has a text: the whole sentence in full form or, in
// short form, the which-answer, else the first binding of a question
// variable that is a sentence part (else the first binding of any variable
// that is one); nothing when the short form finds none (or the writer
// writes nothing). answer_flag is added after the first line.
void reply(dialogue::Dialogue& d, kb::Engine& e, english::EnglishWriter& w, const grammar::sent& question,
           const grammar::sent& answer, kb::binding_list env, bool short_form, AnswerLine& line);

}  // namespace velmor::qa
