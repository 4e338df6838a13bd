// The generated sentence corpus of the benchmarks: a few thousand sentences
// of every kind (statements, orders, the general and the fourteen special
// questions, commands, assignments, logical expressions, compounds and a few
// unreadable ones), tokenized once with the started starter dictionary.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "grammar/parse.h"
#include "grammar/tokenizer.h"
#include "starter_words.h"

namespace velmor::bench {

using velmor::grammar::Semantics;
using velmor::grammar::SentenceReadings;
using velmor::grammar::toklist;

// The sentence patterns; {N} {M} names, {n} {o} nouns, {s} a plural noun,
// {v} a verb's infinitive, {t} its third person, {p} its past, {i} a number.
inline const char* const kPatterns[] = {
    "{N} {t} the {n}.",
    "{N} {t} {M} and the {n}.",
    "the {n} is on the {o}.",
    "{N} {p} the {n} in the {o} yesterday.",
    "{N} does not {v} the {n}.",
    "{v} the {n}!",
    "there is a {n} on the {o}.",
    "does {N} {v} the {n}?",
    "is there a {n} on the {o}?",
    "can {N} {v} the {n}?",
    "will {N} {v} the {n}?",
    "have you any {s}?",
    "who {p} the {n}?",
    "what {n} is on the {o}?",
    "how many {s} are on the {o}?",
    "what does {N} do?",
    "what will {N} do?",
    "what did {N} {v}?",
    "what {n} did {N} {v}?",
    "how many {s} did {N} {v}?",
    "to whom did {N} give the {n}?",
    "whom did {N} give the {n} to?",
    "to what {n} did {N} give the {o}?",
    "how does {N} {v} the {n}?",
    "when did {N} {v} the {n}?",
    "where is the {n}?",
    "remember: {N} {t} the {n}.",
    "run: work.",
    "@X := @Y + {i}.",
    "@X > {i} and @Y < 5.",
    "{N} is a {n} if {N} {t} the {o}; {M} {t} the {n}.",
    "{N} {t} the {n}; {M} {t} the {o}.",
    "{N} works so as to {v} a {n}.",
    "{N} {t} the the {n}.",
};

// Long sentences: lists, many clauses, and lists that end unreadably, which
// make every shorter reading be tried.
inline const char* const kLongSentences[] = {
    "John likes Mary, Ann, Bob, Peter, the book, the table, the letter, the house, the garden, "
    "the car, the door, the window, the apple and the box.",
    "John likes Mary, Ann, Bob, Peter, the book, the table, the letter, the house, the garden, "
    "the car, the door, the window, the apple and the the.",
    "John likes the big, red book of the house on the table, in the garden, by the door, with "
    "the window and near the car.",
    "John likes Mary; Ann likes Bob; Peter likes the book; Mary likes the table; Bob likes the "
    "letter; Ann likes the house; John likes the garden.",
    "John likes Mary if Ann likes Bob; Peter likes the book; Mary likes the table; Bob likes the "
    "letter; Ann likes the house.",
    "John knows that Mary knows that Ann knows that Bob knows that Peter likes the book.",
    "does John like Mary and Ann and Bob and Peter and the book and the table and the letter and "
    "the the?",
    "what did John give to Mary, Ann, Bob, Peter, the book, the table, the letter, the house and "
    "the the?",
};

struct Verb {
  const char *inf, *third, *past;
};
inline const Verb kVerbs[] = {{"like", "likes", "liked"}, {"see", "sees", "saw"},
                       {"buy", "buys", "bought"},  {"sell", "sells", "sold"},
                       {"read", "reads", "read"},  {"find", "finds", "found"},
                       {"open", "opens", "opened"}, {"want", "wants", "wanted"}};
inline const char* const kNouns[] = {"book", "table", "letter", "house", "garden",
                              "car",  "door",  "window", "apple", "box"};
inline const char* const kPlurals[] = {"books", "tables", "letters", "houses", "cars", "apples"};
inline const char* const kNames[] = {"John", "Mary", "Ann", "Bob", "Peter"};

inline std::string fill(const std::string& pattern, std::size_t k) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '{' || i + 2 >= pattern.size()) {
      out += pattern[i];
      continue;
    }
    const char slot = pattern[i + 1];
    i += 2;
    const Verb& v = kVerbs[k % std::size(kVerbs)];
    switch (slot) {
      case 'N': out += kNames[k % std::size(kNames)]; break;
      case 'M': out += kNames[(k + 2) % std::size(kNames)]; break;
      case 'n': out += kNouns[k % std::size(kNouns)]; break;
      case 'o': out += kNouns[(k / 3 + 1) % std::size(kNouns)]; break;
      case 's': out += kPlurals[k % std::size(kPlurals)]; break;
      case 'v': out += v.inf; break;
      case 't': out += v.third; break;
      case 'p': out += v.past; break;
      case 'i': out += std::to_string(k % 97); break;
      default: out += slot;
    }
  }
  return out;
}

// One tokenized sentence with its own reading cache.
struct Prepared {
  std::string text;
  SentenceReadings readings;
  toklist tokens;
};

struct Corpus {
  StarterWords words;
  Semantics semantics;
  std::vector<std::unique_ptr<Prepared>> sentences;
  std::size_t unknown = 0;  // sentences with a word the dictionary lacks

  // `per_pattern` sentences of each pattern, then the long sentences.
  explicit Corpus(std::size_t per_pattern = 100) {
    for (const char* pattern : kPatterns) {
      for (std::size_t k = 0; k < per_pattern; ++k) {
        add(fill(pattern, k));
      }
    }
    for (const char* text : kLongSentences) add(text);
  }

  void add(std::string text) {
    auto p = std::make_unique<Prepared>();
    p->text = std::move(text);
    velmor::core::OutputRouter discard;
    auto t = velmor::grammar::tokl(0, p->text, words, p->readings, discard);
    if (!t.ok()) {
      ++unknown;
      return;
    }
    p->tokens = std::move(t.tokens);
    sentences.push_back(std::move(p));
  }
};

}  // namespace velmor::bench
