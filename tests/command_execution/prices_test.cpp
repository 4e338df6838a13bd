// The budget and the price of an offer as the combination search reads
// them: the first "for" phrase with a number of dollars.
#include <gtest/gtest.h>

#include "command_execution/forecasts.h"
#include "support/answering_session.h"

namespace velmor {
namespace {

TEST(Prices, TheFirstForPhraseWithANumberOfDollars) {
  testing::AnsweringSession s;
  const struct {
    const char* sentence;
    std::optional<double> price;
  } cases[] = {
      {"Tom sells a book for 10 dollars.", 10.0},
      {"Tom sells a book for 1 dollar.", 1.0},
      {"Tom sells a book for 2.5 dollars.", 2.5},
      {"Combine a book and a pen for 20 dollars.", 20.0},
      {"Tom sells a book for 2 euros.", std::nullopt},
      {"Tom sells a book for dollars.", std::nullopt},
      {"Tom sells a book to 10 dollars.", std::nullopt},
      {"Tom sells a book.", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(exec::get_price(s.parse(c.sentence)), c.price) << c.sentence;
}

}  // namespace
}  // namespace velmor
