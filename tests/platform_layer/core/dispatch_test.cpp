// The dispatch tables: the first entry with the key gives the handler, a
// key in no entry gives none, and a repeated key is found before it hides
// an entry.
#include "platform_layer/core/dispatch.h"

#include <gtest/gtest.h>

#include <string_view>

namespace velmor::core {
namespace {

int one() { return 1; }
int two() { return 2; }
int three() { return 3; }

using Handler = int (*)();
constexpr Entry<std::string_view, Handler> kTable[] = {{"a", one}, {"b", two}, {"a", three}};
constexpr Entry<std::string_view, Handler> kUnique[] = {{"a", one}, {"b", two}};

static_assert(find_handler(kTable, "a") == &one);
static_assert(find_handler(kTable, std::string_view("b")) == &two);
static_assert(find_handler(kTable, "c") == nullptr);
static_assert(!keys_unique(kTable));
static_assert(keys_unique(kUnique));

TEST(Dispatch, TheFirstEntryWithTheKeyAnswers) {
  EXPECT_EQ(find_handler(kTable, "a")(), 1);
  EXPECT_EQ(find_handler(kUnique, "b")(), 2);
  EXPECT_EQ(find_handler(kUnique, ""), nullptr);
}

}  // namespace
}  // namespace velmor::core
