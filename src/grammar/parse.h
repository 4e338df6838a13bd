// The sentence grammar: parse reads the token list of one input sentence
// into its sentence term (statement, order, general or special question,
// command, assignment, call, logical expression or compound), and cla_sent
// converts between a clause and a sentence.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "grammar/forms.h"
#include "grammar/semantics.h"
#include "grammar/sentence_readings.h"
#include "grammar/sentence_term.h"
#include "grammar/sterm.h"
#include "grammar/tokenizer.h"
#include "grammar/tokens.h"
#include "lexicon/dictionary.h"
#include "lexicon/part.h"

namespace velmor::grammar {

// The conversion of a sentence to the generic term (sent_list, owned by the
// sentence-term conversion). nullopt for a sentence it does not convert.
using SentListFn = std::function<std::optional<sterm>(const sent&)>;

// The message written on a new line when no reading is found.
inline constexpr std::string_view kNotUnderstood = "I don't understand this sentence.";

struct ParseResult {
  enum class Status {
    ok,              // sentence holds the reading
    not_understood,  // kNotUnderstood was written; the caller stops the run
  };
  Status status = Status::not_understood;
  sent sentence;
  bool ok() const { return status == Status::ok; }
};

class SentenceGrammar;

// The parser of one dialogue session. Holds references only: the reading
// cache, the semantics store and the form source must outlive it. Not
// copyable. One thread.
class SentenceParser {
 public:
  // `sent_list` converts a statement inside a logical expression to its
  // generic term: the program passes conv::sent_list. An empty one leaves
  // a logical expression without statements (comparisons, "not", "and",
  // "or" and brackets still read).
  SentenceParser(const SentenceReadings& readings, const Semantics& semantics, FormSource& forms,
                 SentListFn sent_list);
  ~SentenceParser();
  SentenceParser(const SentenceParser&) = delete;
  SentenceParser& operator=(const SentenceParser&) = delete;

  // parse: the first reading of `toks` (the tokens of one sentence, whose
  // words `readings` caches) that leaves at most the end mark (tom1), so
  // that no word of the sentence goes unread. When there is
  // none, "\n" and kNotUnderstood are written to `out` and the status is
  // not_understood: the caller then adds edit_flag, as after a refused
  // word of tokl. Nothing else is written, and no store is changed.
  // A sentence nested deeper than the grammar's bound, or too ambiguous to
  // finish, throws DepthLimitError or PhraseStepsError (core::LimitError)
  // before anything is written: the sentence's trap reports its text, so
  // the user learns why the sentence was refused.
  ParseResult parse(TokSpan toks, core::OutputRouter& out);

  // The first reading only, without the report (nullopt when there is none).
  // Throws as parse does.
  std::optional<sent> read(TokSpan toks);

  // The clause rules s_stat2 and s_stat3, for the phrase grammar.
  ClauseReader& clauses();

 private:
  std::unique_ptr<SentenceGrammar> g_;
};

// One sentence as the user typed it, tokenized and parsed.
struct SentenceRead {
  TokenizeResult tokens;  // the tokens of the reading chosen
  ParseResult parse;      // not_understood, unparsed, unless tokens.ok()
};

// read_sentence: tokenizes `text` (as tokl does, `pos` characters after the
// start of the sentence) and parses it with `parser`, whose reading cache
// must be `readings`. Every word after the first, and a first word typed in
// lower case, reads as tokl says. A capitalised first word whose lower-case
// form the dictionary knows is read both ways: as the proper name (with the
// capitalised words after it) and as that dictionary word (split off from
// them). The word is preferred when it is a closed-class word (article,
// pronoun, preposition, conjunction, particle, auxiliary or modal verb,
// question word, "there", "not"), or when the sentence is an order with
// the word and has no predicate with the name; else the name when
// capitalised words follow the first word (one name of several words);
// else the word when it is an inflected form, or when the sentence is an
// order with the word and the word is no name of the dictionary's names
// list (`dict.is_name`); otherwise the name. The preferred reading is taken when it reads, else
// the other one. The text is tokenized once: the word's reading is made
// from the name's (first_word_apart), asking and writing nothing, and the
// first word's readings are added to `readings`. Messages are
// written as by tokl and SentenceParser::parse; a grammar limit reached by
// a reading throws as parse does when no reading reads.
SentenceRead read_sentence(int pos, std::string_view text, WordSource& dict,
                           SentenceReadings& readings, SentenceParser& parser,
                           core::OutputRouter& out);

// cla_sent, from clause to sentence: the sentence alternative of the same
// name with the same arguments.
sent cla_sent(const cla& c);
// cla_sent, from sentence to clause; nullopt for n, c(..) and b(..).
std::optional<cla> cla_sent(const sent& x);

// make_senttype: the mood "e" when `rest` is exactly "!", else "n".
symbol make_senttype(TokSpan rest);

}  // namespace velmor::grammar
