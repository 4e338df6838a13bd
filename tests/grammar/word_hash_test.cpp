// Tests of the word hash of the tables of words and texts: equal words hash
// alike wherever their bytes stand, and every byte of a word counts.
#include <gtest/gtest.h>

#include <string>

#include "grammar/word_hash.h"

namespace velmor::grammar {
namespace {

// Words of every length up to well past two groups of eight bytes, each
// read from two buffers that differ around it, and each changed at every
// place in turn.
TEST(WordHashTest, EqualWordsAgreeAndEveryByteCounts) {
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string word;
    for (std::size_t i = 0; i < n; ++i) word += static_cast<char>('a' + (i * 7) % 26);
    const std::string left = "xx" + word + "yy";
    const std::string right = "\xFF" + word + "\x01\x02\x03";
    const std::size_t h = word_hash(word);
    EXPECT_EQ(word_hash(std::string_view(left).substr(2, n)), h) << n;
    EXPECT_EQ(word_hash(std::string_view(right).substr(1, n)), h) << n;
    for (std::size_t i = 0; i < n; ++i) {
      std::string changed = word;
      changed[i] = static_cast<char>(changed[i] ^ 0x20);
      EXPECT_NE(word_hash(changed), h) << n << " at " << i;
    }
    if (n > 0) {
      EXPECT_NE(word_hash(std::string_view(word).substr(0, n - 1)), h) << n;
    }
  }
}

}  // namespace
}  // namespace velmor::grammar
