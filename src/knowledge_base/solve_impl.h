// Private to the goal solver's files: the machine that proves a goal, with
// its continuation frames, its choice points and the steps it makes (the
// machine and the router in solve.cpp; rule trial, backtracking and the
// trace step's entries in rule_trial.cpp, the trial's inline way through a
// goal's candidates at the end of this file).
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "knowledge_base/clause_store.h"
#include "knowledge_base/engine.h"
#include "knowledge_base/kb_store.h"

namespace velmor::kb {

// The machine's continuation frames and choice points.
namespace detail {

// Whether `tag` is `word`: its length first, then its bytes, compared in
// place (a goal's tag is compared with the control forms' names at every
// step).
template <std::size_t N>
bool is_word(std::string_view tag, const char (&word)[N]) {
  return tag.size() == N - 1 && std::char_traits<char>::compare(tag.data(), word, N - 1) == 0;
}

enum class FrameKind : std::uint8_t {
  done,          // the end of the proof: a solution
  goal,          // a stored goal under its binding list
  route,         // a goal by its tag and engine arguments (trace_call)
  rule_exit,     // a rule's body holds: the head's arguments into Out
  not_found,     // the negated goal has a solution: cut and fail
  trace_output,  // a traced nondeterministic goal gave a solution
  trace_commit,  // a traced goal gave its first solution
};

enum class ChoiceKind : std::uint8_t {
  disjunction,  // the right branch
  negation,     // the negated goal had no solution
  candidates,   // the next candidate clause
  // A goal's candidates whose search walked its list out with the
  // candidate taken (CandidateSearch::walked_out): nothing more unless
  // clauses were stored since, which a search started again gives.
  walked_out,
  entered_since,  // the candidates of a search started so
  builtin,        // the next solution of a nondeterministic built-in
  trace_again,    // "Again: " on redo
  trace_empty,    // "Empty: " when the goal has no more solutions
  trace_fail,     // "Fail: " / "Logical expression is false."
};

struct Frame {
  FrameKind kind = FrameKind::done;
  // trace_commit: 1 for a logical expression; rule_exit: 1 when the
  // clause's Out is its head as stored (Record::plain_out); a rule trial's
  // candidates: 1 when `args` is a call's argument list, its name `text`;
  // 2 when they are read in place: the arguments of the call node
  // `pattern`, `node` in a frame `cells`, under `env`, the call's name
  // that node's text (no cell holds it)
  std::uint8_t flag = 0;
  // goal: the goal's node; rule_exit: the clause's head; a rule trial's
  // candidates: the compiled goal whose engine arguments `args` are, or
  // (flag 2) the call node. In one use of its pattern, whose slot cells
  // are `cells`.
  const Pattern* pattern = nullptr;
  std::uint32_t node = 0;
  term cells{};
  term env{};
  // route and a rule trial's candidates: the tag (a text cell; {0} for a
  // call's trial, whose tag is "pred"); trace: the entry's text
  term name{};
  term args{};   // route: the engine arguments
  term out{};    // the Out cell, {0} when no one reads it
  term text{};   // trace_output: the text of the goal's "Sample: " entry
  std::uint32_t cut = 0;   // the barrier: a height of the choice stack
  std::uint32_t next = 0;  // the frame to go on with
  // rule_exit: the clause's reference; trace_commit: a height; a rule
  // trial's candidates: what the trials found of the goal's arguments
  // (Engine::unify_args' misses).
  mutable std::uint32_t aux = 0;
  // rule_exit: the steps of the exits left out (Machine::elided) when it
  // was made.
  int depth = 0;
  // rule_exit: the clause's head in its use.
  PRef head() const { return PRef{pattern, node, cells}; }
};

// The Out of a goal proved by a clause whose Out is its head as stored:
// read from the clause's pattern only when the Out is asked for.
struct StoredHead {
  const Pattern* pattern;
  std::uint32_t head;
};
// The Out of a goal proved by a clause whose head's variables hold values
// that are written back the same until the proof backtracks past it: the
// head, written when the Out is asked for.
struct HeadLater {
  const Pattern* pattern;
  std::uint32_t head;
  term cells, env;
};
// The Out of a solved goal: a head (StoredHead, HeadLater), the Out of
// most goals, held as plain fields, or a stored term made whole, held
// apart. The Outs are cut back at every resumption: one that holds a head
// goes with a test, and each takes a few words, not a stored term's room.
class SolvedOut {
 public:
  SolvedOut(StoredHead s) : pattern_(s.pattern), head_(s.head), kind_(Kind::stored) {}
  SolvedOut(HeadLater l) : pattern_(l.pattern), head_(l.head), cells_(l.cells), env_(l.env), kind_(Kind::later) {}
  SolvedOut(sterm t) : kind_(Kind::whole), whole_(std::make_unique<sterm>(std::move(t))) {}
  std::optional<StoredHead> stored() const {
    if (kind_ != Kind::stored) return std::nullopt;
    return StoredHead{pattern_, head_};
  }
  std::optional<HeadLater> later() const {
    if (kind_ != Kind::later) return std::nullopt;
    return HeadLater{pattern_, head_, cells_, env_};
  }
  // The stored term, or nullptr for a head.
  const sterm* whole() const { return whole_.get(); }

 private:
  enum class Kind : std::uint8_t { stored, later, whole };
  const Pattern* pattern_ = nullptr;
  std::uint32_t head_ = 0;
  term cells_{}, env_{};
  Kind kind_;
  std::unique_ptr<sterm> whole_;
};

// Held by the choice stack (ChoiceStack), which stops its search, lets go
// of its hold on the store and frees its solutions when it goes.
struct Choice {
  Choice(ChoiceKind kind, std::uint16_t elided, Heap::Mark mark, std::uint32_t frames, std::uint32_t keep,
         std::uint32_t outs, std::uint32_t frame, CandidateSearch* search)
      : kind(kind), elided(elided), mark(mark), frames(frames), keep(keep), outs(outs), frame(frame), search(search) {}
  ChoiceKind kind;
  // The steps of the exits left out (Machine::elided) when it was made, in
  // the room after `kind`: at most two a rule depth.
  std::uint16_t elided = 0;
  Heap::Mark mark;
  std::uint32_t frames = 0, keep = 0, outs = 0;
  std::uint32_t frame = 0;  // the frame to resume
  union {
    CandidateSearch* search = nullptr;  // candidates, entered_since: one of the room's
    ClauseStore* store;                 // walked_out: the store it holds
  };
  union {
    BuiltinSolutions* solutions = nullptr;  // builtin: owned
    // walked_out, entered_since: the store's word entries when the search
    // walked out (ClauseStore::entered); the records entered after are
    // those still to come.
    std::uint64_t entered;
  };
};

// A stack of trivially copyable elements, the machine's frames and choice
// points, which a deep proof grows to tens of thousands: past a page its
// room is mapped apart and grown by remapping, so that its elements are
// not copied at each doubling as a vector's are. Its first room is up to a
// page (most proofs need no more, and a deep one does not grow a few
// elements at a time), then its capacity doubles as a vector's does, for
// the memory a proof is told to hold (Machine::bytes) and the rooms the
// engine keeps.
template <class T>
class Pool {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() { give_back(data_, capacity()); }

  std::size_t size() const { return static_cast<std::size_t>(end_ - data_); }
  std::size_t capacity() const { return static_cast<std::size_t>(limit_ - data_); }
  bool empty() const { return end_ == data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& front() { return *data_; }
  T& back() { return end_[-1]; }
  // Inline wherever it is asked, a compare and the element's stores (the
  // trials' frames and choice points among them); the growth apart.
  template <class... A>
  [[gnu::always_inline]] T& emplace_back(A&&... a) {
    if (end_ == limit_) [[unlikely]] {
      // The arguments may name an element, which the growth moves.
      const T x(std::forward<A>(a)...);
      grow();
      return *new (end_++) T(x);
    }
    return *new (end_++) T(std::forward<A>(a)...);
  }
  void push_back(const T& x) { emplace_back(x); }
  void pop_back() { --end_; }
  // The first `n` elements kept. REQUIRES: `n` is at most the size.
  void cut(std::size_t n) { end_ = data_ + n; }
  void clear() { end_ = data_; }
  void swap(Pool& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(end_, o.end_);
    std::swap(limit_, o.limit_);
  }

 private:
  static constexpr std::size_t kPage = 4096;
  // A power of two, so that past it the capacities, and the memory a proof
  // is told to hold, are those the doubling from one gives.
  static constexpr std::size_t kFirst = std::bit_floor(std::max<std::size_t>(1, kPage / sizeof(T)));
  static bool mapped(std::size_t cap) { return cap * sizeof(T) > kPage; }
  static std::size_t map_bytes(std::size_t cap) { return (cap * sizeof(T) + kPage - 1) & ~(kPage - 1); }
  [[gnu::noinline]] void grow() {
    const std::size_t size = this->size(), old = capacity(), cap = old == 0 ? kFirst : 2 * old;
    void* room;
    if (mapped(old)) {
      room = ::mremap(data_, map_bytes(old), map_bytes(cap), MREMAP_MAYMOVE);
      if (room == MAP_FAILED) throw std::bad_alloc();
    } else {
      room = mapped(cap) ? ::mmap(nullptr, map_bytes(cap), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                         : std::malloc(cap * sizeof(T));
      if (room == nullptr || room == MAP_FAILED) throw std::bad_alloc();
      if (size != 0) std::memcpy(room, data_, size * sizeof(T));
      give_back(data_, old);
    }
    data_ = static_cast<T*>(room);
    end_ = data_ + size;
    limit_ = data_ + cap;
  }
  static void give_back(T* data, std::size_t cap) {
    if (mapped(cap))
      ::munmap(data, map_bytes(cap));
    else
      std::free(data);
  }
  T* data_ = nullptr;
  T* end_ = nullptr;
  T* limit_ = nullptr;
};

// The choice stack: a pool whose choice points, as they go, stop their
// searches and free their solutions, in the order a vector would destroy
// them. It counts the choice points that hold a search: the next trial's
// search is the room's after theirs (SearchBlocks), so that the goals a
// recursion has walked out leave their searches to the levels after them,
// and a deep recursion stands on a few searches, not one a level.
class ChoiceStack {
 public:
  ChoiceStack() = default;
  ChoiceStack(const ChoiceStack&) = delete;
  ChoiceStack& operator=(const ChoiceStack&) = delete;
  ~ChoiceStack() { clear(); }

  std::size_t size() const { return pool_.size(); }
  std::size_t capacity() const { return pool_.capacity(); }
  bool empty() const { return pool_.empty(); }
  Choice& front() { return pool_.front(); }
  Choice& back() { return pool_.back(); }
  template <class... A>
  [[gnu::always_inline]] Choice& emplace_back(A&&... a) {
    Choice& c = pool_.emplace_back(std::forward<A>(a)...);
    searches_ += c.kind == ChoiceKind::candidates;
    return c;
  }
  void pop_back() {
    end(pool_.back());
    pool_.pop_back();
  }
  // The choice points that hold a search.
  std::uint32_t searches() const { return searches_; }
  // `c`, the newest, a goal's candidates whose search has walked its list
  // out with the candidate taken (CandidateSearch::walked_out): its search
  // is handed over, to serve the next trial, and its hold on the store kept
  // until `c` goes or is resumed.
  void walk_out(Choice& c) {
    CandidateSearch& s = *c.search;
    s.hand_over();
    c.kind = ChoiceKind::walked_out;
    c.store = &s.store();
    c.entered = s.store().entered();
    --searches_;
  }
  // `c`, the newest, walked out and resumed, with `search` started again
  // for its goal: the hold on the store is the search's from now.
  void resume_with(Choice& c, CandidateSearch& search) {
    c.store->let_go();
    c.kind = ChoiceKind::entered_since;
    c.search = &search;
    ++searches_;
  }
  // Stops the search of `c`, a goal's candidates, or lets go of its hold,
  // before drop_stopped drops it.
  void stop(Choice& c) {
    if (c.kind == ChoiceKind::walked_out) {
      c.store->let_go();
      return;
    }
    c.search->stop();
    --searches_;
  }
  // The lowest `n` kept, those above them goals' candidates stopped
  // (stop). REQUIRES: `n` is at most the size.
  void drop_stopped(std::size_t n) { pool_.cut(n); }
  // The lowest `n` kept. REQUIRES: `n` is at most the size.
  void resize(std::size_t n) {
    for (std::size_t j = n; j < pool_.size(); ++j) end(pool_[j]);
    pool_.cut(n);
  }
  void clear() { resize(0); }
  void swap(ChoiceStack& o) noexcept {
    pool_.swap(o.pool_);
    std::swap(searches_, o.searches_);
  }

 private:
  // A goal's candidates hold a search, or a hold on the store once walked
  // out, and nothing else; every other kind holds no search, and a
  // built-in's its solutions.
  void end(Choice& c) {
    switch (c.kind) {
      case ChoiceKind::candidates:
      case ChoiceKind::entered_since:
      case ChoiceKind::walked_out: stop(c); return;
      default: delete c.solutions;
    }
  }
  Pool<Choice> pool_;
  std::uint32_t searches_ = 0;
};

// The candidate searches of a proof's rule trials, one for each choice
// point that holds one, by its place among them (ChoiceStack::searches),
// made a block at a time and each reset in place by the next trial at its
// place. The blocks are allocated in slabs of 1, 2, 4, ... blocks, so that
// a recursion climbing the places allocates a few times, not once a block.
class SearchBlocks {
 public:
  // Inline where the search at `place` is made already, below every
  // place whose search is not; else apart.
  CandidateSearch& at(std::uint32_t place, ClauseStore& store) {
    if (place < ready_) [[likely]]
      return *ready_searches_[place];
    return make(place, store);
  }
  // The searches made, and the room they take (roughly).
  std::size_t size() const { return blocks_.size() * kBlock; }
  std::size_t bytes() const { return size() * (sizeof(CandidateSearch) + 256); }
  // Keeps those of the lowest `n` places or a little more; the slabs
  // wholly past them go.
  void keep(std::size_t n) {
    if (size() > n) drop_past(n);
  }

 private:
  static constexpr std::uint32_t kBlock = 16;
  // at() of a search not made yet: the lowest place's alone (most
  // questions stand on one search), else the rest of its block at once (a
  // recursion climbing the places then finds its searches inline, and
  // makes them a block at a time).
  [[gnu::noinline]] CandidateSearch& make(std::uint32_t place, ClauseStore& store) {
    const std::uint32_t b = place / kBlock, j = place % kBlock;
    if (blocks_.size() <= b) blocks_.resize(b + 1);
    if (!blocks_[b]) blocks_[b] = &block_room(b);
    Block& block = *blocks_[b];
    const std::uint32_t upto = place == 0 ? 1 : kBlock;
    while (block.made < upto) new (&block.slots[block.made++].s) CandidateSearch(store);
    // The places made from the lowest up, none missing: this block's
    // join them when they reach it, and so do those of the blocks after it
    // made before it was full.
    for (std::uint32_t k = ready_ / kBlock; k < blocks_.size() && blocks_[k]; ++k) {
      ready_ = k * kBlock + blocks_[k]->made;
      if (blocks_[k]->made < kBlock) break;
    }
    for (auto h = static_cast<std::uint32_t>(ready_searches_.size()); h < ready_; ++h)
      ready_searches_.push_back(&blocks_[h / kBlock]->slots[h % kBlock].s);
    return block.slots[j].s;
  }
  [[gnu::noinline]] void drop_past(std::size_t n) {
    const std::size_t kept = (n + kBlock - 1) / kBlock;
    for (std::size_t b = kept; b < blocks_.size(); ++b)
      if (blocks_[b]) blocks_[b]->clear();
    blocks_.resize(kept);
    for (std::size_t k = 0; k < kSlabs; ++k)
      if (first_of(k) >= kept) slabs_[k].reset();
    ready_ = std::min(ready_, static_cast<std::uint32_t>(size()));
    ready_searches_.resize(ready_);
  }
  struct Block {
    union Slot {
      Slot() {}
      ~Slot() {}
      CandidateSearch s;
    };
    Slot slots[kBlock];
    std::uint32_t made = 0;
    void clear() {
      while (made > 0) slots[--made].s.~CandidateSearch();
    }
    ~Block() { clear(); }
  };
  // Slab k holds the 2^k blocks from block 2^k - 1 on; enough slabs for
  // the blocks of every 32-bit place.
  static constexpr std::size_t kSlabs = 34 - std::bit_width(kBlock);
  static std::size_t first_of(std::size_t slab) { return (std::size_t{1} << slab) - 1; }
  // Ends the blocks of a slab and gives its room back.
  struct SlabEnd {
    std::size_t count;
    void operator()(Block* slab) const {
      for (std::size_t i = 0; i < count; ++i) slab[i].~Block();
      ::operator delete(slab, count * sizeof(Block));
    }
  };
  // The room of block `b` in its slab, the slab allocated when it is not
  // yet (not zeroed: its slots are made as they are reached).
  Block& block_room(std::uint32_t b) {
    const auto slab = static_cast<std::size_t>(std::bit_width(b + 1) - 1);
    if (!slabs_[slab]) {
      const std::size_t count = std::size_t{1} << slab;
      auto* room = static_cast<Block*>(::operator new(count * sizeof(Block)));
      for (std::size_t i = 0; i < count; ++i) new (room + i) Block;
      slabs_[slab] = std::unique_ptr<Block, SlabEnd>(room, SlabEnd{count});
    }
    return slabs_[slab].get()[b - first_of(slab)];
  }
  // Block b of the places from b * kBlock on; null until one is made.
  std::vector<Block*> blocks_;
  std::unique_ptr<Block, SlabEnd> slabs_[kSlabs];
  // Every place below it has its search made, which the search of each
  // such place is found at without the blocks' arithmetic.
  std::uint32_t ready_ = 0;
  std::vector<CandidateSearch*> ready_searches_;
};

}  // namespace detail

// What a proof grows as it goes. The engine keeps the room of an ended
// proof for the next one, so that a deep proof does not allocate its frames
// again (and fault their pages in) each time it is asked.
struct ProofRoom {
  // Before `choices`, whose choice points stop their searches as they go.
  detail::SearchBlocks searches;
  detail::Pool<detail::Frame> frames;
  detail::ChoiceStack choices;
  // The clauses whose patterns frames point into, and the Out values of
  // solved goals; both are cut back with the frames on backtracking.
  std::vector<RecordPtr> keep;
  std::vector<detail::SolvedOut> outs;
  // The goal of a proof given as a stored term, compiled there: emptied
  // when the proof ends and compiled into again by the next, so that its
  // nodes and texts take room once rather than at every question.
  Pattern goal;
};

struct Proof::Machine {
  using FrameKind = detail::FrameKind;
  using ChoiceKind = detail::ChoiceKind;
  using Frame = detail::Frame;
  using Choice = detail::Choice;
  using StoredHead = detail::StoredHead;
  using HeadLater = detail::HeadLater;
  using SolvedOut = detail::SolvedOut;

  Machine(Engine& e) : e(e), nested(e.nesting()), h(e.heap()), start(h.mark()), room(e.take_room()) {
    swap_stacks();
    frames.push_back(Frame{});  // frame 0: done
  }
  ~Machine() {
    swap_stacks();
    e.give_back(std::move(room));
  }
  // The room's stacks and the machine's exchanged: the machine works on
  // its own members, at a fixed place in it, not through the room.
  void swap_stacks() noexcept {
    frames.swap(room->frames);
    choices.swap(room->choices);
    keep.swap(room->keep);
    outs.swap(room->outs);
  }

  // The proof's place among the proofs nested in one another, from its
  // first step to its end, however it ends.
  struct Nested {
    explicit Nested(NestingBudget& b) : budget(b) { budget.enter_proof(); }
    ~Nested() { budget.leave_proof(); }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
    NestingBudget& budget;
  };

  Engine& e;
  Nested nested;
  Heap& h;
  // The heap as the proof found it: a proof ended by an error, a limit or
  // Break undoes to here, giving back all it took.
  Heap::Mark start;
  // Its searches; its stacks, empty while the proof holds them below.
  std::unique_ptr<ProofRoom> room;
  // The room's stacks while the proof runs.
  detail::Pool<Frame> frames;
  detail::ChoiceStack choices;
  std::vector<RecordPtr> keep;
  std::vector<SolvedOut> outs;
  // The frame to go on with: a frame of the pool, kAhead for `ahead` (a
  // goal frame, made by go_on_with alone), 0 at a solution; with
  // kTrueFirst, the step of a "true" first.
  std::uint32_t cont = 0;
  static constexpr std::uint32_t kAhead = ~std::uint32_t{0};
  // On a continuation (a frame's `next`, `cont`): the right goal of a
  // conjunction is "true" with its Out unread, which goes on at once, so
  // it has no frame; its step is counted when the continuation is taken,
  // where its frame's would have been. Never on kAhead, nor twice.
  static constexpr std::uint32_t kTrueFirst = std::uint32_t{1} << 31;
  // The frame the step takes up, a copy it may change; a goal handed
  // straight on to the next step (go_on_with) is made here, not in the
  // pool.
  Frame ahead{};
  term env{};
  term root_out{};
  // False when no one reads the Outs (Proof::OutUnread): set_out keeps none.
  bool keep_outs = true;
  bool started = false, finished = false;
  // The count at which count_step looks further: the next 256th step, or
  // the first past the step limit when that comes first (aim_step_checks);
  // and the steps left to it, counted down, so that a step costs one
  // decrement and its test. The steps made are checks_at - left.
  std::uint64_t checks_at = 256;
  std::uint64_t left = 256;
  // The step limit checks_at was aimed for (0: none).
  std::uint64_t aimed_limit = 0;
  // The steps of the rule exits left out, not taken: those of the rules
  // tried for a body's last goal whose Out no one reads and whose
  // continuation is an exit already (a tail call), which would only set the
  // current clause before that exit sets its own, each with the step of a
  // "true" between them when its continuation has one. They are counted at
  // the exit they went on to, where their frames' steps would have been; a
  // choice point keeps the count for backtracking to it.
  std::uint32_t elided = 0;
  static_assert(2 * kMaxRuleDepth < 65536, "Choice::elided holds two steps a rule depth");

  // ---- Frames, choice points and Out ------------------------------------------

  std::uint32_t push_frame(const Frame& f) {
    frames.push_back(f);
    return static_cast<std::uint32_t>(frames.size() - 1);
  }
  // Made in its place on the stack, not moved there.
  Choice& push_choice(ChoiceKind k, std::uint32_t frame = 0) {
    return push_choice(k, static_cast<std::uint32_t>(frames.size()), frame, nullptr);
  }
  // The same with the frames' height given, where the caller has it at
  // hand, and the choice point's search. Inline, in the trial's way above
  // all.
  [[gnu::always_inline]] Choice& push_choice(ChoiceKind k, std::uint32_t frames_height, std::uint32_t frame,
                                             CandidateSearch* search) {
    return choices.emplace_back(k, static_cast<std::uint16_t>(elided), h.mark(), frames_height,
                                static_cast<std::uint32_t>(keep.size()), static_cast<std::uint32_t>(outs.size()), frame,
                                search);
  }
  // Out of line (solve.cpp), so that the steps that cut stay small.
  void cut_to(std::uint32_t height);
  std::uint32_t height() const { return static_cast<std::uint32_t>(choices.size()); }

  // Records the Out that `make` gives in `out`; it is not made when no one
  // reads it (`out` is {0}, or the proof's Outs are unread). A head's Out
  // (StoredHead, HeadLater), given as itself, is made in its place among
  // the Outs.
  template <class Make>
  void set_out(term out, Make make) {
    if (out.at == 0 || !keep_outs) return;
    outs.emplace_back(make());
    h.bind_integer(out, static_cast<std::int64_t>(outs.size() - 1));
  }
  sterm read_out(term t);

  // ---- The machine -------------------------------------------------------------

  // One step: every 256th lets events through and checks Break and the
  // memory; past the step limit the proof stops. Inline, one decrement and
  // its test; the rare parts apart.
  [[gnu::always_inline]] void count_step() {
    if (--left == 0) [[unlikely]]
      step_checks();
  }
  void step_checks();
  std::uint64_t steps() const { return checks_at - left; }
  // checks_at for the steps from here and the step limit as it stands.
  void aim_step_checks() {
    const std::uint64_t made = steps();
    checks_at = (made | 255) + 1;
    aimed_limit = e.step_limit;
    if (aimed_limit != 0 && aimed_limit < checks_at) checks_at = std::max(aimed_limit, made) + 1;
    left = checks_at - made;
  }
  // At each next(), the limit read as the proof goes on: checks_at aimed
  // again when the limit is another than it was aimed for (aimed for the
  // same one, it stands as aiming again would make it).
  void aim_at_limit() {
    if (e.step_limit != aimed_limit) aim_step_checks();
  }
  void every_256th_step();
  [[noreturn]] void step_limit_passed() const;

  // The memory the proof holds: the heap, its frames, choice points and
  // searches (a search with the room its lists keep, roughly).
  std::size_t bytes() const;
  void check_memory();
  static core::LimitError too_deep();
  // The steps from `cont` to the next solution; false when there is none.
  // A solution already (a fact's exit taken on backtracking) is told
  // inline, before the loop, which needs more of the machine at hand.
  bool run() { return cont == 0 || run_on(); }
  bool run_on();
  bool backtrack();
  bool resume(Choice& c);

  // One frame, a copy the step may change. False: the frame fails.
  bool step(Frame& f);
  // The frame of a rule whose body holds (or of a fact): its Out, and the
  // clause made the current one. False when the Out cannot be written.
  // Inline where no Out is written (the exits of every goal but the
  // proof's own, and with the Outs unread of a clause whose Out is its
  // head as stored); the Out is written apart.
  // `f` an exit frame, or what stands for one (FactExit).
  template <class ExitFrame>
  bool rule_exit(const ExitFrame& f) {
    if (f.out.at != 0 && (keep_outs || !f.flag)) {
      if (f.flag)
        stored_head_out(f.out, f.head());
      else if (!exit_out(f.out, f.head(), f.env))
        return false;
    }
    e.knowledge_base().set_curr_ref(Ref(f.aux));
    cont = f.next;
    return true;
  }
  // The exit of a fact, taken at once: the fields of its frame that
  // rule_exit reads, no frame made; its head and binding list where they
  // stand.
  struct FactExit {
    term out;
    std::uint8_t flag;
    std::uint32_t aux, next;
    const PRef& clause_head;
    const term& env;
    PRef head() const { return clause_head; }
  };
  // The exit frame `first` and the exits after it while each is the
  // continuation of the one before (the ends of a recursion's bodies),
  // with the steps of the right goals "true" between them, as run() takes
  // them up one by one. False when an Out cannot be written.
  bool exits(const Frame& first) {
    for (const Frame* f = &first;; f = &frames[cont]) {
      elided_steps(*f);
      count_step();
      if (!rule_exit(*f)) return false;
      if (cont & kTrueFirst) true_first_step();
      if (cont == 0 || frames[cont].kind != FrameKind::rule_exit) return true;
    }
  }
  // The steps of the exits left out on the way to exit frame `f`; inline,
  // a test, where there are none.
  void elided_steps(const Frame& f) {
    if (elided != static_cast<std::uint32_t>(f.depth)) [[unlikely]]
      count_elided(static_cast<std::uint32_t>(f.depth));
  }
  // As count_step once a step of them: the steps up to each check at once,
  // the one that reaches it by count_step.
  // An exit is made with the count of its time, which only the exits
  // reached before it (made after it) and backtracking to choice points
  // made after it bring back, never below its own.
  [[gnu::noinline]] void count_elided(std::uint32_t at) {
    assert(elided >= at);
    std::uint64_t k = elided - at;
    elided = at;
    while (k >= left) {
      k -= left;
      left = 1;
      count_step();
    }
    left -= k;
  }
  // The step of the right goal "true" that `cont` holds first (kTrueFirst),
  // taken: `cont` is then the frame after it.
  void true_first_step() {
    count_step();
    cont &= ~kTrueFirst;
  }
  // The Out cell `out` of an exit, the head `head` of its clause under
  // `env`; false when it cannot be written. Its fields given, not its
  // frame: a fact's exit has none. Apart, with all it calls inline in it.
  bool exit_out(term out, PRef head, term env);
  // The same for a clause whose Out is its head as stored (the answer of
  // most questions), the Outs kept: put among the Outs and bound, in a
  // small function of its own, without the room exit_out's other ways take.
  void stored_head_out(term out, PRef head);
  static Frame goal_of(PRef g, term env, std::uint32_t cut, term out, std::uint32_t next, int depth) {
    return Frame{.kind = FrameKind::goal, .pattern = g.p, .node = g.at, .cells = g.cells, .env = env,
                 .out = out, .cut = cut, .next = next, .depth = depth};
  }
  // A goal frame, made in its place in the pool: the right goal of each
  // conjunction and of each disjunction. Out of line, so that entering a
  // conjunction whose right goal needs no frame (the "true" ending most
  // bodies) stays a small step.
  [[gnu::noinline]] std::uint32_t goal_frame(PRef g, term env, std::uint32_t cut, term out, std::uint32_t next,
                                             int depth) {
    const auto at = static_cast<std::uint32_t>(frames.size());
    frames.push_back(goal_of(g, env, cut, out, next, depth));
    return at;
  }
  // The goal the next step takes up: a body's, a disjunction's left
  // branch, a negated or called goal. No choice point or frame names it,
  // so it is made in `ahead`, not in the pool.
  [[gnu::always_inline]] void go_on_with(PRef g, term env, std::uint32_t cut, term out, std::uint32_t next,
                                         int depth) {
    ahead = goal_of(g, env, cut, out, next, depth);
    cont = kAhead;
  }
  // A goal frame `f`, its conjunctions' left goals taken up in `f` itself;
  // then each goal handed straight on (go_on_with: a rule's body, a
  // branch), as run() would take it up, without the way back to run().
  bool goal(Frame& f);
  // One goal frame of goal(). Inline there, its one caller.
  [[gnu::always_inline]] inline bool goal_step(Frame& f);
  // `f`'s goal a conjunction: its right goal's frame made, and `f` its
  // left goal, to go on with that. Inline: goal() enters a conjunction at
  // most steps of a body.
  [[gnu::always_inline]] inline void enter_conjunction(Frame& f);
  // The Out of `f`'s conjunction when it is read: bound to ','(O1, O2), O1
  // made `f`'s Out; gives O2. Apart, so that the steps that read no Out
  // stay small.
  term split_out(Frame& f);
  // `f`'s goal a conjunction whose left goal is a logical expression with
  // its Out unread: a comparison or assignment of numbers is decided where
  // it stands (Engine::eval_log_in_place), when no events go through and no
  // trace step comes between taking it up and evaluating it, and `f` made
  // its right goal (nullopt), and so on while that is another such
  // conjunction; else the left goal is taken up as any other, and its
  // outcome given. Apart from goal(), whose other goals it would
  // slow, with all it calls inline in it: the commonest expressions are
  // read and checked without a call (detail::plain_expression).
  [[gnu::noinline, gnu::flatten]] std::optional<bool> logical_first(Frame& f);
  // A goal frame of a predicate call (is_call_goal). Inline in goal(),
  // which takes up the calls of a body without the ways of other goals.
  // `f` may be made the trial's candidates frame.
  [[gnu::always_inline]] inline bool call_goal(Frame& f);
  // call_goal of a call whose arguments are taken up as an engine list
  // first (not read in place). Apart, so that call_goal stays small.
  bool call_taken_up(const Frame& f);
  // call_goal with the trace on: the call routed whole, as the trace shows
  // it; `args` its engine arguments, `name` its name's cell, when they are
  // taken up (not read in place). Apart, so that call_goal stays small.
  bool call_traced(const Frame& f, std::optional<terml> args, term name);
  // A goal frame that is no conjunction and no predicate call.
  bool goal_taken_up(const Frame& f);
  // Its goal a control form's tag's (fun, ;, not, call): taken up, or
  // nullopt when it is none of them. Its goal no compound: an atom or a
  // variable. Apart, so that a sentence's goal finds the way short.
  std::optional<bool> control_goal(const Frame& f);
  bool goal_of_no_compound(const Frame& f);
  // The goal c("l", [X]) of frame `f`, read by its parts; not read in
  // place when `tried_in_place` (it was, and could not be).
  bool logical_goal(const Frame& f, PRef g, bool tried_in_place = false);

  // ---- The trace step -------------------------------------------------------------

  core::OutputSink* screen() { return e.host().screen(); }
  void write_line(std::string_view text);
  void write_entry(std::string_view label, std::string_view text);
  // showtrace: the goal's sentence as English after `label`, then the wait;
  // "Trace error." without a wait when it has none. Gives the text (a text
  // cell), "" after a trace error.
  term show_goal(std::string_view label, term name, term args);
  bool nondet_traced(std::string_view name, term args);

  // A text cell of a pattern's text: the interned text itself, or a copy.
  term text_cell(const Pattern* p, const std::string* t) { return e.text_cell(*p, t); }

  // `name`: the goal's tag, a text cell; `goal`, when given, the compiled
  // goal whose engine arguments `args` are, down to rule trial. Inline, as
  // routed is, so that a goal's way to the router is a look at the host's
  // flags; the trace step apart.
  [[gnu::always_inline]] inline bool trace_call(term name, term args, term out, std::uint32_t next, int depth,
                                                PRef goal = {});
  // trace_call once the window's events have gone through.
  [[gnu::always_inline]] inline bool routed(term name, term args, term out, std::uint32_t next, int depth,
                                            PRef goal = {});
  // routed with the trace on.
  bool traced(term name, term args, term out, std::uint32_t next, int depth, PRef goal);
  // The arguments of a goal pred(Name, Args) given by the name's text cell
  // and the call's argument list: [pred(Name, Args)].
  term whole_call(term name, terml args);

  // ---- The router -----------------------------------------------------------------

  // Args against [form(Name, Args')]: the name cell and the inner arguments.
  std::optional<std::pair<term, term>> one_call(term args, Form form);
  bool call(term name_cell, term args, term out, std::uint32_t next, int depth, PRef goal = {});
  // Whether call() takes a goal of tag `name` up as a built-in's (a
  // command, a function, a logical expression) before it tries the rules.
  [[gnu::always_inline]] static bool built_in_name(std::string_view name) {
    switch (name.size()) {
      case 1: return name[0] == 'l';
      case 3: return detail::is_word(name, "fun");
      case 4: return detail::is_word(name, "comm");
      case 5: return detail::is_word(name, "comm1") || detail::is_word(name, "comm2");
      default: return false;
    }
  }
  // The rule trial of the goal Name(Args) that call() ends in.
  [[gnu::always_inline]] bool try_rules(term name_cell, term args, term out, std::uint32_t next, int depth, PRef goal) {
    return rule_trial(Frame{.pattern = goal.p, .node = goal.at, .cells = goal.cells, .name = name_cell, .args = args,
                            .out = out, .next = next, .depth = depth});
  }
  // The goal l(X): whether the logical expression X holds.
  bool logical(term x, term out, std::uint32_t next);
  // The goal l(X) once X is known to hold or not.
  bool logical_held(bool holds, term out, std::uint32_t next);

  // ---- Rule trial -----------------------------------------------------------------

  // The trial of the goal that the candidates frame `tf` describes, made
  // by the caller but for its barrier (`cut`), which the trial sets: with
  // flag 0, the goal Name(Args) (`name`, `args`), its compiled form, when
  // one is given (`pattern`, `node`, `cells`), telling the keys its text
  // decides from its plan; with flag 1 or 2, the goal c("pred",
  // [pred(Call, Args)]), its tag known without a name cell (Frame::flag).
  // Apart, for the goals of the router and the calls taken up first.
  bool rule_trial(const Frame& tf);
  // rule_trial inline: in call_goal, whose calls read in place are the
  // commonest goals of a trial, without the call into it.
  // The flag of the candidates frame `tf` (Frame::flag) is `Flag` where
  // the caller knows it (call_goal's 2), so that the tests of the other
  // goals' ways drop out there; else (kAnyFlag) it is read from `tf`, as
  // it is by match_head and candidates_on below.
  static constexpr int kAnyFlag = -1;
  template <int Flag>
  static std::uint8_t flag_of(const Frame& tf) {
    if constexpr (Flag == kAnyFlag)
      return tf.flag;
    else
      return std::uint8_t{Flag};
  }
  template <int Flag = kAnyFlag>
  [[gnu::always_inline]] inline bool trial(const Frame& tf);
  // The key of a trial's goal that is no call read in place (flag 0 or
  // 1), into `key`; false when the goal has no sentence (it fails). Apart
  // from trial, whose commonest goal it would slow.
  bool other_key(const Frame& tf, GoalKey& key);
  // The search of the next choice point that holds one, started for the
  // candidates frame `tf`'s goal, its key made in it; nullptr when the
  // goal has no sentence (it fails). The trial's, and that of a goal
  // resumed with its search started again, whose key the bindings undone
  // to its choice point's mark make the same.
  template <int Flag = kAnyFlag>
  [[gnu::always_inline]] inline CandidateSearch* started_search(const Frame& tf);
  // The index words of the goal c(Name, Args) into `key`; false when it
  // has no sentence (the goal fails). `goal`, when given, the compiled goal
  // Args were laid from.
  bool words_of(std::string_view name, term args, GoalKey& key, PRef goal = {});
  // Whether the candidates frame `tf`'s goal matches the head `head` of
  // one use of a clause, under the clause's binding list `env`. Inline in
  // candidates_on, its one caller, which it is most of.
  template <int Flag = kAnyFlag>
  [[gnu::always_inline]] inline bool match_head(const Frame& tf, PRef head, term env);
  // match_head of a call's goal and a head that is no one call: the goal
  // matched whole. Apart from match_head, whose commonest goals it would
  // slow.
  bool match_whole_call(const Frame& tf, PRef head, term env);
  // The slot cells of a trial of clause `r` for the goal of candidates
  // frame `tf`. A frame (Heap::frame_block), whose variables take no
  // binding-list entries, when nothing reads the clause's list by name: not
  // its nodes (Record::slots_alone), not its Out (the goal has no Out
  // cell), not a plan step (no action rule), not a declared value (none is).
  // A goal with an Out cell has its Out written at the exit even when the
  // proof keeps none (the exit fails when it cannot be written). The
  // trial's binding list, a fresh unbound cell, into `env`: laid with
  // them, the cell after the block, as a block and then a fresh cell would
  // be, taken at once.
  term trial_cells(const Record& r, const Frame& tf, term& env) {
    const std::uint32_t count = r.pattern.slot_count();
    if (r.slots_alone && tf.out.at == 0 && !r.action && !e.host().has_declared_values()) [[likely]] {
      const term frame = h.frame_block(count + 1);
      env = Heap::frame_value(frame, count);
      return frame;
    }
    const term block = h.fresh_block(count + 1);
    env = term{block.at + count};
    return block;
  }

  // Tries the candidates of the newest choice point from its position on:
  // inline in trial, which tries a goal's first candidate, and in
  // backtrack, which tries its next; apart for any other caller.
  // `c` the newest choice point, `tf` its candidates frame, as the caller
  // has them at hand.
  // With `kEnteredSince`, of a goal's candidates resumed with its search
  // started again (ChoiceKind::entered_since).
  template <int Flag = kAnyFlag, bool kEnteredSince = false>
  [[gnu::always_inline]] inline bool candidates_on(Choice& c, const Frame& tf);
  bool next_candidate();
  // Resumes `c`, the newest, a goal's candidates walked out: with a search
  // started again for its goal when records were entered since (a clause
  // stored during the proof is seen), else it goes.
  bool resume_walked_out(Choice& c);

  // The goal of candidates frame `tf` proved by clause `cl`, whose head
  // `head` matched it under `env`: the exit, and the body taken up next.
  // In candidates_on, its one caller.
  [[gnu::always_inline]] inline bool inf_mode(const Record& cl, PRef head, term env, const Frame& tf);
  // inf_mode of a rule whose exit is made (no tail call): its exit frame,
  // and its body taken up next. Apart, so that a tail call stays small.
  void body_with_exit(const Record& cl, PRef head, term env, const Frame& tf);
  // An action rule's plan step when a mode asks for one (find_solu_flag:
  // recorded in the current chain; run_chain_flag: its sentence written),
  // its outcome given; nullopt in neither mode. Apart from inf_mode, whose
  // other ways it would slow.
  std::optional<bool> plan_step(const Record& cl, PRef head, term env, const Frame& tf);
};

// ---- Rule trial, inline ---------------------------------------------------------

// The trial's way through a goal's candidates, inline in the callers that
// take it most: the trial of a call read in place (call_goal), rule_trial
// for every other goal, and backtracking to a goal's next candidate.

template <int Flag>
inline bool Proof::Machine::trial(const Frame& tf) {
  if (tf.depth >= kMaxRuleDepth) throw too_deep();
  const std::uint32_t cut = height();
  reset_vargenerator(h);
  // The goal's key is made in the search that reads it: the one of the
  // choice point the trial leaves, which stops it however the proof goes on.
  CandidateSearch* const started = started_search<Flag>(tf);
  if (!started) return false;
  CandidateSearch& search = *started;
  // The candidates' frame, in its place in the pool, and its choice point
  // made whole in its place, the heights known.
  const auto at = static_cast<std::uint32_t>(frames.size());
  Frame& cf = frames.emplace_back(tf);
  cf.cut = cut;
  Choice& c = push_choice(ChoiceKind::candidates, at + 1, at, &search);
  e.check_break();
  if (!candidates_on<Flag>(c, cf)) return false;
  // The goal's last candidate taken (the goals of a recursion mostly stand
  // on the last clause of their lists): its search is left to the trials
  // after it. Asked of a goal's first candidate alone, not of those taken
  // on backtracking, where a goal of many answers spends its time. The
  // candidate's way on makes no choice point: `c` is still the newest.
  if (search.walked_out()) choices.walk_out(c);
  return true;
}

template <int Flag>
inline CandidateSearch* Proof::Machine::started_search(const Frame& tf) {
  KnowledgeBase& kb = e.knowledge_base();
  CandidateSearch& search = room->searches.at(choices.searches(), kb.clauses());
  GoalKey& key = search.key();
  key.clear();
  if (flag_of<Flag>(tf) == 2) [[likely]] {
    // A predicate call is indexed under its name, and its arguments ask
    // position by position. Read in place, it is the commonest goal of a
    // trial (a recursion's), whose way is laid straight through.
    const PRef goal{tf.pattern, tf.node, tf.cells};
    const std::string* name = goal.node().v.s;
    key.preds.emplace_back(std::string_view(*name), '_', name);
    call_requirements(kb.clauses(), h, goal, key);
  } else if (!other_key(tf, key)) {
    return nullptr;
  }
  kb.start_search(search);
  return &search;
}

template <int Flag>
inline bool Proof::Machine::match_head(const Frame& tf, PRef head, term env) {
  if (!flag_of<Flag>(tf)) return e.unify_args(tf.args, head, env, &tf.aux);
  // The goal's one argument is a call, which a head's call matches by its
  // name and then argument by argument; a head of another shape apart.
  if (head.count() == 1) [[likely]] {
    const PRef c = head.child(0);
    if (c.node().kind == PKind::pred) [[likely]] {
      const std::string* name = c.node().v.s;
      if (flag_of<Flag>(tf) == 2) [[likely]] {
        // Both names a pattern's texts, the goal's interned: the same
        // text only at the same address when the head's is interned too.
        const std::string* call = tf.pattern->node(tf.node).v.s;
        if (call != name && (c.p->interned() || *call != *name)) return false;
        return e.unify_call_in_place(PRef{tf.pattern, tf.node, tf.cells}, tf.env, c, env);
      }
      if (!h.text_equals(tf.text, name, c.p->interned())) return false;
      return e.unify_call_args(tf.args, c, env);
    }
  }
  return match_whole_call(tf, head, env);
}

template <int Flag, bool kEnteredSince>
inline bool Proof::Machine::candidates_on(Choice& c, const Frame& tf) {
  // `tf` read in place: the pool grows only once a candidate is taken
  // (inf_mode reads all it needs of the frame before it adds to the pool).
  CandidateSearch& search = *c.search;
  while (const Record* r = search.next()) {
    // A search started again for a goal walked out gives the records its
    // first search gave or passed over, which are passed over here.
    if constexpr (kEnteredSince) {
      if (r->entered <= c.entered) continue;
    }
    count_step();
    const PNode& head = r->pattern.node(r->head);
    // A call's trial has no tag cell: its tag is "pred".
    if (head.kind != PKind::c ||
        !(flag_of<Flag>(tf) ? detail::is_word(*head.v.s, "pred") : h.text_equals(tf.name, head.v.s)))
      continue;
    // The heap stands as the choice point's mark has it (a try that fails
    // is undone to it, as backtracking is): no mark of its own is taken.
    term env;
    const PRef hp{&r->pattern, r->head, trial_cells(*r, tf, env)};
    if (!match_head<Flag>(tf, hp, env)) {
      h.undo(c.mark);
      continue;
    }
    // The clause is held while this try's frames and Outs may read its
    // pattern (undone with the try); a fact whose Out no one reads leaves
    // none once its exit, taken at once, is past. A clause that the last
    // hold is of already (a recursion's) is not held twice: that hold goes
    // only by backtracking to a choice point made before it, which undoes
    // this try as well.
    const bool read_later = !r->fact || r->action || (tf.out.at != 0 && keep_outs);
    if (read_later && (keep.empty() || keep.back().get() != r))
      keep.push_back(const_cast<Record*>(r)->shared_from_this());
    return inf_mode(*r, hp, env, tf);
  }
  choices.pop_back();
  return false;
}

inline bool Proof::Machine::inf_mode(const Record& cl, PRef head, term env, const Frame& tf) {
  if (cl.action) [[unlikely]] {
    if (const auto done = plan_step(cl, head, env, tf)) return *done;
  }
  // The exit: for a fact, taken at once, counted as the step its frame
  // would have been, without a frame; else its frame in the pool, where the
  // body's goal, handed straight on, goes on with it.
  const auto plain = std::uint8_t(cl.plain_out ? 1 : 0);
  if (cl.fact) {
    count_step();
    return rule_exit(FactExit{tf.out, plain, cl.ref.value(), tf.next, head, env});
  }
  // `tf` may stand in the pool, which the exit's frame may move.
  const std::uint32_t cut = tf.cut;
  const int depth = tf.depth + 1;
  const std::uint32_t after = tf.next & ~kTrueFirst;
  if (tf.out.at == 0 && frames[after].kind == FrameKind::rule_exit) [[likely]] {
    // A tail call: the body goes on to the exit after it, with no exit of
    // its own, nor the step of a "true" between (Machine::elided).
    elided += tf.next == after ? 1 : 2;
    go_on_with(PRef{&cl.pattern, cl.body, head.cells}, env, cut, term{}, after, depth);
    return true;
  }
  body_with_exit(cl, head, env, tf);
  return true;
}

}  // namespace velmor::kb
