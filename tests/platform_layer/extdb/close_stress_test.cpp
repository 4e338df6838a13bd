// Stress tests of flushing, copying and closing file databases right after
// walks and searches that stopped early or threw: no statement may be left
// holding a read of the file, or the checkpoint fails ("table is locked")
// and the file keeps its log beside it.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform_layer/extdb/extdb.h"
#include "temp_dir.h"

namespace velmor::extdb {
namespace {

using facts::Term;
using testing::TempDir;

constexpr int kTerms = 40;

struct Boom : std::runtime_error {
  Boom() : std::runtime_error("boom") {}
};

void fill(Database& d) {
  const TreeHandle t = d.create_tree("keys", 16, 4, true);
  for (int i = 0; i < kTerms; ++i) {
    const Ref r = d.chain_append("general", Term::str("t" + std::to_string(i)));
    d.key_insert(t, "k" + std::to_string(100 + i), r);
  }
  d.close_tree(t);
}

int chain_length(Database& d) {
  int n = 0;
  d.chain_terms("general", [&](Ref, const Term&) { return ++n, false; });
  return n;
}

int tree_size(Database& d) {
  const TreeHandle t = d.open_tree("keys");
  int n = 0;
  for (bool ok = d.key_first(t); ok; ok = d.key_next(t)) ++n;
  d.close_tree(t);
  return n;
}

// Work left unfinished in every way a caller can leave it: continuations
// that stop a walk early or throw out of it, cursors left on an entry, an
// atomic change that throws in the middle of a walk. Each leaves the tree
// `t` open with its cursor somewhere in the middle.
using Interruption = std::function<void(Database&, TreeHandle)>;

std::vector<std::pair<const char*, Interruption>> interruptions() {
  return {
      {"chain walk stopped early",
       [](Database& d, TreeHandle) {
         int n = 0;
         EXPECT_TRUE(d.chain_terms("general", [&](Ref, const Term&) { return ++n == 3; }));
       }},
      {"chain walk left by an exception",
       [](Database& d, TreeHandle) {
         int n = 0;
         EXPECT_THROW(d.chain_terms("general",
                                    [&](Ref, const Term&) -> bool {
                                      if (++n == 20) throw Boom();
                                      return false;
                                    }),
                      Boom);
       }},
      {"names walks stopped early and left by an exception",
       [](Database& d, TreeHandle) {
         EXPECT_TRUE(d.tree_names([](const std::string&) { return true; }));
         EXPECT_TRUE(d.chain_names([](const std::string&) { return true; }));
         EXPECT_THROW(d.tree_names([](const std::string&) -> bool { throw Boom(); }), Boom);
       }},
      {"cursors left in the middle of the tree",
       [](Database& d, TreeHandle t) {
         ASSERT_TRUE(d.key_search(t, "k120"));
         Cursor c = d.new_cursor(t);
         ASSERT_TRUE(d.key_last(c));
         ASSERT_TRUE(d.key_prev(c));
         EXPECT_FALSE(d.key_search(t, "k1205"));  // not found, stands on the next
         ASSERT_TRUE(d.key_current(t));
       }},
      {"atomic change left by an exception mid-walk",
       [](Database& d, TreeHandle t) {
         EXPECT_THROW(d.atomically([&] {
           d.chain_append("general", Term::str("lost"));
           d.key_insert(t, "lost", Ref(1));
           d.chain_terms("general", [&](Ref r, const Term&) -> bool {
             if (r.value() == 5) throw Boom();
             return false;
           });
         }),
                      Boom);
       }},
      {"failed operations",
       [](Database& d, TreeHandle t) {
         EXPECT_THROW(d.term(Ref(999999)), RefError);
         EXPECT_THROW(d.key_delete(t, "none", Ref(1)), Error);
         EXPECT_THROW(d.open_tree("none"), Error);
         EXPECT_THROW(d.chain_insert_after("general", Ref(999999), Term::str("x")), RefError);
       }},
  };
}

// A second connection's view: the file checkpoints fully, so nothing of
// ours still reads it, and the content is all in the file itself.
void expect_closed_and_whole(const std::string& file) {
  EXPECT_FALSE(std::filesystem::exists(file + "-wal")) << file;
  Registry other;
  Database& d = other.open("x", Place::in_file, file);
  EXPECT_EQ(chain_length(d), kTerms + 1);
  EXPECT_EQ(tree_size(d), kTerms + 1);
}

TEST(CloseStress, FlushCopyAndCloseAfterUnfinishedWork) {
  TempDir dir;
  const std::string a = dir.file("a.db");
  const std::string b = dir.file("b.db");
  const auto cases = interruptions();
  for (int round = 0; round < 25; ++round) {
    for (const auto& [name, interrupt] : cases) {
      SCOPED_TRACE(std::string(name) + ", round " + std::to_string(round));
      Registry reg;
      {
        Database& d = reg.create("a", Place::in_file, a);
        fill(d);
        d.chain_append("general", Term::str("last"));
        const TreeHandle t = d.open_tree("keys");
        d.key_insert(t, "zz", Ref(1));
        interrupt(d, t);
        // Each ending right after the interruption, with the tree open.
        ASSERT_NO_THROW(reg.flush("a"));
        interrupt(d, t);
        ASSERT_NO_THROW(reg.copy_to_memory("a", "m"));
        interrupt(d, t);
        ASSERT_NO_THROW(reg.copy_to_file("a", a));  // its own file: a flush
        interrupt(d, t);
        reg.close("a");
      }
      expect_closed_and_whole(a);

      // Memory copy changed, written to a file, the file opened and closed.
      {
        Database& m = reg.open("m", Place::in_memory, "m");
        const TreeHandle t = m.open_tree("keys");
        interrupt(m, t);
        ASSERT_NO_THROW(reg.copy_to_file("m", b));
        reg.close("m");
        Database& f = reg.open("b", Place::in_file, b);
        const TreeHandle ft = f.open_tree("keys");
        ASSERT_TRUE(f.key_search(ft, "k110"));
        interrupt(f, ft);
        ASSERT_NO_THROW(reg.copy_to_memory("b", "m"));
        interrupt(f, ft);
        f.close_tree(ft);
        reg.close("b");
      }
      expect_closed_and_whole(b);
    }
  }
}

// The file is held by its one connection from open to close: another
// connection (as of another process) can neither read it nor keep a flush
// from finishing, and reads all of it once it is closed.
TEST(CloseStress, AnotherConnectionWaitsUntilTheFileIsClosed) {
  TempDir dir;
  const std::string file = dir.file("a.db");
  Registry reg;
  fill(reg.create("a", Place::in_file, file));
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(reader, "SELECT ref FROM terms", -1, &s, nullptr) & 0xFF, SQLITE_BUSY);
  sqlite3_finalize(s);

  reg.db("a").chain_append("general", Term::str("last"));
  EXPECT_NO_THROW(reg.flush("a"));
  reg.close("a");
  EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
  s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT count(*) FROM terms", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), kTerms + 1);
  sqlite3_finalize(s);
  sqlite3_close(reader);
  Registry other;
  EXPECT_EQ(chain_length(other.open("a", Place::in_file, file)), kTerms + 1);
}

}  // namespace
}  // namespace velmor::extdb
