// The one case conversion: ASCII, Latin-1 and Cyrillic letters in UTF-8.
#include "platform_layer/core/text_case.h"

#include <gtest/gtest.h>

namespace velmor::core {
namespace {

TEST(TextCase, LowerAsciiLatin1AndCyrillic) {
  EXPECT_EQ(to_lower("WaLk"), "walk");
  EXPECT_EQ(to_lower("ÀÉÞ×"), "àéþ×");
  EXPECT_EQ(to_lower("СЛОВО Ёж"), "слово ёж");
  EXPECT_EQ(to_lower("дом"), "дом");
}

TEST(TextCase, UpperAndInitialCapital) {
  EXPECT_EQ(to_upper("john ёж àé"), "JOHN ЁЖ ÀÉ");
  EXPECT_TRUE(starts_upper("John"));
  EXPECT_TRUE(starts_upper("Ёлка"));
  EXPECT_TRUE(starts_upper("Émile"));
  EXPECT_FALSE(starts_upper("john"));
  EXPECT_FALSE(starts_upper("×"));
  EXPECT_FALSE(starts_upper(""));
}

}  // namespace
}  // namespace velmor::core
