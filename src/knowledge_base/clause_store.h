// The open knowledge base in memory, beside its file: every term of every
// statement chain compiled once, and the indexes that hand the engine the
// candidate clauses of a goal.
//
// What is compiled: each clause c(Head, Body) into one pattern (pattern.h)
// of its head and body, with its variables numbered, read straight from
// the clause's bytes as the file holds them; each recorded chain step
// s(Sentence) into its sentence, decoded once. Both are made when the
// knowledge base opens and when a term is stored, and never again: trying
// a clause matches or copies its pattern, and a chain run reads its steps
// from here.
//
// What is indexed: in memory, the file's word keys (the predicate and
// subject words of the "preds" and "subjs" trees, in key order, and the
// words of each term's "refs" keys), so that retrieval with Indexing on
// yields the candidates in the order the file's keys give them; the chains
// in order, for retrieval with Indexing off. On top of either, each goal
// narrows its candidates by what it binds: a clause is passed over when
// its keys show that its head cannot match the goal (its words, names,
// numbers and symbols, with is-a widening; the functors of a predicate
// call's arguments, position by position). The keys of a clause are made
// when it is compiled; the index of a list by those keys is built with the
// list (once, for the lists of a file read), and kept up to date as the
// list grows.
//
// How the memory and the file stay one: the file is the truth. Every
// change goes to the file first, in the store's one transaction, and to
// the memory only once that transaction has been done, so that a change
// the file refused leaves the memory as it was; a group commit that fails
// later makes the memory read the file again. A search (CandidateSearch)
// sees the store as it stands at each step: a term deleted is marked and
// passed over, a term stored is appended to the lists it belongs to and
// seen by a search that has not passed its place. Marked entries are swept
// away only while no search runs.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "grammar/semantics.h"
#include "grammar/sterm.h"
#include "platform_layer/core/inline_vec.h"
#include "knowledge_base/pattern.h"
#include "platform_layer/extdb/extdb.h"

namespace velmor::grammar {
struct sent;
}  // namespace velmor::grammar

namespace velmor::kb {

using extdb::Ref;

// The word field of the file's keys: the word cut to 15 bytes and
// right-aligned in 15 (index_words.cpp).
std::string word_field(std::string_view word);
// A word field, interned: equal fields are one address.
using Field = const std::string*;

// A key of a clause, by which a goal may rule it out (clause_keys.cpp):
// the number the store gave that key.
using Key = std::uint32_t;
// The bit of key `k` in a summary of a clause's keys (Record::key_bits).
inline std::uint64_t key_bit(Key k) { return std::uint64_t{1} << ((k * 0x9E3779B9u) >> 26); }
// The arguments of a predicate call keyed position by position: the first
// eight.
constexpr std::size_t kMaxArgumentKeys = 8;

// The store's keys by what they stand for: a kind, the interned text or the
// number it names, and for a predicate call's argument its position.
class KeyTable {
 public:
  KeyTable() = default;
  // Its slots are read through a pointer of their own.
  KeyTable(const KeyTable&) = delete;
  KeyTable& operator=(const KeyTable&) = delete;
  struct Code {
    std::uint64_t payload = 0;
    std::uint32_t kind = 0;  // the kind (its low byte), the position and the arity
    friend bool operator==(const Code&, const Code&) = default;
  };
  Key intern(const Code& c);
  // Whether the table may hold a key of kind `kind` (a code's low byte):
  // false when it holds none, so that the codes of that kind need not be
  // looked up one by one (a goal asks, at each place of its words, for a
  // head's variable there, and many stores hold no head with one).
  bool may_hold_kind(std::uint32_t kind) const { return kinds_ >> (kind & 31) & 1; }
  // Inline where it is asked: a call's number argument asks it at every
  // call, and for nearly every number it is a miss.
  [[gnu::always_inline]] std::optional<Key> find(const Code& c) const {
    for (std::size_t at = home(c);; at = (at + 1) & mask_) {
      const Slot& s = table_[at];
      if (s.key == kEmpty) return std::nullopt;
      if (s.code == c) return s.key;
    }
  }
  void clear() {
    slots_.clear();
    table_ = &kNoSlot;
    mask_ = 0;
    size_ = 0;
    kinds_ = 0;
    ++version_;
  }
  std::size_t size() const { return size_; }
  // Changes whenever a key is added or the table emptied: what find()
  // answered before may be answered otherwise after.
  std::uint64_t version() const { return version_; }
  std::size_t bytes() const { return slots_.capacity() * sizeof(Slot); }

 private:
  // Open addressing with linear probing, at most half full: every goal
  // looks its arguments' keys up here, so a lookup is one multiply and,
  // mostly, one cache line.
  static constexpr Key kEmpty = ~Key{0};
  struct Slot {
    Code code;
    Key key = kEmpty;
  };
  std::size_t home(const Code& c) const {
    const std::uint64_t h = (c.payload ^ (std::uint64_t{c.kind} << 40 | c.kind)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & mask_;
  }
  void grow();
  std::vector<Slot> slots_;
  // The slots as find() reads them, and their number less one: a table
  // without slots reads one empty slot of its own, so that a lookup asks
  // neither whether there are slots nor how many.
  static const Slot kNoSlot;
  const Slot* table_ = &kNoSlot;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
  std::uint64_t version_ = 0;
  // A bit for each kind of the keys held, by its low five bits.
  std::uint32_t kinds_ = 0;
};

struct Record;

// One entry of a word list or a chain list. `number` is the word key's
// duplicate number (0 in a chain list). A word key of the file whose term
// is gone (left by an older version of the program) has no record: it is
// never a candidate, but keeps its number taken.
struct Entry {
  Record* rec = nullptr;
  std::uint32_t number = 0;
  bool live = true;
};

// A version no index or list of any store has had, whichever thread asks:
// one count for all of them, so that no two, nor two states of one, share
// a version, and what was read of one is known to hold by its version alone.
std::uint64_t fresh_version();

// The positions of a list's entries by their records' keys, and under
// kOpen those of the clauses whose heads hold a variable. Compact, as the
// index of a large list is a good part of the memory of its clauses: every
// key's positions in one array, key after key in key order, with a
// directory of the keys; the positions added since then in a tail of their
// own for each key, merged into the array once the tail is a fair part of
// it, so that an add costs the same however long the list. A key's
// positions ascend.
//
// A position whose record was replaced keeps the old record's keys beside
// the new one's: the index may hold a key for a position whose record
// lacks it, never the other way round. That is safe because a search
// checks every candidate the index gives against each requirement of its
// goal by the record's own keys (CandidateSearch::passes); the keys held
// so are counted, and the list builds its index again once they are many.
class KeyIndex {
 public:
  static constexpr Key kOpen = ~Key{0};
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  // A walk over one key's positions in ascending order, made of its key
  // and placed (place). It stays valid while the index changes: it finds
  // its place again after an append. Plain data, so that a walk kept
  // copies its cursors as bytes.
  struct Cursor {
    Key key;
    std::uint32_t at, end;  // in the array
    // In the key's tail, valid while `version` is the index's.
    const std::uint32_t* tail_at;
    const std::uint32_t* tail_end;
    std::uint64_t version;
  };
  static_assert(std::is_trivial_v<Cursor>);

  // The index of `entries`, but for those passed over.
  void build(const std::vector<Entry>& entries);
  // Adds the entry of `r` at position `pos`, past every position held.
  void add(const Record& r, std::uint32_t pos);
  // Gives position `pos`, which held `old`, the keys of `r` that `old`
  // lacks; the keys of `old` that `r` lacks stay, counted in stale().
  void readd(const Record& old, const Record& r, std::uint32_t pos);
  // How many of the keys held may be no key of their position's record.
  std::size_t stale() const { return stale_; }
  // Changes whenever a position is added, given keys or moved: what the
  // index showed of the positions before may be otherwise after. No two
  // indexes, nor two states of one, share a version, so that what one
  // showed is known by its version alone (PlanCounts).
  std::uint64_t version() const { return version_; }
  // How many keys the index holds, for all positions.
  std::size_t size() const { return positions_.size() + tail_size_; }
  // Merges the tail into the array when its searches have come to cost
  // about what the merge does: a list stored and then asked many times is
  // asked through the array alone. Cursors find their place again after
  // it. Asked at every choice of a segment's index, so inline.
  void settle() {
    if (tail_size_ > 0 && tail_seeks_ > 64 + positions_.size() / 16) merge_tail();
  }
  // Places `c` at the first position of its key, and gives how many
  // positions it holds. Inline, without a search: every goal that walks
  // through the index places a cursor for each key it follows, on keys
  // whose places count() has just found.
  std::size_t place(Cursor& c) const {
    c.version = version_;
    const Found& f = found(c.key);
    c.at = f.at;
    c.end = f.end;
    const std::vector<std::uint32_t>* run = tail_run(c.key);
    c.tail_at = run ? run->data() : nullptr;
    c.tail_end = run ? run->data() + run->size() : nullptr;
    return (c.end - c.at) + static_cast<std::size_t>(c.tail_end - c.tail_at);
  }
  // How many positions the keys [first, last) hold together, and with
  // `open` the key kOpen too, each as place() counts it; counted until
  // they reach `enough`, past which the count is any number from there.
  // Asked of each requirement of a goal whose list has an index, so inline.
  std::size_t count(const Key* first, const Key* last, bool open, std::size_t enough) const {
    std::size_t n = open ? positions(kOpen) : 0;
    for (; first != last && n < enough; ++first) n += positions(*first);
    return n;
  }
  // The first position of c's key at or past `from`; kNone when there is
  // none. `from` never goes down from one call to the next. Asked of every
  // cursor at every step of a search through the index, so inline.
  std::uint32_t next(Cursor& c, std::uint32_t from) const {
    if (c.version != version_) seek(c, from);
    while (c.at < c.end && positions_[c.at] < from) ++c.at;
    const std::uint32_t in_array = c.at < c.end ? positions_[c.at] : kNone;
    // Most keys a search follows have no positions in the tail.
    if (c.tail_at == c.tail_end) [[likely]]
      return in_array;
    while (c.tail_at < c.tail_end && *c.tail_at < from) ++c.tail_at;
    // A replaced position lies in the tail among the array's: the nearer of
    // the two.
    const std::uint32_t in_tail = c.tail_at < c.tail_end ? *c.tail_at : kNone;
    return std::min(in_array, in_tail);
  }
  std::size_t bytes() const;

 private:
  void seek(Cursor& c, std::uint32_t from) const;
  // Puts key `k` of position `pos` in the tail.
  void put(Key k, std::uint32_t pos);
  // Merges the tail once it is a fair part of the array.
  void bound_tail();
  void merge_tail();
  // Makes the array that of `keys`, `starts` (but for the end of the last
  // key's positions) and `positions`, with an empty tail.
  void take(std::vector<Key> keys, std::vector<std::uint32_t> starts, std::vector<std::uint32_t> positions);
  std::vector<Key> keys_;  // distinct, ascending
  // keys_[j]'s positions are positions_[starts_[j], starts_[j + 1]).
  std::vector<std::uint32_t> starts_{0};
  std::vector<std::uint32_t> positions_;
  // The positions added since the array was made, by key, each key's
  // ascending (a position given a key again, once replaced, may come among
  // them, and twice): an add appends to its keys' runs, whatever the
  // number of positions held.
  std::unordered_map<Key, std::vector<std::uint32_t>> tail_;
  std::size_t tail_size_ = 0;
  // The bits of the tail's keys (key_bit): a key whose bit is not set has
  // no position in the tail.
  std::uint64_t tail_bits_ = 0;
  // The searches made in the tail since it was last merged (settle).
  mutable std::uint32_t tail_seeks_ = 0;
  // Where keys' positions lie in the array ([at, end), empty for a key not
  // there), by a few bits of the key, until the array is made again: the
  // goals of a recursion ask the same keys of a list again and again, a
  // few for each of its levels.
  struct Found {
    Key key = 0;
    std::uint32_t at = 0, end = 0;
    bool known = false;
  };
  static constexpr unsigned kFoundBits = 6;
  mutable std::array<Found, std::size_t{1} << kFoundBits> found_{};
  // Where key `k`'s positions lie in the array: found once, then read from
  // found_.
  const Found& found(Key k) const {
    const Found& f = found_[(k * 0x9E3779B9u) >> (32 - kFoundBits)];
    return f.known && f.key == k ? f : find(k);
  }
  const Found& find(Key k) const;
  // The number of positions key `k` holds, as place() counts them.
  std::size_t positions(Key k) const {
    const Found& f = found(k);
    const std::size_t n = f.end - f.at;
    return (tail_bits_ & key_bit(k)) ? n + tail_positions(k) : n;
  }
  std::size_t tail_positions(Key k) const;
  // The run of key `k` in the tail, if it has one there: inline for a key
  // whose bit shows it is not there, as most keys a search places are not.
  const std::vector<std::uint32_t>* tail_run(Key k) const {
    return (tail_bits_ & key_bit(k)) ? find_tail_run(k) : nullptr;
  }
  // tail_run() of a key whose bit is set.
  const std::vector<std::uint32_t>* find_tail_run(Key k) const;
  // Changes whenever a position moves in the array or the tail.
  std::uint64_t version_ = fresh_version();
  std::size_t stale_ = 0;
};

// An ordered list of entries, appended to at its end; a removed entry is
// marked, and swept away while no search runs. A list long enough has an
// index by clause keys, built where the list is built and kept up to date
// as it grows.
struct PostingList {
  // A shorter list is walked whole: an index would not pay for itself.
  static constexpr std::size_t kIndexedFrom = 32;
  std::vector<Entry> entries;
  std::uint32_t dead = 0;
  std::unique_ptr<KeyIndex> by_key;
  // Changes whenever an entry is added, replaced, marked or moved, or the
  // index made (fresh_version), so that what a walk of the list found is
  // known to hold again by its stamp alone.
  std::uint64_t stamp = fresh_version();
  void touch() { stamp = fresh_version(); }

  // Appends an entry, to the index too when there is one; with `index`,
  // builds the index once the list is long enough.
  void append(Record* rec, std::uint32_t number, bool index);
  // Puts `r` in the place of the entry at `pos`, whose record was `old`,
  // in the index too: at the cost of the two records' keys, but for a
  // build of the index in its place once it holds many keys of records
  // replaced since it was built.
  void replace(std::uint32_t pos, const Record& old, Record* r);
  // Builds the index of the list as it stands, when it is long enough; an
  // index there is is built again in its place.
  void reindex();
};

// A summary of the texts a clause's head holds, for the scans that look
// for heads holding one of a few texts (KnowledgeBase::clause_with_texts):
// two bits for each interned text of its nodes and each proper name's
// first name, chosen by the text's address. A head whose summary lacks one
// of the two bits of every text looked for holds none of them, and is
// passed over without reading its nodes. Two bits a text, not one, so that
// a text looked for rarely shares its bits with a word that every head
// holds, which would let every head through.
struct TextBits {
  std::uint64_t w[2] = {0, 0};
  void add(const std::string* s) {
    const auto a = reinterpret_cast<std::uintptr_t>(s);
    set(static_cast<unsigned>((a * 0x9E3779B97F4A7C15ull) >> 57));
    set(static_cast<unsigned>((a * 0xC2B2AE3D27D4EB4Full) >> 57));
  }
  // Whether this summary has every bit of `o`.
  bool covers(const TextBits& o) const { return (w[0] & o.w[0]) == o.w[0] && (w[1] & o.w[1]) == o.w[1]; }

 private:
  void set(unsigned bit) { w[bit >> 6] |= std::uint64_t{1} << (bit & 63); }
};

// A term of a statement chain, as the store holds it.
struct Record : std::enable_shared_from_this<Record> {
  enum class Kind : std::uint8_t { clause, step, other };
  Ref ref;
  std::uint32_t chain = 0;  // the chain's place in ClauseStore::chains
  Kind kind = Kind::other;
  bool erased = false;
  bool fact = false;    // a clause whose body is a("true")
  bool action = false;  // an action rule (engine.h)
  bool open = false;    // its head holds a variable or a labelled phrase
  bool plain_out = false;  // its Out is its head as stored (head_out_is_stored_form)
  bool slots_alone = false;  // its variables are read through their slots alone (reads_slots_alone)
  // Of a head that is a predicate or user-function call, the first
  // arguments that are a variable or a labelled phrase: bit p - 1 for the
  // argument at p, whose key there is then that of a head's variable.
  std::uint8_t var_args = 0;
  std::uint32_t head = 0, body = 0;  // the roots of the clause in `pattern`
  TextBits head_texts;  // of a clause (head_text_bits)
  Pattern pattern;
  std::shared_ptr<const grammar::sent> step;
  // The word fields of its "refs" keys (any role), sorted.
  std::vector<Field> words;
  // Its keys, sorted, and its entries in the word lists.
  std::vector<Key> keys;
  // The bits of its keys (key_bit): a key whose bit is not set is not one
  // of them, and no search is made for it.
  std::uint64_t key_bits = 0;
  // Of a head that is a predicate or user-function call, the key of each
  // of its first arguments, by position (the one key of that position
  // among `keys`): kNoKey when the argument has none, kManyKeys when it has
  // more (a proper name's), which are looked up in `keys`.
  static constexpr Key kNoKey = ~Key{0}, kManyKeys = ~Key{0} - 1;
  std::array<Key, kMaxArgumentKeys> arg_keys;
  std::vector<std::pair<PostingList*, std::uint32_t>> in_lists;
  std::uint32_t chain_pos = 0;
  // The store's count of word entries (ClauseStore::entered) once its own
  // were made: a record entered after a search walked its list out has a
  // higher one.
  std::uint64_t entered = 0;

  explicit Record(Symbols& s) : pattern(&s) { arg_keys.fill(kNoKey); }
  bool has_key(Key k) const { return (key_bits & key_bit(k)) && std::binary_search(keys.begin(), keys.end(), k); }
  bool has_word(Field w) const { return std::binary_search(words.begin(), words.end(), w); }
};
using RecordPtr = std::shared_ptr<Record>;

// The entries a search or a walk passes over without looking at them: those
// marked, those of deleted records, and keys without a record.
inline bool passed_over(const Entry& e) { return !e.live || !e.rec || e.rec->erased; }

// What a goal asks of a clause: one of `keys` (or, for a requirement of
// the whole head, any variable in it).
struct Requirement {
  InlineVec<Key, 6> keys;
  // Of a predicate call's argument, its position (1 to kMaxArgumentKeys):
  // every key is then one of that position. 0 for any other.
  std::uint8_t pos = 0;
  bool whole_head = true;
  // Of a requirement a goal's plan holds, its place among the plan's from
  // 1, by which its count in a list's index is kept (PlanCounts); 0 for
  // one the call makes. Beside `pos`, so that a call's requirement is
  // made with one store of its fields.
  std::uint16_t plan_at = 0;
  // Of a requirement kept to be asked again (a call plan's, what a
  // compound asked last, a goal plan's), its requirement_stamp(), which no
  // requirement of other keys or fields shares: two of the same stamp ask
  // the same. 0 for one made at the call, which is told by its fields.
  std::uint32_t stamp = 0;

  Requirement() = default;
  // Of a predicate call's argument at `argument`, its keys to be added.
  // Its fields after the keys are written at once: `pos` its first byte,
  // the others 0 (not of the whole head, of no plan).
  explicit Requirement(std::uint8_t argument) {
    const std::uint64_t plain = std::endian::native == std::endian::little ? argument : std::uint64_t{argument} << 56;
    static_assert(sizeof(plain) == kPlainSize);
    std::memcpy(reinterpret_cast<char*>(this) + kPlainAt, &plain, kPlainSize);
  }
  // A call's argument asks what its plan holds, copied into the goal's key
  // at every call: inline, its keys copied with their room, the fields
  // after them in one move (they lie side by side: see below).
  [[gnu::always_inline]] Requirement(const Requirement& o) : keys(o.keys) {
    std::memcpy(reinterpret_cast<char*>(this) + kPlainAt, reinterpret_cast<const char*>(&o) + kPlainAt, kPlainSize);
  }
  Requirement(Requirement&&) noexcept = default;
  Requirement& operator=(const Requirement&) = default;
  Requirement& operator=(Requirement&&) noexcept = default;
  static constexpr std::size_t kPlainAt = sizeof(InlineVec<Key, 6>);
  static constexpr std::size_t kPlainSize =
      sizeof(std::uint8_t) + sizeof(bool) + sizeof(std::uint16_t) + sizeof(std::uint32_t);
  // Holds for `r` when r has one of the keys, or is open and the
  // requirement is of the whole head. Asked of every candidate, so inline:
  // of an argument (never of the whole head), by the one key r has there,
  // mostly.
  bool holds(const Record& r) const {
    if (pos != 0) {
      const Key at = r.arg_keys[pos - 1];
      if (at != Record::kManyKeys) {
        for (std::size_t j = 0; j < keys.size(); ++j)
          if (keys[j] == at) return true;
        return false;
      }
    } else if (whole_head && r.open) {
      return true;
    }
    for (std::size_t j = 0; j < keys.size(); ++j)
      if (r.has_key(keys[j])) return true;
    return false;
  }
};

static_assert(offsetof(Requirement, pos) == Requirement::kPlainAt &&
              offsetof(Requirement, whole_head) == Requirement::kPlainAt + 1 &&
              offsetof(Requirement, plan_at) == Requirement::kPlainAt + 2 &&
              offsetof(Requirement, stamp) == Requirement::kPlainAt + 4);

// A stamp no requirement has had, for one kept to be asked again; 0 (no
// stamp) once the stamps are used up. Never the highest number.
std::uint32_t requirement_stamp();

// How many positions of a list's index hold the keys of each requirement
// of a goal's plan, as KeyIndex::count counts them all: the same at every
// call of the goal while the index stays at `version`, so each is counted
// at the first choice of that index that asks it (choose_index).
struct PlanCounts {
  static constexpr std::size_t kUncounted = ~std::size_t{0};
  std::uint64_t version = 0;  // of the index counted; 0 for none
  // The making of the plan they count for: a key made from a plan made
  // again since does not read them.
  std::uint64_t made = 0;
  std::vector<std::size_t> of;  // by Requirement::plan_at, less one
};

// A word of a goal: its text with the mark of its kind ("_" for a
// predicate call's name, "#" for a user function's), and its interned copy
// when the engine holds one.
struct Word {
  std::string_view text;
  char prefix = 0;
  const std::string* symbol = nullptr;
  bool any() const { return prefix == 0 && text == "@"; }
};

// A goal as retrieval sees it: its index words by role (those its sentence
// would be stored under; "@" for a variable), and what its arguments ask of
// a candidate's head. The words' texts must stay valid while a search is
// made of the key.
struct GoalKey {
  // The fields a predicate call writes first, its word and requirements
  // next, and the roles' words, which such a call leaves empty, last (as
  // CandidateSearch lays its own fields out).
  //
  // Of a compiled predicate call: the arguments (bit p - 1 for the one at
  // p) whose requirements are left out of `reqs`, as every clause of the
  // lists its search walks had a head's variable there when its plan was
  // made; a candidate without one there has them asked first, of the call
  // `call` under `heap` (left_out_requirements).
  std::uint8_t left_out = 0;
  const Heap* heap = nullptr;
  PRef call;
  // Of a compiled goal read by its plan: the counts of the plan's
  // requirements (Requirement::plan_at), and the plan's making they are
  // read for.
  PlanCounts* counts = nullptr;
  std::uint64_t counts_made = 0;
  InlineVec<Word, 4> preds;
  InlineVec<Requirement, 10> reqs;
  InlineVec<Word, 4> subjs, objs;

  // Empties the key for another goal, but for its requirements: the
  // goal's requirements are made in their place (goal_requirements,
  // call_requirements), where a call keeps each that asks what it would
  // make again.
  void clear() {
    preds.clear();
    subjs.clear();
    objs.clear();
    texts.clear();
    left_out = 0;
    counts = nullptr;
  }

  // A text the key holds itself, for a word; it stays where it is.
  std::string_view own(std::string text) {
    texts.push_back(std::make_unique<std::string>(std::move(text)));
    return *texts.back();
  }

 private:
  std::vector<std::unique_ptr<std::string>> texts;
};
// A key of words held by the key itself.
GoalKey words_key(std::vector<std::string> preds, std::vector<std::string> subjs,
                  std::vector<std::string> objs);

class ClauseStore;

// The candidates of one goal, one at a time, in retrieval order. Each
// next() yields the next candidate after the last one, in the store as it
// stands then; nullptr when there is none (the search has then ended).
// Holds the store's searches open while it is in use.
class CandidateSearch {
 public:
  // Made with the room of its first segment, which nearly every goal's
  // search lays alone (start).
  explicit CandidateSearch(ClauseStore& store) : store_(store) { segments_.emplace_back(); }
  ~CandidateSearch() { stop(); }
  CandidateSearch(const CandidateSearch&) = delete;
  CandidateSearch& operator=(const CandidateSearch&) = delete;

  // The key of the goal searched for, which the caller fills before
  // start(). The search holds it, so that what the goal asks of its
  // candidates is made where it is read, not copied.
  GoalKey& key() { return key_; }
  // Begins the search for key() (a search may be used for one goal after
  // another, each stopped first). The texts of the key's words need stay
  // valid only until start() returns.
  void start(bool indexing);
  void stop() {
    if (running_) end();
  }
  // The first next() of a search that first_walk() may take goes there
  // straight from the caller, without the room of the general walk.
  const Record* next() {
    if (fresh_) [[likely]] {
      fresh_ = false;
      return first_walk(segments_[0]);
    }
    return next_on();
  }
  // Whether next() gives nothing as the store stands now, told from the
  // search's place alone, and a search started again for the same goal
  // would give of the records entered from now on (Record::entered) just
  // those this one would: the search walks one word list, and stands at
  // its end, with no list of "@" to come.
  bool walked_out() const;
  // Ends a running search whose hold on the store the caller keeps, to let
  // go of later (ClauseStore::let_go): the goal a search has walked out
  // (walked_out) keeps the hold while it may be resumed, and the search
  // serves another goal.
  void hand_over() { running_ = false; }
  ClauseStore& store() const { return store_; }
  // Whether next() would give nothing as the store stands now: every list
  // the search has still to walk is walked to its end (a list grows only
  // there), or holds no entry past its place that next() would give.
  // Only a list's walk is judged so: false for the others. A list with
  // entries left is walked on as next() would walk it, up to the entry
  // next() would give; so a goal whose last candidate is followed only by
  // clauses its arguments rule out is passed over without its choice
  // resumed.
  bool at_end() {
    for (std::size_t j = at_; j < used_; ++j) {
      Segment& s = segments_[j];
      if (s.kind != Segment::Kind::list) [[unlikely]] {
        if (s.kind != Segment::Kind::looked) return false;
        if (!look_stands(s)) return rest_given_nothing();
      }
      if (s.at < s.list->entries.size()) [[unlikely]]
        return rest_given_nothing();
    }
    return !then_ || then_->entries.empty() || rest_given_nothing();
  }

 private:
  // One walk of the search: a word list, the walk over every subject key
  // in key order, or the walk over every chain in order.
  struct Segment {
    // Laid out with its flags together, so that it takes no more room (a
    // search made new makes its segments at its first start).
    // A word list's walk is of kind `looked` while its place is where a
    // look at its rest moved it, past clauses the goal's requirements ruled
    // out (look_ahead): it is a list's walk while the store's keys stand as
    // at the look, and is walked again from its place before the look
    // otherwise (look_stands).
    enum class Kind : std::uint8_t { list, all_subjects, chains, looked } kind = Kind::list;
    bool from_preds = false;  // the subject check applies
    // The word key yielded last (word lists): whether there is one yet.
    bool started = false;
    // Whether the walk of the list now has been narrowed (or not) through
    // its index.
    bool indexed = false;
    // The position reached in the list walked now; for the walk over every
    // subject key, the word walked now; for the chains, the chain. Beside
    // the number of the word key yielded last, as a walk kept holds them,
    // so that the two are restored together (take_walk).
    std::uint32_t at = 0;
    std::uint32_t last_number = 0;
    std::uint32_t chain = 0;
    PostingList* list = nullptr;
    Field field = nullptr;
    // The word key yielded last.
    Ref last_ref{};
    // Narrowed through the list's index by one requirement (its bit in
    // `given`, 0 while there are no cursors): a cursor over the positions
    // of each of its keys (and of the open clauses).
    std::uint32_t given = 0;
    // The requirements the index shows every position of the list to meet
    // (a requirement of one key that every position holds), while the
    // index is at `held_version`: with `given`, the bits of the
    // requirements that passes() need not ask; 0 when it asks all.
    std::uint32_t held = 0;
    std::uint64_t held_version = 0;
    std::vector<KeyIndex::Cursor> through;

    // Makes the segment a new walk of `kind` (of `list`, for a word list),
    // keeping the room of `through`.
    void begin(Kind k, PostingList* l, bool preds);
    // Leaves the walk without cursors.
    void drop_cursors() {
      through.clear();
      given = 0;
      held = 0;
    }
  };
  // stop() of a running search.
  void end();
  void add_segment(Segment::Kind kind, PostingList* list = nullptr, bool from_preds = false);
  const Record* next_in(Segment& s);
  const Record* next_on();
  const Record* first_walk(Segment& s);
  const Record* first_walk_anew(Segment& s);
  const Record* first_chain_walk(Segment& s);
  bool none_can_meet();
  // Whether again_ holds the first walk of list `l` for the goal asking
  // now, the walk taken last then; keeps there the walk of `l` just made,
  // when the goal fits (with `kCursors`, the segment's narrowing through
  // the list's index too).
  struct Again;
  bool holds_walk(const Again& a, const PostingList* l) const;
  bool walked_before(const PostingList* l);
  bool walked_before_other(const PostingList* l);
  template <bool kCursors>
  bool keep_walk(const Segment& s, const PostingList& l, std::uint8_t left_out, const Record* gave);
  template <bool kCursors>
  void take_walk(Segment& s) const;
  const Record* next_entry(Segment& s, PostingList& l, bool keyed);
  const Entry* walk(Segment& s, PostingList& l, bool keyed, bool take);
  bool yields(Segment& s, const PostingList& l, const Entry& e, bool keyed, bool take);
  // at_end() of a search with entries left in a list it has still to walk.
  bool rest_given_nothing();
  void look_ahead(Segment& s);
  bool look_stands(Segment& s);
  // Adds the segment of then_ once its list has entries; whether it did.
  bool add_then();
  std::uint32_t next_position(Segment& s, PostingList& l);
  bool passes(const Segment& s, const PostingList& l, const Record& r, bool take);
  // Asks the requirements left out of the key, for a candidate that may
  // not meet them.
  void ask_left_out();
  // Whether no key has been made since the search began: a key made since
  // is asked by none of its requirements, though a record stored since may
  // hold it.
  bool keys_as_asked() const;
  void choose_index(Segment& s, PostingList& l);
  template <bool kPlanned>
  static const Requirement* fewest(const KeyIndex& index, const Requirement* first, std::size_t n, std::size_t every,
                                   PlanCounts* counts, std::size_t& best_count, std::uint32_t& held);
  void add_list(PostingList* list, bool from_preds);
  template <bool kFirst>
  void add_predicate(PostingList* list, PostingList* any, bool last);
  void begin_start();
  void start_predicate();
  void start_apart(bool indexing);
  void add_subject_candidates();
  void confirm_words(const InlineVec<Word, 4>& words, std::vector<Field>& out, bool& any);
  // Sets the words to confirm of a goal with subject or object words;
  // whether there are any.
  bool confirm_goal_words();

  // A search stays small, as a deep proof may hold one a goal; kept for
  // another goal, its lists and segments keep their room. The fields a
  // call's trial reads and writes lie together: those start() sets near
  // the search's start, then the goal's key, whose first fields a call
  // fills, then the walks kept that the first next() reads. So laid, a
  // call touches fewer cache lines and reaches its fields by shorter
  // addresses.
  ClauseStore& store_;
  // start() sets every field from here to fresh_ but the words' room
  // again; the first values make a search never started read as one at
  // its end.
  bool running_ = false;
  // Whether a candidate's words are confirmed against the goal's subject
  // and object words (passes).
  bool confirm_ = false;
  std::uint64_t keys_version_ = 0;  // of the store's keys at the start
  // keys_version_, or while the key leaves requirements out kLeftOut, a
  // version the keys never reach: passes() looks further at a candidate
  // whose keys' version is not this one.
  static constexpr std::uint64_t kLeftOut = ~std::uint64_t{0};
  std::uint64_t checked_version_ = 0;
  bool any_subject_ = false, any_object_ = false;
  std::vector<Field> subject_words_, object_words_;
  // The segments of this search are the first `used_` of `segments_`: in
  // the search itself for most goals (a word's list and the list of "@").
  InlineVec<Segment, 2> segments_;
  std::size_t used_ = 0;
  std::size_t at_ = 0;
  // The list of "@" that a predicate word's search walks last, while it
  // is empty: not yet a segment, it becomes one once the search comes to
  // it with entries there, as an empty walk's segment yields nothing.
  PostingList* then_ = nullptr;
  // Whether the next next() is the first of a search whose first segment
  // walks a word list without an index, and the goal has no words to
  // confirm, or walks the chains (first_walk).
  bool fresh_ = false;
  GoalKey key_;
  // What the first next() of such a search found in its first list (for
  // the chains, the first chain's), and where the walk stood then: the
  // walk of a list is the same while the list keeps its stamp, the store
  // its keys and the goal what it asks (a search serves one goal after
  // another, and a recursion asks the same of a short predicate at call
  // after call, or the same of a list at each of its levels question
  // after question), so that a search asking it again takes the walk's end
  // at once. Kept for a goal of a few requirements of a few keys each: the
  // two walks taken last, as the goals a search serves one after another
  // mostly ask one of two things of a list (a recursion's call after call,
  // and its end: a predicate asked with its first argument a pair, then
  // nil).
  struct Again {
    static constexpr std::size_t kAsked = 4, kKeys = 3;
    struct Asked {
      std::uint8_t pos = 0;
      bool whole_head = false;
      std::uint8_t keys = 0;
      std::array<Key, kKeys> key{};
      // The requirement's (Requirement::stamp), or for one without a stamp
      // kUnstamped, which no requirement has: a requirement of the same
      // stamp as this asks what this asked.
      std::uint32_t stamp = kUnstamped;
    };
    static constexpr std::uint32_t kUnstamped = ~std::uint32_t{0};
    // The list walked (until a walk is kept, kNoWalk: no segment's list,
    // not even the null list of the walk over the chains).
    const PostingList* list = &kNoWalk;
    std::uint64_t stamp = 0, keys_version = 0;
    std::uint8_t left_out = 0, asked_size = 0;
    std::array<Asked, kAsked> asked{};
    // The candidate the walk gave (its entry's record, which stays while
    // the list keeps its stamp), and the segment's walk after it.
    const Record* rec = nullptr;
    std::uint32_t at = 0, last_number = 0;
    Ref last_ref{};
    // The segment's kind and flags, as it lays them out (copy_walk).
    Segment::Kind kind = Segment::Kind::list;
    bool from_preds = false, started = false, indexed = true;
    // Of a walk kept with a look at its rest that moved its place (of kind
    // `looked`), its place before the look.
    std::uint32_t from = 0;
    // Of the walk of a chain's list, which may go through its index: the
    // segment's narrowing, its cursors where the walk left them; and
    // whether it gave a candidate there (else it stands at the list's end).
    bool gave = true;
    std::uint32_t given = 0, held = 0;
    std::uint64_t held_version = 0;
    std::vector<KeyIndex::Cursor> through;
  };
  // The walks taken last (the one the search's first segment was given or
  // kept: `last_`) and before it. A search stays where it was made.
  Again again_[2];
  Again* last_ = &again_[0];
  Again* other_walk() { return last_ == &again_[0] ? &again_[1] : &again_[0]; }
  // The list of no walk, which no search walks.
  static const PostingList kNoWalk;
};

// The store in memory. Held by the knowledge-base store (kb_store.h),
// which alone changes it, after each change of the file.
class ClauseStore {
 public:
  explicit ClauseStore(const grammar::Semantics& semantics);
  // An empty store sharing the texts and keys of `in_use`, filled while
  // `in_use` serves, whose records then take the place of its own
  // (take_records).
  explicit ClauseStore(ClauseStore& in_use);
  ClauseStore(const ClauseStore&) = delete;
  ClauseStore& operator=(const ClauseStore&) = delete;

  Symbols& symbols() { return symbols_; }
  KeyTable& keys() { return keys_; }
  const grammar::Semantics& semantics() const { return semantics_; }

  // Forgets everything (no file open).
  void clear();
  // Puts the records, chains and word lists of `aside`, a store sharing
  // this one's texts and keys, in the place of this one's, which `aside`
  // takes.
  void take_records(ClauseStore& aside);
  bool searching() const { return searches_ > 0; }
  // The word entries made so far (Record::entered).
  std::uint64_t entered() const { return entered_; }
  // Lets go of a search's hold on the store: that of a search ended
  // (CandidateSearch::stop) or of the goal a search handed its hold to
  // (CandidateSearch::hand_over). The store is swept once none holds it.
  void let_go() {
    --searches_;
    // Most searches end with too few entries marked for a sweep: judged
    // here, without the call.
    if (dead_entries_ >= kSweepFrom) sweep();
  }

  // While one stands, the store is filled with a whole file's records: the
  // indexes of its lists are built when it ends, each in one go, rather
  // than kept up as the lists grow.
  class Filling {
   public:
    explicit Filling(ClauseStore& s) : s_(s) { s_.filling_ = true; }
    ~Filling() {
      s_.filling_ = false;
      s_.index_lists();
    }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

   private:
    ClauseStore& s_;
  };

  // -- Records ---------------------------------------------------------------

  // A record of the stored term whose encoding is `bytes`, compiled; not
  // yet in the store. Raises extdb::Error, as decoding does, for damaged
  // bytes. A clause is compiled from the bytes themselves, both when the
  // knowledge base opens and when a clause is stored.
  RecordPtr compile(std::string_view bytes);
  // Hands `made` the records of the stored terms whose encodings are
  // `terms`, in their order, each as compile() makes it; a term nested too
  // deep to decode is a record of no kind. Runs `meanwhile` too, which must
  // touch nothing of the store: for a large batch on a thread of its own
  // while the clauses are read on others, each share into texts of its
  // own, and made records here, in order, so that the store is as compile()
  // one term after another leaves it; `made` runs here as soon as the
  // records are made, while `meanwhile` may still run. Returns once both
  // are done. Raises what compile() raises, for the first such term; else
  // what `made` or `meanwhile` raised.
  void compile_all(const std::vector<std::string_view>& terms, FunctionRef<void()> meanwhile,
                   FunctionRef<void(std::vector<RecordPtr>&)> made);
  RecordPtr compile_step(grammar::sent step);
  // Puts `r` (made by compile, with its reference set) at the end of chain
  // `chain`.
  void add(RecordPtr r, std::string_view chain);
  // Marks the record `ref` deleted and takes it off every list.
  void erase(Ref ref);
  // The record `ref`; nullptr when the store holds none.
  Record* find(Ref ref) const;
  // Puts `r` in the place of the record `ref` (same reference and chain).
  void replace(Ref ref, RecordPtr r);

  // -- Word lists ------------------------------------------------------------

  // The word key (tree: 0 preds, 1 subjs, 2 objs) of `r`, or of no record
  // (nullptr): its interned word field and duplicate number.
  void add_word_entry(int tree, Field field, std::uint32_t number, Record* r);
  // The same, in the word list of its field: for the keys of a tree read in
  // key order, many to a field.
  void add_word_entry(PostingList& list, std::uint32_t number, Record* r);
  // The same, not yet noted in r.in_lists, where the caller notes it (as
  // {&list, the position returned}), with the other entries of r at once.
  std::uint32_t append_word_entry(PostingList& list, std::uint32_t number, Record& r);
  // The word list of word field `field` in tree `tree`, made when missing.
  PostingList& word_list(int tree, std::string_view field) { return *word_list(tree, symbols_.intern(field)); }
  // The word list of a goal's word `w` in tree `tree`, made when missing:
  // for a word the engine holds interned (and for "@"), found by one
  // look-up of the word, as every goal's search asks it.
  // Inline for a word asked again while its lists stand (a recursion asks
  // for one predicate's word goal after goal, or for two in turn, as a rule
  // whose body calls another predicate and then itself). A word without an
  // interned copy has a code of its mark alone, which no interned word's
  // has, nor kNoWord: it is never taken for a word asked last; nor is "@",
  // which is never a word asked last (interned_word).
  PostingList* word_list(int tree, const Word& w) {
    if (PostingList* l = word_list_asked_last(tree, w)) return l;
    return find_word_list(tree, w);
  }
  // word_list() of the word asked last or of the one asked before it, while
  // its lists stand and it has one in `tree`; nullptr otherwise, without the
  // look-up.
  PostingList* word_list_asked_last(int tree, const Word& w) {
    const std::uint64_t code = word_code(w);
    if (code == last_word_code_) return last_word_->made == lists_made_ ? last_word_->in[tree] : nullptr;
    if (code == before_word_code_) return before_word_->made == lists_made_ ? before_word_->in[tree] : nullptr;
    return nullptr;
  }
  // Takes `r` off the word lists, and forgets its refs words.
  void remove_word_entries(Record& r);
  // The highest duplicate number of the interned word field `field` in
  // tree `tree`, not counting the keys of the terms `gone` names (deleted
  // in the change being made).
  std::uint32_t highest_number(int tree, Field field, FunctionRef<bool(Ref)> gone = [](Ref) { return false; }) const;
  // Adds the interned word field of one of its refs keys to `r`.
  void add_refs_word(Record& r, Field field);
  // The words [first, last) of its refs keys, added to `r` at once.
  void add_refs_words(Record& r, const Field* first, const Field* last);
  // The interned word field of `w`.
  Field field_of(const Word& w);

  // -- Chains ------------------------------------------------------------------

  struct Chain {
    std::string name;
    PostingList records;
    bool erased = false;
    // Whether a whole-base walk passes it by: deleted, or the chain left
    // out; set where either changes, as the walk asks at every chain.
    bool passed = false;
  };
  Chain& chain_at(std::uint32_t at) { return chains_[at]; }
  void drop_chain(std::string_view name);
  // The records of `chain` in order (skipping deleted ones), until k
  // returns true.
  bool chain_records(std::string_view chain, FunctionRef<bool(const Record&)> k) const;
  // The chain left out of whole-base walks: the future work chain.
  void set_excluded(std::string name) {
    excluded_ = std::move(name);
    mark_passed();
  }
  // Whether a whole-base walk walks `c`: neither deleted nor left out.
  bool walked(const Chain& c) const { return !c.passed; }

  // The words that reach `word` by is-a (grammar::is_a(a, word)), among
  // the words of the semantics' is0 and eq0 facts; made again when those
  // change.
  const std::vector<std::string>& widened(std::string_view word);
  // Whether `word` is a word of the semantics' is0 and eq0 facts: any
  // other word is a b by is-a only when it is b.
  bool in_semantics(std::string_view word);
  // Changes whenever those facts change, and what widened() gives with it.
  std::uint64_t widening_version() const {
    return semantics_.changes<grammar::is0>() + semantics_.changes<grammar::eq0>();
  }

  // What a call's compound argument at position `pos` (1 to 8) asked last:
  // its tag and number of items, and the requirement it made, valid while
  // the store's keys are those of `keys_version`. A recursion asks the
  // same of its candidates goal after goal (clause_keys.cpp).
  struct CompoundAsk {
    const std::string* tag = nullptr;
    unsigned items = 0;
    std::uint64_t keys_version = 0;
    Requirement req;
  };
  CompoundAsk& compound_ask(unsigned pos) { return compound_asks_[pos]; }
  // The arguments (bit p - 1 for the one at p) at which every clause of
  // the lists searched for a predicate call named `name` has a variable
  // or a labelled phrase (Record::var_args), when those lists are walked
  // whole; 0 when one of them has an index.
  std::uint8_t var_args_of_call(const Word& name);

  // -- Memory ------------------------------------------------------------------

  std::size_t bytes() const;
  std::size_t record_count() const { return records_.size(); }

 private:
  friend class CandidateSearch;
  struct WordTree {
    std::unordered_map<Field, PostingList> lists;
    // The lists in key order, for the walk over every key.
    std::map<std::string_view, PostingList*> ordered;
  };
  std::uint32_t chain(std::string_view name);
  // Sets which chains a whole-base walk passes by (Chain::passed).
  void mark_passed();
  // Makes `r` the clause whose head and body `r.pattern` holds at `head`
  // and `body`: its kind, flags and keys.
  void finish_clause(Record& r, std::uint32_t head, std::uint32_t body, bool plain_out);
  std::optional<std::uint32_t> find_chain(std::string_view name) const;
  PostingList* word_list(int tree, Field field);
  // A word's field and, once asked, its list in each tree; the lists are
  // taken as valid while `made` is lists_made_.
  struct WordLists {
    Field field = nullptr;
    std::uint64_t made = 0;
    std::array<PostingList*, 3> in{};
  };
  PostingList* list_in(WordLists& w, int tree) {
    if (PostingList* l = list_standing(w, tree)) return l;
    return find_list_in(w, tree);
  }
  // list_in() of a list asked since the lists were last changed; nullptr
  // otherwise, without the look-up.
  PostingList* list_standing(WordLists& w, int tree) { return w.made == lists_made_ ? w.in[tree] : nullptr; }
  // list_in() of a list not yet asked since the lists were last changed.
  PostingList* find_list_in(WordLists& w, int tree);
  // word_list() of a word other than the one asked last.
  PostingList* find_word_list(int tree, const Word& w);
  // The field and lists of a word the engine holds interned; nullptr for
  // another, and for "@", whose lists are at_lists_.
  WordLists* interned_word(const Word& w);
  // What fields_ holds an interned word by: its address and mark.
  static std::uint64_t word_code(const Word& w) {
    return reinterpret_cast<std::uintptr_t>(w.symbol) | std::uint64_t(static_cast<unsigned char>(w.prefix)) << 56;
  }
  // A word list was erased, or the lists replaced: the lists a WordLists
  // holds are looked up again.
  void lists_changed() { ++lists_made_; }
  // The fewest marked entries that a sweep waits for, however small the
  // store.
  static constexpr std::size_t kSweepFrom = 256;
  void sweep();
  // Builds the index of every list long enough that has none.
  void index_lists();

  const grammar::Semantics& semantics_;
  // The texts and keys, which a store filled aside shares.
  struct Tables {
    Symbols symbols;
    KeyTable keys;
  };
  std::shared_ptr<Tables> tables_;
  Symbols& symbols_;
  KeyTable& keys_;
  // A clause is compiled in these, reused, and its record takes copies of
  // their exact sizes.
  Pattern scratch_{&symbols_};
  // The nodes of the records compiled, in one arena for the records of a
  // file; each record keeps it alive.
  std::shared_ptr<NodeArena> arena_ = std::make_shared<NodeArena>();
  // Those of the threads that read the clauses of a file (compile_all).
  std::vector<std::shared_ptr<NodeArena>> arenas_;
  std::vector<Key> scratch_keys_;
  std::unordered_map<std::uint32_t, RecordPtr> records_;
  // Deleted records that searches or proofs may still stand on.
  std::vector<RecordPtr> graveyard_;
  std::vector<Chain> chains_;
  std::unordered_map<std::string, std::uint32_t> chain_ids_;
  WordTree trees_[3];
  // The word field of an interned word, by its address and mark, with its
  // lists.
  std::unordered_map<std::uint64_t, WordLists> fields_;
  // The entry of fields_ looked up last, and the one looked up before it
  // (another), by their codes (kNoWord: none yet), a code no word has: an
  // address's low bits are never all set.
  static constexpr std::uint64_t kNoWord = ~std::uint64_t{0};
  std::uint64_t last_word_code_ = kNoWord;
  WordLists* last_word_ = nullptr;
  std::uint64_t before_word_code_ = kNoWord;
  WordLists* before_word_ = nullptr;
  std::array<CompoundAsk, 9> compound_asks_{};
  Field at_field_ = nullptr;
  WordLists at_lists_;
  std::uint64_t lists_made_ = 1;
  std::string excluded_;
  std::unordered_map<std::string, std::vector<std::string>> widened_;
  // The words of the semantics' is0 and eq0 facts, sorted, made again
  // (with widened_ emptied) when those change.
  void refresh_vocabulary();
  std::vector<std::string> vocabulary_;
  // By word of vocabulary_, the words it is a word of by is-a
  // (grammar::is_a_reach), made at the first widened() of each version.
  std::vector<std::vector<std::string>> reach_;
  std::uint64_t widened_version_ = ~std::uint64_t{0};
  int searches_ = 0;
  std::uint64_t entered_ = 0;
  std::size_t dead_entries_ = 0;
  bool filling_ = false;
};

// The keys of a compiled clause's head (clause_keys.cpp), and what a goal
// with engine arguments `args` under tag `tag` asks of a candidate.
void clause_keys(ClauseStore& store, Record& r);
// The summary of the texts of the head whose nodes lie from `head` up to
// `body` in `p` (kb_retrieval.cpp, beside the scan that reads it).
TextBits head_text_bits(const Pattern& p, std::uint32_t head, std::uint32_t body);
// With `goal`, the compiled goal whose engine arguments `args` are, what
// the goal's text decides is read from that goal's plan, made at its first
// call, and only what the bindings decide is read from `args`. Each of
// these makes the key's requirements the goal's, in the place of those it
// held.
void goal_requirements(ClauseStore& store, const Heap& h, std::string_view tag, term args, GoalKey& out,
                       PRef goal = {});
// The same of a goal pred(Name, Args) by its call's argument list `args`.
void call_requirements(ClauseStore& store, const Heap& h, term args, GoalKey& out);
// The same read from the call node `call` itself, whose arguments
// call_args_read_in_place admits, in a frame; but for the arguments its
// plan leaves out (GoalKey::left_out).
void call_requirements(ClauseStore& store, const Heap& h, PRef call, GoalKey& out);
// Adds to `key` the requirements its call left out, as the call would
// have made them: asked while the bindings and the store's keys stand as
// they stood at the call.
void left_out_requirements(ClauseStore& store, GoalKey& key);

// The start of a search, inline where it is asked (every goal's, through
// KnowledgeBase::start_search), with what its commonest way lays.

inline void CandidateSearch::Segment::begin(Kind k, PostingList* l, bool preds) {
  // Reset in place, the room of `through` kept: every field a walk of its
  // kind reads before it sets it (the word key yielded last is read only
  // once `started`; the word walked now only by the walk over every
  // subject key, the chain only by the walk over the chains).
  kind = k;
  list = l;
  from_preds = preds;
  at = 0;
  started = false;
  indexed = false;
  drop_cursors();
  if (k == Kind::list) return;
  field = nullptr;
  chain = 0;
}

// Whether the goal asks a requirement of no key that any head holds, which
// no candidate meets: the search is then left with nothing to walk.
inline bool CandidateSearch::none_can_meet() {
  for (const Requirement& q : key_.reqs)
    if (!q.whole_head && q.keys.empty()) {
      used_ = 0;
      then_ = nullptr;
      return true;
    }
  return false;
}

// The lists of a predicate word (not "@"), `list` its own and `any` that
// of "@", the last of the goal's with `last`. A verb matches only a verb of
// its own base (is-a joins nouns), so a predicate word is looked for under
// itself and under "@" only. With `kFirst`, the search's first segments,
// laid in the room its segments hold (for one or both lists), for a goal
// without words to confirm.
template <bool kFirst>
[[gnu::always_inline]] inline void CandidateSearch::add_predicate(PostingList* list, PostingList* any, bool last) {
  if constexpr (kFirst) {
    fresh_ = !list->by_key;
    segments_[used_++].begin(Segment::Kind::list, list, true);
  } else {
    add_list(list, true);
  }
  // The list of "@" of the last word, mostly empty, is walked once the
  // search comes to it with entries there (add_then); it is never the
  // search's first list.
  if (last && any->entries.empty()) {
    then_ = any;
  } else if constexpr (kFirst) {
    segments_[used_++].begin(Segment::Kind::list, any, true);
  } else {
    add_segment(Segment::Kind::list, any, true);
  }
}

// What every start sets, of a search stopped: only what the walks read;
// the words to confirm only for a goal that has them.
[[gnu::always_inline]] inline void CandidateSearch::begin_start() {
  running_ = true;
  ++store_.searches_;
  keys_version_ = store_.keys_.version();
  checked_version_ = key_.left_out ? kLeftOut : keys_version_;
  used_ = 0;
  at_ = 0;
  then_ = nullptr;
  fresh_ = false;
}

inline bool CandidateSearch::keys_as_asked() const { return store_.keys_.version() == keys_version_; }

inline bool CandidateSearch::walked_out() const {
  if (used_ != 1 || (then_ && !then_->entries.empty())) return false;
  const Segment& s = segments_[0];
  if (s.kind != Segment::Kind::list && (s.kind != Segment::Kind::looked || !keys_as_asked())) return false;
  return s.at >= s.list->entries.size();
}

inline void CandidateSearch::start(bool indexing) {
  // Most goals (every predicate call) have no subject or object words:
  // nothing to confirm; and one predicate word, whose lists are laid at
  // once, without the loop over the words (start_predicate). The
  // commonest start, of a search stopped for such a goal whose word was
  // asked last while its lists stand (a recursion's call after call), is
  // made here, inline in the caller (KnowledgeBase::start_search), without
  // a call of its own and the registers one needs saved: a search still
  // running is stopped by the general start. The word asked last is never
  // "@".
  const GoalKey& key = key_;
  if (indexing && !running_ && key.subjs.empty() && key.objs.empty() && key.preds.size() == 1) [[likely]] {
    PostingList* const list = store_.word_list_asked_last(0, key.preds[0]);
    PostingList* const any = list ? store_.list_standing(store_.at_lists_, 0) : nullptr;
    // A search holds the room of one segment from its making: only a goal
    // whose list of "@" has entries asks for the room of a second.
    if (!any || (!any->entries.empty() && segments_.size() < 2)) return start_predicate();
    begin_start();
    confirm_ = false;
    add_predicate<true>(list, any, true);
    if (!fresh_) none_can_meet();
    return;
  }
  start_apart(indexing);
}

}  // namespace velmor::kb
