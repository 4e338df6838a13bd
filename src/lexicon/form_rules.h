// English form generation: letter classes, the numbered forms of nouns,
// verbs, adjectives and adverbs with their anomaly lists, the forms of "be",
// reverse morphology and the names of the forms.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexicon/part.h"
#include "platform_layer/core/function_ref.h"

namespace velmor::lexicon {

// The exact anomaly list of "be": forms 2 to 9 irregular, in this order.
// Only with this list does "be" have its nine fixed forms.
inline const AnomalyList kBeAnomalies = {258, 259, 260, 261, 262, 263, 264, 265};

// The consonant and vowel letters of the spelling rules, as read from
// "alphab.dic". A letter is a one-byte string compared exactly: upper and
// lower case differ, and a letter listed in neither class passes neither
// test.
class LetterClasses {
 public:
  void add_consonant(std::string letter) { add(consonants_, consonant_bytes_, std::move(letter)); }
  void add_vowel(std::string letter) { add(vowels_, vowel_bytes_, std::move(letter)); }
  void clear() {
    consonants_.clear();
    vowels_.clear();
    consonant_bytes_.fill(0);
    vowel_bytes_.fill(0);
  }
  bool empty() const { return consonants_.empty() && vowels_.empty(); }

  // How many facts list the letter (0: the test fails). A letter listed
  // twice counts twice.
  int consonant(std::string_view letter) const { return count(consonants_, consonant_bytes_, letter); }
  int vowel(std::string_view letter) const { return count(vowels_, vowel_bytes_, letter); }

  bool is_consonant(char c) const { return consonant_bytes_[static_cast<unsigned char>(c)] > 0; }
  bool is_vowel(char c) const { return vowel_bytes_[static_cast<unsigned char>(c)] > 0; }

  // Adds the facts of an "alphab.dic" text: lines consonant("b") and
  // vowel("a"); blank lines are skipped. Throws std::runtime_error naming
  // `name` and the line for any other line.
  void read_facts(std::string_view text, const std::string& name);

  // The usual English classes: a, e, i, o, u vowels, the other 21 letters
  // consonants ("y" among them).
  static LetterClasses english();

 private:
  // How many facts list each one-byte letter, kept beside the facts, so
  // that the spelling rules test a letter with one look instead of a walk
  // of the list; a fact of several bytes is counted by the walk.
  using ByteCounts = std::array<int, 256>;
  static void add(std::vector<std::string>& facts, ByteCounts& bytes, std::string letter);
  static int count(const std::vector<std::string>& facts, const ByteCounts& bytes, std::string_view letter);

  std::vector<std::string> consonants_;
  std::vector<std::string> vowels_;
  ByteCounts consonant_bytes_{};
  ByteCounts vowel_bytes_{};
};

// One decoded anomaly element an(Code, FormNo).
struct An {
  int code = 0;
  int form_no = 0;
  friend bool operator==(const An&, const An&) = default;
};

// Where the irregular forms come from: the first record a(Base, Part,
// FormNo, Form) filed under Base whose Base equals `base`, whose part has
// the kind `kind` (its list not compared) and whose FormNo is `form_no`.
// Gives nothing when there is none (the rule then applies).
class IrregularForms {
 public:
  virtual ~IrregularForms() = default;
  virtual std::optional<std::string> irregular_form(const std::string& base, PartKind kind,
                                                    int form_no) = 0;
};

// The numbered-form generator. Holds the working facts an(Code, FormNo) of
// the latest call, which stay in place until the next call.
class FormRules {
 public:
  // `letters` and `irregular` must outlive this object; `irregular` may be
  // null (no dictionary: every irregular marker falls back to the rule).
  FormRules(const LetterClasses& letters, IrregularForms* irregular)
      : letters_(letters), irregular_(irregular) {}
  FormRules(const FormRules&) = delete;
  FormRules& operator=(const FormRules&) = delete;

  void set_irregular_source(IrregularForms* irregular) { irregular_ = irregular; }

  // Enumerating mode: calls k(FormNo, Word) for every existing form of
  // `base` under `part`, in increasing form number. Returns true as soon as
  // k returns true; false when the forms ran out.
  bool check_forms(const std::string& base, const Part& part,
                   FunctionRef<bool(int, const std::string&)> k);

  // Form-number mode: the one form numbered `form_no`, or nothing when the
  // part has no such form (out of range, marked absent, "be" with another
  // list, unknown).
  std::optional<std::string> check_form(const std::string& base, const Part& part, int form_no);

  // All forms as (FormNo, Word) pairs, in check_forms order.
  std::vector<std::pair<int, std::string>> all_forms(const std::string& base, const Part& part);

  // The working facts, in order.
  const std::vector<An>& an() const { return an_; }
  // get_an: appends an(X div 256, X mod 256) for each element, in order.
  void get_an(const AnomalyList& list);
  void clear_an() { an_.clear(); }

 private:
  bool has_an(int code, int form_no) const;
  bool has_doubling() const;
  int del_an(int form_no);
  void restore_an(int code, int form_no);

  // Generators of one form, given the decoded facts; nothing when absent.
  std::optional<std::string> numbered(const std::string& base, PartKind kind, int k);
  std::optional<std::string> rule_form(const std::string& base, PartKind kind, int k);
  std::optional<std::string> v_4form(const std::string& base);
  // REQUIRES: the facts of the part are decoded. Every form (only_form 0)
  // or the one numbered only_form.
  bool run(const std::string& base, const Part& part, int only_form,
           FunctionRef<bool(int, const std::string&)> k);

  std::string past_stem(const std::string& base) const;  // check_lett_v / check_lett_adj
  std::string ing_stem(const std::string& base) const;   // check1_lett_v
  std::string noun_plural(const std::string& base) const;
  std::string person_3(const std::string& base) const;
  bool before_is_consonant(const std::string& s) const;
  bool before_is_vowel(const std::string& s) const;

  const LetterClasses& letters_;
  IrregularForms* irregular_;
  std::vector<An> an_;
};

// The highest form number of a part kind: v 5 (9 for "be"), n 2, adj and
// adv 3, art/pro/pre/c/pt 1, unknown 0.
int highest_form(PartKind kind, bool be);

// The forms of "be": form 1 to 9 ("be", "was", "being", "been", "is", "am",
// "are", "was", "were"); nothing for any other number.
std::optional<std::string> be_form(int form_no);

// The name of a numbered form (restore_chars): "v_chars(past_indefinite)",
// "n_chars(plural)", "adj_chars(initial)", ..., or "n" (no name) for form 1
// of art/pro/pre/c/pt and form 0 of any part. Nothing for a combination
// outside the table (verb forms 6 to 9 of any word but "be", unknown with
// form 1, numbers out of range).
std::optional<std::string> restore_chars(const Part& part, int form_no, const std::string& base);
// The same name in words a user reads: "infinitive", "past", "present
// participle", "plural", "comparative", ...; "" where restore_chars gives
// "n" (no name); nothing where restore_chars gives nothing.
std::optional<std::string> form_name(const Part& part, int form_no, const std::string& base);
// The forms of `word` as the user reads them, one line each: first the word
// and its part of speech ("stop" + `gap` + "verb, last consonant doubled"),
// then "2  stopped  past" for every numbered form.
std::vector<std::string> form_lines(const std::string& word, const Part& part,
                                    const std::vector<std::pair<int, std::string>>& forms,
                                    std::string_view gap = "  ");

// One candidate of reverse morphology: a base, a kind (n, v, adj, adv) and
// a form number.
struct Candidate {
  std::string base;
  PartKind kind = PartKind::unknown;
  int form_no = 0;
  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// rmorpho: calls k once for every candidate, in the fixed order of the
// reverse rules (es-noun, s-noun, ed-verb 2 then 4, ing-verb, es-verb,
// s-verb, er-adj, est-adj, er-adv, est-adv). Returns true as soon as k
// returns true.
bool rmorpho(std::string_view word, const LetterClasses& letters,
             FunctionRef<bool(const Candidate&)> k);

// eq_parts: both verbs, nouns, adjectives or adverbs (lists not compared),
// or equal parts of the other kinds.
bool eq_parts(const Part& a, const Part& b);

}  // namespace velmor::lexicon
