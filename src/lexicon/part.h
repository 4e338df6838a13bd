// The part of speech of a dictionary entry and the readings of a word.
#pragma once

#include <string>
#include <vector>

namespace velmor::lexicon {

// The alternatives of a part, in their fixed order.
enum class PartKind { v, n, adj, art, pro, adv, pre, c, pt, unknown };

// One element of an anomaly list: Code*256 + FormNo.
//   code 0: form FormNo does not exist;
//   code 1: form FormNo is irregular, its text is a stored record;
//   code 2 with FormNo 0 (value 512): double the final consonant.
using AnomalyList = std::vector<int>;

// A part of speech. Verbs, nouns, adjectives and adverbs carry an anomaly
// list; articles and pronouns carry a text (the article's text, the
// pronoun's group); the others carry nothing.
struct Part {
  PartKind kind = PartKind::unknown;
  AnomalyList anomalies;  // v, n, adj, adv
  std::string text;       // art, pro

  static Part verb(AnomalyList a = {}) { return {PartKind::v, std::move(a), {}}; }
  static Part noun(AnomalyList a = {}) { return {PartKind::n, std::move(a), {}}; }
  static Part adjective(AnomalyList a = {}) { return {PartKind::adj, std::move(a), {}}; }
  static Part adverb(AnomalyList a = {}) { return {PartKind::adv, std::move(a), {}}; }
  static Part article(std::string t) { return {PartKind::art, {}, std::move(t)}; }
  static Part pronoun(std::string group) { return {PartKind::pro, {}, std::move(group)}; }
  static Part simple(PartKind k) { return {k, {}, {}}; }  // pre, c, pt, unknown

  friend bool operator==(const Part&, const Part&) = default;
};

// One reading of a surface word: its base, part and form number. An unknown
// word has the one reading (Word, unknown, 0).
struct Reading {
  std::string base;
  Part part;
  int form_no = 0;

  friend bool operator==(const Reading&, const Reading&) = default;
};

}  // namespace velmor::lexicon
