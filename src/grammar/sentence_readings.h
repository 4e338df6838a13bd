// The reading cache of the sentence being read (the sentence_readings
// store): every dictionary reading of its words, in lookup order.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/part.h"

namespace velmor::grammar {

// tw(Word, Base, Part, FormNo): one reading of a word token. Word is the
// token lower-cased; a word the dictionary does not know has the reading
// (Word, Word, unknown, 0).
struct Tw {
  std::string word;
  std::string base;
  lexicon::Part part;
  int form_no = 0;
  friend bool operator==(const Tw&, const Tw&) = default;
};

// w_an(Word, FormNo, Form): a form typed in the add-word dialogue.
struct WAn {
  std::string word;
  int form_no = 0;
  std::string form;
  friend bool operator==(const WAn&, const WAn&) = default;
};

// The store. The dialogue session owns one; the tokenizer fills it, the word
// tests read it. Repeated words give repeated facts; readings are never
// merged. Enumeration is in the order of adding. Beside the facts the store
// keeps each word's distinct readings, so that a word test looks at the
// readings of its own word only, however long the sentence.
class SentenceReadings {
 public:
  SentenceReadings() = default;
  SentenceReadings(const SentenceReadings&) = delete;
  SentenceReadings& operator=(const SentenceReadings&) = delete;
  SentenceReadings(SentenceReadings&&) = default;
  SentenceReadings& operator=(SentenceReadings&&) = default;

  // tw facts.
  void add_tw(Tw fact) {
    auto it = by_word_.find(fact.word);
    if (it == by_word_.end()) it = by_word_.emplace(fact.word, std::vector<Tw>{}).first;
    if (std::find(it->second.begin(), it->second.end(), fact) == it->second.end())
      it->second.push_back(fact);
    tw_.push_back(std::move(fact));
  }
  void clear_tw() {
    tw_.clear();
    by_word_.clear();
  }
  const std::vector<Tw>& tw() const { return tw_; }

  // The distinct tw facts of `word`, in the order in which each was first
  // added; empty for a word without one. The first of them that passes a
  // test is the first fact of tw() for `word` that passes it.
  std::span<const Tw> readings_of(std::string_view word) const {
    auto it = by_word_.find(word);
    if (it == by_word_.end()) return {};
    return it->second;
  }

  // tverb(Base): the base of the tensed verb last read.
  void add_tverb(std::string base) { tverb_.push_back(std::move(base)); }
  void clear_tverb() { tverb_.clear(); }
  const std::vector<std::string>& tverb() const { return tverb_; }

  // w_an facts.
  void add_w_an(WAn fact) { w_an_.push_back(std::move(fact)); }
  void clear_w_an() { w_an_.clear(); }
  const std::vector<WAn>& w_an() const { return w_an_; }

 private:
  std::vector<Tw> tw_;
  std::map<std::string, std::vector<Tw>, std::less<>> by_word_;
  std::vector<std::string> tverb_;
  std::vector<WAn> w_an_;
};

}  // namespace velmor::grammar
