// Tests of the text form of references.
#include <gtest/gtest.h>

#include "platform_layer/extdb/extdb.h"

namespace velmor::extdb {
namespace {

// Pins the text form of references both ways: boundary values are written and read back, then
// looser spellings are accepted and malformed ones yield nullopt.
TEST(RefText, WritesUpperCaseHexWithoutLeadingZeros) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "~0"}, {1, "~1"}, {0x1A, "~1A"}, {0x10000, "~10000"}, {0xFFFFFFFF, "~FFFFFFFF"}};
  for (auto [value, text] : cases) {
    EXPECT_EQ(ref_to_text(Ref(value)), text);
    EXPECT_EQ(text_to_ref(text), Ref(value));
  }
}

TEST(RefText, ReadsEitherCaseAndRefusesAnythingElse) {
  EXPECT_EQ(text_to_ref("~abCD"), Ref(0xABCD));
  EXPECT_EQ(text_to_ref("~00000001"), Ref(1));
  // "~123456789" has nine hex digits, one more than 32 bits hold; spaces and signs must fail too.
  for (const char* bad : {"", "~", "1A", "~1G", "~1A ", " ~1A", "~123456789", "~-1"}) {
    EXPECT_EQ(text_to_ref(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace velmor::extdb
