/*
 * Turns a rule and a text into the notation of its first full reading, so that tables of cases can
 * be checked as plain strings. Each case gets a bench of its own: the facts are loaded if wanted,
 * the text is tokenized, and the chosen rule runs until a reading covers the whole text. No token,
 * fact or step count of the bench is therefore carried from one case to the next.
 */
#include "grammar/phrase_rule_cases.h"

#include <gtest/gtest.h>

namespace velmor::grammar::testing {

void set_semantics(Semantics& s) {
  s.add(means{"in", "place"});
  s.add(means{"at", "time"});
  s.add(means{"to", "direction"});
  s.add(means{"quickly", "manner"});
  s.add(means{"often", "manner"});
  s.add(means{"yesterday", "time"});
  s.add(is0{"noon", "time"});
}

std::string read_whole(Rule rule, const char* text, bool with_semantics) {
  PhraseBench b;
  if (with_semantics) set_semantics(b.semantics);
  b.read(text);
  // A tokenizer failure is reported without stopping, so the rule still runs on whatever tokens
  // there are. A "-" in a table thus stands for a text that tokenizes but that the rule cannot
  // cover.
  EXPECT_TRUE(b.ok) << text;
  auto& g = b.grammar;
  switch (rule) {
    case Rule::nounp:
      return whole<nounp>([&](TokSpan t, PhraseCont<nounp> k) { return g.s_nounp(0, t, k); }, b.all());
    case Rule::nounp_modal:
      // The 1 lets a bare infinitive count as a noun phrase: "swim" reads here, while the same
      // text under the 0 above gives "-".
      return whole<nounp>([&](TokSpan t, PhraseCont<nounp> k) { return g.s_nounp(1, t, k); }, b.all());
    case Rule::nounp_subject:
      return whole<nounp>([&](TokSpan t, PhraseCont<nounp> k) { return g.s_nounp_s(t, k); }, b.all());
    case Rule::predp:
      return whole<predp>([&](TokSpan t, PhraseCont<predp> k) { return g.s_predp(t, k); }, b.all());
    case Rule::subjp:
      return whole<subjp>([&](TokSpan t, PhraseCont<subjp> k) { return g.s_subjp(t, k); }, b.all());
  }
  // Reached only by a value outside the enumerators, since every case returns; "?" differs from
  // the "-" of a text with no reading.
  return "?";
}

void run_table(const std::vector<RuleCase>& cases, bool with_semantics) {
  for (const auto& c : cases)
    EXPECT_EQ(read_whole(c.rule, c.text, with_semantics), c.phrase) << c.text;
}

}  // namespace velmor::grammar::testing
