// Damaged database files for the tests of refusing them: changes made with
// plain SQLite, and a file whose index disagrees with its table.
#pragma once

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform_layer/extdb/temp_dir.h"

namespace velmor::extdb::testing {

// Runs `sql` on `path` with plain SQLite.
inline void make_foreign(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

inline void remove_with_side_files(const std::string& path) {
  for (const char* side : {"", "-wal", "-shm"}) std::filesystem::remove(path + side);
}

// A file of ours whose index terms_order disagrees with its table terms:
// with `row_kept`, a row the index does not hold (walks would pass over
// it); without, an index entry whose row is gone. Made by pointing the index
// at another table while the table is changed.
inline std::string index_disagreement(const TempDir& dir, const std::string& ours, bool row_kept) {
  const std::string path = dir.file("index.kbo");
  remove_with_side_files(path);
  write_bytes(path, ours);
  make_foreign(path,
               "CREATE TABLE shadow(chain, pos); PRAGMA writable_schema=ON; "
               "INSERT INTO sqlite_schema SELECT type, name, 'shadow', rootpage, "
               "'CREATE UNIQUE INDEX terms_order ON shadow(chain, pos)' FROM sqlite_schema "
               "WHERE name = 'terms_order'; DELETE FROM sqlite_schema WHERE rowid = "
               "(SELECT min(rowid) FROM sqlite_schema WHERE name = 'terms_order');");
  make_foreign(path, row_kept ? "INSERT INTO terms VALUES (99999, 1, 5, x'00')"
                              : "DELETE FROM terms WHERE ref = 7");
  make_foreign(path,
               "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET tbl_name = 'terms', "
               "sql = 'CREATE UNIQUE INDEX terms_order ON terms(chain, pos)' WHERE name = 'terms_order';");
  make_foreign(path, "DROP TABLE shadow");
  std::string bytes = read_bytes(path);
  remove_with_side_files(path);
  return bytes;
}

}  // namespace velmor::extdb::testing
