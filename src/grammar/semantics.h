// The semantics store: the word equivalences the user states (is0, is, eq0,
// eq, means), read by the word tests and the inference engine.
#pragma once

#include <string>
#include <vector>

#include "grammar/sterm.h"

namespace velmor::grammar {

// A fact between two words: is0(Word, Kind), eq0(Word1, Word2), means(Word, Kind).
struct WordPair {
  std::string first;
  std::string second;
  friend bool operator==(const WordPair&, const WordPair&) = default;
};

// A fact between two phrases: is(X, Y), eq(X, Y).
struct TermPair {
  sterm first;
  sterm second;
  friend bool operator==(const TermPair&, const TermPair&) = default;
};

// The five fact kinds in their declaration order. Each kind is enumerated in
// the order of adding; add_front puts a fact before all others of its kind.
// The dialogue subsystem owns the instance.
class Semantics {
 public:
  Semantics() = default;
  Semantics(const Semantics&) = delete;
  Semantics& operator=(const Semantics&) = delete;

  void add_is0(std::string word, std::string kind) { is0_.push_back({std::move(word), std::move(kind)}); }
  void add_is(sterm x, sterm y) { is_.push_back({std::move(x), std::move(y)}); }
  void add_eq0(std::string a, std::string b) { eq0_.push_back({std::move(a), std::move(b)}); }
  void add_eq(sterm x, sterm y) { eq_.push_back({std::move(x), std::move(y)}); }
  void add_means(std::string word, std::string kind) {
    means_.push_back({std::move(word), std::move(kind)});
  }

  const std::vector<WordPair>& is0() const { return is0_; }
  const std::vector<TermPair>& is() const { return is_; }
  const std::vector<WordPair>& eq0() const { return eq0_; }
  const std::vector<TermPair>& eq() const { return eq_; }
  const std::vector<WordPair>& means() const { return means_; }

  std::vector<WordPair>& is0() { return is0_; }
  std::vector<TermPair>& is() { return is_; }
  std::vector<WordPair>& eq0() { return eq0_; }
  std::vector<TermPair>& eq() { return eq_; }
  std::vector<WordPair>& means() { return means_; }

  // Removes every fact (end of the program, Load semantics).
  void clear() {
    is0_.clear();
    is_.clear();
    eq0_.clear();
    eq_.clear();
    means_.clear();
  }

 private:
  std::vector<WordPair> is0_;
  std::vector<TermPair> is_;
  std::vector<WordPair> eq0_;
  std::vector<TermPair> eq_;
  std::vector<WordPair> means_;
};

}  // namespace velmor::grammar
