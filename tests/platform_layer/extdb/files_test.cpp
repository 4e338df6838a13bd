// Tests of databases as files and memory copies: lifecycle, copies, damaged
// files, and a process killed while it writes.
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform_layer/extdb/extdb.h"
#include "platform_layer/extdb/term_codec.h"
#include "child_process.h"
#include "damaged_files.h"
#include "temp_dir.h"

namespace velmor::extdb {
namespace {

using facts::Term;
using testing::index_disagreement;
using testing::make_foreign;
using testing::read_bytes;
using testing::remove_with_side_files;
using testing::start_child;
using testing::wait_child;
using testing::TempDir;
using testing::write_bytes;

// Fills a database with one chain and one tree whose keys point at the
// chain's terms.
void fill(Database& d, int n) {
  const TreeHandle t = d.create_tree("preds", 25, 4, false);
  for (int i = 0; i < n; ++i) {
    const Ref r = d.chain_append("general", Term::compound("s", {Term::str("w" + std::to_string(i))}));
    d.key_insert(t, "key" + std::to_string(1000 + i), r);
  }
}

// Checks what fill wrote, through the tree and the chain together.
void expect_filled(Database& d, int n) {
  const TreeHandle t = d.open_tree("preds");
  int i = 0;
  for (bool ok = d.key_first(t); ok; ok = d.key_next(t), ++i) {
    const KeyRef e = *d.key_current(t);
    EXPECT_EQ(e.key, "key" + std::to_string(1000 + i));
    EXPECT_EQ(d.term(e.ref).args()[0].text(), "w" + std::to_string(i));
  }
  EXPECT_EQ(i, n);
  int walked = 0;
  d.chain_terms("general", [&](Ref, const Term&) { return ++walked, false; });
  EXPECT_EQ(walked, n);
  d.close_tree(t);
}

TEST(Files, FileDatabaseKeepsItsContentAcrossReopening) {
  TempDir dir;
  const std::string file = dir.file("inf.kbo");
  Registry reg;
  fill(reg.create("kb", Place::in_file, file), 30);
  reg.close("kb");
  EXPECT_FALSE(std::filesystem::exists(file + "-wal"));  // one self-contained file
  expect_filled(reg.open("kb", Place::in_file, file), 30);
  reg.close("kb");
  // Creating over the file starts afresh.
  Database& fresh = reg.create("kb", Place::in_file, file);
  EXPECT_FALSE(fresh.chain_first("general"));
  EXPECT_THROW(fresh.open_tree("preds"), Error);
}

TEST(Files, SelectorsAndFilesAreOpenOnceEach) {
  TempDir dir;
  const std::string file = dir.file("pexa.dba");
  Registry reg;
  reg.create("bib", Place::in_file, file);
  EXPECT_THROW(reg.create("bib", Place::in_memory, "x"), Error);
  EXPECT_THROW(reg.open("bib1", Place::in_file, file), Error);  // one file, one connection
  EXPECT_THROW(reg.create("bib1", Place::in_file, file), Error);
  EXPECT_THROW(reg.delete_file(file), Error);
  EXPECT_THROW(reg.db("tdba"), Error);
  EXPECT_THROW(reg.open("bib1", Place::in_file, dir.file("missing.dba")), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.dba")));
  reg.close("nothing-open");  // closing what is not open does nothing
  reg.close("bib");
  EXPECT_FALSE(reg.is_open("bib"));
  reg.delete_file(file);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Files, MemoryDatabasesLiveUntilDropped) {
  Registry reg;
  Registry other;
  reg.create("cdba", Place::in_memory, "fdic.prt").chain_append("parts", Term::sym("pre"));
  other.create("cdba", Place::in_memory, "fdic.prt");  // another registry shares nothing
  EXPECT_FALSE(other.db("cdba").chain_first("parts"));
  EXPECT_THROW(reg.drop_memory("fdic.prt"), Error);  // open under cdba
  reg.close("cdba");
  EXPECT_TRUE(reg.memory_exists("fdic.prt"));
  EXPECT_EQ(reg.open("cdba", Place::in_ems, "fdic.prt").term(*reg.db("cdba").chain_first("parts")),
            Term::sym("pre"));
  EXPECT_THROW(reg.open("tdba", Place::in_memory, "fdic.prt"), Error);
  reg.close("cdba");
  reg.drop_memory("fdic.prt");
  EXPECT_THROW(reg.open("cdba", Place::in_memory, "fdic.prt"), Error);
  EXPECT_THROW(reg.drop_memory("fdic.prt"), Error);
}

TEST(Files, CopiesBetweenFileAndMemoryWithTreesOpen) {
  TempDir dir;
  const std::string file = dir.file("inf.kbo");
  Registry reg;
  Database& src = reg.create("tmp", Place::in_file, file);
  fill(src, 20);
  const TreeHandle open = src.open_tree("preds");
  src.key_search(open, "key1005");

  reg.copy_to_memory("tmp", file);  // the memory copy bears the file's name
  reg.close("tmp");
  Database& mem = reg.open("kb", Place::in_memory, file);
  expect_filled(mem, 20);

  // Change the memory copy with a tree open, then write it back over the
  // file and to a second file.
  const TreeHandle t = mem.open_tree("preds");
  mem.key_insert(t, "key1020", mem.chain_append("general", Term::compound("s", {Term::str("w20")})));
  mem.key_search(t, "key1003");
  reg.copy_to_file("kb", file);
  reg.copy_to_file("kb", dir.file("saved.kbo"));
  EXPECT_FALSE(std::filesystem::exists(file + ".new"));
  EXPECT_EQ(mem.key_current(t)->key, "key1003");  // the copy moved no cursor
  const Ref highest = *mem.chain_last("general");
  reg.close("kb");

  for (const std::string& f : {file, dir.file("saved.kbo")}) {
    SCOPED_TRACE(f);
    Database& back = reg.open("kb", Place::in_file, f);
    expect_filled(back, 21);
    // References continue after the copy's highest, never below.
    EXPECT_GT(back.chain_append("general", Term::integer(0)), highest);
    reg.close("kb");
  }
}

TEST(Files, CopyOntoItsOwnFileOrAnOpenFile) {
  TempDir dir;
  const std::string file = dir.file("fdic.dic");
  Registry reg;
  Database& d = reg.create("tdba", Place::in_file, file);
  fill(d, 5);
  reg.copy_to_file("tdba", file);  // must not damage the file it works on
  expect_filled(d, 5);
  d.chain_append("general", Term::integer(1));
  reg.create("cdba", Place::in_file, dir.file("fdic.prt"));
  EXPECT_THROW(reg.copy_to_file("tdba", dir.file("fdic.prt")), Error);
  reg.close("tdba");
  reg.close("cdba");
  int n = 0;
  reg.open("tdba", Place::in_file, file).chain_terms("general", [&](Ref, const Term&) { return ++n, false; });
  EXPECT_EQ(n, 6);
}

// A child process runs `sql` on `path` in WAL mode with plain SQLite and ends
// without closing, as a killed writer does: its changes stay in the log.
void raw_write_and_die(const std::string& path, const char* sql) {
  ASSERT_EQ(wait_child(start_child([&] {
              sqlite3* db = nullptr;
              if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return 2;
              if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) return 3;
              return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 4;
            })),
            0);
}

// A child process appends `terms` to chain "general" of `path` through the
// engine (creating the file when `create`) and ends without closing it.
void engine_write_and_die(const std::string& path, bool create, const std::vector<Term>& terms) {
  ASSERT_EQ(wait_child(start_child([&]() -> int {
              Registry reg;
              Database& d = create ? reg.create("kb", Place::in_file, path) : reg.open("kb", Place::in_file, path);
              for (const Term& t : terms) d.chain_append("general", t);
              _exit(0);  // before the registry would close the file
            })),
            0);
}

std::vector<Term> chain_of(Database& d) {
  std::vector<Term> out;
  d.chain_terms("general", [&](Ref, const Term& t) {
    out.push_back(t);
    return false;
  });
  return out;
}

std::vector<Term> large_terms(int n, std::size_t size) {
  std::vector<Term> out;
  for (int i = 0; i < n; ++i) out.push_back(Term::str(std::string(size, static_cast<char>('a' + i % 26))));
  return out;
}

// Files a killed writer leaves with their log are judged as SQLite sees them
// once the log is replayed, and open with every committed change.
TEST(Files, FilesLeftWithTheirLogOpenWithEveryCommittedChange) {
  TempDir dir;
  const std::vector<Term> early = large_terms(5, 100);
  const std::vector<Term> late = large_terms(30, 20000);
  std::vector<Term> all = early;
  all.insert(all.end(), late.begin(), late.end());

  // A new database whose writer died before its first checkpoint: the marks
  // of the file are still only in the log.
  const std::string fresh = dir.file("fresh.kbo");
  engine_write_and_die(fresh, true, all);
  ASSERT_EQ(std::filesystem::file_size(fresh), 4096u);
  ASSERT_GT(std::filesystem::file_size(fresh + "-wal"), 30u * 20000);

  // A database killed in the middle of a checkpoint: the first page (with
  // the new page count) written into the file, the pages after it not yet.
  // Made from a checkpointed copy of the file and its log.
  const std::string before = dir.file("before.kbo");
  {
    Registry reg;
    Database& d = reg.create("kb", Place::in_file, before);
    for (const Term& t : early) d.chain_append("general", t);
  }
  engine_write_and_die(before, false, late);
  const std::string checkpointed = dir.file("checkpointed.kbo");
  write_bytes(checkpointed, read_bytes(before));
  write_bytes(checkpointed + "-wal", read_bytes(before + "-wal"));
  make_foreign(checkpointed, "PRAGMA wal_checkpoint(TRUNCATE)");
  const std::string old_pages = read_bytes(before);
  const std::string new_pages = read_bytes(checkpointed);
  ASSERT_GT(new_pages.size(), old_pages.size());
  const std::string mid = dir.file("mid.kbo");
  write_bytes(mid, new_pages.substr(0, 4096) + old_pages.substr(4096));
  write_bytes(mid + "-wal", read_bytes(before + "-wal"));

  for (const std::string& file : {fresh, mid}) {
    SCOPED_TRACE(file);
    Registry reg;
    Database& d = reg.open("kb", Place::in_file, file);
    EXPECT_EQ(chain_of(d), all);
    reg.close("kb");
    EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
    EXPECT_EQ(chain_of(reg.open("kb", Place::in_file, file)), all);
  }
}

// A file of the first format, written as its engine wrote it: keys under
// (tree, key, ref), one tree without duplicates and one with.
void write_format1_file(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string data = encode_term(Term::str("stored"));
  std::string sql = R"sql(
    PRAGMA application_id=1447841112; PRAGMA user_version=1;
    CREATE TABLE meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;
    CREATE TABLE chains(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
    CREATE TABLE terms(ref INTEGER PRIMARY KEY, chain INTEGER NOT NULL,
                       pos INTEGER NOT NULL, data BLOB NOT NULL);
    CREATE UNIQUE INDEX terms_order ON terms(chain, pos);
    CREATE TABLE trees(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,
                       key_length INTEGER NOT NULL, ord INTEGER NOT NULL,
                       duplicates INTEGER NOT NULL);
    CREATE TABLE keys(tree INTEGER NOT NULL, key BLOB NOT NULL, ref INTEGER NOT NULL,
                      PRIMARY KEY(tree, key, ref)) WITHOUT ROWID;
    INSERT INTO meta VALUES ('format', 'velmor-extdb'), ('version', 1), ('next_ref', 9);
    INSERT INTO chains VALUES (1, 'general');
    INSERT INTO trees VALUES (1, 'preds', 25, 4, 0), (2, 'refs', 25, 4, 1);
    INSERT INTO keys VALUES (1, x'62', 2), (1, x'61', 7), (1, x'63', 1),
                            (2, x'6B', 5), (2, x'6B', 3);
  )sql";
  sql += "INSERT INTO terms VALUES (7, 1, 16777216, x'";
  for (unsigned char ch : data) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", ch);
    sql += hex;
  }
  sql += "');";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(Files, FirstFormatFilesAreRewrittenWhenOpened) {
  TempDir dir;
  const std::string file = dir.file("old.dic");
  write_format1_file(file);
  Registry reg;
  Database& d = reg.open("cdba", Place::in_file, file);
  const auto entries = [&](TreeHandle t) {
    std::vector<KeyRef> out;
    for (bool on = d.key_first(t); on; on = d.key_next(t)) out.push_back(*d.key_current(t));
    return out;
  };
  const TreeHandle preds = d.open_tree("preds");
  const TreeHandle refs = d.open_tree("refs");
  EXPECT_EQ(entries(preds), (std::vector<KeyRef>{{"a", Ref(7)}, {"b", Ref(2)}, {"c", Ref(1)}}));
  EXPECT_EQ(d.term(*d.key_search(preds, "a")).text(), "stored");
  // The rules of each tree hold on the rewritten keys.
  EXPECT_THROW(d.key_insert(preds, "b", Ref(9)), Error);
  d.key_insert(refs, "k", Ref(4));
  EXPECT_EQ(entries(refs), (std::vector<KeyRef>{{"k", Ref(3)}, {"k", Ref(4)}, {"k", Ref(5)}}));
  EXPECT_GE(d.chain_append("general", Term::str("new")), Ref(9));
  reg.close("cdba");

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), 2);
  sqlite3_finalize(s);
  sqlite3_close(raw);
  // And it opens again as a file of the current format.
  Database& again = reg.open("cdba", Place::in_file, file);
  EXPECT_EQ(again.key_search(again.open_tree("preds"), "c"), Ref(1));
}

TEST(Files, DamagedOrForeignFilesAreRefusedAndLeftAsTheyWere) {
  TempDir dir;
  // A good database of ours, large enough to span many pages.
  const std::string good = dir.file("good.kbo");
  {
    Registry reg;
    fill(reg.create("kb", Place::in_file, good), 2000);
    reg.close("kb");
  }
  const std::string ours = read_bytes(good);
  ASSERT_GT(ours.size(), 20u * 4096);

  std::string page_garbage = ours;
  for (std::size_t i = 5 * 4096; i < 6 * 4096; ++i) page_garbage[i] = static_cast<char>(i * 7);
  std::string header_garbage = ours;
  header_garbage.replace(16, 2, "\x01\x03");  // page size 259
  std::string other_version = ours;
  other_version[63] = 3;  // user_version: a format to come

  struct Case {
    const char* name;
    std::string bytes;
    std::string log;  // the log beside the file; none when empty
  };
  std::vector<Case> cases = {
      {"empty file", "", ""},
      {"garbage bytes", std::string(8192, '\x5A'), ""},
      {"text file", "general. s(\"x\").\n", ""},
      {"truncated", ours.substr(0, ours.size() / 2), ""},
      {"truncated inside the first page", ours.substr(0, 60), ""},
      {"overwritten page", page_garbage, ""},
      {"bad header", header_garbage, ""},
      {"other format version", other_version, ""},
  };
  const std::string foreign = dir.file("foreign.db");
  make_foreign(foreign, "CREATE TABLE terms(x); INSERT INTO terms VALUES (1);");
  cases.push_back({"foreign SQLite database", read_bytes(foreign), ""});
  const std::string disguised = dir.file("disguised.db");
  make_foreign(disguised, "PRAGMA application_id=1447824728; PRAGMA user_version=1; CREATE TABLE t(x);");
  cases.push_back({"foreign database with our marks", read_bytes(disguised), ""});
  cases.push_back({"row missing from its index", index_disagreement(dir, ours, true), ""});
  cases.push_back({"index entry without its row", index_disagreement(dir, ours, false), ""});

  // Files with the log a killed writer left beside them.
  auto with_log = [&](const char* name, const std::string& bytes, const char* sql) {
    const std::string path = dir.file("making.kbo");
    remove_with_side_files(path);
    write_bytes(path, bytes);
    raw_write_and_die(path, sql);
    cases.push_back({name, read_bytes(path), read_bytes(path + "-wal")});
    ASSERT_FALSE(cases.back().log.empty()) << name;
    remove_with_side_files(path);
  };
  const char* touch_meta = "INSERT INTO meta VALUES ('written', 1)";
  with_log("overwritten page, with a log", page_garbage, touch_meta);
  with_log("row missing from its index, with a log", index_disagreement(dir, ours, true), touch_meta);
  with_log("other format version in the log", ours, "PRAGMA user_version=3");
  with_log("foreign database in the log", "", "CREATE TABLE terms(x); INSERT INTO terms VALUES (1);");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("case.kbo");
    remove_with_side_files(path);
    write_bytes(path, c.bytes);
    if (!c.log.empty()) write_bytes(path + "-wal", c.log);
    Registry reg;
    try {
      reg.open("kb", Place::in_file, path);
      ADD_FAILURE() << "opened";
    } catch (const FileError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("case.kbo"));
    }
    EXPECT_FALSE(reg.is_open("kb"));
    EXPECT_EQ(read_bytes(path), c.bytes);
    EXPECT_EQ(std::filesystem::exists(path + "-wal"), !c.log.empty());
    if (!c.log.empty()) {
      EXPECT_EQ(read_bytes(path + "-wal"), c.log);
    }
    for (const char* side : {"-shm", "-journal"}) {
      EXPECT_FALSE(std::filesystem::exists(path + side)) << side;
    }
  }
}

// One file, one holder: a second registry, in this process or another, is
// told the file is in use and changes nothing; once the holder has closed
// it, the file opens with what the holder wrote.
TEST(Files, AFileIsHeldByOneInstanceAtATime) {
  TempDir dir;
  const std::string file = dir.file("inf.kbo");
  {
    Registry holder;
    holder.create("kb", Place::in_file, file).chain_append("general", Term::integer(1));
    Registry second;
    try {
      second.open("kb", Place::in_file, file);
      ADD_FAILURE() << "opened twice";
    } catch (const InUseError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("in use by another instance"));
    }
    // Nor may it be replaced or deleted under its holder.
    Database& other = second.create("copy", Place::in_memory, "copy");
    other.chain_append("general", Term::integer(9));
    EXPECT_THROW(second.copy_to_file("copy", file), InUseError);
    EXPECT_THROW(second.create("kb", Place::in_file, file), InUseError);
    EXPECT_THROW(second.delete_file(file), InUseError);
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));
    EXPECT_FALSE(read_bytes(file + "-wal").empty());  // the holder's log, left alone
    holder.db("kb").chain_append("general", Term::integer(2));
  }

  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = start_child([&] {
    Registry reg;
    Database& d = reg.open("kb", Place::in_file, file);
    d.chain_append("general", Term::integer(3));
    char c = 1;
    if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) return 1;
    reg.close("kb");
    return 0;
  });
  ASSERT_GE(child, 0);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  Registry reg;
  EXPECT_THROW(reg.open("kb", Place::in_file, file), InUseError);
  ASSERT_EQ(write(done[1], &c, 1), 1);
  ASSERT_EQ(wait_child(child), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  EXPECT_EQ(chain_of(reg.open("kb", Place::in_file, file)),
            (std::vector<Term>{Term::integer(1), Term::integer(2), Term::integer(3)}));
}

// A child process writes, one committed change after another, and reports
// each; the parent kills it and finds every reported change in the file.
TEST(Files, KilledWriterLosesNothingCommitted) {
  TempDir dir;
  const std::string file = dir.file("inf.kbo");
  {
    Registry reg;
    reg.create("kb", Place::in_file, file).create_tree("preds", 25, 4, false);
  }
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  const pid_t child = start_child([&]() -> int {
    close(pipefd[0]);
    Registry reg;
    Database& d = reg.open("kb", Place::in_file, file);
    const TreeHandle t = d.open_tree("preds");
    for (int i = 0;; ++i) {
      // The term and its key are one change.
      d.atomically([&] { d.key_insert(t, "k" + std::to_string(100000 + i), d.chain_append("general", Term::integer(i))); });
      if (write(pipefd[1], &i, sizeof i) != sizeof i) _exit(1);
    }
  });
  ASSERT_GE(child, 0);
  close(pipefd[1]);
  int last = -1;
  for (int i; last < 300 && read(pipefd[0], &i, sizeof i) == sizeof i;) last = i;
  kill(child, SIGKILL);
  const int ended = wait_child(child);
  for (int i; read(pipefd[0], &i, sizeof i) == sizeof i;) last = i;
  close(pipefd[0]);
  ASSERT_EQ(ended, -1);  // killed
  ASSERT_GE(last, 300);

  Registry reg;
  Database& d = reg.open("kb", Place::in_file, file);
  const TreeHandle t = d.open_tree("preds");
  std::int64_t expect = 0;
  d.chain_terms("general", [&](Ref r, const Term& term) {
    EXPECT_EQ(term.as_int(), expect);
    EXPECT_EQ(d.key_search(t, "k" + std::to_string(100000 + expect)), r);
    ++expect;
    return false;
  });
  // Every reported change is there, whole; at most the one in flight besides.
  EXPECT_GE(expect, last + 1);
  EXPECT_LE(expect, last + 2);
}

// The journal mode the file's header names: 2 for WAL, 1 for a rollback
// journal (the write and read versions, bytes 18 and 19).
int header_mode(const std::string& path) {
  const std::string bytes = read_bytes(path);
  if (bytes.size() < 20 || bytes[18] != bytes[19]) return 0;
  return bytes[18];
}

// A change run through a rollback journal is whole or none, as any change:
// committed, undone by its own failure or by the transaction around it,
// and played back after a process killed inside it. The file is in WAL
// mode again after each, with no journal left beside it.
TEST(Files, ABulkChangeIsWholeOrNoneAndLeavesTheFileInLogMode) {
  TempDir dir;
  const std::string file = dir.file("inf.kbo");
  const std::vector<Term> early = large_terms(3, 100);
  const std::vector<Term> bulk = large_terms(40, 20000);
  std::vector<Term> kept = early;
  {
    Registry reg;
    Database& d = reg.create("kb", Place::in_file, file);
    const TreeHandle t = d.create_tree("preds", 25, 4, false);
    for (const Term& term : early) d.chain_append("general", term);
    // Pages the file held before: the first term goes, the tree grows.
    d.atomically_in_bulk([&] {
      d.term_delete(*d.chain_first("general"));
      for (std::size_t i = 0; i < bulk.size(); ++i)
        d.key_insert_new(t, "k" + std::to_string(100 + i), d.chain_append("general", bulk[i]));
    });
    kept.erase(kept.begin());
    kept.insert(kept.end(), bulk.begin(), bulk.end());
    EXPECT_EQ(header_mode(file), 2);
    EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
    EXPECT_THROW(d.atomically_in_bulk([&] {
      d.chain_append("general", Term::str("failed"));
      d.key_insert(t, "k100", *d.chain_last("general"));  // a key it holds
    }),
                 Error);
    EXPECT_THROW(d.atomically([&] {
      d.atomically_in_bulk([&] { d.chain_append("general", Term::str("inside")); });
      throw Error("the change around it fails");
    }),
                 Error);
    EXPECT_EQ(chain_of(d), kept);
    EXPECT_EQ(header_mode(file), 2);
    d.chain_append("general", Term::str("after"));  // committed to the log as before
    kept.push_back(Term::str("after"));
    EXPECT_FALSE(read_bytes(file + "-wal").empty());
    EXPECT_EQ(d.key_search(t, "k139"), d.chain_prev(*d.chain_last("general")));
  }
  EXPECT_EQ(header_mode(file), 2);
  for (const char* side : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(std::filesystem::exists(file + side)) << side;

  // Killed inside a bulk change, its pages partly in the file: the journal
  // beside it is played back when the file is next opened.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = start_child([&]() -> int {
    Registry reg;
    Database& d = reg.open("kb", Place::in_file, file);
    d.atomically_in_bulk([&] {
      d.term_delete(*d.chain_first("general"));
      for (const Term& term : large_terms(4000, 20000)) d.chain_append("general", term);  // past the page cache
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(2);
      pause();
    });
    return 3;
  });
  ASSERT_GE(child, 0);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(child, SIGKILL);
  ASSERT_EQ(wait_child(child), -1);
  close(ready[0]);
  close(ready[1]);
  ASSERT_GT(std::filesystem::file_size(file + "-journal"), 0u);
  ASSERT_GT(std::filesystem::file_size(file), 10'000'000u);  // pages written into it
  {
    Registry reg;
    Database& d = reg.open("kb", Place::in_file, file);
    EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
    EXPECT_EQ(chain_of(d), kept);
    EXPECT_EQ(d.tree_stats(d.open_tree("preds")).keys, bulk.size());
  }
  EXPECT_EQ(header_mode(file), 2);
  EXPECT_LT(std::filesystem::file_size(file), 2'000'000u);
}

}  // namespace
}  // namespace velmor::extdb
