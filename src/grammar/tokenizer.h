// The tokenizer: cuts the text of one sentence into tokens while it caches
// every dictionary reading of its words, and reports scan errors.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/sentence_readings.h"
#include "grammar/tokens.h"
#include "lexicon/part.h"
#include "platform_layer/core/function_ref.h"
#include "platform_layer/core/output.h"

namespace velmor::grammar {

// What the tokenizer needs of the dictionary and of the add-word dialogue.
class WordSource {
 public:
  virtual ~WordSource() = default;
  // Every reading of `lower_word` in the dictionary's order; empty when the
  // dictionary does not know the word. The list stays valid until the next
  // call of the source.
  virtual const std::vector<lexicon::Reading>& lookup(std::string_view lower_word) = 0;
  // The add-word dialogue for `as_typed`. True when the user added the word
  // (the tokenizer then looks it up again), false when the user refused.
  virtual bool add_word(std::string_view as_typed) = 0;
  // Whether `lower_word` is a proper name of the dictionary's names list
  // (read_sentence asks it of a capitalised first word).
  virtual bool is_name(std::string_view lower_word) = 0;
};

// ---- The next-token step ----------------------------------------------------

// White space: blank, tab, line feed, vertical tab, form feed, carriage
// return and the character 26.
inline bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 26;
}
// Letters: ASCII letters and every byte of a non-ASCII character (so that a
// UTF-8 word stays whole).
inline bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

// One front token: the bytes [begin, end) of the text.
struct FrontToken {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Skips white space from `from` and cuts one token: a number (digits; a real
// when "." or e/E follows with a digit or "-" and a digit), a name (a letter,
// then letters, digits and "_"), or any other single character. nullopt when
// only white space is left.
std::optional<FrontToken> next_token(std::string_view text, std::size_t from);

// ---- Strings ----------------------------------------------------------------

struct ScannedString {
  std::string str;        // the content with its escapes removed
  std::size_t close = 0;  // index of the closing quote in the text scanned
  int escapes = 0;        // backslashes removed
};

// Reads a quoted string whose opening quote has been taken off: `text` is
// what follows it. The closing quote is the first `quote` not directly
// preceded by a backslash; each backslash is dropped and the character after
// it kept unchanged. nullopt when there is no closing quote.
std::optional<ScannedString> scan_str(char quote, std::string_view text);

// The 0-based index of the first `c` in `text` plus `start`; nullopt when
// there is none.
std::optional<std::size_t> search_ch(char c, std::string_view text, std::size_t start);

// ---- tokl ---------------------------------------------------------------------

// Scan-error messages, written on a new line of the current output.
inline constexpr std::string_view kQuotesNotClosed = "   Quotation marks not closed.";
// A faulty call: the kind, then what was wrong in it, as in
// "Syntax error in function #to_str: \"+\" cannot stand among its arguments, ...".
inline constexpr std::string_view kFunctionSyntax = "Syntax error in function";
inline constexpr std::string_view kPredicateSyntax = "Syntax error in predicate";
inline constexpr std::string_view kVariableSyntax = "Syntax error in variable: @name";
inline constexpr std::string_view kStrayCharacter = "   Unknown character: ";
// A number above the largest real; the message shows the number's first
// digits.
inline constexpr std::string_view kNumberTooLarge = "   Number too large: ";
inline constexpr std::string_view kUnknownWord = ">> Unknown word: ";

struct TokenizeResult {
  enum class Status {
    ok,          // tokens holds the whole sentence
    scan_error,  // a malformed construct; error_offset says where
    refused,     // the user refused to add an unknown word
  };
  Status status = Status::ok;
  toklist tokens;            // the tokens read (all of them when ok)
  std::vector<int> offsets;  // offsets[k]: bytes of the sentence before tokens[k]
  // For scan_error: the offset (as the tokens' offsets count) of the token
  // that opened the faulty construct. The caller moves the text cursor to
  // the sentence's start plus this offset and stops the run (edit_flag); it
  // does the same, without moving the cursor, after a refusal.
  int error_offset = 0;

  bool ok() const { return status == Status::ok; }
};

// Tokenizes `text`, the sentence without its leading white space; `pos` is
// the number of characters removed from its front, so that offsets count
// from the start of the sentence.
//
// Every word token is looked up once with `dict`, lower-cased, and each of
// its readings is added to `readings` as a tw fact in lookup order. A word
// the dictionary does not know is cached as (Word, Word, unknown, 0); then
// "\n>> Unknown word: " and the word as typed are written to `out` and
// `dict.add_word` runs; when the word was added it is looked up again (its
// new readings are cached after the unknown one), otherwise tokenizing ends
// with Status::refused. A scan error writes "\n" and its message to `out` and
// ends tokenizing with Status::scan_error. Nothing after a failure is read.
// The result depends only on the text and the dictionary.
TokenizeResult tokl(int pos, std::string_view text, WordSource& dict, SentenceReadings& readings,
                    core::OutputRouter& out);

// The tokens of the same sentence with its capitalised first word read as
// the dictionary word of its lower-case form (t(Word), or no for "not"):
// the capitalised words after it, which tokl read into one proper name with
// it, make a name of their own: the tokens tokl gives when that word is
// typed in lower case, with the offsets of `text`, made from `as_typed`
// alone. Nothing is asked, cached or written.
// REQUIRES: as_typed.ok(), and its first token is the proper name tokl made
// from the first word of `text` (at `pos`, as tokl was called).
TokenizeResult first_word_apart(const TokenizeResult& as_typed, int pos, std::string_view text);

// first_word_apart made in the tokens themselves: `as_typed` becomes what
// first_word_apart gives, and what was taken out of its name is kept, so
// that join_first_word can make the tokens as tokl gave them again.
// REQUIRES: as first_word_apart.
struct FirstWordSplit {
  bool alone = true;  // whether the name was the first word alone
  onetok name;        // then the name's token
  std::string first;  // else the first word, taken out of the name's words
};
FirstWordSplit split_first_word(TokenizeResult& as_typed, int pos, std::string_view text);
// Undoes split_first_word on the tokens it left.
void join_first_word(TokenizeResult& apart, FirstWordSplit&& split);

}  // namespace velmor::grammar
