// B+trees of the engine: entries (key, reference) in unsigned byte order,
// with cursors that re-seek from the entry they stand on.
#include <utility>
#include <vector>

#include "platform_layer/extdb/connection.h"
#include "platform_layer/extdb/extdb.h"

namespace velmor::extdb {

struct Database::OpenTree {
  TreeInfo info;
  std::string name;
  Cursor own;
};

Database::Database(std::string selector, Place place, std::string name,
                   std::shared_ptr<Connection> conn, std::uint32_t* next_handle)
    : selector_(std::move(selector)),
      place_(place),
      name_(std::move(name)),
      conn_(std::move(conn)),
      next_handle_(next_handle) {}


Database::~Database() = default;

// Moves cursors; the one place that writes their private state.
struct CursorAccess {
  static void before(Cursor& c) { c.pos_ = Cursor::Pos::before_first; }
  static void past(Cursor& c) { c.pos_ = Cursor::Pos::past_last; }
  // Puts the cursor on the row (key, ref) that `q` stands on.
  static void on(Cursor& c, const Stmt& q, std::uint64_t version) {
    c.pos_ = Cursor::Pos::on_entry;
    c.at_.key.assign(q.blob(0));
    c.at_.ref = Ref(static_cast<std::uint32_t>(q.int64(1)));
    c.checked_at_ = version;
  }
  static Cursor::Pos pos(const Cursor& c) { return c.pos_; }
  static const KeyRef& at(const Cursor& c) { return c.at_; }
  static bool fresh(const Cursor& c, std::uint64_t version) { return c.checked_at_ == version; }
};

namespace {

using CA = CursorAccess;

std::string_view cut(std::string_view key, std::uint32_t length) { return key.substr(0, length); }

std::int64_t ref_value(Ref r) { return static_cast<std::int64_t>(r.value()); }

// The entry's place among the entries of its key: its reference in a tree
// with duplicates, 0 in a tree without (there the key alone places it).
std::int64_t dup_of(const TreeInfo& t, Ref r) { return t.duplicates ? ref_value(r) : 0; }

// Runs a positioning query: on its row when it gives one (true), else the
// cursor goes to `otherwise` (false).
bool place(Connection& conn, Stmt& q, Cursor& c, Cursor::Pos otherwise) {
  if (q.step()) {
    CA::on(c, q, conn.keys_version);
    return true;
  }
  otherwise == Cursor::Pos::past_last ? CA::past(c) : CA::before(c);
  return false;
}

// One entry on from the cursor's: the next one (forward), else the one before.
bool step_from(Connection& conn, const TreeInfo& t, Cursor& c, bool forward, Cursor::Pos at_end) {
  const KeyRef& at = CA::at(c);
  if (!t.duplicates && !CA::fresh(c, conn.keys_version)) {
    // Entries changed since the cursor looked: its key may now be held with
    // another reference, which in (key, reference) order comes right after
    // or right before the entry the cursor stood on.
    const KeyRef was = at;
    Stmt q(conn, Sql::key_seek_key);
    q.bind(1, t.id).bind_blob(2, was.key);
    if (q.step() && q.blob(0) == was.key) {
      const Ref r(static_cast<std::uint32_t>(q.int64(1)));
      if (forward ? r > was.ref : r < was.ref) {
        CA::on(c, q, conn.keys_version);
        return true;
      }
    }
  }
  if (!t.duplicates) {
    Stmt q(conn, forward ? Sql::key_after_unique : Sql::key_before_unique);
    q.bind(1, t.id).bind_blob(2, at.key);
    return place(conn, q, c, at_end);
  }
  Stmt q(conn, forward ? Sql::key_after : Sql::key_before);
  q.bind(1, t.id).bind_blob(2, at.key).bind(3, ref_value(at.ref));
  return place(conn, q, c, at_end);
}

// The first entry at or after (key, ref), or at or after key.
bool seek(Connection& conn, const TreeInfo& t, Cursor& c, std::string_view key,
          std::optional<Ref> ref = std::nullopt) {
  bool on;
  {
    // Without duplicates the key alone places the pair.
    const bool pair = ref && t.duplicates;
    Stmt q(conn, pair ? Sql::key_seek : Sql::key_seek_key);
    q.bind(1, t.id).bind_blob(2, key);
    if (pair) q.bind(3, ref_value(*ref));
    on = place(conn, q, c, Cursor::Pos::past_last);
  }
  // Without duplicates the one entry of `key` may hold a smaller reference:
  // in (key, reference) order it then comes before the pair sought.
  if (on && ref && !t.duplicates && CA::at(c).key == key && CA::at(c).ref < *ref)
    return step_from(conn, t, c, true, Cursor::Pos::past_last);
  return on;
}

bool end_entry(Connection& conn, const TreeInfo& t, Cursor& c, Sql which) {
  Stmt q(conn, which);
  q.bind(1, t.id);
  return place(conn, q, c, Cursor::Pos::past_last);
}

}  // namespace

std::uint64_t Database::keys_version() const { return conn_->keys_version; }

Database::OpenTree& Database::open_tree_of(TreeHandle tree) {
  auto it = trees_.find(tree.id);
  if (it == trees_.end()) {
    throw Error("B+tree handle " + std::to_string(tree.id) + " is not open in database " + selector_);
  }
  return *it->second;
}

Cursor& Database::own_cursor(TreeHandle tree) { return open_tree_of(tree).own; }

TreeHandle Database::create_tree(std::string_view name, std::uint32_t key_length,
                                 std::uint32_t order, bool duplicates) {
  if (key_length == 0) throw Error("B+tree \"" + std::string(name) + "\" needs a key length above 0");
  if (conn_->tree_info(name)) {
    throw Error("database " + selector_ + " already holds a B+tree \"" + std::string(name) + "\"");
  }
  Stmt(*conn_, Sql::tree_add)
      .bind_text(1, name)
      .bind(2, key_length)
      .bind(3, order)
      .bind(4, duplicates ? 1 : 0)
      .run();
  return open_tree(name);
}

TreeHandle Database::open_tree(std::string_view name) {
  const auto info = conn_->tree_info(name);
  if (!info) throw Error("database " + selector_ + " holds no B+tree \"" + std::string(name) + "\"");
  const TreeHandle h{(*next_handle_)++};
  trees_.emplace(h.id, std::make_unique<OpenTree>(OpenTree{*info, std::string(name), Cursor(h)}));
  return h;
}

void Database::close_tree(TreeHandle tree) {
  open_tree_of(tree);
  trees_.erase(tree.id);
}

bool Database::delete_tree(std::string_view name) {
  Connection& c = *conn_;
  const auto info = c.tree_info(name);
  if (!info) return false;
  Transaction t(c);
  Stmt(c, Sql::tree_keys_remove).bind(1, info->id).run();
  Stmt(c, Sql::tree_remove).bind(1, info->id).run();
  t.commit();
  c.forget_tree(std::string(name));
  ++c.keys_version;
  std::erase_if(trees_, [&](const auto& entry) { return entry.second->info.id == info->id; });
  return true;
}

bool Database::tree_names(FunctionRef<bool(const std::string&)> k) {
  std::vector<std::string> names;
  {
    Stmt q(*conn_, Sql::tree_names);
    while (q.step()) names.emplace_back(q.text(0));
  }
  for (const std::string& name : names) {
    if (k(name)) return true;
  }
  return false;
}

TreeStats Database::tree_stats(TreeHandle tree) {
  const TreeInfo& t = open_tree_of(tree).info;
  TreeStats s;
  {
    Stmt q(*conn_, Sql::tree_count);
    q.bind(1, t.id);
    q.step();
    s.keys = static_cast<std::uint64_t>(q.int64(0));
  }
  s.key_length = t.key_length;
  s.order = t.order;
  s.page_size = conn_->page_size();
  const std::uint64_t entry = t.key_length + 8;
  const std::uint64_t page = s.page_size ? s.page_size : 4096;
  s.pages = std::max<std::uint64_t>(1, (s.keys * entry + page - 1) / page);
  const std::uint64_t fanout = std::max<std::uint64_t>(2, page / entry);
  s.depth = 1;
  for (std::uint64_t n = s.pages; n > 1; n = (n + fanout - 1) / fanout) ++s.depth;
  return s;
}

void Database::key_insert(TreeHandle tree, std::string_view key, Ref ref) {
  OpenTree& t = open_tree_of(tree);
  Connection& c = *conn_;
  const std::string_view k = cut(key, t.info.key_length);
  // The primary key refuses a second entry of a key in a tree without
  // duplicates, and a second equal pair in a tree with them.
  if (!Stmt(c, Sql::key_add)
           .bind(1, t.info.id)
           .bind_blob(2, k)
           .bind(3, dup_of(t.info, ref))
           .bind(4, ref_value(ref))
           .run_unless_refused()) {
    if (!t.info.duplicates) {
      throw Error("B+tree \"" + t.name + "\" allows no duplicates and already holds the key \"" +
                  std::string(k) + "\"");
    }
    throw Error("B+tree \"" + t.name + "\" already holds the key \"" + std::string(k) +
                "\" with reference " + ref_to_text(ref));
  }
  ++c.keys_version;
  CA::before(t.own);
}

void Database::key_insert_new(TreeHandle tree, std::string_view key, Ref ref) {
  Connection& c = *conn_;
  if (c.transaction_depth == 0) return key_insert(tree, key, ref);
  OpenTree& t = open_tree_of(tree);
  c.insert_key_later(t.info.id, cut(key, t.info.key_length), dup_of(t.info, ref), ref_value(ref));
  ++c.keys_version;
  CA::before(t.own);
}

void Database::key_delete(TreeHandle tree, std::string_view key, Ref ref) {
  OpenTree& t = open_tree_of(tree);
  Connection& c = *conn_;
  const std::string_view k = cut(key, t.info.key_length);
  Stmt(c, Sql::key_remove)
      .bind(1, t.info.id)
      .bind_blob(2, k)
      .bind(3, dup_of(t.info, ref))
      .bind(4, ref_value(ref))
      .run();
  if (sqlite3_changes(c.handle()) == 0) {
    throw Error("B+tree \"" + t.name + "\" holds no key \"" + std::string(k) + "\" with reference " +
                ref_to_text(ref));
  }
  ++c.keys_version;
  CA::before(t.own);
}

Cursor Database::new_cursor(TreeHandle tree) {
  open_tree_of(tree);
  return Cursor(tree);
}

std::optional<Ref> Database::key_search(Cursor& c, std::string_view key) {
  const TreeInfo& t = open_tree_of(c.tree()).info;
  const std::string_view k = cut(key, t.key_length);
  if (!seek(*conn_, t, c, k) || CA::at(c).key != k) return std::nullopt;
  return CA::at(c).ref;
}

bool Database::key_search_ref(Cursor& c, std::string_view key, Ref ref) {
  const TreeInfo& t = open_tree_of(c.tree()).info;
  const std::string_view k = cut(key, t.key_length);
  return seek(*conn_, t, c, k, ref) && CA::at(c).key == k && CA::at(c).ref == ref;
}

bool Database::key_first(Cursor& c) {
  return end_entry(*conn_, open_tree_of(c.tree()).info, c, Sql::key_first);
}

bool Database::key_last(Cursor& c) {
  return end_entry(*conn_, open_tree_of(c.tree()).info, c, Sql::key_last);
}

bool Database::key_next(Cursor& c) {
  const TreeInfo& t = open_tree_of(c.tree()).info;
  switch (CA::pos(c)) {
    case Cursor::Pos::before_first:
      return end_entry(*conn_, t, c, Sql::key_first);
    case Cursor::Pos::on_entry:
      return step_from(*conn_, t, c, true, Cursor::Pos::past_last);
    case Cursor::Pos::past_last:
      break;
  }
  return false;
}

bool Database::key_prev(Cursor& c) {
  const TreeInfo& t = open_tree_of(c.tree()).info;
  switch (CA::pos(c)) {
    case Cursor::Pos::before_first:
      return false;
    case Cursor::Pos::on_entry:
      return step_from(*conn_, t, c, false, Cursor::Pos::before_first);
    case Cursor::Pos::past_last: {
      if (end_entry(*conn_, t, c, Sql::key_last)) return true;
      CA::before(c);
      return false;
    }
  }
  return false;
}

std::optional<KeyRef> Database::key_current(Cursor& c) {
  const TreeInfo& t = open_tree_of(c.tree()).info;
  if (CA::pos(c) != Cursor::Pos::on_entry) return std::nullopt;
  if (!CA::fresh(c, conn_->keys_version)) {
    // Entries changed since the cursor last looked: re-seek, which lands on
    // the same entry, or on the one that followed it if it was deleted.
    const KeyRef at = CA::at(c);
    if (!seek(*conn_, t, c, at.key, at.ref)) return std::nullopt;
  }
  return CA::at(c);
}

std::optional<KeyRef> Database::key_last_below(TreeHandle tree, std::string_view key) {
  const TreeInfo& t = open_tree_of(tree).info;
  // With duplicates, (key', dup) < (key, 0) holds exactly for key' < key.
  Stmt q(*conn_, t.duplicates ? Sql::key_before : Sql::key_before_unique);
  q.bind(1, t.id).bind_blob(2, cut(key, t.key_length));
  if (t.duplicates) q.bind(3, 0);
  if (!q.step()) return std::nullopt;
  return KeyRef{std::string(q.blob(0)), Ref(static_cast<std::uint32_t>(q.int64(1)))};
}

struct KeyWalk::State {
  State(Connection& c, std::int64_t tree, bool dups, std::string_view from)
      : conn(c), s(c.take_own(Sql::key_walk)), tree_id(tree), duplicates(dups) {
    at.key.assign(from);
  }
  ~State() { conn.give_back_own(Sql::key_walk, s); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  const KeyRef* next();

  Connection& conn;
  sqlite3_stmt* const s;
  const std::int64_t tree_id;
  const bool duplicates;
  bool started = false;
  bool ended = false;
  std::uint64_t seen = 0;  // the keys' version at the last step
  KeyRef at;               // the start, then the entry yielded last
};

KeyWalk Database::key_walk(TreeHandle tree, std::string_view from) {
  const TreeInfo& t = open_tree_of(tree).info;
  return KeyWalk(std::make_unique<KeyWalk::State>(*conn_, t.id, t.duplicates, cut(from, t.key_length)));
}

KeyWalk::KeyWalk(std::unique_ptr<State> state) : s_(std::move(state)) {}
KeyWalk::KeyWalk(KeyWalk&& other) noexcept = default;
KeyWalk::~KeyWalk() = default;

const KeyRef* KeyWalk::next() { return s_->next(); }

const KeyRef* KeyWalk::State::next() {
  if (ended) return nullptr;
  if (conn.keys_waiting()) conn.write_later_keys();
  // After a change the walk seeks again to the entries of the key it
  // yielded last and passes over those up to that entry in (key, reference)
  // order: in a tree without duplicates the key may now be held with
  // another reference, which comes after the old entry when it is greater.
  const bool reseek = started && seen != conn.keys_version;
  if (!started || reseek) {
    sqlite3_reset(s);
    int rc = sqlite3_bind_int64(s, 1, tree_id);
    if (rc == SQLITE_OK)
      rc = sqlite3_bind_blob(s, 2, at.key.data(), static_cast<int>(at.key.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(s, 3, reseek && duplicates ? ref_value(at.ref) : 0);
    if (rc != SQLITE_OK) conn.fail(rc, "binding");
    started = true;
  }
  for (;;) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) {
      ended = true;
      sqlite3_reset(s);
      return nullptr;
    }
    if (rc != SQLITE_ROW) conn.fail(rc, "walking a B+tree");
    const auto* key = static_cast<const char*>(sqlite3_column_blob(s, 0));
    const std::string_view k(key ? key : "", key ? static_cast<std::size_t>(sqlite3_column_bytes(s, 0)) : 0);
    const Ref ref(static_cast<std::uint32_t>(sqlite3_column_int64(s, 1)));
    if (reseek && k == at.key && ref <= at.ref) continue;
    at.key.assign(k);
    at.ref = ref;
    seen = conn.keys_version;
    return &at;
  }
}

std::optional<Ref> Database::key_search(TreeHandle tree, std::string_view key) {
  return key_search(own_cursor(tree), key);
}
bool Database::key_search_ref(TreeHandle tree, std::string_view key, Ref ref) {
  return key_search_ref(own_cursor(tree), key, ref);
}
bool Database::key_first(TreeHandle tree) { return key_first(own_cursor(tree)); }
bool Database::key_last(TreeHandle tree) { return key_last(own_cursor(tree)); }
bool Database::key_next(TreeHandle tree) { return key_next(own_cursor(tree)); }
bool Database::key_prev(TreeHandle tree) { return key_prev(own_cursor(tree)); }
std::optional<KeyRef> Database::key_current(TreeHandle tree) { return key_current(own_cursor(tree)); }

}  // namespace velmor::extdb
