// A short list holds the same items in the same order as a vector given the
// same edits, whether its items sit in its own room or on the heap, and
// across the move from one to the other; copies and moves leave both sides
// whole.
#include "platform_layer/core/inline_vec.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velmor {
namespace {

// Strings long enough to live on the heap themselves, so that an item
// copied as bytes, moved twice or never ended shows.
std::string item(int k) { return "item number " + std::to_string(k) + " of the list under test"; }

using Short = InlineVec<std::string, 2>;

template <class List>
void fill(List& xs, int n) {
  for (int k = 0; k < n; ++k) xs.push_back(item(k));
}

std::vector<std::string> items_of(const Short& xs) { return {xs.begin(), xs.end()}; }

TEST(InlineVec, EditsGiveTheItemsAVectorWouldHold) {
  struct Case {
    const char* what;
    int filled;
    std::function<void(Short&)> edit;
    std::function<void(std::vector<std::string>&)> model;
  };
  const std::vector<Case> cases = {
      {"push within the room", 2, [](Short&) {}, [](std::vector<std::string>&) {}},
      {"push past the room", 5, [](Short&) {}, [](std::vector<std::string>&) {}},
      {"insert in front, growing", 2, [](Short& x) { x.insert(x.begin(), item(9)); },
       [](std::vector<std::string>& x) { x.insert(x.begin(), item(9)); }},
      {"insert an item of its own in front", 2, [](Short& x) { x.insert(x.begin(), x[1]); },
       [](std::vector<std::string>& x) { x.insert(x.begin(), std::string(x[1])); }},
      {"push an item of its own, growing", 2, [](Short& x) { x.push_back(x[0]); },
       [](std::vector<std::string>& x) { x.push_back(std::string(x[0])); }},
      {"insert a range in the middle", 3,
       [](Short& x) {
         const std::vector<std::string> more = {item(7), item(8)};
         x.insert(x.begin() + 1, more.begin(), more.end());
       },
       [](std::vector<std::string>& x) { x.insert(x.begin() + 1, {item(7), item(8)}); }},
      {"erase the first", 4, [](Short& x) { x.erase(x.begin()); },
       [](std::vector<std::string>& x) { x.erase(x.begin()); }},
      {"emplace after clear", 4, [](Short& x) {
         x.clear();
         x.emplace_back(item(5));
       },
       [](std::vector<std::string>& x) {
         x.clear();
         x.emplace_back(item(5));
       }},
      {"assign a list", 4, [](Short& x) { x = {item(3)}; }, [](std::vector<std::string>& x) { x = {item(3)}; }},
  };
  for (const Case& c : cases) {
    Short xs;
    std::vector<std::string> model;
    fill(xs, c.filled);
    fill(model, c.filled);
    c.edit(xs);
    c.model(model);
    EXPECT_EQ(items_of(xs), model) << c.what;
    EXPECT_EQ(std::vector<std::string>(xs.rbegin(), xs.rend()), std::vector<std::string>(model.rbegin(), model.rend()))
        << c.what;
  }
}

TEST(InlineVec, CopiesAndMovesLeaveBothSidesWhole) {
  for (int n : {0, 1, 2, 3, 6}) {
    Short xs;
    fill(xs, n);
    const std::vector<std::string> model = items_of(xs);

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
