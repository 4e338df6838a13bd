// A short list holds the same items in the same order as a vector given the
// same edits, whether its items sit in its own room or on the heap, and
// across the move from one to the other; copies and moves leave both sides
// whole. Both for items that own memory and for plain ones, which are
// copied as bytes.
#include "platform_layer/core/inline_vec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmor {
namespace {

// Strings long enough to live on the heap themselves, so that an item
// copied as bytes, moved twice or never ended shows; and plain items that
// fill their whole room, so that one copied short or out of place shows.
struct Plain {
  std::uint64_t a, b;
  friend bool operator==(const Plain&, const Plain&) = default;
};
template <class T>
T item(int k);
template <>
std::string item<std::string>(int k) {
  return "item number " + std::to_string(k) + " of the list under test";
}
template <>
Plain item<Plain>(int k) {
  return {static_cast<std::uint64_t>(k) * 0x9E3779B97F4A7C15ull, static_cast<std::uint64_t>(k) + 1};
}

template <class T>
class InlineVecTest : public ::testing::Test {};
using ItemTypes = ::testing::Types<std::string, Plain>;
TYPED_TEST_SUITE(InlineVecTest, ItemTypes);

template <class List>
void fill(List& xs, int n) {
  using T = typename List::value_type;
  for (int k = 0; k < n; ++k) xs.push_back(item<T>(k));
}

template <class T>
std::vector<T> items_of(const InlineVec<T, 2>& xs) {
  return {xs.begin(), xs.end()};
}

TYPED_TEST(InlineVecTest, EditsGiveTheItemsAVectorWouldHold) {
  using T = TypeParam;
  using Short = InlineVec<T, 2>;
  using Model = std::vector<T>;
  struct Case {
    const char* what;
    int filled;
    std::function<void(Short&)> edit;
    std::function<void(Model&)> model;
  };
  const std::vector<Case> cases = {
      {"push within the room", 2, [](Short&) {}, [](Model&) {}},
      {"push past the room", 5, [](Short&) {}, [](Model&) {}},
      {"insert in front, growing", 2, [](Short& x) { x.insert(x.begin(), item<T>(9)); },
       [](Model& x) { x.insert(x.begin(), item<T>(9)); }},
      {"insert an item of its own in front", 2, [](Short& x) { x.insert(x.begin(), x[1]); },
       [](Model& x) { x.insert(x.begin(), T(x[1])); }},
      {"push an item of its own, growing", 2, [](Short& x) { x.push_back(x[0]); },
       [](Model& x) { x.push_back(T(x[0])); }},
      {"insert a range in the middle", 3,
       [](Short& x) {
         const Model more = {item<T>(7), item<T>(8)};
         x.insert(x.begin() + 1, more.begin(), more.end());
       },
       [](Model& x) { x.insert(x.begin() + 1, {item<T>(7), item<T>(8)}); }},
      {"erase the first", 4, [](Short& x) { x.erase(x.begin()); },
       [](Model& x) { x.erase(x.begin()); }},
      {"emplace after clear", 4, [](Short& x) {
         x.clear();
         x.emplace_back(item<T>(5));
       },
       [](Model& x) {
         x.clear();
         x.emplace_back(item<T>(5));
       }},
      {"assign a list", 4, [](Short& x) { x = {item<T>(3)}; }, [](Model& x) { x = {item<T>(3)}; }},
      {"copy another list's items in", 1,
       [](Short& x) {
         Short other;
         fill(other, 3);
         x.insert(x.end(), other.begin(), other.end());
       },
       [](Model& x) {
         Model other;
         fill(other, 3);
         x.insert(x.end(), other.begin(), other.end());
       }},
  };
  for (const Case& c : cases) {
    Short xs;
    Model model;
    fill(xs, c.filled);
    fill(model, c.filled);
    c.edit(xs);
    c.model(model);
    EXPECT_EQ(items_of(xs), model) << c.what;
    EXPECT_EQ(Model(xs.rbegin(), xs.rend()), Model(model.rbegin(), model.rend()))
        << c.what;
  }
}

TYPED_TEST(InlineVecTest, CopiesAndMovesLeaveBothSidesWhole) {
  using Short = InlineVec<TypeParam, 2>;
  for (int n : {0, 1, 2, 3, 6}) {
    Short xs;
    fill(xs, n);
    const auto model = items_of(xs);

    Short copy = xs;
    EXPECT_EQ(items_of(copy), model) << n;
    EXPECT_TRUE(copy == xs) << n;

    Short moved = std::move(xs);
    EXPECT_EQ(items_of(moved), model) << n;
    EXPECT_TRUE(xs.empty()) << n;  // NOLINT: a moved-from list is empty and usable
    fill(xs, 3);
    EXPECT_EQ(xs.size(), 3u) << n;

    // Assigned over a list of the other kind (in its room, on the heap).
    Short other;
    fill(other, n < 3 ? 5 : 1);
    other = moved;
    EXPECT_EQ(items_of(other), model) << n;
    other = std::move(copy);
    EXPECT_EQ(items_of(other), model) << n;
    other = other;  // NOLINT: assigned to itself on purpose
    EXPECT_EQ(items_of(other), model) << n;
  }
}

}  // namespace
}  // namespace velmor
