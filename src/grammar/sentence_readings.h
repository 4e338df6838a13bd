// The reading cache of the sentence being read (the sentence_readings
// store): every dictionary reading of its words, in lookup order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/word_hash.h"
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
    chain(fact.word, fact.base, fact.part, fact.form_no);
    tw_.push_back(std::move(fact));
  }
  // The tw fact of the dictionary reading `r` of `word`, made in its place
  // in the store rather than built apart and moved in.
  void add_tw(const std::string& word, const lexicon::Reading& r) {
    chain(word, r.base, r.part, r.form_no);
    tw_.emplace_back(word, r.base, r.part, r.form_no);
  }
  void clear_tw() {
    tw_.clear();
    next_.clear();
    words_.clear();
    slots_.assign(kFirstSlots, kEnd);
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
  // words_ holds each word's first and last distinct fact, found through
  // slots_, an open-addressed table of places in words_ (kEnd: free) at
  // most half full. The facts are kept once, in tw_, and a sentence's
  // words cost no allocation once the store has held as many.
  static constexpr std::uint32_t kEnd = 0xFFFFFFFF;
  static constexpr std::uint32_t kRepeated = 0xFFFFFFFE;
  static constexpr std::size_t kFirstSlots = 16;  // a power of two
  struct Entry {
    std::string text;
    std::uint32_t first, last;
  };
  // Whether the chain from tw_[k], whose facts are all of one word, holds
  // the fact of that word with this base, part and form.
  bool distinct_has(std::uint32_t k, const std::string& base, const lexicon::Part& part,
                    int form_no) const {
    for (; k != kEnd; k = next_[k])
      if (tw_[k].form_no == form_no && tw_[k].base == base && tw_[k].part == part) return true;
    return false;
  }
  // Links the fact about to be added at the end of tw_ into its word's
  // chain, or marks it a repeat.
  void chain(const std::string& word, const std::string& base, const lexicon::Part& part,
             int form_no) {
    const auto at = static_cast<std::uint32_t>(tw_.size());
    if (slots_.empty()) start();
    const std::size_t slot = slot_of(word);
    if (slots_[slot] == kEnd) {
      slots_[slot] = static_cast<std::uint32_t>(words_.size());
      words_.push_back(Entry{word, at, at});
      next_.push_back(kEnd);
      if (words_.size() * 2 > slots_.size()) spread(slots_.size() * 2);
    } else if (Entry& w = words_[slots_[slot]]; !distinct_has(w.first, base, part, form_no)) {
      next_[w.last] = at;
      w.last = at;
      next_.push_back(kEnd);
    } else {
      next_.push_back(kRepeated);
    }
  }
  // A new store makes room for a sentence of a few words at once, so
  // that its first words grow none of its lists.
  void start() {
    slots_.assign(kFirstSlots, kEnd);
    words_.reserve(kFirstSlots / 2);
    tw_.reserve(kFirstSlots);
    next_.reserve(kFirstSlots);
  }
  // The slot that holds `word`, else the free slot where it would go.
  // REQUIRES: slots_ is not empty.
  std::size_t slot_of(std::string_view word) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = word_hash(word) & mask;; s = (s + 1) & mask)
      if (slots_[s] == kEnd || words_[slots_[s]].text == word) return s;
  }
  // Makes the table `size` slots wide and places every word again.
  void spread(std::size_t size) {
    slots_.assign(size, kEnd);
    for (std::size_t w = 0; w < words_.size(); ++w) slots_[slot_of(words_[w].text)] = static_cast<std::uint32_t>(w);
  }

  std::vector<Tw> tw_;
  std::vector<std::uint32_t> next_;
  std::vector<Entry> words_;
  std::vector<std::uint32_t> slots_;
  std::vector<std::string> tverb_;
  std::vector<WAn> w_an_;
};

// The distinct facts of one word, walked along their chain.
class SentenceReadings::Distinct {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Tw;
    using difference_type = std::ptrdiff_t;
    using pointer = const Tw*;
    using reference = const Tw&;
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
  if (slots_.empty()) return Distinct(this, kEnd);
  const std::uint32_t w = slots_[slot_of(word)];
  return Distinct(this, w == kEnd ? kEnd : words_[w].first);
}

}  // namespace velmor::grammar
