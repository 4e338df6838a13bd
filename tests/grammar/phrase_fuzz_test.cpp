// Random and hostile inputs through the tokenizer and the phrase rules: no
// crash, no hang, every depth level given back.
#include <chrono>
#include <random>

#include <gtest/gtest.h>

#include "grammar/phrase_fixture.h"

namespace velmor::grammar::testing {
namespace {

// Reads every phrase kind from the front of the tokens; a parse that passes
// a bound fails with its error, which is the expected end of hostile input.
void read_all(PhraseBench& b) {
  auto& g = b.grammar;
  auto reject = [](TokSpan, const auto&) { return false; };
  try {
    g.reset_steps();
    g.basic_clause(b.all(), [](TokSpan, const sent::s&) { return false; });
    g.reset_steps();
    g.s_nounp(1, b.all(), reject);
    g.reset_steps();
    g.s_predp(b.all(), reject);
    g.reset_steps();
    g.s_adv_m(b.all(), reject);
  } catch (const DepthLimitError&) {
  } catch (const PhraseStepsError&) {
  }
  EXPECT_EQ(b.budget.depth(), 0);
}

TEST(PhraseFuzz, RandomAndHostileInputsEndInTime) {
  const std::vector<std::string> pieces = {
      "the", "a", "dog", "dogs", "cat", "man", "who", "that", "which", "is", "was", "will",
      "can", "does", "do", "not", "nt", "tu", "swim", "swimming", "eaten", "likes", "gives",
      "to", "in", "at", "of", "by", "with", "and", "or", "but", ",", "|", "(", ")", "because",
      "as", "soon", "so", "here", "quickly", "often", "big", "red", "3", "2.5", "+", "-", "*",
      "\"s\"", "@X", "@npA", "@np1A", "@spA", "@ppA", "@doA", "@ioA", "@io1A", "@detA",
      "@det1A", "@ammA", "@advmA", "@advm1A", "\"t\"", "John", "there", "any", "like", "if",
      "when", "whether", "he", "him", "me", "it", "ill", "house", "garden", "noon", "!", "."};
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 30);
  const auto start = std::chrono::steady_clock::now();
  PhraseBench b;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int n = length(rng);
    for (int i = 0; i < n; ++i) text += pieces[pick(rng)] + " ";
    b.read(text);
    read_all(b);
  }
  // Deep and long inputs of every nesting kind.
  auto repeat = [](const std::string& part, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += part;
    return out;
  };
  for (const char* part :
       {"(", "@np1A(", "@advm1A(\"t\" at ", "not ", "the man who ", "dog , ", "big and ",
        "because he ", "that ", "swimming ", "tu ", "the roof of ", "will ", "is "}) {
    b.read(repeat(part, 2000) + "dog");
    read_all(b);
  }
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 120.0);
}

}  // namespace
}  // namespace velmor::grammar::testing
