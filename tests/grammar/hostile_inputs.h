// Hostile sentences for the grammar: random runs of words and signs that
// the rules must try and refuse, and very deep or very long nestings of
// every kind. The same inputs feed the fuzz test (which counts steps) and
// the parse benchmark (which times them).
#pragma once

#include <random>
#include <string>
#include <vector>

namespace velmor::grammar::testing {

// `rounds` random texts of 0 to 30 pieces, from a fixed seed.
inline std::vector<std::string> random_texts(int rounds) {
  static const char* const kPieces[] = {
      "the", "a", "dog", "dogs", "cat", "man", "who", "that", "which", "is", "was", "will",
      "can", "does", "do", "not", "nt", "tu", "swim", "swimming", "eaten", "likes", "gives",
      "to", "in", "at", "of", "by", "with", "and", "or", "but", ",", "|", "(", ")", "because",
      "as", "soon", "so", "here", "quickly", "often", "big", "red", "3", "2.5", "+", "-", "*",
      "\"s\"", "@X", "@npA", "@np1A", "@spA", "@ppA", "@doA", "@ioA", "@io1A", "@detA",
      "@det1A", "@ammA", "@advmA", "@advm1A", "\"t\"", "John", "there", "any", "like", "if",
      "when", "whether", "he", "him", "me", "it", "ill", "house", "garden", "noon", "!", "."};
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 30);
  std::vector<std::string> out;
  for (int round = 0; round < rounds; ++round) {
    std::string text;
    int n = length(rng);
    for (int i = 0; i < n; ++i) text += std::string(kPieces[pick(rng)]) + " ";
    out.push_back(std::move(text));
  }
  return out;
}

// Each nesting kind repeated `times` times in front of "dog".
inline std::vector<std::string> deep_texts(int times) {
  std::vector<std::string> out;
  for (const char* part :
       {"(", "@np1A(", "@advm1A(\"t\" at ", "not ", "the man who ", "dog , ", "big and ",
        "because he ", "that ", "swimming ", "tu ", "the roof of ", "will ", "is "}) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    out.push_back(text + "dog");
  }
  return out;
}

}  // namespace velmor::grammar::testing
