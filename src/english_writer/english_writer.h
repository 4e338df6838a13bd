// The English writers: a sentence term, or one part of it, written back as
// English text. The writers print nothing: every entry appends its text to
// the text it is given and hands back the longer text, or appends it to a
// string the caller keeps (whose room then serves call after call); the
// caller decides where it goes (through core::OutputRouter) and strips or
// keeps the leading blank that every word is written with.
//
// A writer commits to the first rule that writes its term and fails (gives
// nullopt) on a form that no rule writes; the failure carries no message.
// The two writing flags (a wh-question is being written; a modal verb was
// put before the subject) live for one call of an entry point only: every
// entry starts without them and leaves none behind, also when it fails or
// throws.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "grammar/forms.h"
#include "grammar/sentence_term.h"
#include "grammar/sterm.h"
#include "grammar/term_box.h"
#include "platform_layer/core/inline_vec.h"
#include "term_conversion/conversion.h"

namespace velmor::english {

// One sentence part of any kind (the sentence-term conversion's).
using sentterm = conv::sentterm;

// The phrase that the term-to-text built-in has made of a tagged term
// ("sp", "np", "np1", "pp", "vp", "vp1", "do", "am", "a1", "io", "pr", "d",
// in this order) or of a word.
using TextPart =
    std::variant<grammar::subjp, grammar::nounp, grammar::nounp1, grammar::predp, grammar::verbp,
                 grammar::verbp1, grammar::dirobj, grammar::adv_m, grammar::adv_m1,
                 grammar::indirobj, grammar::prepp1, grammar::determ, grammar::words1>;

// What a word's text needs beyond the term: the values of declared
// variables (the dialogue's open blocks) and of expression words (the
// inference engine).
class WordValues {
 public:
  virtual ~WordValues() = default;
  // The text of the declared variable `name`: the open blocks newest first,
  // then the top level. nullopt when none holds a value; the word is then
  // written as its name.
  virtual std::optional<std::string> proc_var(const std::string& name) = 0;
  // The value of the expression of an expression word, evaluated under an
  // empty binding list; nullopt when it cannot be converted or evaluated
  // (the word is written "_Expression"). Throws core::RuntimeError with
  // code 1040 when the value stays unbound.
  virtual std::optional<double> eval(const grammar::sterm& exp) = 0;
};

// No declared variables and no evaluator: a variable word is written as
// its name and an expression word as "_Expression".
class NoWordValues final : public WordValues {
 public:
  std::optional<std::string> proc_var(const std::string&) override { return std::nullopt; }
  std::optional<double> eval(const grammar::sterm&) override { return std::nullopt; }
};

// Placeholders shown for a sentence that has no English text of its own.
inline constexpr std::string_view kRulePlaceholder = " <Rule>";
inline constexpr std::string_view kCompoundPlaceholder = " <Compound sentence>";
inline constexpr std::string_view kConditionPlaceholder = " <Condition>";
inline constexpr std::string_view kSentencePlaceholder = " <Sentence>";

class Writer;

// The proper names that append_sent wrote a sentence with, each with where
// its text stands in the text written, and whether nothing else of that
// text hangs on more than the sentence's terms (no forms looked up, no
// values of words, no parts written from copies): a sentence that differs
// from it in the texts of those names alone is then written by writing
// them anew in their places (EnglishWriter::rewrite_names).
class WrittenNames {
 private:
  friend class Writer;
  friend class EnglishWriter;
  struct Span {
    std::span<const std::string> names;
    std::size_t begin;
    std::size_t end;
    bool changed;
  };
  // An answer names a few: kept without an allocation.
  InlineVec<Span, 4> spans_;
  bool whole_ = false;
};

// The writers of one program instance. They keep no state between calls;
// `forms` gives the forms of "be" and "do" (the open dictionary) and
// `values` the values of variable and expression words. Both must outlive
// the writer.
class EnglishWriter {
 public:
  EnglishWriter(grammar::FormSource& forms, WordValues& values) : forms_(forms), values_(values) {}
  EnglishWriter(const EnglishWriter&) = delete;
  EnglishWriter& operator=(const EnglishWriter&) = delete;

  // write_sent: `in` followed by the text of a whole sentence (statement,
  // order, question, call, command, assignment, the logical expression
  // "true", and the placeholders of rules and compounds). nullopt for the
  // empty sentence n and for any form no writer writes.
  std::optional<std::string> write_sent(const grammar::sent& s, std::string_view in = {});
  // append_sent: write_sent's text appended to `out`. False where write_sent
  // gives nullopt; `out` is then as it was, and so it is when a writer
  // throws.
  bool append_sent(const grammar::sent& s, std::string& out);
  // The same, noting in `names` the proper names the sentence is written
  // with.
  bool append_sent(const grammar::sent& s, std::string& out, WrittenNames& names);
  // `out`, holding the text that append_sent wrote with `names`, made the
  // text of that sentence after the texts `changed` (strings of its terms)
  // alone were given new values: the names that hold them written anew in
  // their places. False, with `out` as it was, when a text is no noted
  // name's or the text hangs on more than the sentence's terms.
  bool rewrite_names(std::string& out, WrittenNames& names, std::span<std::string* const> changed) const;

  // write_sentterm: `in` followed by the text of one sentence part, with no
  // end mark (a whole sentence as write_sent writes it).
  std::optional<std::string> write_sentterm(const sentterm& part, std::string_view in = {});
  // append_sentterm: the same appended to `out`, as append_sent does.
  bool append_sentterm(const sentterm& part, std::string& out);

  // write_nounp1: `in` followed by one simple noun phrase; `modal` is 1 for
  // the object of "can", "may" or "must", else 0.
  std::optional<std::string> write_nounp1(int modal, const grammar::nounp1& np,
                                          std::string_view in = {});

  // The text of a sentence as a listing or a trace shows it: write_sent's
  // text, or, for a sentence that has none, a placeholder
  // (kConditionPlaceholder for a logical expression, kSentencePlaceholder
  // otherwise), so that no sentence is skipped without a trace.
  std::string sentence_text(const grammar::sent& s, std::string_view in = {});

  // The term-to-text built-in, from the generic term the engine's term
  // converts to: a compound tagged "sp", "np", "np1", "pp", "vp", "vp1",
  // "do", "am", "a1", "io", "pr" or "d" (compared exactly) is converted to
  // that part and written; any other term is read as a word. The text less
  // its first character (the leading blank); nullopt when the term is no
  // such part or word, or its text is empty.
  std::optional<std::string> to_str(const grammar::sterm& term);

  // The writing half of to_str, for a part already converted.
  std::optional<std::string> to_str(const TextPart& part);

 private:
  grammar::FormSource& forms_;
  WordValues& values_;
};

}  // namespace velmor::english
