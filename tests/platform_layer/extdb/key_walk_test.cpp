// Key walks against a sorted-set model: random inserts, deletes, changes
// rolled back and group commits interleaved with the steps of several
// suspended walks, on trees with and without duplicates in a file database.
// Each step must yield the smallest entry after the one the walk yielded
// last, in (key, reference) order, in the tree as it stands.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform_layer/extdb/extdb.h"
#include "temp_dir.h"

namespace velmor::extdb {
namespace {

using Entry = std::pair<std::string, std::uint32_t>;  // key, ref

struct ModelWalk {
  std::string from;
  std::optional<Entry> last;
  bool ended = false;
};

std::optional<Entry> model_next(const std::set<Entry>& tree, const ModelWalk& w) {
  auto it = w.last ? tree.upper_bound(*w.last) : tree.lower_bound({w.from, 0});
  if (it == tree.end()) return std::nullopt;
  return *it;
}

class KeyWalks : public ::testing::TestWithParam<bool> {};

TEST_P(KeyWalks, MatchTheSortedSetModelUnderRandomChanges) {
  const bool duplicates = GetParam();
  testing::TempDir dir;
  Registry reg;
  Database& db = reg.create("kb", Place::in_file, dir.file("walks.db"));
  db.set_grouping(true);
  const TreeHandle t = db.create_tree("words", 8, 4, duplicates);
  // A second tree whose changes the walks of the first must survive.
  const TreeHandle other = db.create_tree("other", 8, 4, true);
  const char* const keys[] = {"a", "b", "bb", "c", "d"};
  std::mt19937 rng(duplicates ? 1226 : 2612);
  std::set<Entry> model;
  std::vector<std::unique_ptr<KeyWalk>> walks;
  std::vector<ModelWalk> expected;
  std::uint32_t next_ref = 1;
  const auto has_key = [&](const std::string& k) {
    for (const Entry& e : model)
      if (e.first == k) return true;
    return false;
  };
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(rng() % 12);
    const std::string key = keys[rng() % 5];
    if (op < 4) {  // insert; a tree without duplicates takes a free key only
      if (!duplicates && has_key(key)) continue;
      const Entry e{key, next_ref++};
      db.key_insert(t, e.first, Ref(e.second));
      model.insert(e);
    } else if (op < 6 && !model.empty()) {  // delete
      auto it = model.begin();
      std::advance(it, rng() % model.size());
      db.key_delete(t, it->first, Ref(it->second));
      model.erase(it);
    } else if (op == 6) {  // a change that fails: its insert is rolled back
      if (!duplicates && has_key(key)) continue;
      EXPECT_THROW(db.atomically([&] {
        db.key_insert(t, key, Ref(next_ref++));
        throw std::runtime_error("undone");
      }),
                   std::runtime_error);
    } else if (op == 7) {  // another tree changes; then the group commits
      db.key_insert(other, key, Ref(next_ref++));
      db.commit_group();
    } else if (op == 8 || walks.empty()) {  // start a walk
      walks.push_back(std::make_unique<KeyWalk>(db.key_walk(t, key)));
      expected.push_back({key, std::nullopt, false});
    } else {  // step one of the suspended walks
      const std::size_t i = rng() % walks.size();
      if (expected[i].ended) continue;
      const auto want = model_next(model, expected[i]);
      const KeyRef* got = walks[i]->next();
      ASSERT_EQ(got != nullptr, want.has_value()) << "step " << step;
      if (!want) {
        expected[i].ended = true;
        EXPECT_EQ(walks[i]->next(), nullptr) << "an ended walk stays ended";
        continue;
      }
      ASSERT_EQ(got->key, want->first) << "step " << step;
      ASSERT_EQ(got->ref.value(), want->second) << "step " << step;
      expected[i].last = want;
    }
  }
  walks.clear();
  db.set_grouping(false);
}

INSTANTIATE_TEST_SUITE_P(BothTreeKinds, KeyWalks, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithDuplicates" : "Unique"; });

TEST(KeyWalk, AWalkStandingOnAnEntryLetsChangesAndCommitsThrough) {
  testing::TempDir dir;
  const std::string file = dir.file("open.db");
  {
    Registry reg;
    Database& db = reg.create("kb", Place::in_file, file);
    const TreeHandle t = db.create_tree("words", 8, 4, false);
    for (std::uint32_t i = 1; i <= 3; ++i) db.key_insert(t, "k" + std::to_string(i), Ref(i));
    KeyWalk walk = db.key_walk(t, "");
    ASSERT_NE(walk.next(), nullptr);
    // Changes committed one by one while the walk holds its statement.
    db.key_insert(t, "k4", Ref(4));
    db.atomically([&] { db.key_delete(t, "k2", Ref(2)); });
    std::vector<std::string> rest;
    for (const KeyRef* at = walk.next(); at; at = walk.next()) rest.push_back(at->key);
    EXPECT_EQ(rest, (std::vector<std::string>{"k3", "k4"}));
  }
  // Every change reached the file.
  Registry reg;
  Database& db = reg.open("kb", Place::in_file, file);
  std::vector<std::string> all;
  KeyWalk walk = db.key_walk(db.open_tree("words"), "");
  for (const KeyRef* at = walk.next(); at; at = walk.next()) all.push_back(at->key);
  EXPECT_EQ(all, (std::vector<std::string>{"k1", "k3", "k4"}));
}

}  // namespace
}  // namespace velmor::extdb
