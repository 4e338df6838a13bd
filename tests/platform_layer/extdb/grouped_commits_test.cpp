// Grouped commits: what a killed process leaves of a database whose changes
// join one transaction until they are committed together. The file and its
// log are copied while the database is open, which is what a kill at that
// moment leaves behind; the copy is then opened as the next run would.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform_layer/extdb/extdb.h"
#include "failed_change.h"
#include "temp_dir.h"

namespace velmor::extdb {
namespace {

using facts::Term;
using testing::failed_change;
using testing::TempDir;

Term term(int n) { return Term::compound("t", {Term::integer(n)}); }

// The term numbers of chain "general", in chain order.
std::vector<int> numbers(Database& d) {
  std::vector<int> out;
  d.chain_terms("general", [&](Ref, const Term& t) {
    out.push_back(static_cast<int>(t.args()[0].as_int()));
    return false;
  });
  return out;
}

// The numbers that a process killed now would leave in `file`.
std::vector<int> after_a_kill(const TempDir& dir, const std::string& file) {
  Registry r;
  return numbers(r.open("copy", Place::in_file, killed_copy(dir, file, "killed.kbo")));
}

TEST(GroupedCommits, AKillKeepsWhatWasCommittedAndNothingAfterIt) {
  struct Case {
    const char* name;
    std::function<void(Database&)> work;  // after term 1 was committed
    std::vector<int> seen;                // read through the database
    std::vector<int> kept;                // in the file after a kill
  };
  const Case cases[] = {
      {"uncommitted changes are seen but not kept", [](Database& d) { d.chain_append("general", term(2)); },
       {1, 2}, {1}},
      {"a commit keeps every change before it",
       [](Database& d) {
         d.chain_append("general", term(2));
         d.atomically([&] { d.chain_append("general", term(3)); });
         d.commit_group();
         d.chain_append("general", term(4));
       },
       {1, 2, 3, 4}, {1, 2, 3}},
      {"a failed change is undone alone",
       [](Database& d) {
         d.chain_append("general", term(2));
         failed_change(d, [&] { d.chain_append("general", term(3)); });
         d.commit_group();
       },
       {1, 2}, {1, 2}},
      {"a commit asked for inside a change waits for its end",
       [](Database& d) {
         d.atomically([&] {
           d.chain_append("general", term(2));
           d.commit_group();
           d.chain_append("general", term(3));
         });
       },
       {1, 2, 3}, {1, 2, 3}},
      {"a commit asked for inside a failed change keeps the changes before it",
       [](Database& d) {
         d.chain_append("general", term(2));
         failed_change(d, [&] {
           d.chain_append("general", term(3));
           d.commit_group();
         });
       },
       {1, 2}, {1, 2}},
      {"turning grouping off commits", [](Database& d) {
         d.chain_append("general", term(2));
         d.set_grouping(false);
         d.chain_append("general", term(3));
       },
       {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.file("inf.kbo");
    Registry r;
    Database& d = r.create("kb", Place::in_file, file);
    d.set_grouping(true);
    d.chain_append("general", term(1));
    d.commit_group();
    c.work(d);
    EXPECT_EQ(numbers(d), c.seen);
    EXPECT_EQ(after_a_kill(dir, file), c.kept);
  }
}

TEST(GroupedCommits, FlushCopyAndCloseCommitFirst) {
  TempDir dir;
  const std::string file = dir.file("inf.kbo");
  Registry r;
  {
    Database& d = r.create("kb", Place::in_file, file);
    d.set_grouping(true);
    d.chain_append("general", term(1));
    r.flush("kb");
    EXPECT_EQ(after_a_kill(dir, file), std::vector<int>({1}));
    d.chain_append("general", term(2));
    r.copy_to_file("kb", dir.file("copy.kbo"));
    d.chain_append("general", term(3));
    r.copy_to_memory("kb", "mem");
    d.chain_append("general", term(4));
    r.close("kb");
  }
  EXPECT_EQ(numbers(r.open("copy", Place::in_file, dir.file("copy.kbo"))), std::vector<int>({1, 2}));
  EXPECT_EQ(numbers(r.open("mem", Place::in_memory, "mem")), std::vector<int>({1, 2, 3}));
  EXPECT_EQ(numbers(r.open("kb", Place::in_file, file)), std::vector<int>({1, 2, 3, 4}));
}

}  // namespace
}  // namespace velmor::extdb
