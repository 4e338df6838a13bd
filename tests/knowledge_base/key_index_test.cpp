// The index of a list by clause keys against a plain model of it: the
// positions each key was given, through builds, adds past the end and
// replaced positions, long enough that the index merges what it added
// many times over; and a walk over a key that goes on while positions are
// added finds them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "knowledge_base/clause_store.h"

namespace velmor::kb::testing {
namespace {

// A cursor of key `k`, not yet placed.
KeyIndex::Cursor cursor_of(Key k) { return KeyIndex::Cursor{k, 0, 0, nullptr, nullptr, 0}; }

constexpr std::uint32_t kNone = KeyIndex::kNone;
constexpr std::size_t kAll = ~std::size_t{0};

// A list of records and, beside its index, the positions each key was
// given since the last build: what the index must answer.
class IndexedList {
 public:
  RecordPtr record(std::vector<Key> keys, bool open) {
    auto r = std::make_shared<Record>(symbols_);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    r->keys = std::move(keys);
    r->open = open;
    return r;
  }
  void add(RecordPtr r) {
    const auto pos = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{r.get(), 0, true});
    index_.add(*r, pos);
    note(*r, pos);
    held_.push_back(std::move(r));
  }
  void replace(std::uint32_t pos, RecordPtr r) {
    index_.readd(*entries_[pos].rec, *r, pos);
    entries_[pos].rec = r.get();
    note(*r, pos);
    held_.push_back(std::move(r));
  }
  void build() {
    index_.build(entries_);
    model_.clear();
    for (std::uint32_t pos = 0; pos < entries_.size(); ++pos) note(*entries_[pos].rec, pos);
  }
  std::uint32_t size() const { return static_cast<std::uint32_t>(entries_.size()); }
  KeyIndex& index() { return index_; }
  // The first position of `k` at or past `from` by the model.
  std::uint32_t expected(Key k, std::uint32_t from) const {
    const auto it = model_.find(k);
    if (it == model_.end()) return kNone;
    const auto at = it->second.lower_bound(from);
    return at == it->second.end() ? kNone : *at;
  }
  std::size_t expected_count(Key k) const {
    const auto it = model_.find(k);
    return it == model_.end() ? 0 : it->second.size();
  }
  // Walks key `k` from position 0 through the index, every `stride`-th
  // position asked, against the model.
  ::testing::AssertionResult walks_as_modelled(Key k, std::uint32_t stride) const {
    KeyIndex::Cursor c = cursor_of(k);
    index_.place(c);
    for (std::uint32_t from = 0; from <= size(); from += stride) {
      const std::uint32_t got = index_.next(c, from);
      if (got != expected(k, from))
        return ::testing::AssertionFailure()
               << "key " << k << " from " << from << ": " << got << ", not " << expected(k, from);
    }
    return ::testing::AssertionSuccess();
  }

 private:
  void note(const Record& r, std::uint32_t pos) {
    for (Key k : r.keys) model_[k].insert(pos);
    if (r.open) model_[KeyIndex::kOpen].insert(pos);
  }
  Symbols symbols_;
  std::vector<RecordPtr> held_;
  std::vector<Entry> entries_;
  KeyIndex index_;
  std::map<Key, std::set<std::uint32_t>> model_;
};

std::vector<Key> some_keys(std::mt19937& rng) {
  // A few keys every record shares, and many that few records hold.
  std::vector<Key> keys{static_cast<Key>(rng() % 3)};
  const int more = static_cast<int>(rng() % 4);
  for (int j = 0; j < more; ++j) keys.push_back(3 + static_cast<Key>(rng() % 200));
  return keys;
}

TEST(KeyIndex, AddsPastTheEndAreFoundInOrderAndCountedExactly) {
  IndexedList list;
  std::mt19937 rng(7);
  for (int j = 0; j < 40; ++j) list.add(list.record(some_keys(rng), j % 5 == 0));
  list.build();
  // Enough adds for the tail to be merged into the array again and again.
  for (int j = 0; j < 20000; ++j) {
    list.add(list.record(some_keys(rng), j % 7 == 0));
    if (j % 2500 != 0) continue;
    for (Key k : {Key{0}, Key{5}, KeyIndex::kOpen}) ASSERT_TRUE(list.walks_as_modelled(k, 3));
  }
  for (Key k = 0; k < 203; ++k) {
    ASSERT_TRUE(list.walks_as_modelled(k, 1));
    KeyIndex::Cursor c = cursor_of(k);
    EXPECT_EQ(list.index().place(c), list.expected_count(k)) << "key " << k;
    EXPECT_EQ(list.index().count(&k, &k + 1, false, kAll), list.expected_count(k)) << "key " << k;
  }
  ASSERT_TRUE(list.walks_as_modelled(KeyIndex::kOpen, 1));
  EXPECT_EQ(list.index().stale(), 0u);
}

TEST(KeyIndex, ReplacedPositionsKeepTheirOldKeysAndGainTheNewOnes) {
  IndexedList list;
  std::mt19937 rng(11);
  for (int j = 0; j < 64; ++j) list.add(list.record(some_keys(rng), false));
  list.build();
  for (int j = 0; j < 12000; ++j) {
    if (j % 3 == 0) {
      // The same position replaced again and again, and positions deep in
      // the array and in the tail.
      const std::uint32_t pos = j % 9 == 0 ? 10 : static_cast<std::uint32_t>(rng() % list.size());
      list.replace(pos, list.record(some_keys(rng), j % 2 == 0));
    } else {
      list.add(list.record(some_keys(rng), false));
    }
    if (j % 1500 == 0) {
      ASSERT_TRUE(list.walks_as_modelled(3 + static_cast<Key>(rng() % 200), 1));
    }
  }
  for (Key k = 0; k < 203; ++k) ASSERT_TRUE(list.walks_as_modelled(k, 1));
  ASSERT_TRUE(list.walks_as_modelled(KeyIndex::kOpen, 1));
  EXPECT_GT(list.index().stale(), 0u);
  // A build forgets the keys of records gone.
  list.build();
  EXPECT_EQ(list.index().stale(), 0u);
  for (Key k = 0; k < 203; ++k) ASSERT_TRUE(list.walks_as_modelled(k, 1));
}

TEST(KeyIndex, AKeyAskedBeforeTheArrayIsMadeAgainIsFoundWhereItNowLies) {
  // Key 50 is asked while no position holds it, key 100 while it is the
  // array's first; then keys below 100 come, and the tail is merged.
  IndexedList list;
  for (int j = 0; j < 40; ++j) list.add(list.record({100}, false));
  list.build();
  for (Key k : {Key{50}, Key{100}}) ASSERT_TRUE(list.walks_as_modelled(k, 1));
  for (int j = 0; j < 300; ++j) list.add(list.record({static_cast<Key>(j % 3 == 0 ? 10 : j % 3 == 1 ? 50 : 100)}, false));
  for (Key k : {Key{10}, Key{50}, Key{100}}) {
    ASSERT_TRUE(list.walks_as_modelled(k, 1));
    KeyIndex::Cursor c = cursor_of(k);
    EXPECT_EQ(list.index().place(c), list.expected_count(k)) << "key " << k;
    EXPECT_EQ(list.index().count(&k, &k + 1, false, kAll), list.expected_count(k)) << "key " << k;
  }
}

TEST(KeyIndex, AWalkFindsThePositionsAddedWhileItGoesOn) {
  IndexedList list;
  for (int j = 0; j < 40; ++j) list.add(list.record({1, 2}, false));
  list.build();
  KeyIndex::Cursor c = cursor_of(2);
  list.index().place(c);
  std::uint32_t from = 0;
  std::vector<std::uint32_t> seen;
  // Each step finds the next position of key 2, then a record is added:
  // every third with key 2, so that the walk never runs out before the end.
  for (int step = 0; step < 30000; ++step) {
    const std::uint32_t pos = list.index().next(c, from);
    ASSERT_EQ(pos, list.expected(2, from)) << "step " << step;
    if (pos != kNone) {
      seen.push_back(pos);
      from = pos + 1;
    }
    list.add(list.record(step % 3 == 0 ? std::vector<Key>{2, 9} : std::vector<Key>{1}, false));
  }
  EXPECT_EQ(seen.size(), list.expected_count(2));
}

// What an index showed is known by its version alone: two indexes built
// alike, one in the room another was freed from, and each state of one
// (built, added to, built again) have versions of their own.
TEST(KeyIndex, NoTwoIndexesNorTwoStatesOfOneShareAVersion) {
  Symbols symbols;
  std::vector<RecordPtr> held;
  std::vector<Entry> entries;
  for (Key k = 0; k < 40; ++k) {
    held.push_back(std::make_shared<Record>(symbols));
    held.back()->keys = {k % 4};
    entries.push_back(Entry{held.back().get(), 0, true});
  }
  std::set<std::uint64_t> seen;
  for (int round = 0; round < 3; ++round) {
    auto index = std::make_unique<KeyIndex>();
    EXPECT_TRUE(seen.insert(index->version()).second) << "new, round " << round;
    index->build(entries);
    EXPECT_TRUE(seen.insert(index->version()).second) << "built, round " << round;
    index->add(*held.front(), static_cast<std::uint32_t>(entries.size()));
    EXPECT_TRUE(seen.insert(index->version()).second) << "added to, round " << round;
    index->build(entries);
    EXPECT_TRUE(seen.insert(index->version()).second) << "built again, round " << round;
  }
}

// The key table finds every code it was given, by the key it gave, and
// no other: empty, as it grows (past several sizes of its slots, whose
// lookups read them anew) and once emptied and filled again.
TEST(KeyTable, FindsTheCodesItGaveKeysAcrossGrowthAndClearing) {
  KeyTable table;
  const auto code = [](std::uint64_t payload, std::uint32_t kind) { return KeyTable::Code{payload, kind}; };
  EXPECT_EQ(table.find(code(0, 0)), std::nullopt);
  EXPECT_EQ(table.find(code(7, 3)), std::nullopt);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::uint64_t version = table.version();
    std::map<std::pair<std::uint64_t, std::uint32_t>, Key> given;
    for (std::uint64_t n = 0; n < 300; ++n) {
      const KeyTable::Code c = code(n * 0x10001, 1 + n % 3);
      const Key k = table.intern(c);
      EXPECT_EQ(k, given.size());
      given[{c.payload, c.kind}] = k;
      EXPECT_EQ(table.intern(c), k);
      for (std::uint64_t m : {std::uint64_t{0}, n / 2, n})
        EXPECT_EQ(table.find(code(m * 0x10001, 1 + m % 3)), given.at({m * 0x10001, 1 + m % 3}));
      EXPECT_EQ(table.find(code(n * 0x10001, 4)), std::nullopt);
      EXPECT_EQ(table.find(code(n * 0x10001 + 1, 1 + n % 3)), std::nullopt);
    }
    EXPECT_EQ(table.size(), 300u);
    EXPECT_GT(table.version(), version);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(code(0, 1)), std::nullopt);
    EXPECT_EQ(table.find(code(299 * 0x10001, 3)), std::nullopt);
  }
}

}  // namespace
}  // namespace velmor::kb::testing
