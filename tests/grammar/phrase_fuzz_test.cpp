// Random and hostile inputs through the tokenizer and the phrase rules: no
// crash, every reading ends by its step bound (counted, not timed), every
// depth level given back.
#include <gtest/gtest.h>

#include "grammar/hostile_inputs.h"
#include "grammar/phrase_fixture.h"

namespace velmor::grammar::testing {
namespace {

// Reads every phrase kind from the front of the tokens, each with a fresh
// step budget; a parse that passes a bound fails with its error, which is
// the expected end of hostile input. Checks that no reading took a step
// past its bound and that the depth is given back; returns the most steps
// one reading took.
long read_all(PhraseBench& b) {
  auto& g = b.grammar;
  auto reject = [](TokSpan, const auto&) { return false; };
  long most = 0;
  auto bounded = [&](auto&& read) {
    g.reset_steps();
    try {
      read();
    } catch (const DepthLimitError&) {
    } catch (const PhraseStepsError&) {
      EXPECT_EQ(g.steps(), kMaxPhraseSteps + 1);  // thrown at the first step past the bound
    }
    EXPECT_LE(g.steps(), kMaxPhraseSteps + 1);
    EXPECT_EQ(b.budget.depth(), 0);
    most = std::max(most, g.steps());
  };
  bounded([&] { g.basic_clause(b.all(), [](TokSpan, const sent::s&) { return false; }); });
  bounded([&] { g.s_nounp(1, b.all(), reject); });
  bounded([&] { g.s_predp(b.all(), reject); });
  bounded([&] { g.s_adv_m(b.all(), reject); });
  return most;
}

TEST(PhraseFuzz, RandomAndHostileInputsEndByTheirStepBound) {
  PhraseBench b;
  for (const std::string& text : random_texts(3000)) {
    b.read(text);
    read_all(b);
  }
  for (const std::string& text : deep_texts(2000)) {
    b.read(text);
    read_all(b);
  }
}

}  // namespace
}  // namespace velmor::grammar::testing
