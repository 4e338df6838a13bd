// Compiled stored terms: a stored term (grammar::sterm) laid out once as a
// flat array of nodes, which the engine matches against engine terms and
// copies onto the heap without converting anything. A pattern's texts are
// interned (Symbols): equal texts of a knowledge base share one address,
// so comparing two words is comparing two addresses, and an engine text
// made from a pattern points at the pattern's text instead of copying it.
//
// Variables are numbered: each distinct "@" name of a compiled term has a
// slot. A use of a pattern (one clause trial, one goal) takes a block of
// slot cells on the heap; the first time a variable is met, its value cell
// is looked up in (or added to) the binding list by name, as the unifier
// and the conversions always did, and recorded in its slot cell, so that
// every later occurrence finds it at once. The slot record is on the
// trail, so backtracking forgets it together with the binding-list entry.
// A use whose binding list nobody reads by name takes a frame instead
// (Heap::frame_block): each slot is the variable's value cell itself from
// the start, and no entry is made at all.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "grammar/sterm.h"
#include "grammar/word_hash.h"
#include "knowledge_base/engine_term.h"
#include "lexicon/part.h"

namespace velmor::extdb {
class TermReader;
}  // namespace velmor::extdb

namespace velmor::kb {

// One copy of each text, at an address that stays valid for the life of
// the table.
class Symbols {
 public:
  Symbols();
  Symbols(const Symbols&) = delete;
  Symbols& operator=(const Symbols&) = delete;

  const std::string* intern(std::string_view s);
  // The interned copy of `s`, or nullptr when there is none.
  const std::string* find(std::string_view s) const;
  std::size_t size() const { return texts_.size(); }
  std::size_t bytes() const;
  // Whether `a` and `b` hold the same bytes: the few of most words compared
  // in line, without the call of memcmp that string equality makes, those
  // of two to eight bytes as their first and last two or four, one word
  // each (the two overlapping in a shorter text).
  static bool same_bytes(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    if (n > 8) return std::memcmp(a.data(), b.data(), n) == 0;
    if (n >= 4) return same_ends<std::uint32_t>(a.data(), b.data(), n);
    if (n >= 2) return same_ends<std::uint16_t>(a.data(), b.data(), n);
    return n == 0 || a[0] == b[0];
  }

 private:
  // Whether the first and the last sizeof(Word) of the `n` bytes at `a`
  // and `b` are the same. REQUIRES: n >= sizeof(Word).
  template <class Word>
  static bool same_ends(const char* a, const char* b, std::size_t n) {
    Word a0, a1, b0, b1;
    std::memcpy(&a0, a, sizeof a0);
    std::memcpy(&b0, b, sizeof b0);
    std::memcpy(&a1, a + n - sizeof a1, sizeof a1);
    std::memcpy(&b1, b + n - sizeof b1, sizeof b1);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  // The texts are words and names of a few bytes, looked up at every text
  // of a clause compiled and of a goal taken up: an open table of their
  // hashes and addresses, at most a quarter full so that a text not there
  // ends its probe soon, probed one slot after another; a slot without a
  // text ends a probe. The texts stay where they were made (a deque keeps
  // its elements in place).
  struct Slot {
    std::size_t hash = 0;
    const std::string* text = nullptr;
  };
  // Where the slot of `s` (of hash `hash`) is, or the empty one where it
  // would go.
  std::size_t slot_of(std::string_view s, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& e = slots_[i];
      if (e.text == nullptr || (e.hash == hash && same_bytes(*e.text, s))) return i;
    }
  }
  void grow();
  std::vector<Slot> slots_;
  std::deque<std::string> texts_;
};

// The texts of one table given again in another, each looked up there
// once: for patterns compiled apart (on other threads), each in a table of
// its own, and kept in another.
class Reinterning {
 public:
  explicit Reinterning(Symbols& to) : to_(to) {}
  Symbols& table() const { return to_; }
  const std::string* operator()(const std::string* s) {
    auto [it, made] = done_.try_emplace(s, nullptr);
    if (made) it->second = to_.intern(*s);
    return it->second;
  }

 private:
  Symbols& to_;
  std::unordered_map<const std::string*, const std::string*> done_;
};

// The node kinds: the 22 forms of the stored term in their order, then the
// value nodes inside them.
enum class PKind : std::uint8_t {
  v, c, l, n, n1, ml, ll, a, i, r, s, ch, w, e, le, p, fun, pred, comm, no, sck, col,
  text,    // a text value: a word's surface or base, a name, a conjunction
  number,  // an integer value: a chain's flag, a part's form code
  part,    // a part of speech (sub: its lexicon::PartKind)
};

// Classes of a compound's tag, worked out when it is compiled.
enum PTag : std::uint8_t {
  kWordList = 1,   // np, vp, io, am or d with one argument: a word-list phrase
  kNounPhrase = 2, // np
  kLabelled2 = 4,  // fnp1, fvp1 or fpr of two arguments, the first s(Name):
                   // a labelled phrase whose phrase is the second argument
  kLabelled = 8,   // "f" + Tag, the first argument s(Name): a labelled phrase
                   // whose phrase is c(Tag, the other arguments), compiled
                   // as the node after the arguments
  kSubClause = 16, // sc1 or sc11
  // A word-list phrase whose list is one element after an and-type link,
  // ml(Flag, ll(Conj, Element, n)) with Conj "", "and" or "but": matched
  // against such an engine list element against element. Marked by
  // mark_word_list once the phrase is compiled.
  kOneWord = 64,
  // "," with two arguments or "l" with one: a conjunction or a logical
  // goal, told apart by the count (the proof asks it of every goal).
  kControl = 128,
};

// A call node's class, worked out when an interned pattern is compiled (no
// other's calls are read in place): each argument is a variable, an
// integer, an atom, a text, or a compound of such (no labelled phrase, a
// few levels deep), whose engine term has its node's shape and takes up
// nothing else.
inline constexpr std::uint8_t kShapedArgs = 1;
// A call node that is the one argument of a compound "pred": the goal of
// a predicate call. Marked by mark_call_goal once the compound is compiled.
inline constexpr std::uint8_t kGoalCall = 128;

// An atom node's classes: the atom "true"; and that atom as the right
// goal of a conjunction whose left goal is a predicate call's goal (the
// end of most bodies), marked by mark_call_goal once the conjunction is
// compiled.
inline constexpr std::uint8_t kTrueAtom = 1;
inline constexpr std::uint8_t kTrueAfterCall = 2;

// The first term of an interned pattern (a clause's head), when it is a
// compound or a call, worked out when it is compiled: the stored form of
// each argument can be read off the pattern, whatever its variables hold
// (no anonymous variable, no labelled phrase, nothing whose engine form
// gives it back otherwise). Apart from the tag classes, kShapedArgs and
// kGoalCall.
inline constexpr std::uint8_t kArgsReadOff = 32;

// One node. Children of a node lie side by side: child k is node first + k.
//   v       s: the name; first: the slot; sub 1 for the anonymous "_"
//   c       s: the tag; children: the arguments; sub: PTag bits
//   a, s    s: the text; sub of a: kTrueAtom for "true", and
//           kTrueAfterCall
//   i, ch, col, sck: i       r: r
//   ml      i: the or-flag; child: the chain
//   ll, no  s: the conjunction or negation; children: element (and rest)
//   e, le   child: the expression     l: two children
//   w       i: the form number; children: surface, base (text), part
//   p       children: the names (text), last word first
//   fun, pred, comm   s: the name; children: the arguments; sub:
//           kShapedArgs when every argument is taken up in its own shape;
//           of pred, kGoalCall too when it is the goal of a call
//   part    sub: the PartKind; s: the text of art and pro; children: the
//           form codes (number)
// The first node of an interned pattern, a compound or a call, has
// kArgsReadOff in sub too when its arguments have it.
struct PNode {
  PKind kind = PKind::n;
  std::uint8_t sub = 0;
  // The number of children; kWide when it is too large for the field, the
  // count then standing in the number node just before the children.
  std::uint16_t count = 0;
  std::uint32_t first = 0;
  union {
    const std::string* s;
    std::int64_t i;
    double r;
  } v{nullptr};
};
static_assert(sizeof(PNode) == 16);
inline constexpr std::uint16_t kWide = 0xFFFF;

// Whether `n` is a variable other than the anonymous "_": a variable's
// `sub` is 0 or 1, so its kind and `sub` are read as one 16-bit word,
// one compare where every argument of a clause trial asks it.
[[gnu::always_inline]] inline bool named_variable(const PNode& n) {
  static_assert(offsetof(PNode, kind) == 0 && offsetof(PNode, sub) == 1 && PKind::v == PKind{});
  std::uint16_t head;
  std::memcpy(&head, &n, sizeof head);
  return head == 0;
}

// Room for the nodes of many patterns that live about as long as each
// other (the clauses of an open knowledge base), taken in large blocks:
// one block serves thousands of patterns, and its pages may be the
// system's large ones, so that filling it costs a few page faults rather
// than one for every 4 KiB. Room is given back when the arena goes, which
// is when the last pattern placed in it goes.
class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  ~NodeArena();
  PNode* take(std::size_t count);
  // The room taken: the blocks filled, and of the last one the pages its
  // nodes reach into.
  std::size_t bytes() const;

 private:
  struct Block {
    PNode* nodes;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  std::size_t used_ = 0;  // of the last block
  std::size_t filled_ = 0;  // the bytes of the blocks before it
};

// The allocator of a pattern's nodes: from the heap, or from an arena that
// the nodes keep alive.
template <class T>
struct NodeAlloc {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  std::shared_ptr<NodeArena> arena;

  NodeAlloc() = default;
  explicit NodeAlloc(std::shared_ptr<NodeArena> a) : arena(std::move(a)) {}
  template <class U>
  NodeAlloc(const NodeAlloc<U>& o) : arena(o.arena) {}
  T* allocate(std::size_t n) {
    static_assert(std::is_same_v<T, PNode>);
    return arena ? arena->take(n) : std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    if (!arena) std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  friend bool operator==(const NodeAlloc& a, const NodeAlloc<U>& b) {
    return a.arena == b.arena;
  }
};

struct GoalPlans;
struct CellImages;

// A compiled term, or several (a clause's head and body) sharing one
// numbering of their variables.
class Pattern {
 public:
  // A pattern whose texts are interned in `symbols` (which must outlive
  // it), or, without a table, kept by the pattern itself.
  explicit Pattern(Symbols* symbols = nullptr) : symbols_(symbols) {}
  Pattern(Pattern&&) = default;
  Pattern& operator=(Pattern&&) = default;

  // Compiles `t`; its root node. Raises core::LimitError for a term nested
  // deeper than facts::kMaxTermDepth.
  std::uint32_t add(const grammar::sterm& t);
  // The same of the compound c(tag, args), without that term made.
  std::uint32_t add(std::string_view tag, std::span<const grammar::sterm> args);
  // Compiles the stored form of a generic term (conv::stored_form) that
  // `r` stands on, at nesting level `level` of the encoded term, reading it
  // whole: the very nodes add() makes of the term from_stored_form reads
  // back from those bytes, without building that term or the stored one.
  // nullopt, the reader standing anywhere in the term, when the bytes there
  // hold no generic term, or one with a socket, or one nested deeper than
  // the decoder reads (facts::kMaxTermDepth); the reader's Error when they
  // are damaged.
  std::optional<std::uint32_t> add_stored(extdb::TermReader& r, int level);
  // Empties the pattern and keeps its room, for compiling one pattern after
  // another in it.
  void clear() {
    nodes_.clear();
    slots_.clear();
    if (own_) clear_own();
    root_slots_ = 0;
    goal_plans_.reset();
    cell_images_.reset();
  }
  // Makes this (empty) pattern a copy of `from`, whose texts are interned,
  // in room of its exact size: a pattern compiled in a reused one is kept
  // so, without growing a room of its own (a knowledge base keeps hundreds
  // of thousands), in `arena` when one is given.
  void assign(const Pattern& from, std::shared_ptr<NodeArena> arena = nullptr) {
    symbols_ = from.symbols_;
    nodes_ = Nodes(from.nodes_.begin(), from.nodes_.end(), NodeAlloc<PNode>(std::move(arena)));
    slots_.assign(from.slots_.begin(), from.slots_.end());
    root_slots_ = from.root_slots_;
    found_ = nullptr;
    table_texts_only_ = false;
    goal_plans_.reset();
    cell_images_.reset();
  }
  // Puts the texts of this pattern, compiled in another table, in the
  // table of `to`, which this pattern's is then.
  void reintern(Reinterning& to);

  const PNode& node(std::uint32_t at) const { return nodes_[at]; }
  const PNode* nodes() const { return nodes_.data(); }
  std::uint32_t size() const { return static_cast<std::uint32_t>(nodes_.size()); }
  std::uint32_t count(const PNode& n) const {
    return n.count != kWide ? n.count : static_cast<std::uint32_t>(nodes_[n.first - 1].v.i);
  }
  std::uint32_t child(const PNode& n, std::uint32_t k) const { return n.first + k; }
  // The place after the last node of the subtree of `at`: a node's
  // children lie after it, each node's block after the node, so the
  // subtree spans the places from `at` to the end of its last block.
  std::uint32_t end_of(std::uint32_t at) const {
    std::uint32_t end = at + 1;
    for (std::uint32_t k = at; k < end; ++k) {
      const PNode& n = nodes_[k];
      if (n.kind != PKind::v && n.count != 0) end = std::max(end, n.first + count(n));
    }
    return end;
  }

  // The variables: slot k is named names()[k].
  const std::vector<const std::string*>& slot_names() const { return slots_; }
  std::uint32_t slot_count() const { return static_cast<std::uint32_t>(slots_.size()); }
  // The variables of the first term compiled (a clause's head): slots 0 to
  // root_slots() - 1, numbered in the order a walk of the term meets them.
  std::uint32_t root_slots() const { return root_slots_; }
  // Whether the texts are interned (and outlive the pattern).
  bool interned() const { return symbols_ != nullptr; }
  // Of a pattern without a table: the texts compiled from here on that
  // `table` holds are its own, the rest copies the pattern keeps, so that
  // taking them up finds the table's at once (table_text). `table` must
  // outlive every use of the pattern.
  void look_up_in(const Symbols& table);
  // Whether `t`, a text of this pattern but a variable's name, is one of
  // the table's it was compiled against (look_up_in). Inline, the search
  // of its own texts apart: a goal's texts are most often all the table's.
  bool table_text(const std::string* t) const { return table_texts_only_ || kept_table_text(t); }

  // The stored term node `at` holds.
  grammar::sterm to_sterm(std::uint32_t at) const;

  // Its room, not counting the nodes in an arena, which the arena counts.
  std::size_t bytes() const;

  // The keys of its body goals that its text decides, kept for the goals'
  // calls (clause_keys.cpp); a pattern emptied or copied into has none.
  std::shared_ptr<GoalPlans>& goal_plans() const { return goal_plans_; }
  // The engine cells its terms are taken up as, kept for the terms taken
  // up again and again (engine_convert.cpp); a pattern emptied or copied
  // into, or whose texts move to another table, has none.
  std::shared_ptr<CellImages>& cell_images() const { return cell_images_; }

 private:
  std::uint32_t reserve(std::uint32_t count);
  void place(std::uint32_t at, const grammar::sterm& t, int depth);
  // The compound c(tag, args) into node `at`, labelled phrases included.
  void place_compound(std::uint32_t at, std::string_view tag, std::span<const grammar::sterm> args, int depth);
  void place_block(std::uint32_t at, std::size_t count);
  void place_wide_block(std::uint32_t at, std::size_t count);
  // Room for a labelled phrase's `count` arguments and, after them, the
  // node of its phrase; the node at `at` counts the arguments alone. The
  // first of the room.
  std::uint32_t place_labelled_block(std::uint32_t at, std::size_t count);
  // Node `phrase`, after a labelled phrase's arguments in the room from
  // `block`, as its phrase c(`tag`, the `others` arguments after the
  // label) of classes `classes`, sharing those arguments' nodes.
  void place_shared_phrase(std::uint32_t phrase, std::string_view tag, std::uint8_t classes, std::uint32_t block,
                           std::size_t others);
  const std::string* text(std::string_view s);
  // text() of a compound's tag, the table's text found last tried first.
  const std::string* tag_text(std::string_view tag);
  // text() without the look-up in the table of look_up_in.
  const std::string* kept_text(std::string_view s);
  // table_text of a pattern that keeps texts of its own.
  bool kept_table_text(const std::string* t) const;
  std::uint32_t slot(const std::string* name);
  void place_part(std::uint32_t at, const lexicon::Part& p);
  bool place_stored(std::uint32_t at, extdb::TermReader& r, int level);
  bool place_compound_stored(std::uint32_t at, std::string_view tag, extdb::TermReader& r, std::size_t count,
                             int level);
  bool place_part_stored(std::uint32_t at, extdb::TermReader& r, int level);
  // Gives the call node `call`, its arguments placed, kShapedArgs when
  // they have it.
  void mark_shaped_args(std::uint32_t call);
  // Records the first term compiled, node 0 now placed: its slots, and
  // kArgsReadOff.
  void mark_root();
  // Gives the compound node `at`, its arguments placed, kOneWord when it
  // is a word-list phrase whose list has that shape.
  void mark_word_list(std::uint32_t at);
  // Gives the call node of the compound node `at`, its arguments placed,
  // kGoalCall when `at` is the goal c("pred", [Call]); and the right goal
  // "true" of the conjunction `at` kTrueAfterCall when its left goal is
  // such a goal.
  void mark_call_goal(std::uint32_t at);

  Symbols* symbols_;
  using Nodes = std::vector<PNode, NodeAlloc<PNode>>;
  Nodes nodes_;
  std::vector<const std::string*> slots_;
  std::uint32_t root_slots_ = 0;
  // The texts of a pattern without a table (pattern.cpp), made and let go
  // there: a pattern whose texts are interned has none.
  struct OwnTexts;
  struct OwnDrop {
    void operator()(OwnTexts* t) const;
  };
  std::unique_ptr<OwnTexts, OwnDrop> own_;
  // Empties them, keeping their first room.
  void clear_own();
  // Of a pattern without a table: the text of the table of look_up_in
  // found last (text), which a compound's tag is compared with first
  // (tag_text), as a goal's compounds are most often of one tag (the items
  // of a list), each then found without the table's hash and probe.
  const std::string* found_ = nullptr;
  // Of a pattern compiled against a table (look_up_in): whether every text
  // of its nodes is the table's, none kept by the pattern itself but its
  // variables' names.
  bool table_texts_only_ = false;
  mutable std::shared_ptr<GoalPlans> goal_plans_;
  mutable std::shared_ptr<CellImages> cell_images_;
};

// A node of a pattern in one use: the pattern, the node, and the block of
// slot cells of that use (slot k is the cell cells.at + k).
struct PRef {
  const Pattern* p = nullptr;
  std::uint32_t at = 0;
  term cells{};

  const PNode& node() const { return p->node(at); }
  PRef child(std::uint32_t k) const { return {p, p->node(at).first + k, cells}; }
  std::uint32_t count() const { return p->count(p->node(at)); }
};

// The value cell of the variable node `v` under `env`: recorded in its
// slot once met; else looked up by name in `env`, or added there (nullopt
// under a closed list), and recorded. The recorded cell is read inline:
// every later occurrence, and every variable of a frame, finds it so.
std::optional<term> unrecorded_var_cell(Heap& h, PRef v, binding_list env);
// The value cell the slot of the variable node `v` records, if any: every
// variable of a frame has one.
inline std::optional<term> recorded_cell(const Heap& h, PRef v) {
  if (v.cells.at == 0) return std::nullopt;
  return h.slot_value(v.cells, v.node().first);
}
inline std::optional<term> var_cell(Heap& h, PRef v, binding_list env) {
  if (auto cell = recorded_cell(h, v)) return cell;
  return unrecorded_var_cell(h, v, env);
}

// Whether a use of a clause of `p` whose body is `body` reaches its
// variables through their slots alone, never its binding list by name: no
// labelled phrase anywhere (a label's entry joins the list, and a phrase
// is matched under it by name) and no anonymous variable as a goal (which
// is looked up by name). The trial of such a clause may hold its variables
// in a frame (Heap::frame_block) when nothing else reads its list.
bool reads_slots_alone(const Pattern& p, std::uint32_t body);

// Whether the arguments of the call node `call` of an interned pattern
// can be read where they stand rather than taken up as an engine list
// first: they are of their own shape (kShapedArgs, decided when the node
// was compiled, as a goal asks it at every entry).
inline bool call_args_read_in_place(const Pattern& p, std::uint32_t call) {
  return p.interned() && (p.node(call).sub & kShapedArgs);
}

// Whether the stored form of each argument of node `at` can be read off
// `p` whatever its variables hold (kArgsReadOff).
bool args_read_off(const Pattern& p, std::uint32_t at);

// Whether the Out of a clause with head `head` (its arguments taken up as
// engine terms and written back, under any bindings) is always the head as
// `p` holds it, so that it can be read from the pattern when it is asked
// for: a head compiled first, without variables, whose arguments are read
// off the pattern (kArgsReadOff).
inline bool head_out_is_stored_form(const Pattern& p, std::uint32_t head) {
  return head == 0 && (p.node(head).sub & kArgsReadOff) && p.root_slots() == 0;
}

}  // namespace velmor::kb
