// Engine terms: the cell heap, its trail, plain structural unification, the
// binding-list lookups, the naming of unbound cells and structural equality.
#include "knowledge_base/engine_term.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <set>

#include <new>

#include <sys/mman.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <unistd.h>

#include "platform_layer/core/runtime_error.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace velmor::kb {

namespace {

constexpr std::uint32_t kActionBit = 0x80000000u;

constexpr std::string_view kNames[] = {
    "v",  "f",  "c",   "n",   "n1",  "ml",   "ll",   "a",   "i",  "r",   "s",
    "ch", "w",  "e",   "le",  "p",   "fun",  "pred", "comm", "no", "sck", "col",
    "v",  "n",  "adj", "art", "pro", "adv",  "pre",  "c",   "unknown",
    "e",  "fe",
};

}  // namespace

std::string_view form_name(Form f) { return kNames[static_cast<int>(f)]; }

Heap::Heap() {
  // As much address range as cell addresses can name below their top bit
  // (which marks a trail entry's undo action and a frame's block), or less
  // where the system grants less; no memory is used before a cell is made.
  for (std::size_t cells = std::size_t{1} << 31; cells >= (std::size_t{1} << 22); cells /= 2) {
    void* p = mmap(nullptr, cells * sizeof(Cell), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    if (p == MAP_FAILED) continue;
    cells_ = static_cast<Cell*>(p);
    capacity_ = cells - 1;
    break;
  }
  if (!cells_) throw std::bad_alloc();
  // Address 0 is never handed out, so that a default term is no live cell.
  cells_[0] = Cell{CellKind::nil, 0, 0, {0}};
}

Heap::~Heap() { munmap(cells_, (capacity_ + 1) * sizeof(Cell)); }

void Heap::TrailStack::grow(std::size_t cap) {
  if (cap == 0) {
    std::free(data_);
    data_ = nullptr;
  } else {
    auto* room = static_cast<std::uint32_t*>(std::realloc(data_, cap * sizeof(std::uint32_t)));
    if (room == nullptr) throw std::bad_alloc();
    data_ = room;
  }
  capacity_ = cap;
}

void Heap::grow(std::uint32_t) { throw core::LimitError("A proof made more engine terms than the engine can hold."); }

term Heap::text(std::string_view s) {
  texts_.emplace_back(s);
  ++text_count_;
  const auto at = take(1);
  cells_[at] = value_cell(CellKind::text);
  cells_[at].v.s = &texts_.back();
  return {at};
}

// The entry's name and value cells, then the pair's head (the entry's form
// cell) and tail: the value cell comes before the new end, as it does when
// the entry and the pair are made apart.
term Heap::append_entry(term end, std::string_view name) {
  texts_.emplace_back(name);
  ++text_count_;
  const auto at = take(4);
  cells_[at] = value_cell(CellKind::text);
  cells_[at].v.s = &texts_.back();
  return close_entry(end, at);
}

term Heap::append_entry(term end, const std::string* name, term value) {
  const auto at = take(4);
  cells_[at] = value_cell(CellKind::text);
  cells_[at].sub = 1;
  cells_[at].v.s = name;
  return close_entry(end, at, value);
}

// The entry's four cells: its name, its value, the e form and the new end
// (end_after_entry).
term Heap::close_entry(term end, std::uint32_t at, term value) {
  if (value.at != 0) {
    set_field(at + 1, value);
  } else {
    cells_[at + 1] = unbound_cell(at + 1);
  }
  cells_[at + 2] = Cell{CellKind::form, static_cast<std::uint8_t>(Form::entry_e), at, {0}};
  cells_[at + 3] = unbound_cell(at + 3);
  cells_[end.at] = Cell{CellKind::pair, 0, at + 2, {0}};
  trail(end.at);
  return {at + 1};
}

#if defined(__x86_64__)
namespace {

// Whether the processor has the 32-byte integer adds, asked once (a
// laying before it is asked takes the plain copy).
const bool kWideAdds = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace

// Two cells of 16 bytes a register, four registers a turn, the add of `by`
// to each cell's address word (its second 4-byte word) folded with the
// load: about one instruction a cell.
[[gnu::target("avx2")]] static void copy_shifted_wide(char* out, const char* in, std::uint32_t size,
                                                      std::uint32_t by) {
  const auto b = static_cast<int>(by);
  const __m256i add = _mm256_set_epi32(0, 0, b, 0, 0, 0, b, 0);
  const auto* from = reinterpret_cast<const __m256i*>(in);
  auto* to = reinterpret_cast<__m256i*>(out);
  std::uint32_t k = 0;
  for (; k + 8 <= size; k += 8, from += 4, to += 4) {
    _mm256_storeu_si256(to, _mm256_add_epi32(_mm256_loadu_si256(from), add));
    _mm256_storeu_si256(to + 1, _mm256_add_epi32(_mm256_loadu_si256(from + 1), add));
    _mm256_storeu_si256(to + 2, _mm256_add_epi32(_mm256_loadu_si256(from + 2), add));
    _mm256_storeu_si256(to + 3, _mm256_add_epi32(_mm256_loadu_si256(from + 3), add));
  }
  for (; k + 2 <= size; k += 2, ++from, ++to)
    _mm256_storeu_si256(to, _mm256_add_epi32(_mm256_loadu_si256(from), add));
  if (k < size) {
    const __m128i one = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_add_epi32(one, _mm256_castsi256_si128(add)));
  }
}
#endif

void Heap::copy_shifted(Cell* out, const Cell* in, std::uint32_t size, std::uint32_t by) {
#if defined(__x86_64__)
  if (kWideAdds)
    return copy_shifted_wide(reinterpret_cast<char*>(out), reinterpret_cast<const char*>(in), size, by);
#endif
  for (std::uint32_t k = 0; k < size; ++k) {
    out[k] = in[k];
    out[k].n += by;
  }
}

// Laid at `last_` again, the image is shifted there once, and laid there
// by a copy from then on.
void Heap::lay_shifted(const CellImage& image, Cell* out, std::uint32_t at) {
  const std::uint32_t size = image.laid_size_;
  Cell* const in = image.cells_.data();
  const std::uint32_t by = at - image.base_;
  if (at != image.last_) {
    image.last_ = at;
    copy_shifted(out, in, size, by);
    return;
  }
  copy_shifted(in, in, size, by);
  image.base_ = at;
  std::memcpy(out, in, std::size_t{size} * sizeof(Cell));
}

Heap::ListView Heap::elements(term list) const {
  ListView out;
  term cur = deref(list);
  while (true) {
    const Cell& c = cells_[cur.at];
    if (c.kind == CellKind::pair) {
      out.items.push_back(term{c.n});
      cur = deref(term{c.n + 1});
    } else if (c.kind == CellKind::unbound) {
      out.open = cur;
      return out;
    } else {
      out.proper = c.kind == CellKind::nil;
      return out;
    }
  }
}



bool Heap::unify(term a, term b) {
  // A failure undoes what the unification bound, so every cell it binds
  // is trailed while it runs; the barrier of the marks outside it returns
  // after.
  const std::uint32_t outer_barrier = barrier_;
  const Mark m = mark();
  std::vector<std::pair<term, term>>& todo = todo_;
  todo.clear();
  todo.emplace_back(a, b);
  auto fail = [&] {
    todo.clear();
    unwind(m, false);
    barrier_ = outer_barrier;
    return false;
  };
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    x = deref(x);
    y = deref(y);
    if (x == y) continue;
    const Cell& cx = cells_[x.at];
    const Cell& cy = cells_[y.at];
    if (cx.kind == CellKind::unbound) {
      bind(x, y);
      continue;
    }
    if (cy.kind == CellKind::unbound) {
      bind(y, x);
      continue;
    }
    if (cx.kind != cy.kind) return fail();
    switch (cx.kind) {
      case CellKind::text:
        if (cx.v.s != cy.v.s && ((cx.sub && cy.sub) || *cx.v.s != *cy.v.s)) return fail();
        break;
      case CellKind::integer:
      case CellKind::character:
        if (cx.v.i != cy.v.i) return fail();
        break;
      case CellKind::real:
        if (!(cx.v.r == cy.v.r)) return fail();
        break;
      case CellKind::nil:
        break;
      case CellKind::pair:
        todo.emplace_back(term{cx.n + 1}, term{cy.n + 1});
        todo.emplace_back(term{cx.n}, term{cy.n});
        break;
      case CellKind::form: {
        if (cx.sub != cy.sub) return fail();
        const int k = arity(static_cast<Form>(cx.sub));
        for (int j = k - 1; j >= 0; --j)
          todo.emplace_back(term{cx.n + static_cast<std::uint32_t>(j)},
                            term{cy.n + static_cast<std::uint32_t>(j)});
        break;
      }
      case CellKind::unbound:
      case CellKind::slot:
        break;
    }
  }
  barrier_ = outer_barrier;
  return true;
}


// Apart from drop_after, which most undos need not run.
[[gnu::noinline]] void Heap::drop_texts(std::uint32_t count) {
  texts_.resize(count);
  text_count_ = count;
}

[[gnu::always_inline]] inline void Heap::drop_after(const Mark& m) {
  // `m` may be returned to again; the marks taken after it are gone.
  barrier_ = m.cells;
  if (top_ > m.cells) {
    if (top_ > high_) high_ = top_;
    if (m.cells < watched_) {
      ++generation_;
      watched_ = 0;
    }
    top_ = m.cells;
    if (laid_.end > top_) laid_ = Laid{};
  }
  if (text_count_ > m.texts) drop_texts(m.texts);
}

[[gnu::noinline]] void Heap::unwind_actions(const Mark& m, bool run_actions) {
  while (trail_.size() > m.trail) {
    const std::uint32_t e = trail_.back();
    trail_.pop_back();
    if (e & kActionBit) {
      std::function<void()> action = std::move(actions_.back());
      actions_.pop_back();
      if (run_actions && action) action();
    } else {
      cells_[e] = unbound_cell(e);
    }
  }
  actions_end_ = m.trail;
  drop_after(m);
}

// Most undos pass a few bindings and no action: their loop keeps nothing
// across a call, and the first action met hands the rest of the undo to
// the loop that runs actions. An undo to a mark above every action's entry
// (actions_end_) looks at no entry for one.
// The entries are read down to the mark (or the first action) and the
// trail cut once, rather than popped one by one.
void Heap::unwind(const Mark& m, bool run_actions) {
  std::uint32_t* const first = trail_.data();
  std::uint32_t* const stop = first + m.trail;
  std::uint32_t* at = first + trail_.size();
  if (m.trail >= actions_end_) {
    // No action to meet: each entry is a cell, unbound in any order.
    if (at > stop) {
      Cell* const cells = cells_;
      for (const std::uint32_t* e = stop; e != at; ++e) cells[*e] = unbound_cell(*e);
      trail_.cut(m.trail);
    }
  } else if (at > stop) {
    Cell* const cells = cells_;
    do {
      const std::uint32_t e = at[-1];
      if (e & kActionBit) {
        trail_.cut(static_cast<std::size_t>(at - first));
        return unwind_actions(m, run_actions);
      }
      --at;
      cells[e] = unbound_cell(e);
    } while (at > stop);
    trail_.cut(m.trail);
    actions_end_ = m.trail;
  }
  drop_after(m);
}

void Heap::undo(const Mark& m) { unwind(m, true); }

std::size_t Heap::bytes() const {
  return std::size_t{top_} * sizeof(Cell) + trail_.capacity() * sizeof(std::uint32_t) +
         texts_.size() * sizeof(std::string);
}

void Heap::shrink() {
  // A vector keeps its largest size; after a large proof has been undone,
  // a heap that holds a small part of it gives the rest back, and so does
  // the allocator.
  constexpr std::size_t kKeep = std::size_t{1} << 16;
  bool gave_back = false;
  if (top_ > high_) high_ = top_;
  if (high_ > 4 * std::max<std::size_t>(top_, kKeep)) {
    // The pages above the cells in use go back; they read as zero (an
    // unbound cell of address 0 until alloc sets it) when used again.
    const long page = sysconf(_SC_PAGESIZE);
    const auto first = reinterpret_cast<std::uintptr_t>(cells_ + std::max<std::size_t>(top_, kKeep));
    const std::uintptr_t from = (first + page - 1) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(cells_ + high_);
    if (end > from) madvise(reinterpret_cast<void*>(from), end - from, MADV_DONTNEED);
    high_ = top_;
    gave_back = true;
  }
  if (trail_.capacity() > 4 * std::max(trail_.size(), kKeep)) {
    trail_.shrink_to_fit();
    gave_back = true;
  }
  if (todo_.capacity() > kKeep) std::vector<std::pair<term, term>>().swap(todo_);
  texts_.shrink_to_fit();
#ifdef __GLIBC__
  if (gave_back) malloc_trim(0);
#else
  (void)gave_back;
#endif
}
void Heap::release(const Mark& m) { unwind(m, false); }

void Heap::on_undo(std::function<void()> action) {
  actions_.push_back(std::move(action));
  trail_.push_back(kActionBit | static_cast<std::uint32_t>(actions_.size() - 1));
  actions_end_ = static_cast<std::uint32_t>(trail_.size());
}

// ---- Binding lists ------------------------------------------------------------

// One deref for each cell read: a lookup walks the whole list before it
// adds a name, and every variable of a clause is looked up once a trial.
std::optional<term> Heap::entry_value(binding_list env, std::string_view name, const std::string* symbol) {
  const auto last = [&](std::uint32_t at) { return deref(term{at}).at; };
  std::uint32_t at = last(env.at);
  while (true) {
    const Cell& c = cells_[at];
    if (c.kind == CellKind::unbound) {
      // The entry's value field and the list's new end are unbound cells
      // of their own, not links to fresh ones.
      return symbol ? append_entry(term{at}, symbol) : append_entry(term{at}, name);
    }
    if (c.kind != CellKind::pair) return std::nullopt;
    const Cell& entry = cells_[last(c.n)];
    if (entry.kind == CellKind::form && entry.sub == static_cast<std::uint8_t>(Form::entry_e)) {
      const Cell& n = cells_[last(entry.n)];
      // Two interned texts are the same text only at the same address.
      if (n.kind == CellKind::text && (symbol ? n.v.s == symbol || (!n.sub && *n.v.s == name) : *n.v.s == name))
        return term{entry.n + 1};
    }
    at = last(c.n + 1);
  }
}

std::optional<term> emember_name(Heap& h, binding_list env, std::string_view name) {
  return h.entry_value(env, name, nullptr);
}

std::optional<term> emember_name(Heap& h, binding_list env, const std::string* name) {
  return h.entry_value(env, *name, name);
}

bool emember1(Heap& h, term entry, binding_list env) {
  term cur = env;
  while (true) {
    const term d = h.deref(cur);
    switch (h.kind(d)) {
      case CellKind::unbound:
        h.bind(d, h.pair(entry, h.fresh()));
        return true;
      case CellKind::pair:
        if (h.unify(entry, h.head(d))) return true;
        cur = h.tail(d);
        break;
      default:
        return false;
    }
  }
}

bool emember2(Heap& h, binding_list env, FunctionRef<bool(term entry)> k) {
  term d = h.deref(env);
  if (h.is_unbound(d)) {
    const auto m = h.mark();
    const term entry = h.fresh();
    h.bind(d, h.pair(entry, h.nil()));
    if (k(entry)) return true;
    h.undo(m);
    return false;
  }
  while (h.kind(d) == CellKind::pair) {
    const term entry = h.head(d);
    const term rest = h.deref(h.tail(d));
    if (h.kind(rest) == CellKind::pair) {
      if (k(entry)) return true;
      d = rest;
      continue;
    }
    // The last entry: the list is closed while it is the answer.
    const auto m = h.mark();
    if (h.is_unbound(rest)) h.bind(rest, h.nil());
    if (k(entry)) return true;
    h.undo(m);
    return false;
  }
  return false;
}

namespace {

// Calls f(name cell, value cell) for each e entry of env, in order, until f
// returns true.
template <class F>
bool each_e_entry(Heap& h, binding_list env, F&& f) {
  term d = h.deref(env);
  while (h.kind(d) == CellKind::pair) {
    const term entry = h.deref(h.head(d));
    if (h.is_form(entry, Form::entry_e) && f(h.field(entry, 0), h.field(entry, 1))) return true;
    d = h.deref(h.tail(d));
  }
  return false;
}

std::string var_name(int n) { return "@" + std::to_string(n); }

}  // namespace

std::optional<std::string> lookup_termid(Heap& h, term var, binding_list env) {
  std::optional<std::string> out;
  each_e_entry(h, env, [&](term name, term value) {
    if (!eeq(h, value, var)) return false;
    out = std::string(h.text_of(name));
    return true;
  });
  return out;
}

int get_next_unused(Heap& h, binding_list env, int n) {
  std::set<int> used;
  each_e_entry(h, env, [&](term name, term) {
    if (h.kind(name) != CellKind::text) return false;
    const std::string_view s = h.text_of(name);
    if (s.size() < 2 || s[0] != '@' || s[1] == '0') return false;
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), v);
    if (ec == std::errc() && p == s.data() + s.size()) used.insert(v);
    return false;
  });
  int m = n;
  while (used.count(m)) ++m;
  return m;
}

bool vid_exist(Heap& h, binding_list env, std::string_view name) {
  return each_e_entry(h, env, [&](term n, term) { return h.text_is(n, name); });
}

std::optional<std::string> createvar(Heap& h, term var, binding_list env) {
  if (auto name = lookup_termid(h, var, env)) return name;
  if (!h.var_counter) return std::nullopt;
  const int m = get_next_unused(h, env, *h.var_counter + 1);
  std::string name = var_name(m);
  if (!emember1(h, h.make(Form::entry_e, {h.text(name), var}), env)) return std::nullopt;
  h.var_counter = m;
  return name;
}

// ---- Structural equality ----------------------------------------------------

namespace {

struct EqItem {
  term a, b;
  bool list;
};

bool eeq_loop(Heap& h, std::vector<EqItem>& todo) {
  while (!todo.empty()) {
    const EqItem it = todo.back();
    todo.pop_back();
    term a = h.deref(it.a);
    term b = h.deref(it.b);
    if (it.list) {
      const bool a_end = h.is_unbound(a) || h.kind(a) == CellKind::nil;
      const bool b_end = h.is_unbound(b) || h.kind(b) == CellKind::nil;
      if (a_end && b_end) {
        if (h.is_unbound(a)) h.bind(a, h.nil());
        if (h.is_unbound(h.deref(b))) h.bind(b, h.nil());
        continue;
      }
      if (h.kind(a) == CellKind::pair && h.kind(b) == CellKind::pair) {
        todo.push_back({h.tail(a), h.tail(b), true});
        todo.push_back({h.head(a), h.head(b), false});
        continue;
      }
      return false;
    }
    const bool ua = h.is_unbound(a), ub = h.is_unbound(b);
    if (ua || ub) {
      if (ua && ub && a == b) continue;
      return false;
    }
    if (h.kind(a) == CellKind::form && h.kind(b) == CellKind::form && h.form(a) == h.form(b)) {
      const Form f = h.form(a);
      if ((f == Form::c || f == Form::ml || f == Form::ll) &&
          h.unify(h.field(a, 0), h.field(b, 0))) {
        if (f == Form::c) {
          todo.push_back({h.field(a, 1), h.field(b, 1), true});
        } else if (f == Form::ml) {
          todo.push_back({h.field(a, 1), h.field(b, 1), false});
        } else {
          todo.push_back({h.field(a, 2), h.field(b, 2), false});
          todo.push_back({h.field(a, 1), h.field(b, 1), false});
        }
        continue;
      }
    }
    if (!h.unify(a, b)) return false;
  }
  return true;
}

bool eeq_start(Heap& h, EqItem first) {
  const auto m = h.mark();
  std::vector<EqItem> todo{first};
  if (eeq_loop(h, todo)) return true;
  h.undo(m);
  return false;
}

}  // namespace

bool eeq(Heap& h, term a, term b) { return eeq_start(h, {a, b, false}); }
bool eeqterml(Heap& h, terml as, terml bs) { return eeq_start(h, {as, bs, true}); }

}  // namespace velmor::kb
