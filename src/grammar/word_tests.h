// The word-class tests: what one word or token of the sentence can be. They
// read only the reading cache of the sentence (tw facts, in lookup order)
// and give at most one answer: the first alternative that succeeds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "grammar/sentence_readings.h"
#include "grammar/sentence_term.h"
#include "grammar/tokens.h"

namespace velmor::grammar {

using Word = words1::w;

// ---- Reading tests: a word text gives the word term of its first reading
// of the kind named, w(Text, Base, Part, Form); nullopt when there is none.
std::optional<Word> is_verb(const SentenceReadings& r, std::string_view text);
std::optional<Word> is_adv(const SentenceReadings& r, std::string_view text);
std::optional<Word> is_adj(const SentenceReadings& r, std::string_view text);
std::optional<Word> is_rel(const SentenceReadings& r, std::string_view text);   // pro("rel")
std::optional<Word> is_prep(const SentenceReadings& r, std::string_view text);  // pre
std::optional<Word> is_do(const SentenceReadings& r, std::string_view text);    // verb, base "do"
std::optional<Word> is_be(const SentenceReadings& r, std::string_view text);    // verb, base "be"
// Verb with base "have", else verb with base "be".
std::optional<Word> is_have_be(const SentenceReadings& r, std::string_view text);
// pro("int") with base "who", else "what".
std::optional<Word> is_who_what(const SentenceReadings& r, std::string_view text);
// pro("int") with base "what", else "whom".
std::optional<Word> is_what_whom(const SentenceReadings& r, std::string_view text);
// Any part with base "many", else "much".
std::optional<Word> is_many_much(const SentenceReadings& r, std::string_view text);

// Whether the word has an article reading.
bool can_be_art(const SentenceReadings& r, std::string_view text);
// Whether is_rel, is_prep, is_do, is_be, is_who_what, is_what_whom,
// is_many_much give a word term, the form number of the word term is_verb
// gives, and whether that term's base is a modal (is_modal_q), found
// without making the term.
bool can_be_rel(const SentenceReadings& r, std::string_view text);
bool can_be_prep(const SentenceReadings& r, std::string_view text);
bool can_be_do(const SentenceReadings& r, std::string_view text);
bool can_be_be(const SentenceReadings& r, std::string_view text);
bool can_be_who_what(const SentenceReadings& r, std::string_view text);
bool can_be_what_whom(const SentenceReadings& r, std::string_view text);
bool can_be_many_much(const SentenceReadings& r, std::string_view text);
std::optional<int> verb_form(const SentenceReadings& r, std::string_view text);
bool is_modal_verb(const SentenceReadings& r, std::string_view text);

// Word-given modes: `w` is a verb word with base "be" (for is_have_be_word:
// "have", else "be") and the cache holds a reading of its surface with that
// base, an equal part and the same form number.
bool is_be_word(const SentenceReadings& r, const words1& w);
bool is_have_be_word(const SentenceReadings& r, const words1& w);

// ---- Token tests: a token gives its word term. A word token tries only the
// word alternatives; i, r, s, p, v (and fun where allowed) give their words1
// namesakes; every other token fails.
// Determiner word: adjective; i; r; s; p; v; noun; pro("demo"); pronoun
// passing may_be_det; verb reading in form 3 or 4.
std::optional<words1> is_det(const SentenceReadings& r, const onetok& tok);
// Head noun in object position: noun; pronoun passing may_be_obj; s; p; v; fun.
std::optional<words1> is_noun(const SentenceReadings& r, const onetok& tok);
// Head noun in subject position: noun; pronoun passing may_be_subj; s; p; v.
std::optional<words1> is_noun_s(const SentenceReadings& r, const onetok& tok);
// Either position: noun; may_be_obj; may_be_subj; s; p; v; fun.
std::optional<words1> is_noun_so(const SentenceReadings& r, const onetok& tok);
// Whether is_noun_so gives a word term, found without making it.
bool can_be_noun(const SentenceReadings& r, const onetok& tok);

// ---- Flag and value tests.
std::optional<int> is_participle(int form);  // 3 gives 1, 4 gives 2
int is_modal(std::string_view base);         // 1 for can, may, must
int is_modal_q(std::string_view base);       // 1 for can, may, must, ought
int is_have_be1(std::string_view base);      // 1 for have, be
bool is_and(std::string_view conj);          // "", "but", "and"
std::optional<std::string> is_indef(const words1& w);  // base of a pro("indef") word
bool is_compar(std::string_view text);                 // =, >, >=, <, <=

// A list separator: comma gives ("", ""), and ("and", "and"), but ("but",
// "and"), or ("or", "or").
struct Separator {
  std::string text;
  std::string kind;
  friend bool operator==(const Separator&, const Separator&) = default;
};
std::optional<Separator> is_separator(const onetok& tok);

// ---- Command names.
bool is_command(std::string_view word);
bool is_command1(std::string_view words);  // two words joined by one blank
bool simple_comm_arg(std::string_view command, const onetok& tok);
bool simple_comm_arg1(std::string_view command);

// ---- Closed pronoun lists, tested on the base of a pronoun reading.
bool may_be_det(std::string_view base);
bool may_be_noun(std::string_view base);
bool may_be_obj(std::string_view base);   // object case of a personal pronoun, or may_be_noun
bool may_be_subj(std::string_view base);  // subject case of a personal pronoun, or may_be_noun

}  // namespace velmor::grammar
