// The reading cache of the sentence being read (the sentence_readings
// store): every dictionary reading of its words, in lookup order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    const auto at = static_cast<std::uint32_t>(tw_.size());
    auto it = by_word_.lower_bound(fact.word);
    if (it == by_word_.end() || it->first != fact.word) {
      by_word_.emplace_hint(it, fact.word, Chain{at, at});
      next_.push_back(kEnd);
    } else if (!distinct_has(it->second.first, fact)) {
      next_[it->second.last] = at;
      it->second.last = at;
      next_.push_back(kEnd);
    } else {
      next_.push_back(kRepeated);
    }
    tw_.push_back(std::move(fact));
  }
  void clear_tw() {
    tw_.clear();
    next_.clear();
    by_word_.clear();
  }
  const std::vector<Tw>& tw() const { return tw_; }

  class Distinct;
  // The distinct tw facts of `word`, in the order in which each was first
  // added; empty for a word without one. The first of them that passes a
  // test is the first fact of tw() for `word` that passes it.
  Distinct readings_of(std::string_view word) const;

  // tverb(Base): the base of the tensed verb last read.
  void add_tverb(std::string base) { tverb_.push_back(std::move(base)); }
  void clear_tverb() { tverb_.clear(); }
  const std::vector<std::string>& tverb() const { return tverb_; }

  // w_an facts.
  void add_w_an(WAn fact) { w_an_.push_back(std::move(fact)); }
  void clear_w_an() { w_an_.clear(); }
  const std::vector<WAn>& w_an() const { return w_an_; }

 private:
  // A word's distinct facts are chained through next_: next_[k] is the
  // place in tw_ of the distinct fact after tw_[k] of the same word, kEnd
  // after its last one, kRepeated when tw_[k] repeats an earlier fact.
  // by_word_ holds each word's first and last distinct fact. The facts are
  // kept once, in tw_, whatever the number of words.
  static constexpr std::uint32_t kEnd = 0xFFFFFFFF;
  static constexpr std::uint32_t kRepeated = 0xFFFFFFFE;
  struct Chain {
    std::uint32_t first, last;
  };
  bool distinct_has(std::uint32_t k, const Tw& fact) const {
    for (; k != kEnd; k = next_[k])
      if (tw_[k] == fact) return true;
    return false;
  }

  std::vector<Tw> tw_;
  std::vector<std::uint32_t> next_;
  std::map<std::string, Chain, std::less<>> by_word_;
  std::vector<std::string> tverb_;
  std::vector<WAn> w_an_;
};

// The distinct facts of one word, walked along their chain.
class SentenceReadings::Distinct {
 public:
  class iterator {
   public:
    using value_type = Tw;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const SentenceReadings* r, std::uint32_t k) : r_(r), k_(k) {}
    const Tw& operator*() const { return r_->tw_[k_]; }
    const Tw* operator->() const { return &r_->tw_[k_]; }
    iterator& operator++() {
      k_ = r_->next_[k_];
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++*this;
      return was;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.k_ == b.k_; }

   private:
    const SentenceReadings* r_ = nullptr;
    std::uint32_t k_ = kEnd;
  };

  Distinct(const SentenceReadings* r, std::uint32_t first) : r_(r), first_(first) {}
  iterator begin() const { return {r_, first_}; }
  iterator end() const { return {r_, kEnd}; }
  bool empty() const { return first_ == kEnd; }

 private:
  const SentenceReadings* r_;
  std::uint32_t first_;
};

inline SentenceReadings::Distinct SentenceReadings::readings_of(std::string_view word) const {
  auto it = by_word_.find(word);
  return Distinct(this, it == by_word_.end() ? kEnd : it->second.first);
}

}  // namespace velmor::grammar
