// Engine terms: the term the inference engine proves goals on. Unlike the
// stored term (grammar::sterm), every field of an engine term is a cell that
// may stay unbound while a proof runs and is bound as it goes on; the stored
// term has no unbound parts, so it cannot serve here. An engine term is
// written as text only through its stored form (engine_convert.h), so it has
// no text form of its own.
//
// Cells live in a Heap: a cell is unbound, bound to a value of its kind (a
// text, an integer, a real, a character, the empty list, a list pair, one
// of the engine's forms with its field cells), or linked to another cell.
// Every binding of a cell older than the newest mark is recorded on the
// heap's trail; undo(mark) unbinds every cell bound after the mark, runs the
// undo actions recorded after it (newest first) and drops the cells made
// after it. A cell made after the newest mark needs no trail entry: every
// undo that could reach its binding drops the cell itself. Nothing else
// unbinds a cell, and a bound cell is never overwritten.
//
// The binding list (binding_list) of a clause or question is an engine list
// of entries e(Name, Value); it grows at its open (unbound) end, so entries
// added after a mark go again with undo.
#pragma once

#include <algorithm>
#include <cassert>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform_layer/core/function_ref.h"

namespace velmor::kb {

// The forms of engine cells: the 22 forms of the engine term in their fixed
// order, the engine forms of the part of speech (refpart), and the two forms
// of a binding-list entry. Each form has a fixed number of fields.
enum class Form : std::uint8_t {
  v, f, c, n, n1, ml, ll, a, i, r, s, ch, w, e, le, p, fun, pred, comm, no, sck, col,
  part_v, part_n, part_adj, part_art, part_pro, part_adv, part_pre, part_c, part_unknown,
  entry_e, entry_fe,
};

// The number of fields of `f`: v 1, f 2, c 2, n 0, ml 2, ll 3, w 4, ...
inline int arity(Form f) {
  // Static: one table, not one laid on the stack at every call.
  static constexpr int kArity[] = {
      1, 2, 2, 0, 0, 2, 3, 1, 1, 1, 1, 1, 4, 1, 1, 1, 2, 2, 2, 2, 1, 1,  // v .. col
      1, 1, 1, 1, 1, 1, 0, 0, 0,                                        // parts
      2, 2,                                                             // e, fe
  };
  return kArity[static_cast<int>(f)];
}
// The name of `f` as the stored form writes it ("c", "ml"; "v", "n", ... for
// the parts of speech; "e", "fe" for entries).
std::string_view form_name(Form f);

// `slot` is the engine's own: the cell of a compiled clause's variable slot,
// holding the address of the variable's value cell once it is known
// (pattern.h). No term ever reads as a slot.
enum class CellKind : std::uint8_t { unbound, text, integer, real, character, nil, pair, form, slot };

// A cell of a heap, by its address. Terms are cheap handles; the heap they
// come from owns the cells.
struct term {
  std::uint32_t at = 0;
  friend bool operator==(term, term) = default;
};
// An engine list (terml, refstrlist, refintlist) and a binding list are
// terms whose cells are the empty list, pairs or unbound.
using terml = term;
using binding_list = term;

class CellImage;

class Heap {
 public:
  Heap();
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // ---- Making cells: each call makes new cells ------------------------------

  term fresh();  // an unbound cell
  // `count` unbound cells in a row; the first one's address.
  term fresh_block(std::uint32_t count);
  // The slot cells of a pattern use whose variables have no binding-list
  // entries (a frame): `count` unbound cells, each slot the variable's
  // value cell itself. The block is named by the first cell's address
  // marked as a frame (is_frame), which the slot readers below tell apart
  // from a block of fresh_block.
  term frame_block(std::uint32_t count);
  // A text cell holding a copy of `s`, kept until an undo drops the cell.
  term text(std::string_view s);
  // A text cell of the interned text `s` (pattern.h's Symbols): no copy is
  // made. REQUIRES: `*s` outlives every cell made from it.
  term symbol(const std::string* s);
  term integer(std::int64_t i);
  term real(double r);
  term character(char c);
  term nil();
  term pair(term head, term tail);
  // A pair of `head` and an unbound tail.
  term open_pair(term head);
  // Binds the unbound cell `end` (the open end of a binding list) to a pair
  // of a new entry e(Name, Value) and a new unbound end, as binding it to
  // open_pair(make(Form::entry_e, {text(name)})) would; gives the entry's
  // value cell, unbound. The interned form holds `name` itself.
  term append_entry(term end, std::string_view name);
  // With `value`, the entry's value cell takes it at once (a link to it, or
  // its value), as binding the new cell to it would, with no binding made.
  term append_entry(term end, const std::string* name, term value = {});
  // The new unbound end that append_entry laid after the entry whose value
  // cell it gave.
  static term end_after_entry(term value) { return term{value.at + 2}; }
  // The name lookup of a binding list (emember_name): the value cell of the
  // first e entry of `env` whose name is `name`, walked on the cells
  // themselves; at the open end the entry is added. nullopt at any other
  // end. `symbol`: the interned copy of `name`, or nullptr for a name that
  // is not interned (the entry added then holds a copy).
  std::optional<term> entry_value(binding_list env, std::string_view name, const std::string* symbol);
  // A cell of form `f` whose fields are `fields` (exactly arity(f) of them):
  // each field cell links to the given term (or holds its value).
  term make(Form f, std::initializer_list<term> fields);
  term make(Form f, std::span<const term> fields);
  // A cell of form `f` whose fields are fresh unbound cells.
  term make_fresh(Form f);
  // The closed list of `items`, or the list of `items` ending in `tail`.
  term list(std::span<const term> items);
  term list(std::span<const term> items, term tail);

  // The cells of `image` laid down at the top by one copy, its addresses
  // shifted to where they now lie as it copies: each of its unbound cells
  // a fresh one of its own, but for its holes, which the caller fills at
  // once. The address of its first cell. Without `kNote`, laid() stays
  // as it is: a term laid aside, whose readers need no note of it, leaves
  // the note of the laying before it (whose cells still stand).
  template <bool kNote = true>
  term lay(const CellImage& image);
  // The last lay() that notes its laying, while its cells stand: the
  // image it laid (only ever compared, never read: it may be gone), and
  // the first cell and the end of the cells it laid. A reader of a term
  // laid from an image may find its parts by the image's own addresses.
  struct Laid {
    const CellImage* image = nullptr;
    std::uint32_t at = 0, end = 0;
  };
  const Laid& laid() const { return laid_; }
  // Writes into `hole`, an unbound cell of a block just laid whose no cell
  // links to it yet, `value` as make writes a field: a link to it, or its
  // value.
  void fill(term hole, term value) { set_field(hole.at, value); }

  // Convenience forms of the engine term.
  term sym(std::string_view s) { return make(Form::a, {text(s)}); }          // a(S)
  term str(std::string_view s) { return make(Form::s, {text(s)}); }          // s(S)
  term int_term(std::int64_t n) { return make(Form::i, {integer(n)}); }      // i(N)
  term real_term(double x) { return make(Form::r, {real(x)}); }              // r(X)
  term compound(std::string_view tag, std::span<const term> args) {           // c(Tag, Args)
    return make(Form::c, {text(tag), list(args)});
  }

  // ---- Reading cells: every reader follows links first ----------------------

  // The last cell of the link chain from `t`.
  // A link is told from every other cell by its first two bytes, its kind
  // and its mark, compared as one word: a cell that holds a value, or an
  // unbound one, ends the chain at that compare.
  term deref(term t) const {
    std::uint32_t at = t.at;
    while (is_link(cells_[at])) at = cells_[at].n;
    return {at};
  }
  CellKind kind(term t) const { return cells_[deref(t).at].kind; }
  bool is_unbound(term t) const { return kind(t) == CellKind::unbound; }
  // REQUIRES: kind(t) is form.
  Form form(term t) const { return static_cast<Form>(cells_[deref(t).at].sub); }
  bool is_form(term t, Form f) const {
    const Cell& c = cells_[deref(t).at];
    return c.kind == CellKind::form && c.sub == static_cast<std::uint8_t>(f);
  }
  // The k-th field cell (0-based) of a form cell, itself (not dereferenced).
  // REQUIRES: kind(t) is form and k < arity(form(t)).
  term field(term t, int k) const { return {cells_[deref(t).at].n + static_cast<std::uint32_t>(k)}; }
  // REQUIRES: kind(t) is pair.
  term head(term t) const { return {cells_[deref(t).at].n}; }
  term tail(term t) const { return {cells_[deref(t).at].n + 1}; }
  // REQUIRES: the cell holds a value of that kind. A text's view stays
  // valid until an undo drops the cell.
  std::string_view text_of(term t) const { return *cells_[deref(t).at].v.s; }
  // The interned text a text cell holds, or nullptr when its text is a
  // copy of its own. REQUIRES: kind(t) is text.
  const std::string* symbol_of(term t) const {
    const Cell& c = cells_[deref(t).at];
    return c.sub ? c.v.s : nullptr;
  }
  std::int64_t int_of(term t) const { return cells_[deref(t).at].v.i; }
  double real_of(term t) const { return cells_[deref(t).at].v.r; }
  char char_of(term t) const { return static_cast<char>(cells_[deref(t).at].v.i); }
  // Whether `t` holds the text `s` (false for an unbound cell or a cell of
  // another kind).
  bool text_is(term t, std::string_view s) const {
    const Cell& c = cells_[deref(t).at];
    return c.kind == CellKind::text && *c.v.s == s;
  }
  // Whether the text cell `t` holds the text `s`: interned (`interned`,
  // of the one table the cells' interned texts come from) or a copy. Two
  // interned texts are the same text only at the same address.
  // REQUIRES: kind(t) is text.
  // Inline where it is asked, as a unification asks it at every word and
  // the same address nearly always answers; the texts compared apart.
  [[gnu::always_inline]] bool text_equals(term t, const std::string* s, bool interned = true) const {
    return found_text_equals(deref(t), s, interned);
  }
  // text_equals of `t` already followed: the last cell of its link chain.
  [[gnu::always_inline]] bool found_text_equals(term t, const std::string* s, bool interned = true) const {
    const Cell& c = cells_[t.at];
    return c.v.s == s || (!(c.sub && interned) && same_text(*c.v.s, *s));
  }

  // A cell read once: the last cell of the link chain from a term, its
  // kind, its form (of a form cell), and where its fields or its pair's
  // cells lie. The readers above each follow the links again; a walk that
  // reads several parts of one cell reads it once so.
  struct Look {
    term at;
    CellKind kind;
    std::uint8_t sub;
    std::uint32_t n;
    bool is_form(Form f) const { return kind == CellKind::form && sub == static_cast<std::uint8_t>(f); }
    // REQUIRES: kind is form.
    Form form() const { return static_cast<Form>(sub); }
    // REQUIRES: kind is form and k < arity(form()); kind is pair.
    term field(int k) const { return {n + static_cast<std::uint32_t>(k)}; }
    term head() const { return {n}; }
    term tail() const { return {n + 1}; }
  };
  Look look(term t) const {
    const term d = deref(t);
    const Cell& c = cells_[d.at];
    return {d, c.kind, c.sub, c.n};
  }

  // The elements of a list up to its end: `open` is set to the unbound end
  // cell of an open list; the end of a closed list is the empty list. Stops
  // at a cell that is neither a pair nor the end (the list is then improper;
  // `proper` tells).
  struct ListView {
    std::vector<term> items;
    std::optional<term> open;
    bool proper = true;
  };
  ListView elements(term list) const;

  // ---- Binding --------------------------------------------------------------

  // Binds the unbound cell `var` to `value`: a link when `value` is unbound
  // (the newer cell is linked to the older), else `value`'s value. A cell
  // bound to itself stays unbound. REQUIRES: deref(var) is unbound.
  void bind(term var, term value);
  // bind of `var` and `value` already followed: each the last cell of its
  // link chain, `var` unbound.
  void bind_found(term var, term value);
  // bind_found of a `value` known to be bound: `var` takes its value.
  void bind_value(term var, term value);
  // Binds `var` to r(X) as bind(var, real_term(x)) would, with the same
  // trail entry, but lays the form in `var` itself: one new cell, its
  // field, rather than the number, the form and its field copied into
  // `var`. REQUIRES: `var` is unbound and the last cell of its link chain.
  void bind_real(term var, double x);
  // Binds `var` to the integer `i` as bind(var, integer(i)) would, with the
  // same trail entry, but writes the number into the cell `var` leads to:
  // no cell of its own is made for it. REQUIRES: deref(var) is unbound.
  void bind_integer(term var, std::int64_t i);

  // ---- Slots of compiled clauses (pattern.h) ------------------------------

  // Whether the block of slot cells `cells` is a frame (frame_block).
  static bool is_frame(term cells) { return (cells.at & kFrameBit) != 0; }
  // The value cell of slot `k` of the block `cells`: the slot itself in a
  // frame; else the cell its slot cell names, or nullopt while none is
  // recorded.
  std::optional<term> slot_value(term cells, std::uint32_t k) const {
    if (is_frame(cells)) return frame_value(cells, k);
    const Cell& c = cells_[cells.at + k];
    if (c.kind != CellKind::slot) return std::nullopt;
    return term{c.n};
  }
  // slot_value of a block known to be a frame: its slot `k` itself.
  // REQUIRES: is_frame(cells).
  // The mark is taken off by a subtraction, as it is known to be set,
  // which the addition of `k` takes in (a masking would be one more step).
  static term frame_value(term cells, std::uint32_t k) {
    assert(is_frame(cells));
    return term{cells.at - kFrameBit + k};
  }
  // The slot cell of slot `k` of the block `cells`. REQUIRES: `cells` is
  // no frame.
  static term slot_cell(term cells, std::uint32_t k) { return term{cells.at + k}; }
  // Records `value` as the value cell of `slot`, on the trail like a
  // binding. REQUIRES: no value recorded.
  void set_slot(term slot, term value) {
    cells_[slot.at].kind = CellKind::slot;
    cells_[slot.at].n = value.at;
    trail(slot.at);
  }
  // Plain structural unification: two cells unify when one of them is
  // unbound, or both hold the same form (or kind) and their fields unify
  // pair by pair. Texts are equal byte for byte, numbers and characters by
  // value, reals only when exactly equal. No occurs check. On failure every
  // binding it made is undone. It loops over an explicit stack, so deep
  // terms do not deepen the C++ stack.
  bool unify(term a, term b);

  // ---- The trail --------------------------------------------------------------

  struct Mark {
    std::uint32_t trail = 0, cells = 0, texts = 0;
  };
  // The entries on the trail: every binding of a cell made before the
  // newest mark adds one, as every undo action does.
  std::uint32_t trail_height() const { return static_cast<std::uint32_t>(trail_.size()); }
  // The memory the cells, texts and trail hold now, in bytes (the cells
  // made room for included).
  std::size_t bytes() const;
  // Gives back to the system the memory of cells dropped by undo, when the
  // heap holds far less than it once did.
  void shrink();
  // Every mark taken is one an undo may return to: the cells made before
  // it are bound on the trail from now on.
  Mark mark();
  // Unbinds every cell bound after `m`, runs the undo actions recorded after
  // it, newest first, and drops the cells made after it.
  // REQUIRES: no mark older than `m` has been undone or released since `m`
  // was taken.
  void undo(const Mark& m);
  // As undo, but the undo actions recorded after `m` are dropped without
  // being run: the side effects they would revoke are kept. For a caller
  // that has finished with every term made after `m` and commits the rest.
  void release(const Mark& m);
  // Records `action` to be run when a later undo passes this point.
  void on_undo(std::function<void()> action);

  // ---- The variable counter --------------------------------------------------

  // The number of the last name createvar made; unset until the first
  // reset_vargenerator. Bindings and undo do not change it.
  std::optional<int> var_counter;

  std::size_t cell_count() const { return top_; }

  // ---- Terms kept across undos ----------------------------------------------

  // A caller that keeps terms made on the heap while later undos go on
  // watches where they end. An undo that drops a cell below a watched end
  // moves the generation on: every term kept under an older generation may
  // be gone. The watch then starts again from nothing.
  void watch(std::uint32_t end) {
    if (end > watched_) watched_ = end;
  }
  std::uint64_t generation() const { return generation_; }

 private:
  friend class CellImage;
  friend class HeapWrites;
  template <class>
  friend class CellWrites;

  // Marks a frame's block (frame_block); cell addresses stay below it, as
  // the trail's entries need too (see the constructor).
  static constexpr std::uint32_t kFrameBit = 0x80000000u;

  // The trail's entries: a stack whose push is a compare and a store
  // wherever a cell is bound (a vector's push_back the compiler may leave
  // as a call of its own), its growth apart.
  class TrailStack {
   public:
    TrailStack() = default;
    TrailStack(const TrailStack&) = delete;
    TrailStack& operator=(const TrailStack&) = delete;
    ~TrailStack() { std::free(data_); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::uint32_t* data() { return data_; }
    std::uint32_t back() const { return data_[size_ - 1]; }
    void pop_back() { --size_; }
    [[gnu::always_inline]] void push_back(std::uint32_t e) {
      if (size_ == capacity_) [[unlikely]]
        grow(capacity_ == 0 ? 64 : 2 * capacity_);
      data_[size_++] = e;
    }
    // The first `n` entries kept. REQUIRES: `n` is at most the size.
    void cut(std::size_t n) { size_ = n; }
    void shrink_to_fit() {
      if (size_ < capacity_) grow(size_);
    }

   private:
    // The room made `cap` entries, at least the size.
    [[gnu::noinline]] void grow(std::size_t cap);
    std::uint32_t* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
  };

  struct Cell {
    CellKind kind = CellKind::unbound;
    // form: the Form; text: 1 when the text is interned, 0 for a copy.
    std::uint8_t sub = 0;
    // unbound: itself, or (a link, its `sub` kLinkSub) the cell it is
    // linked to; form: the first field cell; pair: the head cell (the tail
    // follows it); slot: the value cell.
    std::uint32_t n = 0;
    union {
      std::int64_t i;
      double r;
      const std::string* s;
    } v{0};
  };
  // `count` cells at the top, as an undo left them: the caller writes each
  // whole.
  std::uint32_t take(std::uint32_t count) {
    const std::uint32_t at = top_;
    if (std::size_t{at} + count > capacity_) grow(count);
    top_ += count;
    return at;
  }
  // A cell of kind `k` whose other parts are zero, and the unbound cell
  // at `at`, linked to none.
  static Cell value_cell(CellKind k) { return Cell{k, 0, 0, {0}}; }
  static Cell unbound_cell(std::uint32_t at) { return Cell{CellKind::unbound, 0, at, {0}}; }
  // The mark of a link, an unbound cell naming another: an unbound cell of
  // its own has `sub` 0.
  static constexpr std::uint8_t kLinkSub = 1;
  static Cell link_cell(std::uint32_t to) { return Cell{CellKind::unbound, kLinkSub, to, {0}}; }
  // Whether `c` is a link: its kind and `sub` read as one 16-bit word.
  [[gnu::always_inline]] static bool is_link(const Cell& c) {
    static_assert(offsetof(Cell, kind) == 0 && offsetof(Cell, sub) == 1);
    constexpr std::uint16_t kLink = std::endian::native == std::endian::little
                                        ? std::uint16_t{kLinkSub} << 8 | static_cast<std::uint8_t>(CellKind::unbound)
                                        : std::uint16_t{static_cast<std::uint8_t>(CellKind::unbound)} << 8 | kLinkSub;
    std::uint16_t head;
    std::memcpy(&head, &c, sizeof head);
    return head == kLink;
  }
  [[noreturn]] void grow(std::uint32_t count);
  [[gnu::noinline]] static bool same_text(const std::string& a, const std::string& b) { return a == b; }
  // append_entry once the name's cell `at` is written.
  term close_entry(term end, std::uint32_t at, term value = {});
  // Records the binding of the cell at `at` for undo, unless the cell is
  // newer than every mark.
  void trail(std::uint32_t at);
  void unwind(const Mark& m, bool run_actions);
  // unwind from the first undo action on, and the drop of the cells and
  // texts made after `m` that ends an unwind.
  void unwind_actions(const Mark& m, bool run_actions);
  void drop_after(const Mark& m);
  void drop_texts(std::uint32_t count);
  void set_field(std::uint32_t at, term value);
  // The copy of lay() to `out`, at `at`, for an image of more than
  // CellImage::kSmall cells whose addresses count from elsewhere.
  static void lay_shifted(const CellImage& image, Cell* out, std::uint32_t at);
  // The cells `in` copied to `out` (or shifted in place: `out` may be
  // `in`), `by` added to each one's address word, the cells that hold no
  // address too, whose word nothing reads.
  static void copy_shifted(Cell* out, const Cell* in, std::uint32_t size, std::uint32_t by);

  // The cells: an address range taken at once and filled from its start,
  // so that the cells never move and the memory of a large proof is never
  // copied; the system gives it pages as they are first used, and shrink()
  // gives back those above the cells in use. The cells in use are those
  // below top_; the most in use since the last shrink is the larger of
  // top_ and high_, which is raised where cells are dropped rather than at
  // every take.
  Cell* cells_ = nullptr;
  std::size_t capacity_ = 0;
  std::uint32_t top_ = 1;
  std::uint32_t high_ = 1;
  std::uint32_t watched_ = 0;  // the highest watched end (see watch)
  Laid laid_;
  // The cells from here up were made after the newest mark that an undo
  // may still return to (trail): the top when the last mark was taken, or
  // the mark last undone to.
  std::uint32_t barrier_ = 0;
  std::uint64_t generation_ = 0;
  // A deque, so that a text's view stays valid while texts are added.
  std::deque<std::string> texts_;
  std::uint32_t text_count_ = 0;  // texts_.size(), which a deque counts slowly
  // A trail entry is a cell address, or (with the top bit) an undo action.
  TrailStack trail_;
  std::vector<std::function<void()>> actions_;
  // Every undo action's trail entry lies below this entry: an undo to a
  // mark at or above it meets none.
  std::uint32_t actions_end_ = 0;
  // The work list of unify, kept between calls so that a call allocates
  // nothing.
  std::vector<std::pair<term, term>> todo_;
};

// The writes that lay a term out top down, in a store of cells that gives
// new unbound cells at its end (`room`) and a cell by its address
// (`cell`): a CellImage, or the top of a heap (HeapWrites). Each write
// fills a cell the caller made unbound and that no cell links to yet.
template <class Store>
class CellWrites {
 public:
  // Cell `at` becomes a cell of form `f` whose fields are arity(f) new
  // unbound cells at the end; the first field's address.
  [[gnu::always_inline]] std::uint32_t form(std::uint32_t at, Form f) {
    const auto fields = store().room(static_cast<std::uint32_t>(arity(f)));
    store().cell(at) = Heap::Cell{CellKind::form, static_cast<std::uint8_t>(f), fields, {0}};
    return fields;
  }
  // Cell `at` becomes the closed list of `count` new unbound cells at the
  // end (the empty list when there are none); the first item's address,
  // item k lying at that address + 2k.
  std::uint32_t list(std::uint32_t at, std::uint32_t count) {
    if (count == 0) {
      const auto end = store().room(0);
      store().cell(at) = Heap::value_cell(CellKind::nil);
      return end;
    }
    // Each pair's head, then its tail: the next pair, or the end.
    const auto items = store().room(2 * count);
    store().cell(at) = Heap::Cell{CellKind::pair, 0, items, {0}};
    for (std::uint32_t j = 0; j < count; ++j) {
      const std::uint32_t tail = items + 2 * j + 1;
      store().cell(tail) =
          j + 1 < count ? Heap::Cell{CellKind::pair, 0, tail + 1, {0}} : Heap::value_cell(CellKind::nil);
    }
    return items;
  }
  void symbol(std::uint32_t at, const std::string* s) {
    Heap::Cell& c = store().cell(at);
    c = Heap::value_cell(CellKind::text);
    c.sub = 1;
    c.v.s = s;
  }
  void integer(std::uint32_t at, std::int64_t i) {
    Heap::Cell& c = store().cell(at);
    c = Heap::value_cell(CellKind::integer);
    c.v.i = i;
  }
  void real(std::uint32_t at, double r) {
    Heap::Cell& c = store().cell(at);
    c = Heap::value_cell(CellKind::real);
    c.v.r = r;
  }
  void character(std::uint32_t at, char ch) {
    Heap::Cell& c = store().cell(at);
    c = Heap::value_cell(CellKind::character);
    c.v.i = static_cast<unsigned char>(ch);
  }

 private:
  Store& store() { return static_cast<Store&>(*this); }
};

// A term laid out once as heap cells, away from any heap, for a term laid
// down again and again (Heap::lay): the same cells each time at other
// addresses, its unbound cells fresh ones. Its addresses count from its
// first cell until it is laid twice running at one other place (a small
// one's always); its texts are interned ones, which outlive it.
class CellImage : public CellWrites<CellImage> {
 public:
  // `count` cells at the end, each unbound; the first one's address.
  std::uint32_t room(std::uint32_t count) {
    const auto at = size();
    for (std::uint32_t j = 0; j < count; ++j) cells_.push_back(Heap::unbound_cell(at + j));
    return at;
  }
  // Cell `at`, unbound, is a hole: every laying is followed by filling it
  // (Heap::fill), so that it holds no address to shift, and stands as the
  // empty list until then.
  void hole(std::uint32_t at) { cells_[at] = Heap::value_cell(CellKind::nil); }
  // Ends the laying out: the image is laid down as it stands now.
  // REQUIRES: before every Heap::lay, and no cell set after it.
  void close() { laid_size_ = size(); }
  std::uint32_t size() const { return static_cast<std::uint32_t>(cells_.size()); }

 private:
  friend class Heap;
  friend class CellWrites<CellImage>;
  Heap::Cell& cell(std::uint32_t at) { return cells_[at]; }
  // The most cells of a small image, whose addresses always count from
  // its first cell: copied cell by cell where it is laid rather than by a
  // call.
  static constexpr std::uint32_t kSmall = 8;
  // The addresses a larger image's cells hold count from `base_` (0
  // until it is laid twice running at one place elsewhere): a laying at
  // `base_`, as backtracking lays a term again where its last laying was
  // undone, copies the cells as they are, and any other shifts them as it
  // copies. The second laying running at one place (`last_`) shifts the
  // image there first, once. Mutable: the laying changes how the image is
  // kept, not the cells it lays.
  mutable std::vector<Heap::Cell> cells_;
  mutable std::uint32_t base_ = 0, last_ = 0;
  // The number of cells when it was closed, kept so that a laying reads
  // it rather than works it out of the vector.
  std::uint32_t laid_size_ = 0;
};

// The top of a heap written top down (CellWrites): its room is fresh cells,
// and a cell is written in place, untrailed.
class HeapWrites : public CellWrites<HeapWrites> {
 public:
  explicit HeapWrites(Heap& h) : h_(h) {}
  std::uint32_t room(std::uint32_t count) { return h_.fresh_block(count).at; }

 private:
  friend class CellWrites<HeapWrites>;
  Heap::Cell& cell(std::uint32_t at) { return h_.cells_[at]; }
  Heap& h_;
};

// The cell-making and binding steps are inline: conversions and
// unification make and bind cells at every node.

// Inline wherever a cell is bound, as every binding asks it.
[[gnu::always_inline]] inline void Heap::trail(std::uint32_t at) {
  if (at < barrier_) trail_.push_back(at);
}

[[gnu::always_inline]] inline void Heap::bind(term var, term value) { bind_found(deref(var), deref(value)); }

[[gnu::always_inline]] inline void Heap::bind_found(term a, term b) {
  if (a == b) return;
  if (cells_[b.at].kind == CellKind::unbound) {
    // Link the newer cell to the older, so that no older cell points into
    // cells that an undo drops.
    // The two addresses picked as numbers, which stay in registers.
    const std::uint32_t newer = std::max(a.at, b.at), older = std::min(a.at, b.at);
    cells_[newer].sub = kLinkSub;
    cells_[newer].n = older;
    trail(newer);
  } else {
    bind_value(a, b);
  }
}

[[gnu::always_inline]] inline void Heap::bind_value(term var, term value) {
  cells_[var.at] = cells_[value.at];
  trail(var.at);
}

inline void Heap::bind_real(term var, double x) {
  const auto field = take(1);
  cells_[field] = value_cell(CellKind::real);
  cells_[field].v.r = x;
  cells_[var.at] = Cell{CellKind::form, static_cast<std::uint8_t>(Form::r), field, {0}};
  trail(var.at);
}

inline void Heap::bind_integer(term var, std::int64_t i) {
  const term d = deref(var);
  cells_[d.at] = value_cell(CellKind::integer);
  cells_[d.at].v.i = i;
  trail(d.at);
}

inline term Heap::fresh() {
  const auto at = take(1);
  cells_[at] = unbound_cell(at);
  return {at};
}

// Calls `f` with n - 1, n - 2, ..., 0, for n up to kEachDownMost, by one
// jump to the call for n - 1 and each after it in turn: the small blocks
// and images laid at nearly every clause tried cost no loop.
inline constexpr std::uint32_t kEachDownMost = 8;
template <class F>
[[gnu::always_inline]] inline void each_down(std::uint32_t n, F&& f) {
  switch (n) {
    case 8: f(7); [[fallthrough]];
    case 7: f(6); [[fallthrough]];
    case 6: f(5); [[fallthrough]];
    case 5: f(4); [[fallthrough]];
    case 4: f(3); [[fallthrough]];
    case 3: f(2); [[fallthrough]];
    case 2: f(1); [[fallthrough]];
    case 1: f(0); [[fallthrough]];
    default: break;
  }
}

inline term Heap::fresh_block(std::uint32_t count) {
  const auto at = take(count);
  Cell* const block = cells_ + at;
  for (std::uint32_t j = 0; j < count; ++j) block[j] = unbound_cell(at + j);
  return {at};
}

inline term Heap::frame_block(std::uint32_t count) {
#if defined(__SSE2__)
  // A frame holds a clause's slots and more, most often several cells: an
  // unbound cell is zero bytes but for its link to itself, so each is one
  // 16-byte store of a register whose link word counts down from the last
  // cell. A frame of up to eight cells, nearly every one, is laid by one
  // jump to the store of its last cell, then each in turn, as a small
  // image is; a larger one two cells a turn of a loop and the odd one
  // after.
  static_assert(sizeof(Cell) == 16 && offsetof(Cell, n) == 4 && CellKind::unbound == CellKind{});
  const auto at = take(count);
  Cell* block = cells_ + at;
  if (count <= kEachDownMost) {
    __m128i cell = _mm_set_epi32(0, 0, static_cast<int>(at + count - 1), 0);
    const __m128i step = _mm_set_epi32(0, 0, 1, 0);
    const auto put = [&](std::uint32_t k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(block + k), cell);
      cell = _mm_sub_epi32(cell, step);
    };
    each_down(count, put);
    return {at | kFrameBit};
  }
  Cell* const last = block + count - 1;
  __m128i cell = _mm_set_epi32(0, 0, static_cast<int>(at), 0);
  __m128i next = _mm_set_epi32(0, 0, static_cast<int>(at + 1), 0);
  const __m128i step = _mm_set_epi32(0, 0, 2, 0);
  for (; block < last; block += 2) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block), cell);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 1), next);
    cell = _mm_add_epi32(cell, step);
    next = _mm_add_epi32(next, step);
  }
  if (block == last) _mm_storeu_si128(reinterpret_cast<__m128i*>(block), cell);
  return {at | kFrameBit};
#else
  return {fresh_block(count).at | kFrameBit};
#endif
}

inline term Heap::symbol(const std::string* s) {
  const auto at = take(1);
  cells_[at] = value_cell(CellKind::text);
  cells_[at].sub = 1;
  cells_[at].v.s = s;
  return {at};
}

inline term Heap::integer(std::int64_t i) {
  const auto at = take(1);
  cells_[at] = value_cell(CellKind::integer);
  cells_[at].v.i = i;
  return {at};
}

inline term Heap::real(double r) {
  const auto at = take(1);
  cells_[at] = value_cell(CellKind::real);
  cells_[at].v.r = r;
  return {at};
}

inline term Heap::character(char c) {
  const auto at = take(1);
  cells_[at] = value_cell(CellKind::character);
  cells_[at].v.i = static_cast<unsigned char>(c);
  return {at};
}

inline term Heap::nil() {
  const auto at = take(1);
  cells_[at] = value_cell(CellKind::nil);
  return {at};
}

inline term Heap::make_fresh(Form f) { return make(f, std::span<const term>()); }

inline Heap::Mark Heap::mark() {
  barrier_ = top_;
  return Mark{static_cast<std::uint32_t>(trail_.size()), top_, text_count_};
}

inline void Heap::set_field(std::uint32_t at, term value) {
  const term d = deref(value);
  if (cells_[d.at].kind == CellKind::unbound) {
    cells_[at] = link_cell(d.at);
  } else {
    cells_[at] = cells_[d.at];
  }
}

inline term Heap::pair(term head, term tail) {
  const auto at = take(3);
  cells_[at] = Cell{CellKind::pair, 0, at + 1, {0}};
  set_field(at + 1, head);
  set_field(at + 2, tail);
  return {at};
}

inline term Heap::open_pair(term head) {
  const auto at = take(3);
  cells_[at] = Cell{CellKind::pair, 0, at + 1, {0}};
  set_field(at + 1, head);
  cells_[at + 2] = unbound_cell(at + 2);
  return {at};
}

inline term Heap::make(Form f, std::initializer_list<term> fields) {
  return make(f, std::span<const term>(fields.begin(), fields.size()));
}

inline term Heap::make(Form f, std::span<const term> fields) {
  const auto k = static_cast<std::uint32_t>(arity(f));
  const auto at = take(1 + k);
  cells_[at] = Cell{CellKind::form, static_cast<std::uint8_t>(f), at + 1, {0}};
  for (std::uint32_t j = 0; j < k; ++j) {
    if (j < fields.size()) {
      set_field(at + 1 + j, fields[j]);
    } else {
      cells_[at + 1 + j] = unbound_cell(at + 1 + j);
    }
  }
  return {at};
}

// A list's pairs are laid in one block, first to last, each pair's tail
// cell holding the next pair and the last one's the end.
inline term Heap::list(std::span<const term> items) {
  if (items.empty()) return nil();
  const auto n = static_cast<std::uint32_t>(items.size());
  const auto at = take(3 * n);
  for (std::uint32_t j = 0; j < n; ++j) {
    const std::uint32_t p = at + 3 * j;
    cells_[p] = Cell{CellKind::pair, 0, p + 1, {0}};
    set_field(p + 1, items[j]);
    cells_[p + 2] = j + 1 < n ? Cell{CellKind::pair, 0, p + 4, {0}} : value_cell(CellKind::nil);
  }
  return {at};
}

inline term Heap::list(std::span<const term> items, term tail) {
  term out = tail;
  for (auto it = items.rbegin(); it != items.rend(); ++it) out = pair(*it, out);
  return out;
}

// Inline: a conversion lays an image at nearly every use of a clause.
template <bool kNote>
[[gnu::always_inline]] inline term Heap::lay(const CellImage& image) {
  const std::uint32_t size = image.laid_size_;
  const auto at = take(size);
  Cell* const in = image.cells_.data();
  Cell* const out = cells_ + at;
  if (size <= CellImage::kSmall) {
    // Each cell is copied with `at` added to its address word on the way,
    // the cells that hold no address too, whose word nothing reads. One
    // jump to the copy of the last cell, then each in turn.
#if defined(__SSE2__)
    static_assert(sizeof(Cell) == 16 && offsetof(Cell, n) == 4);
    const __m128i by = _mm_set_epi32(0, 0, static_cast<int>(at), 0);
    const auto copy = [&](std::uint32_t k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                       _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)), by));
    };
#else
    const auto copy = [&](std::uint32_t k) {
      out[k] = in[k];
      out[k].n += at;
    };
#endif
    static_assert(CellImage::kSmall == kEachDownMost);
    each_down(size, copy);
  } else if (at == image.base_) {
    // By one memcpy, which the compiler calls itself wherever this is
    // inlined (a std::copy it may leave as a call of its own).
    std::memcpy(out, in, std::size_t{size} * sizeof(Cell));
  } else {
    lay_shifted(image, out, at);
  }
  if constexpr (kNote) laid_ = Laid{&image, at, at + size};
  return {at};
}

// Releases every engine term made in its scope on every exit (what the
// proofs committed stays); the proofs of the scope must end before it.
class HeapScope {
 public:
  explicit HeapScope(Heap& h) : h_(h), mark_(h.mark()) {}
  ~HeapScope() { h_.release(mark_); }
  HeapScope(const HeapScope&) = delete;
  HeapScope& operator=(const HeapScope&) = delete;

 private:
  Heap& h_;
  Heap::Mark mark_;
};

// ---- Binding lists ------------------------------------------------------------

// The name lookup: the value cell of the first e entry of `env` named `name`
// (byte for byte), itself, not a copy; when the walk reaches the open end
// first, e(name, fresh cell) is added there and that cell is the answer (an
// unbound `env` thus becomes a one-entry open list). nullopt at the closed
// end. fe entries are passed over.
std::optional<term> emember_name(Heap& h, binding_list env, std::string_view name);
// The same for an interned name: the entry it adds holds the interned text.
std::optional<term> emember_name(Heap& h, binding_list env, const std::string* name);
// The whole-entry lookup (emember1): `entry` e(Name, Value) is unified with
// the first entry of `env` that unifies with it; at the open end it is
// added. False at the closed end.
bool emember1(Heap& h, term entry, binding_list env);
// Each entry of `env` in turn, first to last (emember2). The last entry is
// given with the list closed: an unbound end is bound to the empty list
// first, and unbound again when k declines it. An unbound `env` becomes a
// one-entry closed list of a fresh cell, the one answer. k returns true to
// accept and stop; emember2 then returns true.
bool emember2(Heap& h, binding_list env, FunctionRef<bool(term entry)> k);

// The counter becomes 0. Inline: every rule trial resets it.
inline void reset_vargenerator(Heap& h) { h.var_counter = 0; }
// The name of the first e entry of `env` whose value is `var` by eeq.
std::optional<std::string> lookup_termid(Heap& h, term var, binding_list env);
// The smallest number from `n` on whose "@" name no e entry of `env` has.
int get_next_unused(Heap& h, binding_list env, int n);
// Whether an e entry of `env` is named `name`.
bool vid_exist(Heap& h, binding_list env, std::string_view name);
// The name under which `env` holds `var`, else a new "@" name (the next
// free number after the counter), added to `env` as e(Name, var) and made
// the counter. nullopt when there is no counter or `env` is closed; the
// counter then stays.
std::optional<std::string> createvar(Heap& h, term var, binding_list env);

// ---- Structural equality ----------------------------------------------------

// Whether `a` and `b` are the same term: an unbound cell equals only
// itself. c, ml and ll are taken apart here; other forms are unified (so
// unbound cells inside an f, e, fun, ... pair get bound, and stay bound).
bool eeq(Heap& h, term a, term b);
// Two argument lists of the same length, eeq pairwise; unbound list cells
// are bound to the shape of the other side.
bool eeqterml(Heap& h, terml as, terml bs);

}  // namespace velmor::kb
