// The engine's SQLite connection: file checks before opening, the fixed
// schema, the cached statements, transactions and whole-database copies.
#include "platform_layer/extdb/connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

#include "platform_layer/extdb/extdb.h"

namespace velmor::extdb {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormatName = "velmor-extdb";

// The schema. Terms keep their chain order in `pos` (gaps left between
// neighbours so that inserting after a term rarely renumbers); keys are
// BLOBs ordered by (tree, key, dup), which is the cursor order. `dup` is
// the entry's reference in a tree with duplicates and 0 in a tree without,
// so the primary key itself refuses a second entry of a key there.
constexpr const char* kSchema = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;
CREATE TABLE chains(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE terms(ref INTEGER PRIMARY KEY, chain INTEGER NOT NULL,
                   pos INTEGER NOT NULL, data BLOB NOT NULL);
CREATE UNIQUE INDEX terms_order ON terms(chain, pos);
CREATE TABLE trees(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,
                   key_length INTEGER NOT NULL, ord INTEGER NOT NULL,
                   duplicates INTEGER NOT NULL);
CREATE TABLE keys(tree INTEGER NOT NULL, key BLOB NOT NULL, dup INTEGER NOT NULL,
                  ref INTEGER NOT NULL, PRIMARY KEY(tree, key, dup)) WITHOUT ROWID;
)sql";

// Format 1 kept keys under (tree, key, ref) and checked a tree without
// duplicates with a search before each insert; its files are rewritten to
// the current format, in one transaction, when they are opened.
constexpr const char* kFromFormat1 = R"sql(
CREATE TABLE keys_v2(tree INTEGER NOT NULL, key BLOB NOT NULL, dup INTEGER NOT NULL,
                     ref INTEGER NOT NULL, PRIMARY KEY(tree, key, dup)) WITHOUT ROWID;
INSERT INTO keys_v2(tree, key, dup, ref)
  SELECT k.tree, k.key, CASE WHEN t.duplicates THEN k.ref ELSE 0 END, k.ref
  FROM keys AS k JOIN trees AS t ON t.id = k.tree;
DROP TABLE keys;
ALTER TABLE keys_v2 RENAME TO keys;
)sql";

// How many waiting keys one statement writes (write_later_keys).
constexpr std::size_t kKeysAtOnce = 128;
#define VELMOR_KEY_ROW "(?, ?, ?, ?)"
#define VELMOR_KEY_ROWS2 VELMOR_KEY_ROW ", " VELMOR_KEY_ROW
#define VELMOR_KEY_ROWS4 VELMOR_KEY_ROWS2 ", " VELMOR_KEY_ROWS2
#define VELMOR_KEY_ROWS8 VELMOR_KEY_ROWS4 ", " VELMOR_KEY_ROWS4
#define VELMOR_KEY_ROWS16 VELMOR_KEY_ROWS8 ", " VELMOR_KEY_ROWS8
#define VELMOR_KEY_ROWS32 VELMOR_KEY_ROWS16 ", " VELMOR_KEY_ROWS16
#define VELMOR_KEY_ROWS64 VELMOR_KEY_ROWS32 ", " VELMOR_KEY_ROWS32
#define VELMOR_KEY_ROWS128 VELMOR_KEY_ROWS64 ", " VELMOR_KEY_ROWS64

// The text of each statement, beside the statement it belongs to. The
// table is read by position, so it must list every statement once, in the
// order of the enum: the check below refuses to compile it otherwise.
struct SqlText {
  Sql which;
  const char* text;
};

constexpr SqlText kSql[] = {
    {Sql::begin, "BEGIN IMMEDIATE"},
    {Sql::commit, "COMMIT"},
    {Sql::rollback, "ROLLBACK"},
    {Sql::savepoint, "SAVEPOINT nested"},
    {Sql::release, "RELEASE nested"},
    {Sql::rollback_to, "ROLLBACK TO nested"},
    {Sql::chain_id, "SELECT id FROM chains WHERE name = ?1"},
    {Sql::chain_add, "INSERT INTO chains(name) VALUES (?1)"},
    {Sql::chain_remove, "DELETE FROM chains WHERE id = ?1"},
    {Sql::chain_terms_remove, "DELETE FROM terms WHERE chain = ?1"},
    {Sql::chain_names, "SELECT name FROM chains ORDER BY id"},
    {Sql::chain_last_pos, "SELECT max(pos) FROM terms WHERE chain = ?1"},
    {Sql::chain_first_ref, "SELECT ref FROM terms WHERE chain = ?1 ORDER BY pos LIMIT 1"},
    {Sql::chain_last_ref, "SELECT ref FROM terms WHERE chain = ?1 ORDER BY pos DESC LIMIT 1"},
    {Sql::term_add, "INSERT INTO terms(ref, chain, pos, data) VALUES (?1, ?2, ?3, ?4)"},
    {Sql::term_get, "SELECT data FROM terms WHERE ref = ?1"},
    {Sql::term_place, "SELECT chain, pos FROM terms WHERE ref = ?1"},
    {Sql::term_set, "UPDATE terms SET data = ?2 WHERE ref = ?1"},
    {Sql::term_remove, "DELETE FROM terms WHERE ref = ?1"},
    {Sql::term_after, "SELECT ref, pos FROM terms WHERE chain = ?1 AND pos > ?2 ORDER BY pos LIMIT 1"},
    {Sql::term_before, "SELECT ref FROM terms WHERE chain = ?1 AND pos < ?2 ORDER BY pos DESC LIMIT 1"},
    {Sql::term_set_pos, "UPDATE terms SET pos = ?2 WHERE ref = ?1"},
    {Sql::chain_refs_in_order, "SELECT ref FROM terms WHERE chain = ?1 ORDER BY pos"},
    {Sql::next_ref_save, "UPDATE meta SET value = ?1 WHERE key = 'next_ref'"},
    {Sql::tree_get, "SELECT id, key_length, ord, duplicates FROM trees WHERE name = ?1"},
    {Sql::tree_add, "INSERT INTO trees(name, key_length, ord, duplicates) VALUES (?1, ?2, ?3, ?4)"},
    {Sql::tree_remove, "DELETE FROM trees WHERE id = ?1"},
    {Sql::tree_keys_remove, "DELETE FROM keys WHERE tree = ?1"},
    {Sql::tree_names, "SELECT name FROM trees ORDER BY id"},
    {Sql::tree_count, "SELECT count(*) FROM keys WHERE tree = ?1"},
    {Sql::key_add, "INSERT INTO keys(tree, key, dup, ref) VALUES (?1, ?2, ?3, ?4)"},
    {Sql::key_add_many, "INSERT INTO keys(tree, key, dup, ref) VALUES " VELMOR_KEY_ROWS128},
    {Sql::key_remove, "DELETE FROM keys WHERE tree = ?1 AND key = ?2 AND dup = ?3 AND ref = ?4"},
    {Sql::key_seek, "SELECT key, ref FROM keys WHERE tree = ?1 AND (key, dup) >= (?2, ?3) ORDER BY key, dup LIMIT 1"},
    {Sql::key_seek_key, "SELECT key, ref FROM keys WHERE tree = ?1 AND key >= ?2 ORDER BY key, dup LIMIT 1"},
    {Sql::key_after, "SELECT key, ref FROM keys WHERE tree = ?1 AND (key, dup) > (?2, ?3) ORDER BY key, dup LIMIT 1"},
    {Sql::key_before, "SELECT key, ref FROM keys WHERE tree = ?1 AND (key, dup) < (?2, ?3) "
     "ORDER BY key DESC, dup DESC LIMIT 1"},
    // In a tree without duplicates every dup is 0: the key alone orders the
    // entries, and a plain comparison seeks straight past the entry.
    {Sql::key_after_unique, "SELECT key, ref FROM keys WHERE tree = ?1 AND key > ?2 ORDER BY key LIMIT 1"},
    {Sql::key_before_unique, "SELECT key, ref FROM keys WHERE tree = ?1 AND key < ?2 ORDER BY key DESC LIMIT 1"},
    {Sql::key_first, "SELECT key, ref FROM keys WHERE tree = ?1 ORDER BY key, dup LIMIT 1"},
    {Sql::key_last, "SELECT key, ref FROM keys WHERE tree = ?1 ORDER BY key DESC, dup DESC LIMIT 1"},
    {Sql::chain_walk, "SELECT ref, pos, data FROM terms WHERE chain = ?1 AND pos > ?2 ORDER BY pos"},
    // The table in its own order, passing over the terms of other chains
    // (the "+" keeps the chain's index out of it).
    {Sql::chain_walk_by_ref,
     "SELECT ref, pos, data FROM terms WHERE ref > ?2 AND ref <= ?3 AND +chain = ?1 ORDER BY ref"},
    {Sql::terms_from, "SELECT ref, data FROM terms WHERE ref >= ?1 ORDER BY ref"},
    {Sql::key_walk, "SELECT key, ref FROM keys WHERE tree = ?1 AND (key, dup) >= (?2, ?3) ORDER BY key, dup"},
    // The two walks above, giving only the terms the walk's test keeps
    // (?4, a KeepTest): the others never leave SQLite's step.
    {Sql::chain_walk_kept,
     "SELECT ref, pos, data FROM terms WHERE chain = ?1 AND pos > ?2 AND velmor_keep(data, ?4) ORDER BY pos"},
    {Sql::chain_walk_by_ref_kept,
     "SELECT ref, pos, data FROM terms WHERE ref > ?2 AND ref <= ?3 AND +chain = ?1 AND velmor_keep(data, ?4) "
     "ORDER BY ref"},
    // The same walks gathering the kept references (?4, a KeepTest with a
    // list): the whole walk is one step, which gives no row.
    {Sql::chain_walk_gathered,
     "SELECT ref FROM terms WHERE chain = ?1 AND pos > ?2 AND velmor_keep(data, ?4, ref) ORDER BY pos"},
    {Sql::chain_walk_by_ref_gathered,
     "SELECT ref FROM terms WHERE ref > ?2 AND ref <= ?3 AND +chain = ?1 AND velmor_keep(data, ?4, ref) "
     "ORDER BY ref"},
};

constexpr bool in_enum_order() {
  if (std::size(kSql) != static_cast<std::size_t>(Sql::count_)) return false;
  for (std::size_t i = 0; i < std::size(kSql); ++i)
    if (static_cast<std::size_t>(kSql[i].which) != i) return false;
  return true;
}
static_assert(in_enum_order(), "kSql lists every statement of Sql once, in the enum's order");

const char* sql_text(Sql which) { return kSql[static_cast<std::size_t>(which)].text; }

// How long a connection waits for a lock another connection holds before it
// reports the file in use: long enough for another instance's short open
// and close (a dictionary copied at start-up), short enough to answer soon.
constexpr int kBusyWaitMs = 500;

// How much of a file a connection reads through a map of it (SQLite holds
// it to the most its build allows).
constexpr const char* kMapFile = "PRAGMA mmap_size=2147418112";

fs::path side_file(const fs::path& p, const char* suffix) { return fs::path(p.string() + suffix); }

InUseError in_use(const fs::path& path) {
  return InUseError("database file " + in_quotes(path) + " is in use by another instance of the program");
}

// Says why SQLite could not judge or open `path`. Only when SQLite finds no
// database at all are the file's first bytes read here, to tell a foreign
// file from one whose header is damaged (a file that is no database holds
// no lock of ours that closing a descriptor of it could drop).
[[noreturn]] void refuse(const fs::path& path, int rc, const std::string& detail) {
  const int primary = rc & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw in_use(path);
  if (primary == SQLITE_NOTADB) {
    char magic[16] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, "SQLite format 3", 16) != 0) {
      throw FileError(in_quotes(path) + " is not a database of this program");
    }
    throw FileError("database file " + in_quotes(path) + " is damaged (its header is unreadable)");
  }
  if (primary == SQLITE_CORRUPT || primary == SQLITE_IOERR) {
    throw FileError("database file " + in_quotes(path) + " is damaged: " + detail);
  }
  throw FileError("cannot read database file " + in_quotes(path) + ": " + detail);
}

// The first row of a one-off statement (no caching: these run once per
// open): nothing found when it gives none or fails, and then, for a
// failure, SQLite's code and message.
struct OneRow {
  bool found = false;
  std::string text;
  std::int64_t a = 0;
  std::int64_t b = 0;
  int rc = SQLITE_OK;
  std::string error;
};

OneRow one_row(sqlite3* db, const char* sql) {
  OneRow row;
  sqlite3_stmt* s = nullptr;
  row.rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (row.rc == SQLITE_OK) {
    row.rc = sqlite3_step(s);
    if (row.rc == SQLITE_ROW) {
      row.found = true;
      if (const unsigned char* v = sqlite3_column_text(s, 0)) row.text = reinterpret_cast<const char*>(v);
      row.a = sqlite3_column_int64(s, 0);
      if (sqlite3_column_count(s) > 1) row.b = sqlite3_column_int64(s, 1);
    }
    if (row.rc == SQLITE_ROW || row.rc == SQLITE_DONE) row.rc = SQLITE_OK;
  }
  if (row.rc != SQLITE_OK) row.error = sqlite3_errmsg(db);
  sqlite3_finalize(s);
  return row;
}

}  // namespace

std::string in_quotes(const fs::path& p) {
  std::string s(1, '"');  // built by appending: GCC 12 warns falsely on "x" + string
  s += p.string();
  s += '"';
  return s;
}

// -- Stmt -------------------------------------------------------------------

namespace {

// The statements that read or change the keys, which must see the keys
// waiting to be written.
bool touches_keys(Sql which) {
  switch (which) {
    case Sql::tree_keys_remove:
    case Sql::tree_count:
    case Sql::key_add:
    case Sql::key_remove:
    case Sql::key_seek:
    case Sql::key_seek_key:
    case Sql::key_after:
    case Sql::key_before:
    case Sql::key_after_unique:
    case Sql::key_before_unique:
    case Sql::key_first:
    case Sql::key_last:
    case Sql::key_walk:
      return true;
    default:
      return false;
  }
}

// The statements that neither read nor change the terms, which need not
// wait for the terms waiting to be written: those of the keys, and those
// of the names of chains and trees and of the reference counter.
bool leaves_terms(Sql which) {
  if (touches_keys(which)) return true;
  switch (which) {
    case Sql::chain_id:
    case Sql::chain_add:
    case Sql::chain_names:
    case Sql::next_ref_save:
    case Sql::tree_get:
    case Sql::tree_add:
    case Sql::tree_remove:
    case Sql::tree_names:
    // A savepoint's release hands the waiting terms on to the transaction
    // around it.
    case Sql::release:
      return true;
    default:
      return false;
  }
}

}  // namespace

Stmt::Stmt(Connection& conn, Sql which) : conn_(conn), s_(conn.statement(which)) {
  if (conn.keys_waiting() && touches_keys(which)) conn.write_later_keys();
  if (conn.terms_waiting() && !leaves_terms(which)) conn.write_later_terms();
}

// Every user binds every parameter, so a reset is all the next one needs.
Stmt::~Stmt() { sqlite3_reset(s_); }

Stmt& Stmt::bind(int i, std::int64_t v) {
  if (int rc = sqlite3_bind_int64(s_, i, v); rc != SQLITE_OK) conn_.fail(rc, "binding");
  return *this;
}

Stmt& Stmt::bind_text(int i, std::string_view s) { return bind_bytes(i, s, false); }

Stmt& Stmt::bind_blob(int i, std::string_view s) { return bind_bytes(i, s, true); }

Stmt& Stmt::bind_bytes(int i, std::string_view s, bool blob) {
  // A zero-length value needs a non-null pointer, or SQLite binds NULL.
  const char* p = s.empty() ? "" : s.data();
  const int n = static_cast<int>(s.size());
  const int rc = blob ? sqlite3_bind_blob(s_, i, p, n, SQLITE_STATIC)
                      : sqlite3_bind_text(s_, i, p, n, SQLITE_STATIC);
  if (rc != SQLITE_OK) conn_.fail(rc, "binding");
  return *this;
}

bool Stmt::step() {
  if (!sqlite3_stmt_readonly(s_)) {
    if (conn_.grouping && conn_.transaction_depth == 0) conn_.join_group();
    if (conn_.savepoints_due > 0) conn_.make_savepoints();
  }
  const int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  conn_.fail(rc, sqlite3_sql(s_));
}

void Stmt::run() {
  while (step()) {
  }
}

bool Stmt::run_unless_refused() {
  if (!sqlite3_stmt_readonly(s_)) {
    if (conn_.grouping && conn_.transaction_depth == 0) conn_.join_group();
    if (conn_.savepoints_due > 0) conn_.make_savepoints();
  }
  const int rc = sqlite3_step(s_);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  if ((rc & 0xFF) == SQLITE_CONSTRAINT) return false;
  conn_.fail(rc, sqlite3_sql(s_));
}

std::string_view Stmt::blob(int col) const {
  const void* p = sqlite3_column_blob(s_, col);
  const int n = sqlite3_column_bytes(s_, col);
  return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n))
           : std::string_view();
}

std::string_view Stmt::text(int col) const {
  const unsigned char* p = sqlite3_column_text(s_, col);
  const int n = sqlite3_column_bytes(s_, col);
  return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
           : std::string_view();
}

// -- Connection -------------------------------------------------------------

namespace {

// The first keys_version of a connection: each counts its key changes from
// its own start, 2^32 apart from every other's.
std::uint64_t first_keys_version() {
  static std::atomic<std::uint64_t> connections{0};
  return (++connections) << 32;
}


// A file system for a reader beside the connection that holds a file
// exclusively: SQLite's own, taking no locks, so that it reads what the
// holder's lock would refuse it. Only for a file that nobody changes while
// it is read: the full check, while the holder refuses every change.
// SQLite's own file closes its descriptor only once the holder's locks are
// gone, as for any two connections of one process to one file.
struct UnlockedFile {
  sqlite3_file base;
  sqlite3_file* real;  // SQLite's own, laid right after this
};

sqlite3_vfs* g_sqlite_vfs = nullptr;

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<UnlockedFile*>(f)->real; }

const sqlite3_io_methods kUnlockedMethods = [] {
  sqlite3_io_methods m{};
  m.iVersion = 3;
  m.xClose = [](sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); };
  m.xRead = [](sqlite3_file* f, void* to, int n, sqlite3_int64 at) {
    return real_of(f)->pMethods->xRead(real_of(f), to, n, at);
  };
  m.xWrite = [](sqlite3_file* f, const void* from, int n, sqlite3_int64 at) {
    return real_of(f)->pMethods->xWrite(real_of(f), from, n, at);
  };
  m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return real_of(f)->pMethods->xTruncate(real_of(f), size); };
  m.xSync = [](sqlite3_file* f, int flags) { return real_of(f)->pMethods->xSync(real_of(f), flags); };
  m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
    return real_of(f)->pMethods->xFileSize(real_of(f), size);
  };
  m.xLock = [](sqlite3_file*, int) { return SQLITE_OK; };
  m.xUnlock = [](sqlite3_file*, int) { return SQLITE_OK; };
  m.xCheckReservedLock = [](sqlite3_file*, int* held) {
    *held = 0;
    return SQLITE_OK;
  };
  m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
    return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
  };
  m.xSectorSize = [](sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); };
  m.xDeviceCharacteristics = [](sqlite3_file* f) {
    return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
  };
  m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** at) {
    return real_of(f)->pMethods->xShmMap(real_of(f), region, size, extend, at);
  };
  m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
    return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
  };
  m.xShmBarrier = [](sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); };
  m.xShmUnmap = [](sqlite3_file* f, int remove) { return real_of(f)->pMethods->xShmUnmap(real_of(f), remove); };
  m.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
    return real_of(f)->pMethods->xFetch(real_of(f), at, n, p);
  };
  m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
    return real_of(f)->pMethods->xUnfetch(real_of(f), at, p);
  };
  return m;
}();

int unlocked_open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
  auto* file = reinterpret_cast<UnlockedFile*>(f);
  file->base.pMethods = nullptr;
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  const int rc = g_sqlite_vfs->xOpen(g_sqlite_vfs, name, file->real, flags, out_flags);
  if (rc == SQLITE_OK) {
    file->base.pMethods = &kUnlockedMethods;
  } else if (file->real->pMethods) {
    file->real->pMethods->xClose(file->real);
  }
  return rc;
}

// The name of the unlocked file system, registered on first use.
const char* unlocked_vfs() {
  static sqlite3_vfs vfs = [] {
    g_sqlite_vfs = sqlite3_vfs_find(nullptr);
    sqlite3_vfs v = *g_sqlite_vfs;
    v.pNext = nullptr;
    v.zName = "velmor-unlocked";
    v.szOsFile = static_cast<int>(sizeof(UnlockedFile)) + g_sqlite_vfs->szOsFile;
    v.xOpen = unlocked_open;
    return v;
  }();
  static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  return registered ? vfs.zName : nullptr;
}

}  // namespace

// Removes, when it goes, the side files made beside a database since it
// was made: by a read-only look at the database (SQLite makes an index of
// the log, and an empty log for a file without one), or by a connection
// closed before its file had passed the check (an empty log). Those that
// were there before stay.
class SideFilesMadeHere {
 public:
  explicit SideFilesMadeHere(const fs::path& db) : db_(db) {
    std::error_code ec;
    for (std::size_t i = 0; i < kSuffixes.size(); ++i) {
      had_[i] = fs::exists(side_file(db_, kSuffixes[i]), ec);
    }
  }
  ~SideFilesMadeHere() {
    for (std::size_t i = 0; i < kSuffixes.size(); ++i) {
      if (had_[i]) continue;
      const fs::path p = side_file(db_, kSuffixes[i]);
      std::error_code ec;
      // A log made here is empty; one with frames is another writer's.
      if (i == 0 && fs::file_size(p, ec) != 0) continue;
      fs::remove(p, ec);
    }
  }
  SideFilesMadeHere(const SideFilesMadeHere&) = delete;
  SideFilesMadeHere& operator=(const SideFilesMadeHere&) = delete;
  // Removes none of them when it goes.
  void keep_all() { had_.fill(true); }

 private:
  static constexpr std::array<const char*, 2> kSuffixes = {"-wal", "-shm"};
  fs::path db_;
  std::array<bool, 2> had_{};
};

Connection::Connection(sqlite3* db, fs::path path)
    : keys_version(first_keys_version()), db_(db), path_(std::move(path)) {}

Connection::~Connection() {
  // Every statement of the connection is finalized first, cached or not:
  // sqlite3_close refuses (SQLITE_BUSY) while one is left, which would keep
  // the file open and skip its closing checkpoint. close_v2 then releases
  // the connection in any case; a change it could not checkpoint stays
  // committed in the log and is read back when the file is next opened.
  stmts_.fill(nullptr);
  term_rows_.fill(nullptr);
  for (auto& free : own_free_) free.clear();
  while (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr)) sqlite3_finalize(s);
  sqlite3_close_v2(db_);
}

namespace {

// velmor_keep(data, test): true when the KeepTest bound as `test` keeps the
// term of encoded bytes `data`. Nothing but a pointer bound by the program
// is a test, so the function does nothing for SQL from anywhere else. No
// exception may cross SQLite's frames: the test's is kept for the walk.
// velmor_keep(data, test, ref) notes `ref` in the test's list when it keeps
// the term, and is false for every term.
void keep_function(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* test = static_cast<KeepTest*>(sqlite3_value_pointer(argv[1], kKeepTestPointer));
  if (!test || (argc == 3) != (test->kept != nullptr)) {
    sqlite3_result_error(ctx, "velmor_keep is given no test", -1);
    return;
  }
  const auto* p = static_cast<const char*>(sqlite3_value_blob(argv[0]));
  const std::string_view bytes(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  try {
    bool kept = test->keep(bytes);
    if (kept && test->kept) {
      test->kept->push_back(static_cast<std::uint32_t>(sqlite3_value_int64(argv[2])));
      kept = false;
    }
    sqlite3_result_int(ctx, kept ? 1 : 0);
  } catch (...) {
    test->error = std::current_exception();
    sqlite3_result_error(ctx, "the walk's test failed", -1);
  }
}

}  // namespace

sqlite3* Connection::open_raw(const fs::path& path, int flags, const char* vfs) {
  sqlite3* db = nullptr;
  const std::string name = path.empty() ? std::string(":memory:") : path.string();
  // SQLite's count of the memory it holds is never read here: without it,
  // no allocation of SQLite's takes the lock that guards the count. Set
  // once, before the first connection starts SQLite (later it is refused).
  static const int uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  static_cast<void>(uncounted);
  // One thread works a connection at a time, so SQLite's own locking of
  // each call is not needed.
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, vfs);
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw FileError("cannot open database " + in_quotes(path) + ": " + msg);
  }
  sqlite3_extended_result_codes(db, 1);
  // Only the program's own statements may name the function: none that a
  // file's schema holds (a view, a trigger) can.
  for (const int args : {2, 3}) {
    if (const int f = sqlite3_create_function_v2(db, "velmor_keep", args, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                                 keep_function, nullptr, nullptr, nullptr);
        f != SQLITE_OK) {
      sqlite3_close(db);
      throw FileError("cannot open database " + in_quotes(path) + ": " + sqlite3_errstr(f));
    }
  }
  return db;
}

void Connection::exec(const char* sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    sqlite3_free(err);
    fail(rc, sql);
  }
}

void Connection::fail(int rc, std::string_view doing) {
  const std::string msg = sqlite3_errmsg(db_);
  const int primary = rc & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw in_use(path_);
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
    throw FileError("database " + (in_memory() ? std::string("in memory") : in_quotes(path_)) +
                    " is damaged: " + msg);
  }
  throw Error("database error (" + msg + ") in: " + std::string(doing));
}

sqlite3_stmt* Connection::take_own(Sql which) {
  if (keys_waiting() && touches_keys(which)) write_later_keys();
  if (terms_waiting() && !leaves_terms(which)) write_later_terms();
  std::vector<sqlite3_stmt*>& free = own_free_[static_cast<std::size_t>(which)];
  if (free.empty()) {
    sqlite3_stmt* s = nullptr;
    const char* sql = sql_text(which);
    if (int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr); rc != SQLITE_OK)
      fail(rc, sql);
    return s;
  }
  sqlite3_stmt* s = free.back();
  free.pop_back();
  return s;
}

void Connection::give_back_own(Sql which, sqlite3_stmt* s) noexcept {
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  own_free_[static_cast<std::size_t>(which)].push_back(s);
}

sqlite3_stmt* Connection::statement(Sql which) {
  sqlite3_stmt*& s = stmts_[static_cast<std::size_t>(which)];
  if (!s) {
    const char* sql = sql_text(which);
    if (int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        rc != SQLITE_OK) {
      s = nullptr;
      fail(rc, sql);
    }
  }
  return s;
}

void Connection::set_file_pragmas() {
  // The connection holds the file alone from its first access to its close:
  // each connection keeps its own caches and reference counter, so a second
  // one (another instance, or another registry of this process) is told the
  // file is in use instead of writing over what this one holds. Set before
  // the first access, exclusive mode also keeps the log's index in memory,
  // so no shared-memory file is made.
  exec("PRAGMA locking_mode=EXCLUSIVE");
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  // WAL with synchronous=NORMAL: a commit is a WAL append without a sync,
  // so every change can be its own transaction and still survive a killed
  // process; flush() checkpoints and syncs.
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  // A change inside a group of commits is a savepoint, whose undo pages
  // would otherwise spill to a temporary file once past 64 KiB.
  exec("PRAGMA temp_store=MEMORY");
  // A page cache that holds the trees of a large knowledge base: with the
  // default 2 MiB, a group of changes spills its pages to the log before
  // its commit and reads them back, and every change of a tree of 100,000
  // keys reads its pages from the file again.
  exec("PRAGMA cache_size=-65536");
  // The log is written into the file once it holds 8,000 pages instead of
  // SQLite's 1,000: the pages that every commit changes again (the last
  // pages of the growing trees and chains) are then copied into the file
  // once for many commits. Closing and flush() still leave no log.
  exec("PRAGMA wal_autocheckpoint=8000");
}

void Connection::map_reads(bool on) noexcept {
  // A changed page is written with the log and the file's own writes, with
  // the map as without it. A pragma that fails leaves the reads as they were.
  if (!in_memory()) sqlite3_exec(db_, on ? kMapFile : "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
}

void Connection::create_schema() {
  Transaction t(*this);
  exec(kSchema);
  const std::string ids = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                          "; PRAGMA user_version=" + std::to_string(kFormatVersion) + ";";
  exec(ids.c_str());
  const std::string meta = std::string("INSERT INTO meta VALUES ('format', '") + kFormatName +
                           "'), ('version', " + std::to_string(kFormatVersion) +
                           "), ('next_ref', 1)";
  exec(meta.c_str());
  t.commit();
  reload_caches();
}

void Connection::check_schema() {
  // Preparing every statement proves that each table and column is there.
  for (std::size_t i = 0; i < stmts_.size(); ++i) statement(static_cast<Sql>(i));
  if (one_row(db_, "SELECT value FROM meta WHERE key = 'format'").text != kFormatName) throw FileError(in_quotes(path_) + " is not a database of this program");
  reload_caches();
}

std::shared_ptr<Connection> Connection::create_memory() {
  std::shared_ptr<Connection> c(new Connection(open_raw({}, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), {}));
  c->create_schema();
  return c;
}

std::shared_ptr<Connection> Connection::create_file(const fs::path& path) {
  std::shared_ptr<Connection> c(
      new Connection(open_raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), path));
  c->set_file_pragmas();
  c->create_schema();
  return c;
}

std::shared_ptr<Connection> Connection::open_file(const fs::path& path, FileCheck* check_aside) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    throw FileError("database file " + in_quotes(path) + " does not exist");
  }
  const bool check_later = judge_file(path, check_aside != nullptr);
  auto side_files = check_later ? std::make_unique<SideFilesMadeHere>(path) : nullptr;
  std::shared_ptr<Connection> c(new Connection(open_raw(path, SQLITE_OPEN_READWRITE), path));
  if (check_later) c->refuse_changes(std::move(side_files));
  c->set_file_pragmas();
  if (one_row(c->db_, "PRAGMA user_version").a == kOldestFormat) c->upgrade_from_format1();
  c->check_schema();
  if (check_later) check_aside->running_ = std::make_unique<FileCheck::Running>(path, c);
  return c;
}

void Connection::refuse_changes(std::unique_ptr<SideFilesMadeHere> side_files) {
  // Set before the first read: a close must not write the log it finds
  // into a file not yet checked.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  exec("PRAGMA query_only=ON");
  unchecked_ = std::move(side_files);
}

void Connection::take_changes() {
  exec("PRAGMA query_only=OFF");
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  // The log is the connection's now, whoever made it.
  if (unchecked_) unchecked_->keep_all();
  unchecked_.reset();
}

void Connection::check_format1_schema() {
  // Every table and column that the rewriting reads must be there.
  for (const char* sql : {"SELECT key, value FROM meta", "SELECT id, name FROM chains",
                          "SELECT ref, chain, pos, data FROM terms",
                          "SELECT id, name, key_length, ord, duplicates FROM trees",
                          "SELECT tree, key, ref FROM keys"}) {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
    sqlite3_finalize(s);
    if (rc != SQLITE_OK) fail(rc, sql);
  }
  if (one_row(db_, "SELECT value FROM meta WHERE key = 'format'").text != kFormatName)
    throw FileError(in_quotes(path_) + " is not a database of this program");
}

void Connection::upgrade_from_format1() {
  try {
    Transaction t(*this);
    exec(kFromFormat1);
    exec(("PRAGMA user_version=" + std::to_string(kFormatVersion)).c_str());
    t.commit();
  } catch (const InUseError&) {
    throw;
  } catch (const Error& e) {
    // The rollback left the file as it was.
    throw FileError(in_quotes(path_) + " could not be brought to the current database format: " +
                    e.what());
  }
}

void Connection::refuse_if_held(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return;
  const SideFilesMadeHere side_files(path);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Any read takes a lock; a holder's exclusive lock refuses it.
  const int rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) & 0xFF;
  sqlite3_close(db);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) refuse(path, rc, "");
}

namespace {

// A change killed while it went through a rollback journal (a bulk change)
// left the journal beside the file, which SQLite plays back before the file
// is read. A read-only connection may not do it: a writer's first read does
// it here, leaving the file as it was before that change.
void play_back_journal(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(side_file(path, "-journal"), ec);
  if (ec || size == 0) return;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    // A file in WAL mode is left as it is: its log is not written into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyWaitMs);
    rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
  }
  const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close(db);
  if (rc != SQLITE_OK) refuse(path, rc, msg);
}

}  // namespace

bool Connection::judge_file(const fs::path& path, bool check_later) {
  const SideFilesMadeHere side_files(path);
  play_back_journal(path);
  // Read-only, so that nothing is written to the file or its log, and a
  // close does not write the log into the file; SQLite still reads the log,
  // so the file is judged as it stands once the log is replayed: a file
  // killed before its first checkpoint, or in the middle of one, is whole.
  Connection judge(open_raw(path, SQLITE_OPEN_READONLY), path);
  sqlite3_db_config(judge.db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(judge.db_, kBusyWaitMs);
  // The check reads every page, each tree's twice: through a map of the
  // file, neither time copies it.
  judge.exec(kMapFile);
  auto value = [&](const char* sql) {
    OneRow row = one_row(judge.db_, sql);
    if (row.rc != SQLITE_OK) refuse(path, row.rc, row.error);
    return std::move(row.text);
  };
  if (value("PRAGMA page_count") == "0") {
    throw FileError(in_quotes(path) + " is not a database of this program (it is empty)");
  }
  if (value("PRAGMA application_id") != std::to_string(kApplicationId)) {
    throw FileError(in_quotes(path) + " is not a database of this program (another SQLite database)");
  }
  const std::string v = value("PRAGMA user_version");
  if (v != std::to_string(kFormatVersion) && v != std::to_string(kOldestFormat)) {
    throw FileError(in_quotes(path) + " has database format " + v + "; this program reads formats " +
                    std::to_string(kOldestFormat) + " to " + std::to_string(kFormatVersion));
  }
  try {
    if (v == std::to_string(kFormatVersion)) {
      judge.check_schema();
    } else {
      judge.check_format1_schema();
    }
  } catch (const FileError&) {
    throw;
  } catch (const InUseError&) {
    throw;
  } catch (const Error&) {
    // A missing table or column: some other program's file with our marks.
    throw FileError(in_quotes(path) + " is not a database of this program");
  }
  // A file in WAL mode of the current format is opened without a write:
  // its check may run beside the reading.
  if (check_later && v == std::to_string(kFormatVersion) && value("PRAGMA journal_mode") == "wal") return true;
  check_whole(judge.db_, path);
  return false;
}

void Connection::check_whole(sqlite3* db, const fs::path& path) {
  // The full check, not the quick one: only it finds an index that has lost
  // or kept rows its table does not agree with, which walks would silently
  // cut short.
  OneRow row = one_row(db, "PRAGMA integrity_check(1)");
  if (row.rc != SQLITE_OK) refuse(path, row.rc, row.error);
  if (row.text != "ok") throw FileError("database file " + in_quotes(path) + " is damaged: " + row.text);
}

// -- The check beside the reading --------------------------------------------

std::exception_ptr Connection::check_beside(const fs::path& path) noexcept {
  try {
    // The connection that holds the file refuses every change until this
    // check has passed: this one reads it without a lock.
    Connection check(open_raw(path, SQLITE_OPEN_READONLY, unlocked_vfs()), path);
    sqlite3_db_config(check.db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The log's index is made in this connection's memory, not in a side
    // file; and the check reads every page through a map of the file.
    check.exec("PRAGMA locking_mode=EXCLUSIVE");
    check.exec(kMapFile);
    check_whole(check.db_, path);
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

struct FileCheck::Running {
  Running(const fs::path& path, const std::shared_ptr<Connection>& held) : held(held) {
    unlocked_vfs();
    try {
      thread = std::thread([this, path] { verdict = Connection::check_beside(path); });
    } catch (const std::system_error&) {
      // No thread to be had: the check runs here.
      verdict = Connection::check_beside(path);
    }
  }
  ~Running() {
    if (thread.joinable()) thread.join();
  }
  // The connection that refuses changes until the check has passed.
  std::weak_ptr<Connection> held;
  std::exception_ptr verdict;
  std::thread thread;
};

FileCheck::FileCheck() = default;
FileCheck::~FileCheck() = default;

void FileCheck::wait() {
  if (!running_) return;
  if (running_->thread.joinable()) running_->thread.join();
  if (running_->verdict) std::rethrow_exception(running_->verdict);
  if (const auto held = running_->held.lock()) held->take_changes();
  running_.reset();
}

std::shared_ptr<Connection> Connection::copy_to_memory(Connection& src) {
  std::shared_ptr<Connection> c(new Connection(open_raw({}, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), {}));
  sqlite3_backup* b = sqlite3_backup_init(c->db_, "main", src.db_, "main");
  if (!b) c->fail(sqlite3_errcode(c->db_), "copying into memory");
  const int rc = sqlite3_backup_step(b, -1);
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) c->fail(rc, "copying into memory");
  c->check_schema();
  return c;
}

void Connection::backup_to_new_file(const fs::path& path) {
  sqlite3* dst = open_raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", db_, "main");
  int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(dst);
  if (b) sqlite3_backup_finish(b);
  std::string msg = sqlite3_errmsg(dst);
  const int close_rc = sqlite3_close(dst);
  if (rc != SQLITE_DONE || close_rc != SQLITE_OK) {
    throw FileError("cannot write database copy " + in_quotes(path) + ": " + msg);
  }
  // The copy must be on disk before it is renamed over the old file.
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0) {
    if (fd >= 0) ::close(fd);
    throw FileError("cannot sync database copy " + in_quotes(path));
  }
  ::close(fd);
}

void Connection::flush() {
  if (in_memory()) return;
  // The checkpoint reports a reader of another connection that kept it from
  // finishing as a row (busy = 1), not as an error.
  sqlite3_stmt* s = nullptr;
  const char* sql = "PRAGMA wal_checkpoint(TRUNCATE)";
  int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  const bool busy = rc == SQLITE_ROW && sqlite3_column_int(s, 0) != 0;
  sqlite3_finalize(s);
  if (rc != SQLITE_ROW) fail(rc, sql);
  if (busy) {
    throw Error("database " + in_quotes(path_) +
                " is in use by another connection; its changes could not be written into the file");
  }
}

namespace {

// The journal mode SQLite reports after `PRAGMA journal_mode=<mode>`: the
// mode it is in, whether or not it could change.
std::string journal_mode(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  std::string mode;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    if (const unsigned char* v = sqlite3_column_text(s, 0)) mode = reinterpret_cast<const char*>(v);
  sqlite3_finalize(s);
  return mode;
}

}  // namespace

bool Connection::enter_rollback_journal() {
  if (in_memory() || transaction_depth > 0 || !sqlite3_get_autocommit(db_)) return false;
  // Leaving WAL mode checkpoints the log into the file first.
  return journal_mode(db_, "PRAGMA journal_mode=DELETE") == "delete";
}

void Connection::leave_rollback_journal() noexcept { journal_mode(db_, "PRAGMA journal_mode=WAL"); }

// -- Caches -----------------------------------------------------------------

void Connection::reload_caches() {
  chain_ids_.clear();
  trees_.clear();
  last_pos_.clear();
  ref_order_.clear();
  ++chain_version;
  ++keys_version;
  const OneRow row = one_row(db_,
                             "SELECT (SELECT value FROM meta WHERE key = 'next_ref'), "
                             "(SELECT max(ref) FROM terms)");
  // Never below the counter already reached: a reference handed out in a
  // transaction that was rolled back is not given out again either.
  next_ref_ = std::max(next_ref_, static_cast<std::uint64_t>(std::max<std::int64_t>({row.a, row.b + 1, 1})));
}

void Connection::note_append(std::int64_t chain, std::int64_t ref) {
  auto it = ref_order_.find(chain);
  if (it == ref_order_.end()) return;
  // A new reference is above every one given out: the order still rises.
  RefOrder& o = it->second;
  if (o.count++ == 0) o.first = ref;
  o.last = ref;
}

void Connection::note_removed(std::int64_t chain) {
  // The bounds stay bounds of what is left.
  if (auto it = ref_order_.find(chain); it != ref_order_.end() && it->second.count > 0) --it->second.count;
}

std::optional<std::int64_t> Connection::chain_id(std::string_view name) {
  if (auto it = chain_ids_.find(name); it != chain_ids_.end()) return it->second;
  Stmt q(*this, Sql::chain_id);
  q.bind_text(1, name);
  if (!q.step()) return std::nullopt;
  const std::int64_t id = q.int64(0);
  chain_ids_.emplace(std::string(name), id);
  return id;
}

std::uint32_t Connection::take_ref() {
  if (next_ref_ > 0xFFFFFFFFu) throw Error("the database has given out every reference");
  return static_cast<std::uint32_t>(next_ref_++);
}

void Connection::save_next_ref() {
  Stmt(*this, Sql::next_ref_save).bind(1, static_cast<std::int64_t>(next_ref_)).run();
}

void Connection::save_next_ref_quietly() noexcept {
  sqlite3_stmt* s = nullptr;
  try {
    s = statement(Sql::next_ref_save);
  } catch (...) {
    return;
  }
  sqlite3_bind_int64(s, 1, static_cast<std::int64_t>(next_ref_));
  sqlite3_step(s);
  sqlite3_reset(s);
}

std::optional<TreeInfo> Connection::tree_info(std::string_view name) {
  if (auto it = trees_.find(name); it != trees_.end()) return it->second;
  Stmt q(*this, Sql::tree_get);
  q.bind_text(1, name);
  if (!q.step()) return std::nullopt;
  TreeInfo info{q.int64(0), static_cast<std::uint32_t>(q.int64(1)),
                static_cast<std::uint32_t>(q.int64(2)), q.int64(3) != 0};
  trees_.emplace(std::string(name), info);
  return info;
}

std::uint32_t Connection::page_size() {
  if (page_size_ == 0) page_size_ = static_cast<std::uint32_t>(one_row(db_, "PRAGMA page_size").a);
  return page_size_;
}

// -- Transaction ------------------------------------------------------------

Transaction::Transaction(Connection& conn)
    : conn_(conn), next_ref_at_start_(conn.next_ref()), marks_(conn.written_marks()) {
  // Prepared now: the destructor must not throw.
  conn_.statement(Sql::rollback);
  conn_.statement(Sql::rollback_to);
  conn_.statement(Sql::release);
  conn_.statement(Sql::savepoint);
  // In a group with none of its changes running, a statement's worth of
  // the terms its changes handed on is written there, without a savepoint;
  // an error is this change's, which then has done nothing.
  if (conn_.transaction_depth == 1 && conn_.changes_open == 0) conn_.write_terms_if_many();
  conn_.join_group();
  if (conn_.transaction_depth == 0) {
    Stmt(conn_, Sql::begin).run();
  } else {
    ++conn_.savepoints_due;
  }
  ++conn_.transaction_depth;
  ++conn_.changes_open;
}

Transaction::~Transaction() {
  if (!open_) return;
  --conn_.changes_open;
  auto run_quietly = [&](Sql which) {
    sqlite3_stmt* s = conn_.statement(which);
    sqlite3_step(s);
    sqlite3_reset(s);
  };
  if (conn_.savepoints_due > 0) {
    // It wrote nothing: there is nothing to undo in the file.
    --conn_.savepoints_due;
  } else if (conn_.transaction_depth == 1) {
    run_quietly(Sql::rollback);
  } else {
    run_quietly(Sql::rollback_to);
    run_quietly(Sql::release);
  }
  conn_.rows_undone(conn_.transaction_depth, marks_);
  --conn_.transaction_depth;
  conn_.reload_caches();
  // References taken inside were handed out (the work may have passed one
  // on before it failed), and the rollback took their trace out of the
  // file: the counter is saved again, on its own once the outermost
  // transaction is gone, else as part of the one around this.
  if (conn_.next_ref() > next_ref_at_start_) conn_.save_next_ref_quietly();
  // A commit of the group asked for during the failed change is done now
  // for the changes before it; a failure of it has undone them, and the
  // error of this change is the one that goes on.
  if (conn_.group_commit_due && conn_.transaction_depth == 1) {
    try {
      conn_.commit_group();
    } catch (const Error&) {
    }
  }
}

void Transaction::commit() {
  if (conn_.transaction_depth == 1) {
    conn_.write_later_keys();
    conn_.write_later_terms();
  }
  if (conn_.savepoints_due > 0) {
    // Never made: a transaction that wrote nothing but rows that wait has
    // none to release, and its rows are the parent's.
    --conn_.savepoints_due;
  } else {
    Stmt(conn_, conn_.transaction_depth == 1 ? Sql::commit : Sql::release).run();
  }
  open_ = false;
  --conn_.changes_open;
  conn_.rows_released(conn_.transaction_depth);
  --conn_.transaction_depth;
  if (conn_.group_commit_due && conn_.transaction_depth == 1) conn_.commit_group();
}

// -- Group commit -----------------------------------------------------------

void Connection::join_group() {
  if (!grouping || transaction_depth > 0) return;
  // Not through Stmt, which would join the group for this very statement.
  sqlite3_stmt* s = statement(Sql::begin);
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) fail(rc, "beginning the changes");
  transaction_depth = 1;
  group_open = true;
}

void Connection::commit_group() {
  if (!group_open) return;
  if (transaction_depth > 1) {
    group_commit_due = true;
    return;
  }
  group_commit_due = false;
  int rc = SQLITE_DONE;
  std::string refused;
  try {
    write_later_keys();
    write_later_terms();
  } catch (const Error& e) {
    rc = SQLITE_CONSTRAINT;
    refused = e.what();
  }
  if (rc == SQLITE_DONE) {
    sqlite3_stmt* s = statement(Sql::commit);
    rc = sqlite3_step(s);
    sqlite3_reset(s);
  }
  keys_.clear();
  keys_settled();
  terms_.clear();
  if (rc == SQLITE_DONE) {
    group_open = false;
    transaction_depth = 0;
    return;
  }
  // SQLite may have rolled the transaction back itself; what it kept open
  // goes too, so the caches and the file agree again.
  if (!sqlite3_get_autocommit(db_)) {
    sqlite3_stmt* r = statement(Sql::rollback);
    sqlite3_step(r);
    sqlite3_reset(r);
  }
  group_open = false;
  transaction_depth = 0;
  reload_caches();
  save_next_ref_quietly();
  if (!refused.empty()) throw Error(refused);
  fail(rc, "committing the changes");
}

// -- Savepoints made when first needed ---------------------------------------

void Connection::make_savepoints() {
  sqlite3_stmt* s = statement(Sql::savepoint);
  while (savepoints_due > 0) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) fail(rc, "beginning a change");
    --savepoints_due;
  }
}

// -- Terms written later ----------------------------------------------------

void Connection::add_term(std::int64_t ref, std::int64_t chain, std::int64_t pos, std::string_view data) {
  if (changes_open == 0) {
    Stmt(*this, Sql::term_add).bind(1, ref).bind(2, chain).bind(3, pos).bind_blob(4, data).run();
    return;
  }
  // Terms that wait past a few statements' worth are written where they
  // are: a long change keeps no more of them.
  if (terms_.waiting.size() >= 4 * kTermsAtOnce) write_later_terms();
  terms_.waiting.push_back({ref, chain, pos, std::string(data), transaction_depth});
}

void Connection::write_terms_if_many() {
  if (terms_.waiting.size() >= kTermsAtOnce) write_later_terms();
}

void Connection::write_later_terms() {
  if (terms_.waiting.empty()) return;
  if (savepoints_due > 0) make_savepoints();
  std::vector<LaterTerm>& terms = terms_.waiting;
  std::size_t done = 0;
  try {
    while (done < terms.size()) {
      const std::size_t left = terms.size() - done;
      const std::size_t n = left >= kTermsAtOnce ? kTermsAtOnce : left >= kSomeTerms ? kSomeTerms : 1;
      sqlite3_stmt*& s = term_rows_[n == kTermsAtOnce ? 0 : n == kSomeTerms ? 1 : 2];
      if (!s) {
        std::string sql = "INSERT INTO terms(ref, chain, pos, data) VALUES (?, ?, ?, ?)";
        for (std::size_t i = 1; i < n; ++i) sql += ", (?, ?, ?, ?)";
        if (int rc = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
            rc != SQLITE_OK) {
          s = nullptr;
          fail(rc, "writing the terms");
        }
      }
      for (std::size_t i = 0; i < n; ++i) {
        const LaterTerm& t = terms[done + i];
        const int at = static_cast<int>(4 * i);
        sqlite3_bind_int64(s, at + 1, t.ref);
        sqlite3_bind_int64(s, at + 2, t.chain);
        sqlite3_bind_int64(s, at + 3, t.pos);
        sqlite3_bind_blob(s, at + 4, t.data.empty() ? "" : t.data.data(), static_cast<int>(t.data.size()),
                          SQLITE_STATIC);
      }
      const int rc = sqlite3_step(s);
      sqlite3_reset(s);
      if (rc != SQLITE_DONE) fail(rc, "writing the terms");
      done += n;
    }
  } catch (...) {
    terms_.wrote(done, transaction_depth);
    throw;
  }
  terms_.wrote(done, transaction_depth);
}

// -- Keys written later -----------------------------------------------------

namespace {

// The eight bytes of `key` from `from` as one number in their order, the
// bytes past its end taken as zeros.
std::uint64_t key_word(std::string_view key, std::size_t from) {
  std::uint64_t w = 0;
  if (key.size() >= from + 8 && std::endian::native == std::endian::little) {
    std::memcpy(&w, key.data() + from, 8);
    return __builtin_bswap64(w);
  }
  for (std::size_t i = from; i < from + 8; ++i) w = (w << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return w;
}

template <class Row>
void by_depth(std::vector<Row>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.depth < b.depth; });
}

}  // namespace

void Connection::insert_key_later(std::int64_t tree, std::string_view key, std::int64_t dup, std::int64_t ref) {
  if (keys_.waiting.empty() && keys_.written.empty()) key_bytes_.clear();
  const auto at = static_cast<std::uint32_t>(key_bytes_.size());
  key_bytes_.append(key);
  keys_.waiting.push_back({tree, at, static_cast<std::uint32_t>(key.size()), dup, ref, transaction_depth});
}

void Connection::write_later_keys() {
  std::vector<LaterKey>& keys = keys_.waiting;
  if (keys.empty()) return;
  if (savepoints_due > 0) make_savepoints();
  // In key order, so that the pages of each tree are visited once: their
  // places are sorted, then the keys moved there once each. Keys often
  // come in order within their tree (numbers that rise): the places are
  // put in tree order first, and a tree's run is sorted only when it is
  // out of order.
  const auto before = [&](std::uint32_t x, std::uint32_t y) {
    const LaterKey& a = keys[x];
    const LaterKey& b = keys[y];
    if (a.tree != b.tree) return a.tree < b.tree;
    if (const int c = key_of(a).compare(key_of(b)); c != 0) return c < 0;
    if (a.dup != b.dup) return a.dup < b.dup;
    return x < y;
  };
  // A place is compared by the first 32 bytes of its key, taken as four
  // numbers, and only where those are the same by the whole key: the sort
  // reads the keys themselves seldom. A word key (25 bytes) is told from
  // the next of its word by its head alone, which 24 bytes would leave to
  // its last digit. (Its field is right-aligned in blanks, so its first
  // eight bytes alone mostly tell nothing.)
  struct Place {
    std::array<std::uint64_t, 4> head;
    std::uint32_t index;
  };
  const auto place_before = [&](const Place& x, const Place& y) {
    for (std::size_t w = 0; w < x.head.size(); ++w)
      if (x.head[w] != y.head[w]) return x.head[w] < y.head[w];
    return before(x.index, y.index);
  };
  std::map<std::int64_t, std::vector<Place>> by_tree;
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    const std::string_view key = key_of(keys[i]);
    by_tree[keys[i].tree].push_back(
        {{key_word(key, 0), key_word(key, 8), key_word(key, 16), key_word(key, 24)}, i});
  }
  std::vector<std::uint32_t> order;
  order.reserve(keys.size());
  for (auto& [tree, run] : by_tree) {
    if (!std::is_sorted(run.begin(), run.end(), place_before)) std::sort(run.begin(), run.end(), place_before);
    for (const Place& p : run) order.push_back(p.index);
  }
  {
    std::vector<LaterKey> sorted;
    sorted.reserve(order.size());
    for (std::uint32_t i : order) sorted.push_back(std::move(keys[i]));
    keys = std::move(sorted);
  }
  std::size_t done = 0;
  const auto keep_written = [&] { keys_.wrote(done, transaction_depth); };
  const auto bind = [&](sqlite3_stmt* s, int at, const LaterKey& k) {
    sqlite3_bind_int64(s, at + 1, k.tree);
    sqlite3_bind_blob(s, at + 2, k.size == 0 ? "" : key_bytes_.data() + k.at, static_cast<int>(k.size), SQLITE_STATIC);
    sqlite3_bind_int64(s, at + 3, k.dup);
    sqlite3_bind_int64(s, at + 4, k.ref);
  };
  // The key is taken as a copy: keep_written moves the waiting keys.
  const auto refused = [&](int rc, std::string key) {
    keep_written();
    by_depth(keys);
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) throw Error("a B+tree already holds the new key \"" + key + "\"");
    fail(rc, "writing the keys");
  };
  // Many keys a statement; where one of them is refused the statement
  // writes none, and they are written one by one up to the refused key.
  std::size_t one_by_one_until = 0;
  while (done < keys.size()) {
    if (done >= one_by_one_until && keys.size() - done >= kKeysAtOnce) {
      sqlite3_stmt* s = statement(Sql::key_add_many);
      for (std::size_t i = 0; i < kKeysAtOnce; ++i) bind(s, static_cast<int>(4 * i), keys[done + i]);
      const int rc = sqlite3_step(s);
      sqlite3_reset(s);
      if (rc == SQLITE_DONE) {
        done += kKeysAtOnce;
        continue;
      }
      if ((rc & 0xFF) != SQLITE_CONSTRAINT) refused(rc, std::string(key_of(keys[done])));
      one_by_one_until = done + kKeysAtOnce;
    }
    sqlite3_stmt* s = statement(Sql::key_add);
    bind(s, 0, keys[done]);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) refused(rc, std::string(key_of(keys[done])));
    ++done;
  }
  keep_written();
}

// -- Rows written later, undone and handed on --------------------------------

template <class Row>
void Connection::LaterRows<Row>::wrote(std::size_t n, int depth) {
  // Rows of a transaction around the one open now can be undone with it.
  for (std::size_t i = 0; i < n; ++i)
    if (waiting[i].depth < depth) written.push_back(std::move(waiting[i]));
  waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(n));
}

// The waiting rows are kept in the order of their depths, so that those of
// the transaction ending now are the last ones.
template <class Row>
void Connection::LaterRows<Row>::released(int depth) {
  if (depth == 1) {
    written.clear();
    return;
  }
  for (auto k = waiting.rbegin(); k != waiting.rend() && k->depth >= depth; ++k) k->depth = depth - 1;
}

template <class Row>
void Connection::LaterRows<Row>::undone(int depth, std::size_t mark) {
  while (!waiting.empty() && waiting.back().depth >= depth) waiting.pop_back();
  if (mark < written.size()) {
    for (std::size_t i = mark; i < written.size(); ++i)
      if (written[i].depth < depth) waiting.push_back(std::move(written[i]));
    written.resize(mark);
    by_depth(waiting);
  }
  if (depth == 1) clear();
}

void Connection::rows_released(int depth) {
  keys_.released(depth);
  terms_.released(depth);
  if (depth == 1) keys_settled();
}

void Connection::rows_undone(int depth, WrittenMarks marks) {
  keys_.undone(depth, marks.keys);
  terms_.undone(depth, marks.terms);
  if (depth == 1) keys_settled();
}

void Connection::keys_settled() {
  if (key_bytes_.capacity() > kKeyBytesKept) {
    std::string().swap(key_bytes_);
  } else {
    key_bytes_.clear();
  }
}

}  // namespace velmor::extdb
