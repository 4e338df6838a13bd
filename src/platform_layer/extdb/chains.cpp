// Chains of the engine: named sequences of stored terms with references.
#include <limits>
#include <utility>
#include <vector>

#include "platform_layer/extdb/connection.h"
#include "platform_layer/extdb/extdb.h"
#include "platform_layer/extdb/term_codec.h"

namespace velmor::extdb {

namespace {

// Room left between neighbouring positions, so that inserting after a term
// takes the middle of the gap; only when a gap is used up is the chain
// renumbered.
constexpr std::int64_t kPosStep = std::int64_t{1} << 24;

std::int64_t ref_value(Ref r) { return static_cast<std::int64_t>(r.value()); }

struct TermPlace {
  std::int64_t chain;
  std::int64_t pos;
};

[[noreturn]] void no_term(Connection& c, Ref ref) {
  if (c.gave_out(ref.value())) {
    throw RefError("reference " + ref_to_text(ref) + " designates a deleted term");
  }
  throw RefError("reference " + ref_to_text(ref) + " designates no term of this database");
}

TermPlace place_of(Connection& c, Ref ref) {
  Stmt q(c, Sql::term_place);
  q.bind(1, ref_value(ref));
  if (!q.step()) no_term(c, ref);
  return {q.int64(0), q.int64(1)};
}

std::optional<Ref> one_ref(Stmt& q) {
  if (!q.step()) return std::nullopt;
  return Ref(static_cast<std::uint32_t>(q.int64(0)));
}

std::vector<std::string> names(Connection& c, Sql which) {
  std::vector<std::string> out;
  Stmt q(c, which);
  while (q.step()) out.emplace_back(q.text(0));
  return out;
}

// Gives every term of the chain a fresh position, leaving a gap after
// `after`; returns the position in that gap.
std::int64_t renumber_after(Connection& c, std::int64_t chain, Ref after) {
  std::vector<std::int64_t> refs;
  {
    Stmt q(c, Sql::chain_refs_in_order);
    q.bind(1, chain);
    while (q.step()) refs.push_back(q.int64(0));
  }
  // Negative positions first, so that no two terms share one on the way.
  for (std::size_t i = 0; i < refs.size(); ++i) {
    Stmt(c, Sql::term_set_pos).bind(1, refs[i]).bind(2, -1 - static_cast<std::int64_t>(i)).run();
  }
  std::int64_t gap = 0;
  std::int64_t slot = 1;
  for (std::int64_t r : refs) {
    Stmt(c, Sql::term_set_pos).bind(1, r).bind(2, slot++ * kPosStep).run();
    if (r == ref_value(after)) gap = slot++ * kPosStep;
  }
  return gap;
}

}  // namespace

void Database::atomically(FunctionRef<void()> work) {
  Transaction t(*conn_);
  work();
  t.commit();
}

void Database::atomically_in_bulk(FunctionRef<void()> work) {
  Connection& c = *conn_;
  if (c.grouping || !c.enter_rollback_journal()) return atomically(work);
  struct Back {
    Connection& c;
    ~Back() { c.leave_rollback_journal(); }
  } back{c};
  atomically(work);
}

void Database::set_grouping(bool on) {
  conn_->grouping = on;
  if (!on) conn_->commit_group();
}

void Database::commit_group() { conn_->commit_group(); }

void Database::map_reads(bool on) noexcept { conn_->map_reads(on); }

Ref Database::chain_append(std::string_view chain, const Term& term) { return append_bytes(chain, encode_term(term)); }

Ref Database::chain_append(std::string_view chain, const Term& term, std::string& bytes) {
  bytes.clear();
  encode_term(term, bytes);
  return append_bytes(chain, bytes);
}

Ref Database::chain_append_encoded(std::string_view chain, std::string_view bytes) {
  check_encoded(bytes);
  return append_bytes(chain, bytes);
}

Ref Database::chain_append_written(std::string_view chain, std::string_view bytes) {
  return append_bytes(chain, bytes);
}

Ref Database::append_bytes(std::string_view chain, std::string_view data) {
  Connection& c = *conn_;
  // Appending to an existing chain is one INSERT, atomic by itself; a new
  // chain takes its name record as well, in one transaction.
  std::optional<Transaction> t;
  std::optional<std::int64_t> id = c.chain_id(chain);
  if (!id) {
    t.emplace(c);
    Stmt(c, Sql::chain_add).bind_text(1, chain).run();
    id = sqlite3_last_insert_rowid(c.handle());
    c.note_chain(std::string(chain), *id);
  }
  std::optional<std::int64_t> last = c.last_pos(*id);
  if (!last) {
    Stmt q(c, Sql::chain_last_pos);
    q.bind(1, *id);
    q.step();
    last = q.int64(0);  // 0 for an empty chain
  }
  const Ref ref(c.take_ref());
  const std::int64_t pos = *last + kPosStep;
  c.add_term(ref_value(ref), *id, pos, data);
  if (t) t->commit();
  c.note_last_pos(*id, pos);
  c.note_append(*id, ref_value(ref));
  ++c.chain_version;
  return ref;
}

Ref Database::chain_insert_after(std::string_view chain, Ref after, const Term& term) {
  Connection& c = *conn_;
  const std::string data = encode_term(term);
  Transaction t(c);
  const TermPlace at = place_of(c, after);
  if (c.chain_id(chain) != at.chain) {
    throw RefError("reference " + ref_to_text(after) + " is not a term of chain \"" +
                   std::string(chain) + "\"");
  }
  std::optional<std::int64_t> pos;
  {
    Stmt q(c, Sql::term_after);
    q.bind(1, at.chain).bind(2, at.pos);
    if (!q.step()) {
      pos = at.pos + kPosStep;
    } else if (const std::int64_t gap = q.int64(1) - at.pos; gap >= 2) {
      pos = at.pos + gap / 2;
    }
  }
  if (!pos) pos = renumber_after(c, at.chain, after);
  c.forget_last_pos(at.chain);
  c.forget_ref_order(at.chain);
  const Ref ref(c.take_ref());
  Stmt(c, Sql::term_add).bind(1, ref_value(ref)).bind(2, at.chain).bind(3, *pos).bind_blob(4, data).run();
  t.commit();
  ++c.chain_version;
  return ref;
}

std::optional<Ref> Database::chain_first(std::string_view chain) {
  auto id = conn_->chain_id(chain);
  if (!id) return std::nullopt;
  Stmt q(*conn_, Sql::chain_first_ref);
  q.bind(1, *id);
  return one_ref(q);
}

std::optional<Ref> Database::chain_last(std::string_view chain) {
  auto id = conn_->chain_id(chain);
  if (!id) return std::nullopt;
  Stmt q(*conn_, Sql::chain_last_ref);
  q.bind(1, *id);
  return one_ref(q);
}

std::optional<Ref> Database::chain_next(Ref ref) {
  const TermPlace at = place_of(*conn_, ref);
  Stmt q(*conn_, Sql::term_after);
  q.bind(1, at.chain).bind(2, at.pos);
  return one_ref(q);
}

std::optional<Ref> Database::chain_prev(Ref ref) {
  const TermPlace at = place_of(*conn_, ref);
  Stmt q(*conn_, Sql::term_before);
  q.bind(1, at.chain).bind(2, at.pos);
  return one_ref(q);
}

Term Database::term(Ref ref) {
  Stmt q(*conn_, Sql::term_get);
  q.bind(1, ref_value(ref));
  if (!q.step()) no_term(*conn_, ref);
  return decode_term(q.blob(0));
}

void Database::term_encoded(Ref ref, std::string& out) {
  Stmt q(*conn_, Sql::term_get);
  q.bind(1, ref_value(ref));
  if (!q.step()) no_term(*conn_, ref);
  out.assign(q.blob(0));
}

void Database::term_replace(Ref ref, const Term& term) {
  Connection& c = *conn_;
  const std::string data = encode_term(term);
  Stmt(c, Sql::term_set).bind(1, ref_value(ref)).bind_blob(2, data).run();
  if (sqlite3_changes(c.handle()) == 0) no_term(c, ref);
  ++c.chain_version;
}

void Database::term_delete(Ref ref) {
  Connection& c = *conn_;
  Transaction t(c);
  const TermPlace at = place_of(c, ref);
  Stmt(c, Sql::term_remove).bind(1, ref_value(ref)).run();
  c.forget_last_pos(at.chain);
  c.note_removed(at.chain);
  c.save_next_ref();  // the counter outlives the highest reference
  t.commit();
  ++c.chain_version;
}

bool Database::delete_chain(std::string_view chain) {
  Connection& c = *conn_;
  auto id = c.chain_id(chain);
  if (!id) return false;
  Transaction t(c);
  Stmt(c, Sql::chain_terms_remove).bind(1, *id).run();
  Stmt(c, Sql::chain_remove).bind(1, *id).run();
  c.save_next_ref();
  t.commit();
  c.forget_chain(std::string(chain));
  c.forget_last_pos(*id);
  c.forget_ref_order(*id);
  ++c.chain_version;
  return true;
}

bool Database::chain_names(FunctionRef<bool(const std::string&)> k) {
  // Read whole first: k may change the chains while it runs.
  for (const std::string& name : names(*conn_, Sql::chain_names)) {
    if (k(name)) return true;
  }
  return false;
}

namespace {

// What is known of the order of a chain's references, read from the
// chain's index (which holds them) when it is not known.
const Connection::RefOrder& ref_order_of(Connection& c, std::int64_t chain) {
  if (const Connection::RefOrder* known = c.ref_order(chain)) return *known;
  Connection::RefOrder o;
  o.rising = true;
  {
    Stmt q(c, Sql::chain_refs_in_order);
    q.bind(1, chain);
    while (q.step()) {
      const std::int64_t r = q.int64(0);
      if (o.count > 0 && r <= o.last) {
        o.rising = false;
        break;
      }
      if (o.count++ == 0) o.first = r;
      o.last = r;
    }
  }
  c.note_ref_order(chain, o);
  return *c.ref_order(chain);
}

// A chain is walked in reference order when its references rise along it
// and its terms fill at least half of the table between its first and last
// reference: the table's rows are then read one after the other instead of
// each being looked up from the chain's index.
bool walk_by_ref(const Connection::RefOrder& o) {
  constexpr std::int64_t kFewTerms = 32;  // a short chain gains nothing
  return o.rising && o.count >= kFewTerms && 2 * o.count >= o.last - o.first + 1;
}

// One walk's own statement over the terms of a chain from a term on, given
// back to the connection when the walk ends: in the chain's order of
// positions, or in reference order where that is the same order. With a
// test, only the terms it keeps.
class Walk {
 public:
  Walk(Connection& c, std::int64_t chain, KeepTest* keep) : c_(c), chain_(chain), keep_(keep) {}
  ~Walk() { give_back(); }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // Starts again at the first term after the term at position `pos` with
  // reference `ref` (the lowest position and 0: at the first term). The
  // first start chooses the order; a walk by reference goes on by reference
  // while the chain's order has stayed known since, else by position.
  void from(std::int64_t pos, std::int64_t ref) {
    const Connection::RefOrder* o = nullptr;
    if (!s_) {
      o = &ref_order_of(c_, chain_);
      by_ref_ = walk_by_ref(*o);
      stamp_ = o->stamp;
      s_ = c_.take_own(which());
    } else if (by_ref_) {
      o = c_.ref_order(chain_);
      if (!o || o->stamp != stamp_ || !o->rising) {
        give_back();
        by_ref_ = false;
        s_ = c_.take_own(which());
      }
    }
    // The walk reads the chain as it stands, with the terms still waiting.
    if (c_.terms_waiting()) c_.write_later_terms();
    sqlite3_reset(s_);
    bind(1, chain_);
    if (by_ref_) {
      bind(2, std::max(ref, o->first - 1));
      bind(3, o->last);
    } else {
      bind(2, pos);
    }
    if (keep_) {
      if (int rc = sqlite3_bind_pointer(s_, 4, keep_, kKeepTestPointer, nullptr); rc != SQLITE_OK)
        c_.fail(rc, "binding");
    }
    step();
  }
  // Moves to the next term; false past the last.
  bool step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return on_ = true;
    on_ = false;
    if (keep_ && keep_->error) {
      sqlite3_reset(s_);
      std::rethrow_exception(std::exchange(keep_->error, nullptr));
    }
    if (rc != SQLITE_DONE) c_.fail(rc, "walking a chain");
    return on_ = false;
  }
  bool on() const { return on_; }
  Ref ref() const { return Ref(static_cast<std::uint32_t>(sqlite3_column_int64(s_, 0))); }
  std::int64_t pos() const { return sqlite3_column_int64(s_, 1); }
  // The encoded term, valid until the walk moves.
  std::string_view bytes() const {
    const void* p = sqlite3_column_blob(s_, 2);
    const int n = sqlite3_column_bytes(s_, 2);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
  }

 private:
  void bind(int i, std::int64_t v) {
    if (int rc = sqlite3_bind_int64(s_, i, v); rc != SQLITE_OK) c_.fail(rc, "binding");
  }
  Sql which() const {
    if (keep_ && keep_->kept) return by_ref_ ? Sql::chain_walk_by_ref_gathered : Sql::chain_walk_gathered;
    if (keep_) return by_ref_ ? Sql::chain_walk_by_ref_kept : Sql::chain_walk_kept;
    return by_ref_ ? Sql::chain_walk_by_ref : Sql::chain_walk;
  }
  void give_back() {
    if (s_) c_.give_back_own(which(), s_);
    s_ = nullptr;
  }

  Connection& c_;
  std::int64_t chain_;
  KeepTest* keep_;
  sqlite3_stmt* s_ = nullptr;
  bool by_ref_ = false;
  std::uint64_t stamp_ = 0;
  bool on_ = false;
};

}  // namespace

struct RefReader::State {
  explicit State(Connection& c) : conn(c), s(c.take_own(Sql::terms_from)) {}
  ~State() { conn.give_back_own(Sql::terms_from, s); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The statement stands on the first term at or after `ref`, or past the
  // last term (on false).
  void seek(std::int64_t ref) {
    if (conn.terms_waiting()) conn.write_later_terms();
    sqlite3_reset(s);
    if (int rc = sqlite3_bind_int64(s, 1, ref); rc != SQLITE_OK) conn.fail(rc, "binding");
    started = true;
    seen = conn.chain_version;
    at = ref - 1;
    step();
  }
  void step() {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      on = true;
      at = sqlite3_column_int64(s, 0);
      return;
    }
    on = false;
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) conn.fail(rc, "reading terms");
  }

  Connection& conn;
  sqlite3_stmt* const s;
  bool started = false;
  // On: the statement stands on the term `at`. Off: no term lies above `at`.
  bool on = false;
  std::int64_t at = 0;
  std::uint64_t seen = 0;  // the chains' version at the last seek
};

RefReader Database::ref_reader() { return RefReader(std::make_unique<RefReader::State>(*conn_)); }

RefReader::RefReader(std::unique_ptr<State> state) : s_(std::move(state)) {}
RefReader::RefReader(RefReader&& other) noexcept = default;
RefReader::~RefReader() = default;

std::optional<std::string_view> RefReader::read(Ref ref) {
  // Stepping over a few terms costs less than a seek.
  constexpr std::int64_t kStepsAhead = 16;
  State& st = *s_;
  const std::int64_t want = ref_value(ref);
  if (!st.started || st.seen != st.conn.chain_version) {
    st.seek(want);
  } else if (st.on && want >= st.at && want - st.at <= kStepsAhead) {
    while (st.on && st.at < want) st.step();
  } else if (st.on || want <= st.at) {
    st.seek(want);
  }
  if (!st.on || st.at != want) return std::nullopt;
  const void* p = sqlite3_column_blob(st.s, 1);
  const int n = sqlite3_column_bytes(st.s, 1);
  return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
}

bool Database::chain_terms(std::string_view chain, FunctionRef<bool(Ref, const Term&)> k) {
  return chain_encoded(chain, [&](Ref ref, std::string_view bytes) { return k(ref, decode_term(bytes)); });
}

bool Database::chain_encoded(std::string_view chain, FunctionRef<bool(Ref, std::string_view)> k) {
  const auto id = conn_->chain_id(chain);
  if (!id) return false;
  return walk_encoded(*id, std::numeric_limits<std::int64_t>::min(), 0, k);
}

bool Database::chain_encoded_kept(std::string_view chain, FunctionRef<bool(std::string_view)> keep,
                                  FunctionRef<bool(Ref, std::string_view)> k) {
  const auto id = conn_->chain_id(chain);
  if (!id) return false;
  KeepTest test{keep, nullptr};
  return walk_encoded(*id, std::numeric_limits<std::int64_t>::min(), 0, k, &test);
}

std::vector<Ref> Database::chain_kept(std::string_view chain, FunctionRef<bool(std::string_view)> keep) {
  std::vector<Ref> refs;
  const auto id = conn_->chain_id(chain);
  if (!id) return refs;
  std::vector<std::uint32_t> kept;
  KeepTest test{keep, nullptr, &kept};
  // One step runs the whole walk: the statement gives no row.
  Walk w(*conn_, *id, &test);
  w.from(std::numeric_limits<std::int64_t>::min(), 0);
  refs.reserve(kept.size());
  for (const std::uint32_t r : kept) refs.emplace_back(r);
  return refs;
}

bool Database::chain_encoded_after(Ref ref, FunctionRef<bool(Ref, std::string_view)> k) {
  const TermPlace at = place_of(*conn_, ref);
  return walk_encoded(at.chain, at.pos, ref_value(ref), k);
}

bool Database::walk_encoded(std::int64_t chain, std::int64_t after, std::int64_t after_ref,
                            FunctionRef<bool(Ref, std::string_view)> k, KeepTest* keep) {
  Connection& c = *conn_;
  // One statement steps along the chain. When k changes any chain, the walk
  // seeks again from the term it handed out last, so a term deleted,
  // replaced or inserted further on is seen as it stands.
  Walk w(c, chain, keep);
  w.from(after, after_ref);
  while (w.on()) {
    const std::int64_t pos = w.pos();
    const Ref ref = w.ref();
    const std::uint64_t seen = c.chain_version;
    if (k(ref, w.bytes())) return true;
    if (seen != c.chain_version) {
      w.from(pos, ref_value(ref));
    } else {
      w.step();
    }
  }
  return false;
}

}  // namespace velmor::extdb
