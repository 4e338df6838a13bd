// Terms appended inside changes: every read sees them at once (searches,
// walks, readers by reference), a failed change takes its own away and no
// other, also one nested in a change that goes on, and a killed process
// keeps exactly the committed ones.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform_layer/extdb/extdb.h"
#include "failed_change.h"
#include "temp_dir.h"

namespace velmor::extdb {
namespace {

using facts::Term;
using testing::killed_copy;
using testing::failed_change;
using testing::TempDir;

using V = std::vector<std::int64_t>;

// The numbers of chain "c", in chain order.
V numbers(Database& d) {
  // The result is returned by value, so it outlives the database it was read from.
  V out;
  // The comma expression pushes the number and then yields false, which lets the walk go on to the
  // next term; true would stop it at the first.
  d.chain_terms("c", [&](Ref, const Term& t) { return out.push_back(t.as_int()), false; });
  return out;
}

// The numbers a process killed now would leave in `file`.
V after_a_kill(const TempDir& dir, const std::string& file) {
  // A registry of its own opens the copy, so the database under test stays open and uncommitted in
  // the caller's registry meanwhile.
  Registry r;
  return numbers(r.open("copy", Place::in_file, killed_copy(dir, file, "killed.db")));
}

Ref add(Database& d, std::int64_t n) { return d.chain_append("c", Term::integer(n)); }

// Each case runs on a new file in both commit modes and is checked twice: through the live
// database, then through a copy of the file as a kill would leave it.
TEST(AppendedTerms, ReadsSeeThemAndAFailedChangeTakesOnlyItsOwnAway) {
  struct Case {
    const char* name;
    std::function<void(Database&)> work;  // after 1 was committed
    V seen;                               // read through the database
    // Holds for the grouped run only; with one commit a change, the copy is compared with `seen`
    // instead.
    V kept;                               // after a kill, in a group not yet committed
  };
  const Case cases[] = {
      {"reads of every kind see a change's own terms",
       [](Database& d) {
         d.atomically([&] {
           const Ref two = add(d, 2);
           EXPECT_EQ(d.term(two).as_int(), 2);
           EXPECT_EQ(d.chain_last("c"), two);
           EXPECT_EQ(numbers(d), V({1, 2}));
           const Ref three = add(d, 3);
           // The reader is made while 2 and 3 are still uncommitted, so finding 3 by reference
           // cannot depend on a commit.
           RefReader reader = d.ref_reader();
           EXPECT_TRUE(reader.read(three).has_value());
           EXPECT_EQ(d.chain_next(two), three);
         });
       },
       {1, 2, 3}, {1}},
      {"a walk sees the terms its visitor appends",
       [](Database& d) {
         d.atomically([&] {
           V walked;
           d.chain_terms("c", [&](Ref, const Term& t) {
             walked.push_back(t.as_int());
             // The append comes while the walk stands on the last term: 1 adds 2, 2 adds 3, and 3
             // adds nothing, which ends the walk.
             if (t.as_int() < 3) add(d, t.as_int() + 1);
             return false;
           });
           EXPECT_EQ(walked, V({1, 2, 3}));
         });
       },
       {1, 2, 3}, {1}},
      {"a failed change after a good one",
       [](Database& d) {
         d.atomically([&] { add(d, 2); });
         failed_change(d, [&] {
           add(d, 3);
           add(d, 4);
         });
       },
       {1, 2}, {1}},
      {"a failed change with more terms than one statement writes",
       [](Database& d) {
         failed_change(d, [&] {
           for (int n = 2; n < 30; ++n) add(d, n);
         });
       },
       {1}, {1}},
      {"a failed change inside a change that goes on",
       [](Database& d) {
         d.atomically([&] {
           add(d, 2);
           failed_change(d, [&] { add(d, 3); });
           // This change also deletes the committed 1, so undoing it must bring back a deleted
           // term as well as drop the appended 4.
           failed_change(d, [&] {
             add(d, 4);
             d.term_delete(*d.chain_first("c"));
           });
           add(d, 5);
         });
       },
       {1, 2, 5}, {1}},
      {"a good change inside one that fails",
       [](Database& d) {
         failed_change(d, [&] {
           add(d, 2);
           // The inner change ends well, yet 3 must go with 2 and 4 because the change around it
           // fails.
           d.atomically([&] { add(d, 3); });
           add(d, 4);
         });
         add(d, 6);
       },
       {1, 6}, {1}},
      {"a good change first inside one that fails",
       [](Database& d) {
         failed_change(d, [&] {
           // Here the outer change has appended nothing of its own when the inner one begins.
           d.atomically([&] { add(d, 2); });
           add(d, 3);
         });
       },
       {1}, {1}},
      {"the terms of good changes stay when a failed one after them has read them",
       [](Database& d) {
         d.atomically([&] { add(d, 2); });
         d.atomically([&] { add(d, 3); });
         failed_change(d, [&] {
           EXPECT_EQ(numbers(d), V({1, 2, 3}));
           add(d, 4);
         });
         // Commits the group, so 2 and 3 are expected in the copy even in the grouped run.
         d.commit_group();
       },
       {1, 2, 3}, {1, 2, 3}},
      {"many changes of one term each, then a failed one",
       [](Database& d) {
         // In the grouped run these 149 changes must all stay uncommitted: the copy is expected to
         // hold only 1.
         for (int n = 2; n <= 150; ++n) d.atomically([&] { add(d, n); });
         failed_change(d, [&] { add(d, 151); });
       },
       [] {
         V all;
         for (int n = 1; n <= 150; ++n) all.push_back(n);
         return all;
       }(),
       {1}},
      {"the commit writes them",
       [](Database& d) {
         d.atomically([&] { add(d, 2); });
         d.atomically([&] { add(d, 3); });
         d.commit_group();
       },
       {1, 2, 3}, {1, 2, 3}},
  };
  for (const bool grouped : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (grouped ? ", grouped" : ", one commit a change"));
      // Declared before the registry, so the directory is destroyed after it.
      TempDir dir;
      const std::string file = dir.file("c.db");
      Registry r;
      Database& d = r.create("kb", Place::in_file, file);
      d.set_grouping(grouped);
      add(d, 1);
      // Puts 1 in the file in both modes, the starting point each case's `kept` counts on.
      d.commit_group();
      c.work(d);
      EXPECT_EQ(numbers(d), c.seen);
      // For a good change adding 2 and then a failed one, the copy holds {1} when grouped and {1,
      // 2} otherwise.
      EXPECT_EQ(after_a_kill(dir, file), grouped ? c.kept : c.seen);
    }
  }
}

}  // namespace
}  // namespace velmor::extdb
