// New keys written with the others (key_insert_new): every read sees them
// at once, a failed change takes its own away and no other, a refused key
// fails the commit, and a killed process keeps exactly the committed ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform_layer/extdb/extdb.h"
#include "failed_change.h"
#include "temp_dir.h"

namespace velmor::extdb {
namespace {

using testing::failed_change;
using testing::TempDir;

// The keys of tree "t", in cursor order.
std::vector<std::string> keys(Database& d) {
  std::vector<std::string> out;
  KeyWalk w = d.key_walk(d.open_tree("t"), "");
  for (const KeyRef* at = w.next(); at; at = w.next()) out.push_back(at->key);
  return out;
}

// The keys a process killed now would leave in `file`.
std::vector<std::string> after_a_kill(const TempDir& dir, const std::string& file) {
  Registry r;
  return keys(r.open("copy", Place::in_file, killed_copy(dir, file, "killed.db")));
}

using V = std::vector<std::string>;

TEST(NewKeys, ReadsSeeThemAndAFailedChangeTakesOnlyItsOwnAway) {
  struct Case {
    const char* name;
    std::function<void(Database&, TreeHandle)> work;  // after "a" was committed
    V seen;                                          // read through the database
    V kept;                                          // after a kill
  };
  const Case cases[] = {
      {"a search and a cursor see a waiting key",
       [](Database& d, TreeHandle t) {
         d.atomically([&] {
           d.key_insert_new(t, "c", Ref(3));
           d.key_insert_new(t, "b", Ref(2));
           EXPECT_EQ(d.key_search(t, "b"), Ref(2));
           EXPECT_TRUE(d.key_last(t));
           EXPECT_EQ(d.key_current(t)->key, "c");
           EXPECT_EQ(d.tree_stats(t).keys, 3u);
         });
       },
       {"a", "b", "c"}, {"a"}},
      {"a failed change after a good one",
       [](Database& d, TreeHandle t) {
         d.atomically([&] { d.key_insert_new(t, "b", Ref(2)); });
         failed_change(d, [&] { d.key_insert_new(t, "c", Ref(3)); });
       },
       {"a", "b"}, {"a"}},
      {"a failed change that read the tree, so wrote the keys of the one before",
       [](Database& d, TreeHandle t) {
         d.atomically([&] { d.key_insert_new(t, "b", Ref(2)); });
         failed_change(d, [&] {
           d.key_insert_new(t, "c", Ref(3));
           EXPECT_EQ(d.key_search(t, "c"), Ref(3));
         });
         d.atomically([&] { d.key_insert_new(t, "d", Ref(4)); });
       },
       {"a", "b", "d"}, {"a"}},
      {"a failed change inside a change that goes on",
       [](Database& d, TreeHandle t) {
         d.atomically([&] {
           d.key_insert_new(t, "b", Ref(2));
           failed_change(d, [&] {
             d.key_insert_new(t, "c", Ref(3));
             d.key_delete(t, "a", Ref(1));
           });
           d.key_insert_new(t, "d", Ref(4));
         });
       },
       {"a", "b", "d"}, {"a"}},
      {"a delete of a waiting key", [](Database& d, TreeHandle t) {
         d.atomically([&] {
           d.key_insert_new(t, "b", Ref(2));
           d.key_delete(t, "b", Ref(2));
         });
       },
       {"a"}, {"a"}},
      {"the commit writes them", [](Database& d, TreeHandle t) {
         d.atomically([&] { d.key_insert_new(t, "c", Ref(3)); });
         d.atomically([&] { d.key_insert_new(t, "b", Ref(2)); });
         d.commit_group();
       },
       {"a", "b", "c"}, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.file("k.db");
    Registry r;
    Database& d = r.create("kb", Place::in_file, file);
    const TreeHandle t = d.create_tree("t", 10, 4, false);
    d.set_grouping(true);
    d.atomically([&] { d.key_insert_new(t, "a", Ref(1)); });
    d.commit_group();
    c.work(d, t);
    EXPECT_EQ(after_a_kill(dir, file), c.kept);
    EXPECT_EQ(keys(d), c.seen);
  }
}

TEST(NewKeys, AKeyTheTreeHoldsIsRefused) {
  TempDir dir;
  Registry r;
  Database& d = r.create("kb", Place::in_file, dir.file("k.db"));
  const TreeHandle t = d.create_tree("t", 10, 4, false);
  d.key_insert(t, "a", Ref(1));
  // Outside a transaction at once, as key_insert.
  EXPECT_THROW(d.key_insert_new(t, "a", Ref(2)), Error);
  // Inside one by the next read, which fails its change.
  EXPECT_THROW(d.atomically([&] {
                 d.key_insert_new(t, "b", Ref(3));
                 d.key_insert_new(t, "a", Ref(2));
                 d.key_search(t, "b");
               }),
               Error);
  EXPECT_EQ(keys(d), V({"a"}));
  // In a group by its commit, which undoes the group's changes.
  d.set_grouping(true);
  d.chain_append("general", facts::Term::integer(1));
  d.atomically([&] { d.key_insert_new(t, "a", Ref(2)); });
  EXPECT_THROW(d.commit_group(), Error);
  EXPECT_FALSE(d.chain_first("general"));
  EXPECT_EQ(keys(d), V({"a"}));
}

// Many keys are written a statement at a time: a key refused among them
// fails only the change that made it, and the keys of the change before it,
// which lay beside the refused one, are all kept.
TEST(NewKeys, ARefusedKeyAmongManyFailsOnlyItsChange) {
  TempDir dir;
  Registry r;
  Database& d = r.create("kb", Place::in_file, dir.file("k.db"));
  const TreeHandle t = d.create_tree("t", 10, 4, false);
  auto key = [](int i) {
    std::string k = std::to_string(i);
    return "k" + std::string(3 - k.size(), '0') + k;
  };
  V first, all;
  for (int i = 0; i < 200; ++i) (i % 2 ? all : first).push_back(key(i));
  d.set_grouping(true);
  // The even keys, given from the last down.
  d.atomically([&] {
    for (auto k = first.rbegin(); k != first.rend(); ++k) d.key_insert_new(t, *k, Ref(1));
  });
  // The odd keys and one even key again: the read refuses it.
  EXPECT_THROW(d.atomically([&] {
                 for (const std::string& k : all) d.key_insert_new(t, k, Ref(2));
                 d.key_insert_new(t, key(120), Ref(2));
                 d.key_search(t, key(0));
               }),
               Error);
  d.commit_group();
  EXPECT_EQ(keys(d), first);
  EXPECT_EQ(after_a_kill(dir, dir.file("k.db")), first);
}

// After a batch whose keys fill far more room than a statement's, committed
// in a group or failed on its own, the changes that follow queue their keys
// afresh: each is written with its own bytes, and the failed ones with none.
TEST(NewKeys, TheChangesAfterALargeBatchWriteTheirOwnKeys) {
  TempDir dir;
  Registry r;
  Database& d = r.create("kb", Place::in_file, dir.file("k.db"));
  const TreeHandle t = d.create_tree("t", 10, 4, false);
  auto key = [](char head, int i) {
    std::string k = std::to_string(i);
    return head + std::string(5 - k.size(), '0') + k;
  };
  V want;
  d.set_grouping(true);
  for (int i = 0; i < 3000; ++i) {
    d.atomically([&] { d.key_insert_new(t, key('b', i), Ref(1)); });
    want.push_back(key('b', i));
  }
  d.commit_group();
  failed_change(d, [&] { d.key_insert_new(t, key('a', 1), Ref(2)); });
  d.atomically([&] {
    d.key_insert_new(t, key('c', 2), Ref(2));
    d.key_insert_new(t, key('a', 3), Ref(2));
  });
  d.commit_group();
  d.set_grouping(false);
  failed_change(d, [&] {
    for (int i = 0; i < 3000; ++i) d.key_insert_new(t, key('e', i), Ref(3));
  });
  d.atomically([&] { d.key_insert_new(t, key('d', 4), Ref(3)); });
  want.insert(want.begin(), key('a', 3));
  want.push_back(key('c', 2));
  want.push_back(key('d', 4));
  EXPECT_EQ(keys(d), want);
  EXPECT_EQ(after_a_kill(dir, dir.file("k.db")), want);
}

// The waiting keys are written in key order, also where keys begin with the
// same eight bytes: the refused key named is the first of them in that order.
TEST(NewKeys, TheRefusedKeyNamedIsTheFirstInKeyOrder) {
  TempDir dir;
  Registry r;
  Database& d = r.create("kb", Place::in_file, dir.file("k.db"));
  const TreeHandle t = d.create_tree("t", 20, 4, false);
  d.key_insert(t, "abcdefgh-1", Ref(1));
  d.key_insert(t, "abcdefgh-2", Ref(1));
  std::string message;
  try {
    d.atomically([&] {
      for (const char* k : {"abcdefgh-3", "abcdefgh-2", "abcdefgh", "abcdefgh-1", "abc"}) d.key_insert_new(t, k, Ref(2));
      d.key_search(t, "abc");
    });
  } catch (const Error& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("\"abcdefgh-1\""), std::string::npos) << message;
  EXPECT_EQ(keys(d), V({"abcdefgh-1", "abcdefgh-2"}));
}

}  // namespace
}  // namespace velmor::extdb
