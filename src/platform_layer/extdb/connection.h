// One SQLite connection of the engine with its schema, cached statements and
// caches (private to the engine).
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_layer/core/function_ref.h"

namespace velmor::extdb {

// The test a walk of kept terms (Database::chain_encoded_kept) asks inside
// SQLite's step through the connection's function velmor_keep(data, test):
// the statement passes it as a pointer that SQL text cannot make. What the
// test raises is kept here, outside SQLite's frames, and raised again by
// the walk once the step has returned. A walk that gathers the kept terms'
// references (Database::chain_kept) asks velmor_keep(data, test, ref),
// which notes each kept reference in `kept` and lets no row out of the
// step.
struct KeepTest {
  FunctionRef<bool(std::string_view)> keep;
  std::exception_ptr error;
  std::vector<std::uint32_t>* kept = nullptr;
};
// The type name of the pointer velmor_keep takes.
inline constexpr const char* kKeepTestPointer = "velmor-keep-test";

// The statements of the fixed schema, prepared once per connection.
enum class Sql {
  begin,
  commit,
  rollback,
  savepoint,
  release,
  rollback_to,
  chain_id,
  chain_add,
  chain_remove,
  chain_terms_remove,
  chain_names,
  chain_last_pos,
  chain_first_ref,
  chain_last_ref,
  term_add,
  term_get,
  term_place,
  term_set,
  term_remove,
  term_after,
  term_before,
  term_set_pos,
  chain_refs_in_order,
  next_ref_save,
  tree_get,
  tree_add,
  tree_remove,
  tree_keys_remove,
  tree_names,
  tree_count,
  key_add,
  key_add_many,
  key_remove,
  key_seek,
  key_seek_key,
  key_after,
  key_before,
  key_after_unique,
  key_before_unique,
  key_first,
  key_last,
  chain_walk,
  chain_walk_by_ref,
  terms_from,
  key_walk,
  chain_walk_kept,
  chain_walk_by_ref_kept,
  chain_walk_gathered,
  chain_walk_by_ref_gathered,
  count_  // number of statements
};

struct TreeInfo {
  std::int64_t id = 0;
  std::uint32_t key_length = 0;
  std::uint32_t order = 0;
  bool duplicates = false;
};

class Connection;
class FileCheck;
class SideFilesMadeHere;

// A cached statement in use: bind, step, read; reset when it goes out of
// scope so the next user finds it clean.
class Stmt {
 public:
  Stmt(Connection& conn, Sql which);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& bind(int i, std::int64_t v);
  Stmt& bind_text(int i, std::string_view s);
  // Keys and term data are BLOBs so that they compare as unsigned bytes.
  Stmt& bind_blob(int i, std::string_view s);

  // Steps once: true when a row is ready, false when the statement is done.
  bool step();
  // Steps to the end of a statement that gives no rows.
  void run();
  // As run(), but false when a constraint of the schema refused the change
  // (a key the primary key already holds); the change is then not made.
  bool run_unless_refused();

  std::int64_t int64(int col) const { return sqlite3_column_int64(s_, col); }
  std::string_view blob(int col) const;
  std::string_view text(int col) const;

 private:
  Stmt& bind_bytes(int i, std::string_view s, bool blob);

  Connection& conn_;
  sqlite3_stmt* s_;
};

// A path in double quotes, for messages.
std::string in_quotes(const std::filesystem::path& p);

// The marks of a database of ours: SQLite's application id and user version.
inline constexpr std::uint32_t kApplicationId = 0x564C4D58;  // "VLMX"
inline constexpr std::uint32_t kFormatVersion = 2;
// The oldest format that is still read (and rewritten to the current one).
inline constexpr std::uint32_t kOldestFormat = 1;

class Connection {
 public:
  // A new memory database with the schema.
  static std::shared_ptr<Connection> create_memory();
  // A new file database with the schema; `path` must not exist.
  static std::shared_ptr<Connection> create_file(const std::filesystem::path& path);
  // An existing file database, checked before anything is written to it.
  // With `check_aside`, a file that needs nothing written before it is read
  // is opened before its full check, which is left running there; the
  // connection refuses every change until that check has passed.
  static std::shared_ptr<Connection> open_file(const std::filesystem::path& path,
                                               FileCheck* check_aside = nullptr);
  // Raises InUseError when a connection (of another instance, or of another
  // registry) holds the file `path`, which must then not be deleted or
  // replaced under it; does nothing for a file nobody holds or no file.
  static void refuse_if_held(const std::filesystem::path& path);
  // A copy of `src` in a new memory database (SQLite backup).
  static std::shared_ptr<Connection> copy_to_memory(Connection& src);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool in_memory() const { return path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  sqlite3* handle() { return db_; }

  // Writes the whole database into a new file `path` (which must not exist)
  // and syncs it to disk.
  void backup_to_new_file(const std::filesystem::path& path);
  // Checkpoints the WAL into the file and syncs it (file databases).
  void flush();

  // A file database outside any transaction leaves WAL mode for a rollback
  // journal (true), or stays in it where SQLite refuses (false): a large
  // change then writes each new page once, into the file, instead of into
  // the log and again into the file at the checkpoint; pages the file
  // already held are kept in the journal, which SQLite plays back after a
  // killed process. leave_rollback_journal goes back to WAL mode, which
  // every open expects; where SQLite refuses, the connection goes on with
  // the journal, as safe, and the next open brings the file back to WAL.
  bool enter_rollback_journal();
  void leave_rollback_journal() noexcept;
  // Database::map_reads.
  void map_reads(bool on) noexcept;

  void exec(const char* sql);
  sqlite3_stmt* statement(Sql which);
  // A statement of a walk (Sql::chain_walk, Sql::key_walk, ...)
  // for one walk's own use, so that walks may nest and stay open across the
  // other statements; given back, reset, when the walk ends.
  sqlite3_stmt* take_own(Sql which);
  void give_back_own(Sql which, sqlite3_stmt* s) noexcept;
  [[noreturn]] void fail(int rc, std::string_view doing);

  // -- State cached over the database; all changes go through this
  //    connection, so the caches stay true. A rolled-back transaction
  //    drops them (reload_caches).
  std::optional<std::int64_t> chain_id(std::string_view name);
  void forget_chain(const std::string& name) { chain_ids_.erase(name); }
  void note_chain(const std::string& name, std::int64_t id) { chain_ids_[name] = id; }

  // The position of the last term of a chain, when known. Appends keep it;
  // any other change of the chain's order forgets it.
  std::optional<std::int64_t> last_pos(std::int64_t chain) const {
    auto it = last_pos_.find(chain);
    return it == last_pos_.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
  }
  void note_last_pos(std::int64_t chain, std::int64_t pos) { last_pos_[chain] = pos; }
  void forget_last_pos(std::int64_t chain) { last_pos_.erase(chain); }

  // What is known of a chain's references in its order: whether they rise
  // along it (as appends leave them), how many terms it holds and the
  // lowest and highest reference among them. A chain whose references rise
  // is walked in reference order, which is the table's own order. Appends
  // keep it (note_append); an insert or renumbering forgets it.
  // `stamp` tells one reading from the next: a walk that goes by reference
  // goes on so only while what it read at its start is still known.
  struct RefOrder {
    bool rising = false;
    std::int64_t count = 0;
    std::int64_t first = 0, last = 0;
    std::uint64_t stamp = 0;
  };
  const RefOrder* ref_order(std::int64_t chain) const {
    auto it = ref_order_.find(chain);
    return it == ref_order_.end() ? nullptr : &it->second;
  }
  void note_ref_order(std::int64_t chain, RefOrder o) {
    o.stamp = ++ref_order_stamp_;
    ref_order_[chain] = o;
  }
  void note_append(std::int64_t chain, std::int64_t ref);
  void note_removed(std::int64_t chain);
  void forget_ref_order(std::int64_t chain) { ref_order_.erase(chain); }

  // The next reference to give out, and saving the counter in the file.
  std::uint32_t take_ref();
  // True when `ref` is a number this database has given out (its term may
  // have been deleted since).
  bool gave_out(std::uint32_t ref) const { return ref > 0 && ref < next_ref_; }
  std::uint64_t next_ref() const { return next_ref_; }
  void save_next_ref();
  // save_next_ref for a destructor: a failure is left unreported, as the
  // counter in memory still keeps this connection from giving a reference
  // twice.
  void save_next_ref_quietly() noexcept;

  std::optional<TreeInfo> tree_info(std::string_view name);
  void forget_tree(const std::string& name) { trees_.erase(name); }

  std::uint32_t page_size();

  // Counted changes: a walk or a cursor that saw version V knows nothing
  // moved while the version is still V.
  std::uint64_t chain_version = 1;
  std::uint64_t keys_version = 1;

  void reload_caches();

  // Transactions open on this connection: the outermost is BEGIN/COMMIT,
  // those inside it are savepoints.
  int transaction_depth = 0;

  // Group commit (Database::set_grouping): while `grouping` is on, the
  // first change opens the group, the outermost transaction (depth 1), and
  // every change after it is a savepoint of it until commit_group.
  bool grouping = false;
  bool group_open = false;
  // commit_group was asked for inside a change; done when the change ends.
  bool group_commit_due = false;
  // Opens the group when grouping is on and no transaction is open.
  void join_group();

  // Keys written later (Database::key_insert_new): inside a transaction a
  // new key waits here, with the depth of the transaction that made it,
  // and is written with the others, in key order, before the keys are next
  // read and before the outermost transaction commits.
  // The key's bytes are kept in key_bytes_, at `at`: a statement queues a
  // score of keys, and a string each would be an allocation each.
  struct LaterKey {
    std::int64_t tree;
    std::uint32_t at, size;
    std::int64_t dup;
    std::int64_t ref;
    int depth;
  };
  void insert_key_later(std::int64_t tree, std::string_view key, std::int64_t dup, std::int64_t ref);
  // Writes the waiting keys. Raises Error when the tree refuses one (a key
  // it holds already); the keys not written go on waiting.
  void write_later_keys();
  bool keys_waiting() const { return !keys_.waiting.empty(); }
  // Savepoints made when first needed: a transaction inside another makes
  // its savepoint only before its first write, so that one which writes
  // nothing but rows that wait (handed on to the transaction around it as
  // it commits) costs no savepoint. The levels still without one
  // are the innermost `savepoints_due`; make_savepoints makes them, the
  // outermost first. Every write of the connection is preceded by it.
  int savepoints_due = 0;
  void make_savepoints();

  // Terms written later: a term appended inside a transaction (one made
  // by Transaction) waits here, with the depth of the transaction that
  // made it, and is written with the others that wait, many a statement,
  // before the terms are next read or written by another statement, when
  // many wait, and before the outermost transaction commits; a transaction
  // inside another hands its waiting terms on to it, so that the terms of
  // the changes of a group are written together.
  struct LaterTerm {
    std::int64_t ref, chain, pos;
    std::string data;
    int depth;
  };
  void add_term(std::int64_t ref, std::int64_t chain, std::int64_t pos, std::string_view data);
  // Writes the waiting terms. Raises Error when SQLite refuses them; the
  // terms not written go on waiting, and the transaction must fail.
  void write_later_terms();
  // write_later_terms when a statement's worth waits.
  void write_terms_if_many();
  bool terms_waiting() const { return !terms_.waiting.empty(); }

  // A transaction that fails drops the keys and terms it made; those of
  // the transactions around it that were written while it ran are waiting
  // again once it has been undone. Where the rows written during a
  // transaction begin, and the ends of the transaction at `depth`:
  // released, its waiting rows are its parent's; undone, they go, and the
  // rows of the transactions around it written since the marks wait again.
  struct WrittenMarks {
    std::size_t keys = 0, terms = 0;
  };
  WrittenMarks written_marks() const { return {keys_.written.size(), terms_.written.size()}; }
  void rows_released(int depth);
  void rows_undone(int depth, WrittenMarks marks);
  // Transaction objects open on this connection.
  int changes_open = 0;

  // Commits the open group; when a change is still running, marks the
  // commit due instead. Raises Error when the commit fails: the group's
  // changes are then rolled back.
  void commit_group();

 private:
  friend class FileCheck;
  Connection(sqlite3* db, std::filesystem::path path);
  // A connection through the file system `vfs` (SQLite's own when null).
  static sqlite3* open_raw(const std::filesystem::path& path, int flags, const char* vfs = nullptr);
  // Judges an existing file through a read-only connection, as SQLite sees
  // it with its log replayed: FileError (or InUseError) unless it is a whole
  // database of ours. Leaves the file, its log and the side files as it
  // found them. With `check_later`, the full integrity check of a file of
  // the current format in WAL mode, which the open writes nothing to, is
  // left to the caller: true then.
  static bool judge_file(const std::filesystem::path& path, bool check_later);
  // The full check of the file `path` through `db`: FileError when SQLite
  // finds it damaged.
  static void check_whole(sqlite3* db, const std::filesystem::path& path);
  // The full check of `path` on a connection of its own, which takes no
  // lock: what it raised, or null when the file is whole.
  static std::exception_ptr check_beside(const std::filesystem::path& path) noexcept;
  // Refuses every change, and a close then leaves the file and its log as
  // they were before the open (`side_files` noted them), until
  // take_changes.
  void refuse_changes(std::unique_ptr<SideFilesMadeHere> side_files);
  void take_changes();
  void create_schema();
  void check_schema();
  void check_format1_schema();
  void upgrade_from_format1();
  void set_file_pragmas();

  sqlite3* db_;
  std::filesystem::path path_;
  // While changes are refused: the side files the open found, so that a
  // close removes those it made.
  std::unique_ptr<SideFilesMadeHere> unchecked_;
  std::array<sqlite3_stmt*, static_cast<std::size_t>(Sql::count_)> stmts_{};
  std::map<std::string, std::int64_t, std::less<>> chain_ids_;
  std::map<std::string, TreeInfo, std::less<>> trees_;
  std::map<std::int64_t, std::int64_t> last_pos_;
  std::map<std::int64_t, RefOrder> ref_order_;
  std::uint64_t ref_order_stamp_ = 0;
  std::array<std::vector<sqlite3_stmt*>, static_cast<std::size_t>(Sql::count_)> own_free_;
  std::uint64_t next_ref_ = 1;
  std::uint32_t page_size_ = 0;
  // Rows that wait, in the order of their depths (each with an int
  // `depth`), and those written inside a transaction deeper than their own,
  // which its undoing puts back to wait.
  template <class Row>
  struct LaterRows {
    std::vector<Row> waiting;
    std::vector<Row> written;
    // The first `n` waiting rows were written at depth `depth`.
    void wrote(std::size_t n, int depth);
    void released(int depth);
    void undone(int depth, std::size_t mark);
    void clear() {
      waiting.clear();
      written.clear();
    }
  };
  LaterRows<LaterKey> keys_;
  // The bytes of the keys in keys_, one after another; emptied when no key
  // waits or may wait again.
  std::string key_bytes_;
  // The room key_bytes_ keeps once the outermost transaction has settled
  // its keys: a statement's keys fit, a batch's room is given back so that
  // the connection does not hold its high-water mark.
  static constexpr std::size_t kKeyBytesKept = 4096;
  void keys_settled();
  std::string_view key_of(const LaterKey& k) const { return std::string_view(key_bytes_).substr(k.at, k.size); }
  LaterRows<LaterTerm> terms_;
  // The most terms written by one statement, and the statements of that
  // many rows, of kSomeTerms and of one, made when first used.
  static constexpr std::size_t kTermsAtOnce = 64;
  static constexpr std::size_t kSomeTerms = 8;
  std::array<sqlite3_stmt*, 3> term_rows_{};
};

// A transaction around one public change: committed by commit(), rolled
// back (with the caches dropped) when left by an exception. Inside another
// transaction it is a savepoint of it.
class Transaction {
 public:
  explicit Transaction(Connection& conn);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& conn_;
  bool open_ = true;
  std::uint64_t next_ref_at_start_;
  Connection::WrittenMarks marks_;
};

}  // namespace velmor::extdb
