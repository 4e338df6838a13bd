// A tiny dictionary for the grammar tests: word -> readings, with a scripted
// add-word dialogue.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "grammar/tokenizer.h"
#include "lexicon/part.h"

namespace velmor::grammar::testing {

using lexicon::Part;
using lexicon::PartKind;
using lexicon::Reading;

class FixtureWords : public WordSource {
 public:
  FixtureWords();

  const std::vector<Reading>& lookup(std::string_view lower_word) override {
    ++lookups[std::string(lower_word)];
    auto it = words.find(std::string(lower_word));
    return it == words.end() ? none_ : it->second;
  }
  bool add_word(std::string_view as_typed) override {
    asked.emplace_back(as_typed);
    return on_unknown ? on_unknown(std::string(as_typed), *this) : false;
  }

  bool is_name(std::string_view lower_word) override { return names.contains(std::string(lower_word)); }

  std::map<std::string, std::vector<Reading>> words;
  std::set<std::string> names;  // the proper names of the names list
  std::map<std::string, int> lookups;
  std::vector<std::string> asked;
  // The scripted dialogue: may add to `words`; returns whether it added.
  std::function<bool(const std::string&, FixtureWords&)> on_unknown;

 private:
  const std::vector<Reading> none_;
};

}  // namespace velmor::grammar::testing
