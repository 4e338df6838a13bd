// The plain peer of the benchmarks: one SQLite connection on a file (WAL,
// synchronous=NORMAL, as the engine runs) or in memory, with its schema.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <initializer_list>

struct PlainSqlite {
  sqlite3* db = nullptr;
  // `file` empty: a memory database. `schema`: the statements that make it.
  PlainSqlite(const std::filesystem::path& file, std::initializer_list<const char*> schema) {
    sqlite3_open(file.empty() ? ":memory:" : file.c_str(), &db);
    if (!file.empty()) {
      exec("PRAGMA journal_mode=WAL");
      exec("PRAGMA synchronous=NORMAL");
    }
    for (const char* sql : schema) exec(sql);
  }
  ~PlainSqlite() { sqlite3_close(db); }
  PlainSqlite(const PlainSqlite&) = delete;
  PlainSqlite& operator=(const PlainSqlite&) = delete;
  void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    return s;
  }
};
