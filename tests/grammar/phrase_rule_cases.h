// The phrase rules' tests: the words they are written with, and one rule
// read over a whole text.
#pragma once

#include <string>
#include <vector>

#include "grammar/phrase_fixture.h"

namespace velmor::grammar::testing {

// The words used in the tests, in the notation.
inline constexpr const char* kDog = R"(n(n,w("dog","dog",n([]),1),n))";
inline constexpr const char* kCat = R"(n(n,w("cat","cat",n([]),1),n))";
inline constexpr const char* kBird = R"(n(n,w("bird","bird",n([]),1),n))";
inline constexpr const char* kHe = R"(s(n(ml(0,ll("",n(n,w("he","he",pro("pers"),1),n),n)))))";

// The semantics the rules are read with: a few means and is0 facts.
void set_semantics(Semantics& s);

enum class Rule { nounp, nounp_modal, nounp_subject, predp, subjp };

// The first reading of the whole text (its rest ends the clause), or "-".
std::string read_whole(Rule rule, const char* text, bool with_semantics = true);

struct RuleCase {
  Rule rule;
  const char* text;
  std::string phrase;  // "-" when no reading covers the text
};

// Expects read_whole of every case to give its phrase.
void run_table(const std::vector<RuleCase>& cases, bool with_semantics = true);

}  // namespace velmor::grammar::testing
