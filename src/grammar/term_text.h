// Word and term text conversions: the text of a word for tests, index keys
// and answers, proper names, numbers of argument lists, the or-flag of a
// list and the content of an adverbial.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "grammar/sentence_term.h"
#include "grammar/sterm.h"
#include "platform_layer/core/function_ref.h"

namespace velmor::grammar {

// The text of a word: w gives its base, s/v/f their text, p its name by
// prop_str; n, n1, i, r, e, fun, pred and no have none.
std::optional<std::string> word_str(const words1& w);
// As word_str, with n and n1 giving the empty text.
std::optional<std::string> word_str1(const words1& w);

// The words of a stored proper name (last word first) in reading order, each
// with its first letter upper-cased: [SMITH, JOHN] gives "JOHN SMITH",
// [smith, john] "John Smith". nullopt for an empty list.
std::optional<std::string> prop_str(std::span<const std::string> names);
// Appends the text prop_str gives `names` to `out`, with no string made for
// it; false, with nothing appended, for an empty list.
bool append_prop_str(std::string& out, std::span<const std::string> names);
// A word's first letter upper-cased where it is a plain ASCII one, and
// whether a word's first letter is of one byte.
inline char upper_first(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline bool first_of_one_byte(const std::string& word) {
  return word.size() < 2 || (static_cast<unsigned char>(word[1]) & 0xC0) != 0x80;
}

// write_prop_str of a name of several words, or of one whose first letter
// is of more than one byte.
bool write_prop_words(std::string& out, std::size_t at, std::size_t old, std::span<const std::string> names);
// The text prop_str gives `names` written over the `old` characters of
// `out` from `at` (REQUIRES: they lie in `out`), what follows moved along;
// false, with `out` as it was, for an empty list. Inline where a name is
// written anew: most are of one word whose first letter is of one byte,
// written as the text it replaces.
inline bool write_prop_str(std::string& out, std::size_t at, std::size_t old, std::span<const std::string> names) {
  if (names.size() == 1) {
    const std::string& word = names[0];
    if (first_of_one_byte(word)) {
      if (word.size() == old) std::char_traits<char>::copy(out.data() + at, word.data(), old);
      else out.replace(at, old, word);
      if (!word.empty()) out[at] = upper_first(out[at]);
      return true;
    }
  }
  return write_prop_words(out, at, old, names);
}

// A string between double quotes as the tokenizer reads it back: a quote
// or a backslash inside gets a backslash before it. (A string that ends in a
// backslash cannot be read back: the tokenizer takes its closing quote for
// an escaped one.)
std::string string_literal(std::string_view text);

// A real number as every text of the program writes it (core::format_real:
// 2.0 gives "2", 1234567890.0 "1.23456789E+09").
std::string real_str(double x);

// What wform_str needs of the dialogue and the inference engine.
struct WformContext {
  bool write_q_flag = false;  // a question is being written
  // The text of a declared variable (chk_proc_var_str): nullopt gives the
  // variable's own name.
  FunctionRef<std::optional<std::string>(const std::string& name)> proc_var;
  // The value of an expression; nullopt when it cannot be converted or
  // evaluated. Throws core::RuntimeError with core::kFreeValueCode (the
  // run-time error 1040) when the value stays free.
  FunctionRef<std::optional<double>(const sterm& exp)> eval;
};

// The text of a word in an answer: w its surface; i and r as numbers; s in
// double quotes; f the empty text while a question is written, else its
// name (s as string_literal writes it, so that it reads back the same);
// v the declared value or the name; p by prop_str; e its value, or
// "_Expression" when it cannot be evaluated. n, n1, fun, pred, no: nullopt.
std::optional<std::string> wform_str(const words1& w, const WformContext& ctx);

// i(N) and r(X) as reals; every other term fails, and so does a list with
// such an element.
std::optional<double> to_re(const sterm& t);
std::optional<std::vector<double>> to_relist(const sterml& ts);

// The or-flag after one more separator: 1 when `flag` is 1 or `sep` is "or".
int set_sep_yesno(std::string_view sep, int flag);

// The content of an adverbial: a(Content, Type) gives Content, f(Name) the
// formal f(Name); fa and no fail.
std::optional<a_m> sel_am(const adv_m1& a);

}  // namespace velmor::grammar
