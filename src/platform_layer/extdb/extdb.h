// The external-database engine: databases by selector, named chains of
// terms, B+trees of keys with cursors, and references to stored terms.
//
// Every database is one SQLite database (a file, or a memory database
// held by its Registry). Names of chains and trees are user data and are
// only ever bound as parameters. Every public operation that changes a
// database is one transaction: it happens whole or not at all. File
// databases run in WAL mode with synchronous=NORMAL, so each change is
// committed when the call returns and survives a killed process; flush()
// additionally checkpoints and syncs the file to disk. A file database is
// held by one connection at a time (SQLite's exclusive locking).
//
// A database may group its commits instead (set_grouping): its changes then
// join one transaction until commit_group, each still whole or not at all,
// and survive a killed process from that commit on.
//
// Errors are exceptions: Error and its subclasses below. A relation that
// "fails" in the program's sense (no first term, search not found, step at
// the end) returns false / std::nullopt instead.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform_layer/core/function_ref.h"
#include "platform_layer/facts/term.h"

namespace velmor::extdb {

using facts::Term;

// ---------------------------------------------------------------------------
// Errors

// Every failure of the engine that is not a plain "fails" answer: a closed
// selector, a missing tree, a duplicate key in a tree without duplicates,
// deleting a pair that is not there, an I/O error of SQLite.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& what) : std::runtime_error(what) {}
};

// A reference that designates no term of the database it is used with:
// stale (its term was deleted) or foreign (never given out by this
// database).
class RefError : public Error {
 public:
  using Error::Error;
};

// A file that is missing, is not a database of this engine, or is damaged.
// The file is left exactly as it was.
class FileError : public Error {
 public:
  using Error::Error;
};

// A file that another connection holds: another instance of the program,
// or another registry of this process. Not a FileError: the file is sound
// and is left as it was.
class InUseError : public Error {
 public:
  using Error::Error;
};

// ---------------------------------------------------------------------------
// References

// A reference to a stored term. The engine gives references out from a
// counter kept in the database, starting at 1: a reference is never given
// out twice by one database, also after its term was deleted, after the
// transaction that took it was rolled back, and across closing, reopening
// and a killed process. Ref() (the
// value 0) designates no term. A reference is a plain number: it may be
// stored as a key's reference in another database's tree (the dictionary
// does so) and is resolved in whichever database it is used with.
class Ref {
 public:
  constexpr Ref() = default;
  constexpr explicit Ref(std::uint32_t value) : value_(value) {}
  constexpr std::uint32_t value() const { return value_; }
  friend constexpr auto operator<=>(Ref, Ref) = default;

 private:
  std::uint32_t value_ = 0;
};

// "~" followed by the upper-case hexadecimal digits of the reference,
// without leading zeros ("~0", "~1A", "~10000").
std::string ref_to_text(Ref ref);

// The reverse: "~" followed by 1 to 8 hexadecimal digits of either case and
// nothing else. Returns nullopt for any other text.
std::optional<Ref> text_to_ref(std::string_view text);

// ---------------------------------------------------------------------------
// Trees and cursors

// The handle of an open B+tree. Handles are given out by open_tree and
// create_tree and are never reused within one Registry; a handle of a tree
// that has been closed (or whose database was closed) raises Error when
// used. Handles are values: the program keeps them in its fact stores.
struct TreeHandle {
  std::uint32_t id = 0;
  friend constexpr auto operator<=>(TreeHandle, TreeHandle) = default;
};

// One entry of a tree.
struct KeyRef {
  std::string key;
  Ref ref;
  friend bool operator==(const KeyRef&, const KeyRef&) = default;
};

// Statistics of a tree as the engine reports them.
//   keys:       the number of entries.
//   pages:      the SQLite pages the tree's entries fill: the entries' bytes
//               (key length + 8 each) divided by the page size, rounded up,
//               at least 1.
//   depth:      the levels of a B-tree over those pages with the fan-out that
//               one page of such entries gives; 1 for a tree of one page.
//   key_length, order: as given when the tree was created.
//   page_size:  the database's SQLite page size in bytes.
struct TreeStats {
  std::uint64_t keys = 0;
  std::uint64_t pages = 0;
  std::uint32_t depth = 0;
  std::uint32_t key_length = 0;
  std::uint32_t order = 0;
  std::uint32_t page_size = 0;
};

// A position in one open tree: before the first entry, on an entry, or past
// the last entry. Entries are ordered by key (compared as unsigned bytes,
// shorter key first when one is a prefix of the other), then by reference.
//
// A cursor remembers the entry it stands on, not a place in a page, and
// every step re-seeks from that entry, so a cursor stays usable while
// entries are inserted or deleted around it. When the entry it stands on has
// been deleted, the cursor stands in the gap: current() and next() both move
// it onto the entry that followed the deleted one, previous() onto the entry
// before it.
//
// Every open tree has its own cursor (the one the tree operations taking a
// TreeHandle use). A search that must not disturb it, or be disturbed by a
// nested search of the same tree, makes a cursor of its own with
// Database::new_cursor and passes it to the Cursor overloads.
class Cursor {
 public:
  enum class Pos { before_first, on_entry, past_last };

  // A cursor of tree `tree`, before its first entry.
  explicit Cursor(TreeHandle tree) : tree_(tree) {}

  TreeHandle tree() const { return tree_; }

 private:
  friend class Database;
  friend struct CursorAccess;
  TreeHandle tree_;
  Pos pos_ = Pos::before_first;
  KeyRef at_;                      // the entry, while pos_ == on_entry
  std::uint64_t checked_at_ = 0;   // the tree version at which at_ was seen
};

// ---------------------------------------------------------------------------
// Databases

// Where a database is worked on. in_ems is treated as in_memory.
enum class Place { in_memory, in_ems, in_file };

class Connection;  // private: one SQLite connection with its statements
struct KeepTest;   // private: the test of a walk of kept terms

// A forward walk over the entries of one tree in cursor order, made by
// Database::key_walk. The first next() yields the smallest entry whose key
// is at or after the walk's start; each next() after it yields the smallest
// entry after the one it yielded last, in the tree as it stands at that
// call: entries inserted behind the walk are not seen, entries inserted
// ahead of it are, a deleted entry is passed over. Past the last entry the
// walk has ended and yields nothing more.
//
// The walk keeps one statement of its own, so that while no entry of the
// database changes a step is one step of that statement, and while it
// stands on an entry the reads between its steps share its SQLite read
// transaction; after any change (an insert, a delete, a rollback) it seeks
// again from the entry it yielded last.
// REQUIRES: the database stays open while the walk lives.
class KeyWalk {
 public:
  KeyWalk(KeyWalk&& other) noexcept;
  KeyWalk(const KeyWalk&) = delete;
  KeyWalk& operator=(const KeyWalk&) = delete;
  KeyWalk& operator=(KeyWalk&&) = delete;
  ~KeyWalk();

  // The next entry, valid until the next call; nullptr when the walk ended.
  const KeyRef* next();

 private:
  friend class Database;
  // The walk's statement, tree and position (trees.cpp).
  struct State;
  explicit KeyWalk(std::unique_ptr<State> state);

  std::unique_ptr<State> s_;
};

// Reads stored terms by reference, made by Database::ref_reader, for a
// caller that reads many terms in about the order of their references (a
// report of marked records). It keeps one statement of its own: a term a
// little ahead of the one read last is reached by stepping through the
// terms between, any other by seeking; after any change of the chains it
// seeks again.
// REQUIRES: the database stays open while the reader lives.
class RefReader {
 public:
  RefReader(RefReader&& other) noexcept;
  RefReader(const RefReader&) = delete;
  RefReader& operator=(const RefReader&) = delete;
  RefReader& operator=(RefReader&&) = delete;
  ~RefReader();

  // The encoded bytes (term_codec.h) of the term under `ref`, valid until
  // the next read or the next change of the chains, whichever comes first;
  // nullopt when `ref` designates no term.
  std::optional<std::string_view> read(Ref ref);

 private:
  friend class Database;
  // The reader's statement and the row it stands on (chains.cpp).
  struct State;
  explicit RefReader(std::unique_ptr<State> state);

  std::unique_ptr<State> s_;
};

// One open database. Obtained from a Registry; valid until the Registry
// closes its selector. Not copyable.
class Database {
 public:
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  const std::string& selector() const { return selector_; }
  Place place() const { return place_; }
  // The file path (in_file) or the memory database's name.
  const std::string& name() const { return name_; }

  // Runs `work` as one transaction: every change it makes through this
  // database happens, or - when it leaves by an exception, which passes on -
  // none does. Operations inside keep their own all-or-nothing rule: one
  // that fails and whose error `work` catches leaves the others in place.
  // Use it where one change of the program takes several engine calls
  // (a clause with its keys). REQUIRES: `work` does not create, open, copy,
  // flush or close databases.
  void atomically(FunctionRef<void()> work);
  // As atomically, for one change that writes much (an import of many
  // records): a file database outside any transaction and group runs it
  // through a rollback journal instead of its log, which writes each new
  // page into the file once instead of twice, and is back in WAL mode when
  // the call returns. It is whole or not at all as any change, also when
  // the process is killed (the next open plays the journal back). Anywhere
  // else it is atomically. REQUIRES: as atomically.
  void atomically_in_bulk(FunctionRef<void()> work);

  // Group commit. While grouping is on, the first change opens one
  // transaction that every change after it joins until commit_group():
  // each change is still whole or not at all (a savepoint inside it), and
  // reads see every change at once, but none survives a killed process
  // before commit_group() returns. Turning grouping off commits. Registry's
  // flush, close and copies commit first. Off for a new database.
  void set_grouping(bool on);
  // Reads of a file database through a map of the file (on), or copies
  // into the page cache (off, as every database starts). The map saves the
  // copies of a read of the whole file, as opening a knowledge base makes;
  // it is kept to such reads, since a file cut short behind the program's
  // back stops it at a mapped read where a copied one gives an error.
  void map_reads(bool on) noexcept;
  // Commits the changes made since the last commit; nothing when there are
  // none. Called inside a change (from the work of atomically), it commits
  // when that change ends, also when it fails (the others then). Raises
  // Error when the commit fails: those changes are then undone.
  void commit_group();

  // -- Chains ---------------------------------------------------------------
  // A chain is a named sequence of terms, each with its reference. A chain
  // comes into being with its first term and stays (possibly empty) until
  // delete_chain. Chain names are kept whole, never cut. A term that nests
  // deeper than facts::kMaxTermDepth is refused with core::LimitError before
  // anything is stored (it could not be read back).

  // Appends `term` at the end of chain `chain`, creating the chain when it
  // is missing. Returns the new term's reference.
  Ref chain_append(std::string_view chain, const Term& term);
  // As chain_append; `bytes` gets the term's encoding (term_codec.h), for
  // a caller that keeps what the file holds.
  Ref chain_append(std::string_view chain, const Term& term, std::string& bytes);

  // As chain_append, for a term given in its encoding (term_codec.h, as
  // TermWriter writes it). The bytes are checked as check_encoded checks
  // them before anything is stored.
  Ref chain_append_encoded(std::string_view chain, std::string_view bytes);

  // As chain_append_encoded, for bytes that a TermWriter has just written
  // whole, with as many arguments and items as it announced, for a term
  // that nests well within facts::kMaxTermDepth (a record of a fixed
  // shape): they are one term by construction and are stored without being
  // read through again. An import stores every record this way.
  Ref chain_append_written(std::string_view chain, std::string_view bytes);

  // Inserts `term` right after the term `after` of chain `chain`.
  // Raises RefError when `after` is not a term of that chain.
  Ref chain_insert_after(std::string_view chain, Ref after, const Term& term);

  // The first / last term's reference; nullopt on an empty or missing chain.
  std::optional<Ref> chain_first(std::string_view chain);
  std::optional<Ref> chain_last(std::string_view chain);

  // The term after / before `ref` in its chain; nullopt at the last / first.
  // Raises RefError when `ref` designates no term.
  std::optional<Ref> chain_next(Ref ref);
  std::optional<Ref> chain_prev(Ref ref);

  // The term stored under `ref`. Raises RefError when `ref` designates none.
  Term term(Ref ref);

  // `out` := the encoded bytes of the term under `ref` (the encoding of
  // term_codec.h, which its TermReader reads), reusing out's storage.
  // Raises RefError when `ref` designates none.
  void term_encoded(Ref ref, std::string& out);

  // A reader of terms by reference; see RefReader.
  RefReader ref_reader();

  // Replaces the term under `ref`; the reference and its place stay.
  // Raises RefError when `ref` designates no term.
  void term_replace(Ref ref, const Term& term);

  // Deletes the term under `ref` from its chain; `ref` is not given out
  // again. Raises RefError when `ref` designates no term.
  void term_delete(Ref ref);

  // Deletes chain `chain` with all its terms. Returns false (and changes
  // nothing) when there is no such chain.
  bool delete_chain(std::string_view chain);

  // Calls k with each chain name in the order the chains were created, until
  // k returns true. Returns true iff k did.
  bool chain_names(FunctionRef<bool(const std::string&)> k);

  // Calls k with each term of `chain` and its reference in chain order,
  // until k returns true; returns true iff k did. A missing chain gives no
  // call. The successor of a term is found after k returns, from the place
  // of the term k was given, so k may delete (or replace) that term; terms
  // that k inserts or deletes further on are seen as they stand when
  // reached.
  bool chain_terms(std::string_view chain, FunctionRef<bool(Ref, const Term&)> k);

  // As chain_terms, but k is given each term's encoded bytes (term_codec.h)
  // instead of the term, so a walk that tests terms builds none. The bytes
  // are valid until k returns or changes the chain's terms, whichever
  // comes first.
  bool chain_encoded(std::string_view chain, FunctionRef<bool(Ref, std::string_view)> k);

  // As chain_encoded, giving k only the terms `keep` accepts; `keep` is
  // asked for each term within the database's own step, so the terms it
  // refuses are passed over there. An exception `keep` raises ends the walk
  // and is raised here. `keep` must not change the database.
  bool chain_encoded_kept(std::string_view chain, FunctionRef<bool(std::string_view)> keep,
                          FunctionRef<bool(Ref, std::string_view)> k);

  // The references of the terms of `chain` that `keep` accepts, in chain
  // order, gathered in one walk within the database's own step, which hands
  // no term out: for a caller that needs only which terms passed (a
  // marking search). An exception `keep` raises ends the walk and is
  // raised here. `keep` must not change the database. A missing chain
  // gives none.
  std::vector<Ref> chain_kept(std::string_view chain, FunctionRef<bool(std::string_view)> keep);

  // As chain_encoded, from the term after `ref` in its chain to the last.
  // Raises RefError when `ref` designates no term.
  bool chain_encoded_after(Ref ref, FunctionRef<bool(Ref, std::string_view)> k);

  // -- B+trees --------------------------------------------------------------
  // A tree keeps entries (key, reference). Keys longer than the tree's key
  // length are cut to that many bytes (a multi-byte UTF-8 character may be
  // cut in two); every key given to an operation below is cut the same way
  // before it is used. With duplicates allowed several entries may share a
  // key; they come in reference order. A pair (key, reference) is held at
  // most once.

  // Creates tree `name` and opens it; its cursor stands before the first
  // entry. Raises Error when a tree of that name exists or key_length is 0.
  TreeHandle create_tree(std::string_view name, std::uint32_t key_length,
                         std::uint32_t order, bool duplicates);

  // Opens the existing tree `name`; its cursor stands before the first entry.
  // A tree may be opened more than once, each handle with its own cursor.
  // Raises Error when there is no such tree.
  TreeHandle open_tree(std::string_view name);

  // Closes the handle. Raises Error when it is not open.
  void close_tree(TreeHandle tree);

  // Deletes tree `name` with all its entries; handles open on it are closed.
  // Returns false when there is no such tree.
  bool delete_tree(std::string_view name);

  // Calls k with each tree name in creation order until k returns true.
  bool tree_names(FunctionRef<bool(const std::string&)> k);

  TreeStats tree_stats(TreeHandle tree);

  // A number that stays the same only while no tree's keys have changed
  // (a key inserted or deleted, a tree deleted, a transaction rolled
  // back); no two open databases ever share one, so a key found present at
  // one value is present still while this returns it.
  std::uint64_t keys_version() const;

  // Inserts (key, ref). Raises Error when the tree allows no duplicates and
  // already holds the key, or when it holds this very pair. Afterwards the
  // tree's own cursor stands before the first entry; other cursors are not
  // moved.
  void key_insert(TreeHandle tree, std::string_view key, Ref ref);

  // As key_insert, for a key the caller knows the tree does not hold:
  // inside a transaction (atomically, or a group) it is written with the
  // other new keys, before the tree is next read and before the outermost
  // transaction commits, which keeps many keys of one change or one group
  // from costing a write each. The key is then refused only there: that
  // read, or the commit, raises Error, and the commit undoes its changes.
  void key_insert_new(TreeHandle tree, std::string_view key, Ref ref);

  // Deletes exactly the pair (key, ref). Raises Error when the tree does not
  // hold it. Afterwards the tree's own cursor stands before the first entry.
  void key_delete(TreeHandle tree, std::string_view key, Ref ref);

  // A new cursor of `tree`, before its first entry. Raises Error when the
  // tree is not open. A cursor of a tree that is later closed raises Error.
  Cursor new_cursor(TreeHandle tree);

  // The last entry of `tree` whose key is less than `key` (cut to the
  // tree's key length); nullopt when there is none. Moves no cursor.
  std::optional<KeyRef> key_last_below(TreeHandle tree, std::string_view key);

  // A walk over the entries of `tree` from the first whose key is at or
  // after `from` (cut to the tree's key length); see KeyWalk. Raises Error
  // when the tree is not open.
  KeyWalk key_walk(TreeHandle tree, std::string_view from);

  // Cursor operations. Each has two forms: on the tree's own cursor, or on a
  // cursor made by new_cursor.
  //
  // key_search: found, the cursor stands on the first entry with `key` and
  // its reference is returned; not found, nullopt, with the cursor on the
  // first entry with a greater key, or past the last entry.
  std::optional<Ref> key_search(TreeHandle tree, std::string_view key);
  std::optional<Ref> key_search(Cursor& c, std::string_view key);

  // key_search_ref: true with the cursor on exactly (key, ref); false with
  // the cursor on the first entry after that pair, or past the last.
  bool key_search_ref(TreeHandle tree, std::string_view key, Ref ref);
  bool key_search_ref(Cursor& c, std::string_view key, Ref ref);

  // key_first / key_last: true with the cursor on the first / last entry;
  // false on an empty tree (the cursor then stands past the last entry).
  bool key_first(TreeHandle tree);
  bool key_first(Cursor& c);
  bool key_last(TreeHandle tree);
  bool key_last(Cursor& c);

  // key_next: true with the cursor on the following entry (from before the
  // first: the first entry). False at the end, the cursor past the last.
  bool key_next(TreeHandle tree);
  bool key_next(Cursor& c);

  // key_prev: true with the cursor on the preceding entry (from past the
  // last: the last entry). False at the start, the cursor before the first.
  bool key_prev(TreeHandle tree);
  bool key_prev(Cursor& c);

  // key_current: the entry under the cursor; nullopt when the cursor stands
  // before the first or past the last entry.
  std::optional<KeyRef> key_current(TreeHandle tree);
  std::optional<KeyRef> key_current(Cursor& c);

 private:
  friend class Registry;
  struct OpenTree;
  Database(std::string selector, Place place, std::string name,
           std::shared_ptr<Connection> conn, std::uint32_t* next_handle);
  OpenTree& open_tree_of(TreeHandle tree);
  // chain_append of bytes known to be one encoded term.
  Ref append_bytes(std::string_view chain, std::string_view data);
  // chain_encoded over chain `chain` from the first term past the term at
  // position `after` with reference `after_ref` (0 from the start).
  // With `keep`, only the terms its test keeps.
  bool walk_encoded(std::int64_t chain, std::int64_t after, std::int64_t after_ref,
                    FunctionRef<bool(Ref, std::string_view)> k, KeepTest* keep = nullptr);
  Cursor& own_cursor(TreeHandle tree);

  std::string selector_;
  Place place_;
  std::string name_;
  std::shared_ptr<Connection> conn_;
  std::uint32_t* next_handle_;  // the Registry's handle counter
  std::map<std::uint32_t, std::unique_ptr<OpenTree>> trees_;
};

// The full integrity check of a file that Registry::open left running, on a
// thread and a read-only connection of its own, so that the caller reads
// the database meanwhile. Until wait() has returned, the database refuses
// every change, and closing it leaves the file and its log as it found
// them.
class FileCheck {
 public:
  FileCheck();
  // Waits for a check still running; its verdict goes unheard.
  ~FileCheck();
  FileCheck(const FileCheck&) = delete;
  FileCheck& operator=(const FileCheck&) = delete;

  // Waits for the check, when one was left running. Returns once it has
  // found the file whole, and the database takes changes from then on;
  // raises its FileError ("database file ... is damaged: ...") when it has
  // not.
  void wait();

 private:
  friend class Connection;
  struct Running;
  std::unique_ptr<Running> running_;
};

// The open databases by selector, and the memory databases by name. Holds
// no global state: two registries in one process share nothing.
//
// A memory database lives in its registry from its creation (create with a
// memory place, or copy_to_memory) until drop_memory, whether or not it is
// open under a selector in between.
class Registry {
 public:
  Registry();
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // Creates a new, empty database and opens it under `selector`.
  // in_file: `name` is a path; an existing file of that name (with its WAL
  // side files) is deleted first - the caller asks the user before.
  // in_memory: a memory database of that name is created, replacing one of
  // that name that is not open.
  // Raises Error when `selector` is already open or when the file or memory
  // database to replace is open under another selector; InUseError, with
  // the file left alone, when another instance holds it; FileError when the
  // file cannot be written.
  Database& create(const std::string& selector, Place place, const std::string& name);

  // Opens an existing database under `selector`: the file `name`, or the
  // memory database `name`. A file is judged before anything is written to
  // it, as SQLite sees it with the log beside it replayed (so a file whose
  // writer was killed, also in the middle of a checkpoint, opens with every
  // committed change), by a full integrity check that compares every index
  // with its table: FileError, with the file and its log unchanged, when it
  // is missing, not a database of this engine, of an unknown format
  // version, or damaged. A file database is held by its connection alone
  // until it is closed: InUseError, with the file unchanged, when another
  // instance of the program (or another registry) holds it. Raises Error
  // when `selector` is already open, or the memory database is missing or
  // open under another selector.
  //
  // With `check_aside`, for a caller that reads the whole database before
  // it changes it: a file that needs nothing written before it is read (of
  // the current format, in WAL mode) is opened before its full integrity
  // check, which is left running there; see FileCheck. Any other file is
  // checked first, as without it.
  Database& open(const std::string& selector, Place place, const std::string& name,
                 FileCheck* check_aside = nullptr);

  // The database open under `selector`. Raises Error when none is.
  Database& db(const std::string& selector);
  bool is_open(const std::string& selector) const;

  // Copies the whole database open under `selector` (chains and trees as
  // they stand, also while trees are open) to the memory database `name`,
  // which is created or replaced. The source stays open and unchanged.
  // Raises Error when that memory database is open under a selector.
  void copy_to_memory(const std::string& selector, const std::string& name);

  // Copies the whole database open under `selector` to the file `path`:
  // a new file is written beside it and renamed over it, so `path` holds
  // either its old content or the whole copy. Copying a file database onto
  // its own file only flushes it. Raises Error when `path` is the file of a
  // database open under another selector; InUseError when another instance
  // holds `path`; FileError when it cannot write.
  void copy_to_file(const std::string& selector, const std::filesystem::path& path);

  // Makes every change durable on disk (WAL checkpoint and sync) for a file
  // database; nothing to do for a memory database. Raises Error when
  // `selector` is not open, or when the log could not be written into the
  // file whole; the changes then stay committed in the log.
  void flush(const std::string& selector);

  // Closes the database open under `selector` and its trees; a file
  // database is flushed and left as one self-contained file. Never throws
  // and never leaves the file open. When the flush cannot finish, the
  // committed changes stay in the log beside the file and are read back
  // when it is next opened. Does nothing when `selector` is not open.
  void close(const std::string& selector);

  // Deletes the database file `path` with its side files. Raises Error when
  // it is open under a selector, InUseError when another instance holds it,
  // FileError when it cannot be deleted; a missing file is not an error.
  void delete_file(const std::filesystem::path& path);

  // Drops the memory database `name`. Raises Error when it does not exist
  // or is open under a selector.
  void drop_memory(const std::string& name);
  bool memory_exists(const std::string& name) const;

 private:
  bool memory_open(const std::string& name) const;
  const Database* file_open_at(const std::filesystem::path& path) const;
  Database& add_open(const std::string& selector, Place place, const std::string& name,
                     std::shared_ptr<Connection> conn);

  std::uint32_t next_handle_ = 1;
  std::map<std::string, std::unique_ptr<Database>> open_;
  std::map<std::string, std::shared_ptr<Connection>> memory_;
};

}  // namespace velmor::extdb
