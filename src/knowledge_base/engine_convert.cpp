// The conversions between stored and engine terms: an engine term written
// back in stored form (unbound cells named through createvar), and a stored
// term taken up as an engine term under a binding list (its variables
// looked up or added there, declared variables giving their values,
// labelled phrases becoming f(Label, Phrase)).
#include <algorithm>
#include <atomic>
#include <cassert>

#include "knowledge_base/engine.h"
#include "knowledge_base/engine_impl.h"
#include "platform_layer/core/inline_vec.h"
#include "knowledge_base/kb_store.h"

namespace velmor::kb {

using lexicon::Part;
using lexicon::PartKind;


namespace {

using detail::need_int;
using detail::need_text;
using detail::part_kind;

// ---- Engine to stored ---------------------------------------------------------

class ToStored {
 public:
  ToStored(Engine& e, binding_list env) : e_(e), h_(e.heap()), env_(env) {}

  std::optional<sterm> term_(term t, int depth) {
    e_.check_break_now_and_then();
    e_.nesting().check(depth);
    const term d = h_.deref(t);
    switch (h_.kind(d)) {
      case CellKind::unbound: {
        auto name = createvar(h_, d, env_);
        if (!name) return std::nullopt;
        return sterm::v{std::move(*name)};
      }
      case CellKind::form: break;
      default: return std::nullopt;
    }
    const auto f = [&](int k) { return h_.field(d, k); };
    switch (h_.form(d)) {
      case Form::f: {
        if (!h_.is_unbound(f(0))) {
          Heap::Mark m = h_.mark();
          if (auto a = term_(f(0), depth + 1)) return a;
          h_.undo(m);
        }
        return sterm::v{"_"};
      }
      case Form::le: {
        auto x = term_(f(0), depth + 1);
        if (!x) return std::nullopt;
        return sterm::le{std::move(*x)};
      }
      case Form::e: {
        auto x = term_(f(0), depth + 1);
        if (!x) return std::nullopt;
        return sterm::e{std::move(*x)};
      }
      case Form::pred:
      case Form::fun:
      case Form::comm: {
        std::string name(need_text(h_, f(0), "a call's name"));
        auto args = list(f(1), depth + 1);
        if (!args) return std::nullopt;
        if (h_.form(d) == Form::pred) return sterm::pred{std::move(name), std::move(*args)};
        if (h_.form(d) == Form::fun) return sterm::fun{std::move(name), std::move(*args)};
        return sterm::comm{std::move(name), std::move(*args)};
      }
      case Form::w: {
        std::string word(need_text(h_, f(0), "a word"));
        std::string base(need_text(h_, f(1), "a word's base"));
        auto part = part_of(f(2));
        if (!part) return std::nullopt;
        const auto form_no = need_int(h_, f(3), "a word's form number");
        return sterm::w{std::move(word), std::move(base), std::move(*part), static_cast<int>(form_no)};
      }
      case Form::i:
        return sterm::i{static_cast<std::int32_t>(need_int(h_, f(0), "an integer"))};
      case Form::r: {
        const term v = h_.deref(f(0));
        if (h_.kind(v) != CellKind::real) detail::free_value("a real number");
        return sterm::r{h_.real_of(v)};
      }
      case Form::a: return sterm::a{std::string(need_text(h_, f(0), "a symbol"))};
      case Form::ch: {
        const term v = h_.deref(f(0));
        if (h_.kind(v) != CellKind::character) detail::free_value("a character");
        return sterm::ch{h_.char_of(v)};
      }
      case Form::s: return sterm::s{std::string(need_text(h_, f(0), "a text"))};
      case Form::p: {
        auto names = strings(f(0));
        return sterm::p{std::move(names)};
      }
      case Form::ll: {
        std::string conj(need_text(h_, f(0), "a conjunction"));
        auto a = term_(f(1), depth + 1);
        if (!a) return std::nullopt;
        auto b = term_(f(2), depth + 1);
        if (!b) return std::nullopt;
        return sterm::ll{std::move(conj), std::move(*a), std::move(*b)};
      }
      case Form::ml: {
        const auto n = need_int(h_, f(0), "a chain's flag");
        const term x = h_.deref(f(1));
        // An unbound chain is taken for a link whose conjunction is unbound.
        if (h_.is_unbound(x)) detail::free_value("a conjunction");
        if (!h_.is_form(x, Form::ll)) return std::nullopt;
        auto chain = term_(x, depth + 1);
        if (!chain) return std::nullopt;
        return sterm::ml{static_cast<int>(n), std::move(*chain)};
      }
      case Form::no: {
        std::string word(need_text(h_, f(0), "a negation"));
        auto x = term_(f(1), depth + 1);
        if (!x) return std::nullopt;
        return sterm::no{std::move(word), std::move(*x)};
      }
      case Form::n: return sterm::n{};
      case Form::n1: return sterm::n1{};
      case Form::col: return sterm::col{need_int(h_, f(0), "a colour")};
      case Form::c: {
        std::string tag(need_text(h_, f(0), "a tag"));
        auto args = list(f(1), depth + 1);
        if (!args) return std::nullopt;
        return sterm::c{std::move(tag), std::move(*args)};
      }
      default: return std::nullopt;  // v, sck, and the forms that are no term
    }
  }

  // An unbound end, or an unbound list, is closed with the empty list.
  std::optional<sterml> list(term t, int depth) {
    sterml out;
    term cur = h_.deref(t);
    while (true) {
      if (h_.is_unbound(cur)) {
        h_.bind(cur, h_.nil());
        return out;
      }
      if (h_.kind(cur) == CellKind::nil) return out;
      if (h_.kind(cur) != CellKind::pair) return std::nullopt;
      auto x = term_(h_.head(cur), depth);
      if (!x) return std::nullopt;
      out.push_back(std::move(*x));
      cur = h_.deref(h_.tail(cur));
    }
  }

  // The values of a list of value cells; an unbound end is closed.
  template <class Read>
  auto values(term t, Read read) {
    std::vector<decltype(read(t))> out;
    detail::each_value(h_, t, [&](term c) { out.push_back(read(c)); });
    return out;
  }
  std::vector<std::string> strings(term t) {
    return values(t, [&](term c) { return std::string(need_text(h_, c, "a name")); });
  }
  std::vector<int> ints(term t) {
    return values(t, [&](term c) { return static_cast<int>(need_int(h_, c, "a form number")); });
  }

  // unify_part: an unbound part becomes v with an empty form list.
  std::optional<Part> part_of(term t) {
    term d = h_.deref(t);
    if (h_.is_unbound(d)) {
      h_.bind(d, h_.make(Form::part_v, {h_.nil()}));
      d = h_.deref(d);
    }
    if (h_.kind(d) != CellKind::form) return std::nullopt;
    const auto k = part_kind(h_.form(d));
    if (!k) return std::nullopt;
    switch (*k) {
      case PartKind::v:
      case PartKind::n:
      case PartKind::adj:
      case PartKind::adv: return Part{*k, ints(h_.field(d, 0)), {}};
      case PartKind::art:
      case PartKind::pro: return Part{*k, {}, std::string(need_text(h_, h_.field(d, 0), "a part's text"))};
      default: return Part::simple(*k);
    }
  }

 private:
  Engine& e_;
  Heap& h_;
  binding_list env_;
};

// ---- Stored to engine -----------------------------------------------------------

}  // namespace

// The engine term ToEngine takes a stored term up as, laid out once where
// the pattern alone fixes it: its variables are holes that the cells
// ToEngine would look up fill.
struct TermImage {
  CellImage cells;
  // Each variable node, in the order ToEngine looks them up, its slot,
  // and the cell of the image its value cell fills.
  struct Hole {
    std::uint32_t node, slot, cell;
  };
  std::vector<Hole> holes;
  // Its number among all images made, and the cells of its first holes
  // (Engine::LaidGoal).
  std::uint64_t serial = 0;
  std::array<std::uint32_t, Engine::kLaidHoles> hole_cells{};
  // The deepest level below the one it is taken up at that ToEngine
  // checks, and the nodes it takes a step for.
  int depth = 0;
  std::uint32_t steps = 0;
};

// The images of one pattern's terms, each made the first time the term is
// taken up.
struct CellImages {
  struct Entry {
    std::uint32_t key = 0;  // the node, and whether it is taken up whole
    std::unique_ptr<TermImage> image;  // none when the pattern does not fix it
  };
  std::vector<Entry> entries;
};

namespace {

// The one walk that decides what cells a pattern's node becomes: it lays
// them out top down through `out`, into a cell image once (ImageOut) or
// onto the heap at each use (ToEngine). Node `s` into the unbound cell
// `into`, `depth` levels below the start; false where the node has no
// engine form or `out` declines it. `out` gives:
//   step(depth, again)     at each node, before the node is laid; `again`
//                          when the walk lays it in the frame of a node
//                          stepped before, whose stack check holds for it;
//   cells()                the CellWrites of its store;
//   text(s, at, t)         the text `t` of node `s` into cell `at`;
//   var(s, into, depth)    a variable node;
//   labelled(s, into, depth)  a labelled phrase: true or false when it
//                          has taken it up or declines it, nullopt to take
//                          it up as a plain compound.
template <class Out>
bool lay_node(Out& out, PRef s, std::uint32_t into, int depth);

// The children of `s` as a closed list into cell `into`, each laid by
// `child(c, at)`. Inline, as lay_list and the lambdas that lay a child
// are: a root's children then cost one call of lay_node each.
template <class Out, class Child>
[[gnu::always_inline]] inline bool lay_children(Out& out, PRef s, std::uint32_t into, Child&& child) {
  const std::uint32_t k = s.count();
  const std::uint32_t items = out.cells().list(into, k);
  for (std::uint32_t j = 0; j < k; ++j)
    if (!child(s.child(j), items + 2 * j)) return false;
  return true;
}

template <class Out>
[[gnu::always_inline]] inline bool lay_list(Out& out, PRef s, std::uint32_t into, int depth) {
  return lay_children(out, s, into,
                      [&](PRef c, std::uint32_t at) __attribute__((always_inline)) { return lay_node(out, c, at, depth); });
}

// The kinds of node that hold no node below them and that lay_leaf lays.
constexpr std::uint32_t kLeafKinds =
    1u << static_cast<int>(PKind::i) | 1u << static_cast<int>(PKind::r) | 1u << static_cast<int>(PKind::a) |
    1u << static_cast<int>(PKind::ch) | 1u << static_cast<int>(PKind::s) | 1u << static_cast<int>(PKind::n) |
    1u << static_cast<int>(PKind::n1) | 1u << static_cast<int>(PKind::col);
[[gnu::always_inline]] inline bool is_leaf(PKind k) { return (kLeafKinds >> static_cast<int>(k)) & 1u; }

// A node of a leaf kind (is_leaf) into cell `into`. Inline: a compound's
// children that are leaves, a list's items most often, are laid by it in
// the compound's walk rather than by a call each.
template <class Out>
[[gnu::always_inline]] inline void lay_leaf(Out& out, PRef s, std::uint32_t into) {
  auto& cells = out.cells();
  const PNode& n = s.node();
  switch (n.kind) {
    case PKind::i: cells.integer(cells.form(into, Form::i), n.v.i); return;
    case PKind::r: cells.real(cells.form(into, Form::r), n.v.r); return;
    case PKind::a: out.text(s, cells.form(into, Form::a), n.v.s); return;
    case PKind::ch: cells.character(cells.form(into, Form::ch), static_cast<char>(n.v.i)); return;
    case PKind::s: out.text(s, cells.form(into, Form::s), n.v.s); return;
    case PKind::n: cells.form(into, Form::n); return;
    case PKind::n1: cells.form(into, Form::n1); return;
    case PKind::col: cells.integer(cells.form(into, Form::col), n.v.i); return;
    default: __builtin_unreachable();
  }
}

// A part of speech (refpart) into cell `into`.
template <class Out>
bool lay_part(Out& out, PRef p, std::uint32_t into) {
  const PNode& n = p.node();
  const auto kind = static_cast<PartKind>(n.sub);
  const auto f = detail::part_form(kind);
  if (!f) return false;
  auto& cells = out.cells();
  const std::uint32_t fields = cells.form(into, *f);
  switch (kind) {
    case PartKind::v:
    case PartKind::n:
    case PartKind::adj:
    case PartKind::adv: {
      const std::uint32_t k = p.count();
      const std::uint32_t items = cells.list(fields, k);
      for (std::uint32_t j = 0; j < k; ++j) cells.integer(items + 2 * j, p.child(j).node().v.i);
      return true;
    }
    case PartKind::art:
    case PartKind::pro: out.text(p, fields, n.v.s); return true;
    default: return true;
  }
}

// The last node below each node (a compound's last argument, a link's
// rest, the term a wrapper holds) is gone on to by the loop rather than by
// a call, so that a long nested term, as a list of items is, costs no call
// a level; a node gone on to so, and a child that is a leaf, is laid in
// the frame of the node before it.
template <class Out>
bool lay_node(Out& out, PRef s, std::uint32_t into, int depth) {
  auto& cells = out.cells();
  for (bool again = false;; ++depth, again = true) {
    out.step(depth, again);
    const PNode& n = s.node();
    Form named;
    switch (n.kind) {
      case PKind::v: return out.var(s, into, depth);
      case PKind::c:
        if (n.sub & (kLabelled | kLabelled2))
          if (const std::optional<bool> taken = out.labelled(s, into, depth)) return *taken;
        named = Form::c;
        break;
      case PKind::pred: named = Form::pred; break;
      case PKind::fun: named = Form::fun; break;
      case PKind::comm: named = Form::comm; break;
      case PKind::le:
        into = cells.form(into, Form::le);
        s = s.child(0);
        continue;
      case PKind::e:
        into = cells.form(into, Form::e);
        s = s.child(0);
        continue;
      case PKind::w: {
        const std::uint32_t f = cells.form(into, Form::w);
        out.text(s, f, s.child(0).node().v.s);
        out.text(s, f + 1, s.child(1).node().v.s);
        cells.integer(f + 3, n.v.i);
        return lay_part(out, s.child(2), f + 2);
      }
      case PKind::i:
      case PKind::r:
      case PKind::a:
      case PKind::ch:
      case PKind::s:
      case PKind::n:
      case PKind::n1:
      case PKind::col: lay_leaf(out, s, into); return true;
      case PKind::p: {
        const std::uint32_t k = s.count();
        const std::uint32_t items = cells.list(cells.form(into, Form::p), k);
        for (std::uint32_t j = 0; j < k; ++j) out.text(s, items + 2 * j, s.child(j).node().v.s);
        return true;
      }
      case PKind::ll: {
        const std::uint32_t f = cells.form(into, Form::ll);
        out.text(s, f, n.v.s);
        if (!lay_node(out, s.child(0), f + 1, depth + 1)) return false;
        into = f + 2;
        s = s.child(1);
        continue;
      }
      case PKind::ml: {
        if (s.child(0).node().kind != PKind::ll) return false;
        const std::uint32_t f = cells.form(into, Form::ml);
        cells.integer(f, n.v.i);
        into = f + 1;
        s = s.child(0);
        continue;
      }
      case PKind::no: {
        const std::uint32_t f = cells.form(into, Form::no);
        out.text(s, f, n.v.s);
        into = f + 1;
        s = s.child(0);
        continue;
      }
      default: return false;  // l, sck
    }
    // A form of the node's text and the list of its children, each but the
    // last laid by a call.
    const std::uint32_t fields = cells.form(into, named);
    out.text(s, fields, n.v.s);
    const std::uint32_t k = s.count();
    const std::uint32_t items = cells.list(fields + 1, k);
    if (k == 0) return true;
    for (std::uint32_t j = 0; j + 1 < k; ++j) {
      const PRef c = s.child(j);
      if (is_leaf(c.node().kind)) {
        out.step(depth + 1, true);
        lay_leaf(out, c, items + 2 * j);
      } else if (!lay_node(out, c, items + 2 * j, depth + 1)) {
        return false;
      }
    }
    into = items + 2 * (k - 1);
    s = s.child(k - 1);
  }
}

// The walk's output into a term image: each variable a hole (the anonymous
// one a fresh cell, the image's own), the nodes and depth counted, and a
// labelled phrase, which looks its label up, declined.
class ImageOut {
 public:
  explicit ImageOut(TermImage& out) : out_(out) {}
  void step(int depth, bool) {
    ++out_.steps;
    out_.depth = std::max(out_.depth, depth);
  }
  CellImage& cells() { return out_.cells; }
  void text(PRef, std::uint32_t at, const std::string* t) { out_.cells.symbol(at, t); }
  // The cell of a named variable is a hole, which ToEngine::lay fills at
  // every laying.
  bool var(PRef s, std::uint32_t into, int) {
    if (s.node().sub != 1) {
      out_.holes.push_back({s.at, s.node().first, into});
      out_.cells.hole(into);
    }
    return true;
  }
  std::optional<bool> labelled(PRef, std::uint32_t, int) { return false; }

 private:
  TermImage& out_;
};

// The image of node `s` the first time it is asked for (image_of), kept
// among `images`. Apart from the lookup, which is made at every use.
[[gnu::noinline]] const TermImage* new_image(CellImages& images, PRef s, std::uint32_t key, bool whole) {
  auto image = std::make_unique<TermImage>();
  ImageOut out(*image);
  const PRef at{s.p, s.at, term{}};
  const std::uint32_t root = image->cells.room(1);
  if (whole ? lay_node(out, at, root, 0) : lay_list(out, at, root, 0)) {
    image->cells.close();
    static std::atomic<std::uint64_t> serials{0};
    image->serial = ++serials;
    for (std::size_t k = 0; k < image->holes.size() && k < Engine::kLaidHoles; ++k)
      image->hole_cells[k] = image->holes[k].cell;
  } else {
    image.reset();
  }
  return images.entries.emplace_back(CellImages::Entry{key, std::move(image)}).image.get();
}

// The key an image of node `s` is kept under, taken up whole or as the
// list of its children.
[[gnu::always_inline]] inline std::uint32_t image_key(PRef s, bool whole) { return s.at << 1 | (whole ? 1 : 0); }

// The entry of the image kept among `images` under `key`; nullptr while
// none is made. The first entry is read without a test of the end, as a
// pattern's images hold one from their making on (image_of).
[[gnu::always_inline]] inline const CellImages::Entry* entry_of(const CellImages& images, std::uint32_t key) {
  const CellImages::Entry* e = images.entries.data();
  const CellImages::Entry* const end = e + images.entries.size();
  do {
    if (e->key == key) return e;
  } while (++e != end);
  return nullptr;
}

// The image of node `s` of an interned pattern, taken up whole or as the
// list of its children; nullptr when the pattern does not fix it. The
// images are given to the pattern once they hold the first entry.
[[gnu::always_inline]] inline const TermImage* image_of(PRef s, bool whole) {
  std::shared_ptr<CellImages>& images = s.p->cell_images();
  const std::uint32_t key = image_key(s, whole);
  if (!images) {
    auto made = std::make_shared<CellImages>();
    const TermImage* image = new_image(*made, s, key, whole);
    images = std::move(made);
    return image;
  }
  if (const CellImages::Entry* e = entry_of(*images, key)) return e->image.get();
  return new_image(*images, s, key, whole);
}

// What lay_image gives when it lays nothing: no cell lies at that address
// (cell addresses stay below Heap's frame bit). A plain term rather than
// an optional one, which the compiler kept in memory.
constexpr term kNotLaid{~std::uint32_t{0}};
// What lay_image gives for what ToEngine's walk gives: a term, or term{}
// (no live cell) for none.
std::optional<term> given(term t) {
  if (t.at == 0) return std::nullopt;
  return t;
}
// The image laid at `at`: a cell's address, below Heap's frame bit, which
// the compiler is told so that a caller's test against kNotLaid after a
// laying is left out.
[[gnu::always_inline]] inline term laid_at(term at) {
  if (Heap::is_frame(at)) __builtin_unreachable();
  return at;
}

// The image of `s` laid with its variables looked up under `env` (or
// through `fresh`) first, as ToEngine meets them: the entries they add come
// before the laid cells, which link to them.
// Out of line, as a frame's variables, the most common, need none of it.
// `kNote` as Heap::lay has it.
template <bool kNote>
[[gnu::noinline]] term lay_looked_up(Heap& h, const TermImage& image, PRef s, binding_list env,
                                     detail::FreshEnd* fresh) {
  InlineVec<term, 8> values;
  for (const TermImage::Hole& hole : image.holes) {
    const PRef v{s.p, hole.node, s.cells};
    auto cell = fresh ? fresh->var_cell(h, v, env) : var_cell(h, v, env);
    if (!cell) return term{};
    values.push_back(*cell);
  }
  const term at = h.lay<kNote>(image.cells);
  for (std::size_t j = 0; j < values.size(); ++j) h.fill(term{at.at + image.holes[j].cell}, values[j]);
  return at;
}

// `s`, `depth` levels down (whole, or the list of its children), laid
// down from its image as ToEngine's walk would take it up, its variables
// found through `fresh` when there is one: kNotLaid when it has no image
// to lay here (nothing done then), else what the walk gives (given). A
// declared variable gives its value, and a term laid too deep for the
// nesting bound goes node by node to the level that raises it; the host
// is asked for declared values only of an image with variables, as one
// without lays the same cells either way. The first `uncounted` of the
// image's steps are not counted. `how`, the LayHow that hold:
// - kMadeOnly: it lays only an image made already, and gives kNotLaid for
//   any other before it counts or checks anything, which keeps the making
//   out of the laying;
// - kSure: it lays only an image whose laying cannot fail, one without
//   variables or in a frame, and gives kNotLaid for any other before it
//   counts or checks anything;
// - kStackLeft: the stack is left to the caller's walk, which checks it
//   where it recurses, as a laying recurses into nothing; the levels it
//   lays are still checked by the image's depth;
// - kAside: see `used` below;
// - kUndeclared: the caller knows the host has no declared values, and the
//   host is not asked;
// - kFrame: the caller knows `s.cells` is a frame, which is not asked.
// With `used`, the image laid is written there, for the caller to note
// the laying in Engine::LaidGoal; any other laying clears it there, but
// one kAside: a head's compound laid for a goal's variable, which leaves
// Heap::laid() and Engine::LaidGoal to the goal's arguments laid before
// it, so that the walks kept of those hold on.
enum LayHow : unsigned { kMadeOnly = 1, kSure = 2, kStackLeft = 4, kAside = 8, kUndeclared = 16, kFrame = 32 };
template <unsigned how = 0>
[[gnu::always_inline]] inline term lay_image(Engine& e, PRef s, binding_list env, detail::FreshEnd* fresh, int depth,
                                             bool whole, std::uint32_t uncounted,
                                             const TermImage** used = nullptr) {
  const TermImage* image;
  if constexpr ((how & kMadeOnly) != 0) {
    // Images are made only of interned patterns, and a pattern whose texts
    // move has none: one made already needs no ask.
    const std::shared_ptr<CellImages>& images = s.p->cell_images();
    if (!images) return kNotLaid;
    const CellImages::Entry* entry = entry_of(*images, image_key(s, whole));
    if (!entry) return kNotLaid;
    image = entry->image.get();
  } else {
    if (!s.p->interned()) return kNotLaid;
    image = image_of(s, whole);
  }
  const bool frame = (how & kFrame) != 0 || Heap::is_frame(s.cells);
  if (!image || depth + image->depth > facts::kMaxTermDepth) return kNotLaid;
  const bool vars = !image->holes.empty();
  if constexpr ((how & kSure) != 0) {
    if (vars && !frame) return kNotLaid;
  }
  if constexpr ((how & kUndeclared) == 0)
    if (vars && e.host().has_declared_values()) return kNotLaid;
  e.check_break_after(image->steps - uncounted);
  if constexpr ((how & kStackLeft) == 0) e.nesting().check(depth);
  if (used) {
    *used = image;
  } else if constexpr ((how & kAside) == 0) {
    e.laid_goal().image = nullptr;
  }
  Heap& h = e.heap();
  constexpr bool note = (how & kAside) == 0;
  // Of a frame known as such, an image with variables and one without are
  // laid by one copy, the loop over the holes passing over none.
  if ((how & kFrame) == 0 && !vars) return laid_at(h.lay<note>(image->cells));
  if (frame) {
    // A frame's variables are its slots, which nothing is added for:
    // the holes are filled from them once the cells are laid.
    const term at = laid_at(h.lay<note>(image->cells));
    for (const TermImage::Hole& hole : image->holes)
      h.fill(term{at.at + hole.cell}, Heap::frame_value(s.cells, hole.slot));
    return at;
  }
  return lay_looked_up<note>(h, *image, s, env, fresh);
}

// A compiled stored term taken up as an engine term under a binding list:
// laid down from its image where it has one, else by the walk onto the heap.
class ToEngine {
 public:
  // With `fresh`, the variables are found through it.
  ToEngine(Engine& e, binding_list env, detail::FreshEnd* fresh = nullptr)
      : e_(e), h_(e.heap()), cells_(e.heap()), env_(env), fresh_(fresh) {}

  [[gnu::noinline]] std::optional<term> term_(PRef s, int depth) {
    if (s.node().kind == PKind::v) {
      step(depth, false);
      return var_term(s, depth);
    }
    const term root = h_.fresh();
    if (!lay_node(*this, s, root.at, depth)) return std::nullopt;
    return root;
  }

  // The compound node `s` as the form of its tag over its arguments, made
  // so where it has no image of the whole (to_engine_compound).
  [[gnu::noinline]] std::optional<term> compound(PRef s);

  // The children of `s` as an engine list.
  [[gnu::noinline]] std::optional<term> list(PRef s, int depth) {
    const term root = h_.fresh();
    if (!lay_list(*this, s, root.at, depth)) return std::nullopt;
    return root;
  }
  // The same of a goal's or a compound's arguments, where a variable met
  // before is the most common child. A variable whose slot records its
  // cell (met before, or of a frame) and that no declaration gives a value
  // is that cell, read without a step of its own: it neither nests nor
  // recurses (the term bound is still kept).
  [[gnu::noinline]] std::optional<term> args(PRef s, int depth) {
    const term root = h_.fresh();
    const auto item = [&](PRef c, std::uint32_t at) {
      const PNode& n = c.node();
      if (n.kind == PKind::v && n.sub != 1 && depth <= facts::kMaxTermDepth && !declared())
        if (const auto cell = recorded_cell(h_, c)) {
          h_.fill(term{at}, *cell);
          return true;
        }
      return lay_node(*this, c, at, depth);
    };
    if (!lay_children(*this, s, root.at, item)) return std::nullopt;
    return root;
  }

  // The walk's output (lay_node) onto the heap. A step again in a frame
  // checked before needs no stack check: the stack is as deep as then.
  void step(int depth, bool again) {
    e_.check_break_now_and_then();
    if (again)
      detail::check_depth(depth);
    else
      e_.nesting().check(depth);
  }
  HeapWrites& cells() { return cells_; }
  // Inline, the look-up apart: the text of nearly every node laid is the
  // table's.
  [[gnu::always_inline]] void text(PRef s, std::uint32_t at, const std::string* t) {
    // A text of the store's table, of an interned pattern or of one
    // compiled against the table, is that text; any other is looked up.
    if (s.p->interned() || s.p->table_text(t))
      cells_.symbol(at, t);
    else
      looked_up_text(s, at, t);
  }
  bool var(PRef s, std::uint32_t into, int depth) {
    const auto cell = var_term(s, depth);
    if (!cell) return false;
    h_.fill(term{into}, *cell);
    return true;
  }
  // A labelled phrase: the phrase first, then its label's variable.
  std::optional<bool> labelled(PRef s, std::uint32_t into, int depth) {
    const PNode& n = s.node();
    std::optional<term> f;
    if (n.sub & kLabelled2) f = labelled(s, s.child(1), depth);
    if (!f && (n.sub & kLabelled)) f = labelled(s, s.child(s.count()), depth);
    if (!f) return std::nullopt;
    h_.fill(term{into}, *f);
    return true;
  }

 private:
  // The cell of the variable node `s`: the anonymous variable a fresh
  // one, a declared variable its value.
  std::optional<term> var_term(PRef s, int depth) {
    const PNode& n = s.node();
    if (n.sub == 1) return h_.fresh();
    if (declared()) {
      if (auto value = e_.host().declared_value(*n.v.s)) {
        Pattern declared;
        const std::uint32_t at = declared.add(*value);
        return term_(PRef{&declared, at, h_.fresh_block(declared.slot_count())}, depth + 1);
      }
    }
    return fresh_ ? fresh_->var_cell(h_, s, env_) : var_cell(h_, s, env_);
  }

  term text(PRef s, const std::string* v) { return e_.text_cell(*s.p, v); }
  [[gnu::noinline]] void looked_up_text(PRef s, std::uint32_t at, const std::string* t) {
    h_.fill(term{at}, e_.text_cell(*s.p, t));
  }

  std::optional<term> labelled(PRef s, PRef phrase_node, int depth) {
    // A label's entry may share a variable's name, and a phrase that fails
    // is undone and taken up another way.
    if (fresh_) fresh_->forget();
    detail::Attempt attempt(h_);
    auto phrase = term_(phrase_node, depth + 1);
    if (!phrase) {
      attempt.result(false);
      return std::nullopt;
    }
    const term label = h_.fresh();
    if (!emember1(h_, h_.make(Form::entry_e, {text(s, s.child(0).node().v.s), label}), env_)) {
      attempt.result(false);
      return std::nullopt;
    }
    attempt.result(true);
    return h_.make(Form::f, {label, *phrase});
  }

  Engine& e_;
  Heap& h_;
  HeapWrites cells_;
  binding_list env_;
  detail::FreshEnd* fresh_;
  // Whether the host declares values: asked at the first variable and
  // kept, as nothing a conversion does declares one.
  bool declared() {
    if (declared_ == Declared::unasked)
      declared_ = e_.host().has_declared_values() ? Declared::yes : Declared::no;
    return declared_ == Declared::yes;
  }
  enum class Declared : std::uint8_t { unasked, no, yes };
  Declared declared_ = Declared::unasked;
};

// Where a conversion starts: a term, the list of a node's children, a
// goal's or a compound's arguments, or a compound over its arguments.
enum class Start : std::uint8_t { term, list, args, compound };

// The walk of a conversion that starts at `s` and has no image to lay
// there: out of line, so that laying the image, nearly every conversion,
// keeps no walk on the stack.
[[gnu::noinline]] std::optional<term> walked(Engine& e, PRef s, binding_list env, detail::FreshEnd* fresh, int depth,
                                             Start start) {
  ToEngine walk(e, env, fresh);
  switch (start) {
    case Start::term: return walk.term_(s, depth);
    case Start::list: return walk.list(s, depth);
    case Start::args: return walk.args(s, depth);
    case Start::compound: break;
  }
  return walk.compound(s);
}

// A conversion that starts at `s`, `depth` levels down, its variables found
// through `fresh` when there is one: laid down from its image when it has
// one, else walked. A compound over its arguments is laid whole from its
// image (the form counted as no step, as make() would add it), in one
// piece rather than its arguments and then the form. A variable is never
// laid.
[[gnu::always_inline]] inline std::optional<term> taken_up(Engine& e, PRef s, binding_list env,
                                                           detail::FreshEnd* fresh, int depth, Start start) {
  if (start != Start::term || s.node().kind != PKind::v) {
    const bool compound = start == Start::compound;
    const term laid =
        lay_image(e, s, env, fresh, compound ? -1 : depth, compound || start == Start::term, compound ? 1 : 0);
    if (laid != kNotLaid) return given(laid);
  }
  return walked(e, s, env, fresh, depth, start);
}

std::optional<term> ToEngine::compound(PRef s) {
  const auto items = taken_up(e_, s, env_, fresh_, 0, Start::args);
  if (!items) return std::nullopt;
  return h_.make(Form::c, {e_.text_cell(*s.p, s.node().v.s), *items});
}

// Whether `s` comes back from ToEngine and ToStored as Pattern::to_sterm
// gives it: no variable (whose value or name depends on the bindings), no
// labelled phrase (which looks its label up), nothing ToEngine has no form
// for, and no deeper than the nesting check allows. With `Vars`, a named
// variable outside expressions is let through: its value is written where
// it stands (read_off_pattern).
template <bool Vars = false>
bool same_when_stored(PRef s, int depth) {
  if (depth > facts::kMaxTermDepth) return false;
  const PNode& n = s.node();
  const auto all = [&](int below) {
    const std::uint32_t k = s.count();
    for (std::uint32_t j = 0; j < k; ++j)
      if (!same_when_stored<Vars>(s.child(j), below)) return false;
    return true;
  };
  switch (n.kind) {
    case PKind::v: return Vars && n.sub != 1;
    case PKind::c: return (n.sub & (kLabelled | kLabelled2)) == 0 && all(depth + 1);
    case PKind::le:
    case PKind::e: return same_when_stored(s.child(0), depth + 1);
    case PKind::no: return same_when_stored<Vars>(s.child(0), depth + 1);
    case PKind::pred:
    case PKind::fun:
    case PKind::comm: return all(depth + 1);
    case PKind::ll:
      return same_when_stored<Vars>(s.child(0), depth + 1) && same_when_stored<Vars>(s.child(1), depth + 1);
    case PKind::ml:
      return s.child(0).node().kind == PKind::ll && same_when_stored<Vars>(s.child(0), depth + 1);
    case PKind::w: {
      // The engine form keeps a part's form numbers or its text, as its
      // kind has, and nothing else.
      const PRef part = s.child(2);
      const auto kind = static_cast<PartKind>(part.node().sub);
      if (!detail::part_form(kind)) return false;
      const bool forms = kind == PartKind::v || kind == PartKind::n || kind == PartKind::adj || kind == PartKind::adv;
      return forms || part.count() == 0;
    }
    case PKind::i:
    case PKind::r:
    case PKind::a:
    case PKind::ch:
    case PKind::s:
    case PKind::p:
    case PKind::n:
    case PKind::n1:
    case PKind::col: return true;
    default: return false;  // l, sck, and the nodes inside w and p
  }
}

// What a walk over a pattern's node for stored_args found: its stored form
// can be read off the pattern (read_off), cannot (taken_up: it is to be
// taken up as an engine term and written back), or a variable's cell could
// not be had.
enum class Reading { read_off, taken_up, no_cell };

// Whether the stored form of `s` taken up under bindings can be read off
// the pattern (stored_args): variables, and calls, compounds without
// labelled phrases, chains and negations around parts that come back as the
// pattern holds them.
// Each variable node is given to `var`, in the order ToEngine meets them,
// until one of them reads otherwise than read_off.
template <class Var>
Reading read_off_pattern(PRef s, int depth, Var&& var);

// The children of `s` through read_off_pattern at level `depth`, until one
// reads otherwise than read_off.
template <class Var>
Reading read_off_children(PRef s, int depth, Var&& var) {
  const std::uint32_t k = s.count();
  for (std::uint32_t j = 0; j < k; ++j)
    if (const Reading r = read_off_pattern(s.child(j), depth, var); r != Reading::read_off) return r;
  return Reading::read_off;
}

template <class Var>
Reading read_off_pattern(PRef s, int depth, Var&& var) {
  if (depth > facts::kMaxTermDepth) return Reading::taken_up;
  const PNode& n = s.node();
  const auto children = [&] { return read_off_children(s, depth + 1, var); };
  switch (n.kind) {
    case PKind::v: return var(s);
    case PKind::c: return n.sub & (kLabelled | kLabelled2) ? Reading::taken_up : children();
    // A chain of anything but a link has no engine form.
    case PKind::ml: return s.child(0).node().kind == PKind::ll ? children() : Reading::taken_up;
    case PKind::ll:
    case PKind::no:
    case PKind::pred:
    case PKind::fun:
    case PKind::comm: return children();
    default: return same_when_stored(s, depth) ? Reading::read_off : Reading::taken_up;
  }
}

// The stored form of a pattern's node under a binding list, as ToStored
// writes the engine term ToEngine makes of it, without making that term:
// first every variable's cell, in the order ToEngine looks them up (which
// may add entries to the list), then the stored form, each variable's
// value written back where it stands.
class PatternToStored {
 public:
  PatternToStored(Engine& e, binding_list env) : host_(e.host()), h_(e.heap()), env_(env), to_stored_(e, env) {}

  // The cells of the variables of the arguments of `s`, looked up in
  // ToEngine's order, and whether the arguments can be read off at all: a
  // declared variable, which ToEngine gives its declared value, is taken
  // up. A walk that finds them taken up may have added entries to the list.
  Reading cells_of(PRef s) {
    const bool declared = host_.has_declared_values();
    const auto cell = [&](PRef v) {
      if (v.node().sub == 1) {
        cells_.push_back(h_.fresh());
        return Reading::read_off;
      }
      if (declared && host_.declared_value(*v.node().v.s)) return Reading::taken_up;
      auto c = var_cell(h_, v, env_);
      if (!c) return Reading::no_cell;
      cells_.push_back(*c);
      return Reading::read_off;
    };
    return read_off_children(s, 0, cell);
  }

  // Instead of cells_of: every variable's cell is the one its slot
  // records, read where it is written.
  void cells_from_slots() { from_slots_ = true; }

  // The stored arguments of `s` into `out`, its cells found (cells_of);
  // false, `out` empty, when one of them fails.
  bool args(PRef s, std::optional<sterml>& out) {
    out.emplace();
    if (put_children(s, 0, *out)) return true;
    out.reset();
    return false;
  }

  // The stored form of `s` itself at the end of `out`, the cells of its
  // children found (cells_of).
  bool put(PRef s, int depth, sterml& out) {
    const PNode& n = s.node();
    if (n.kind == PKind::v) {
      const term cell = from_slots_ ? *h_.slot_value(s.cells, n.first) : cells_[next_++];
      // An integer, the value met most, is written in its place at once.
      if (const Heap::Look d = h_.look(cell); d.is_form(Form::i)) {
        if (const Heap::Look v = h_.look(d.field(0)); v.kind == CellKind::integer) {
          out.emplace_back(sterm::i{static_cast<std::int32_t>(h_.int_of(v.at))});
          return true;
        }
      }
      auto t = to_stored_.term_(cell, depth);
      if (!t) return false;
      out.push_back(std::move(*t));
      return true;
    }
    if (!is_compound(n.kind)) {
      out.push_back(s.p->to_sterm(s.at));
      return true;
    }
    // A compound's or a call's arguments are put in their place inside it,
    // with no list of their own made and let go; the form is made in its
    // place too, its text written into it, rather than made and moved.
    const auto with_args = [&]<class Alt>(std::string Alt::*text) {
      Alt& put_in = out.emplace_back().alt.template emplace<Alt>();
      put_in.*text = *n.v.s;
      return put_children(s, depth + 1, put_in.args);
    };
    switch (n.kind) {
      case PKind::c: return with_args(&sterm::c::tag);
      case PKind::pred: return with_args(&sterm::pred::name);
      case PKind::fun: return with_args(&sterm::fun::name);
      case PKind::comm: return with_args(&sterm::comm::name);
      default: break;
    }
    sterml items;
    if (!put_children(s, depth + 1, items)) return false;
    switch (n.kind) {
      case PKind::ml: out.emplace_back(sterm::ml{static_cast<int>(n.v.i), std::move(items[0])}); break;
      case PKind::ll: out.emplace_back(sterm::ll{*n.v.s, std::move(items[0]), std::move(items[1])}); break;
      default: out.emplace_back(sterm::no{*n.v.s, std::move(items[0])}); break;
    }
    return true;
  }

 private:
  // The nodes whose children are read off one by one (read_off_pattern).
  static bool is_compound(PKind k) {
    return k == PKind::c || k == PKind::pred || k == PKind::fun || k == PKind::comm || k == PKind::ml ||
           k == PKind::ll || k == PKind::no;
  }

  // The stored forms of the children of `s`, each made in its place at the
  // end of `out`, without a term of its own moved there.
  bool put_children(PRef s, int depth, sterml& out) {
    const std::uint32_t k = s.count();
    out.reserve(k);
    for (std::uint32_t j = 0; j < k; ++j)
      if (!put(s.child(j), depth, out)) return false;
    return true;
  }

  EngineHost& host_;
  Heap& h_;
  binding_list env_;
  ToStored to_stored_;
  InlineVec<term, 8> cells_;
  std::size_t next_ = 0;
  bool from_slots_ = false;
};

// Whether `list` is a closed list of at most 64 values of `kind`.
[[gnu::always_inline]] inline bool closed_values(const Heap& h, term list, CellKind kind) {
  Heap::Look cur = h.look(list);
  for (int n = 0; cur.kind == CellKind::pair; ++n) {
    if (n == 64 || h.look(cur.head()).kind != kind) return false;
    cur = h.look(cur.tail());
  }
  return cur.kind == CellKind::nil;
}

// Whether the form cell `d` writes purely (writes_pure) when its form holds
// no term below it (a word, a number, a name, ...); false for the other
// forms, which writes_pure walks.
[[gnu::always_inline]] inline bool leaf_pure(const Heap& h, const Heap::Look& d) {
  const auto kind_of = [&](term x) { return h.look(x).kind; };
  const auto is = [&](int k, CellKind kind) { return kind_of(d.field(k)) == kind; };
  switch (d.form()) {
    case Form::w: {
      if (!is(0, CellKind::text) || !is(1, CellKind::text) || !is(3, CellKind::integer)) return false;
      const Heap::Look part = h.look(d.field(2));
      if (part.kind != CellKind::form) return false;
      switch (part.form()) {
        case Form::part_v:
        case Form::part_n:
        case Form::part_adj:
        case Form::part_adv: return closed_values(h, part.field(0), CellKind::integer);
        case Form::part_art:
        case Form::part_pro: return kind_of(part.field(0)) == CellKind::text;
        case Form::part_pre:
        case Form::part_c:
        case Form::part_unknown: return true;
        default: return false;
      }
    }
    case Form::i:
    case Form::col: return is(0, CellKind::integer);
    case Form::r: return is(0, CellKind::real);
    case Form::a:
    case Form::s: return is(0, CellKind::text);
    case Form::ch: return is(0, CellKind::character);
    case Form::p: return closed_values(h, d.field(0), CellKind::text);
    case Form::n:
    case Form::n1: return true;
    default: return false;  // f, v, sck, the forms that are no term, and those walked
  }
}

// Whether the form `f` holds terms below it, which writes_pure walks.
bool holds_terms(Form f) {
  switch (f) {
    case Form::le:
    case Form::e:
    case Form::pred:
    case Form::fun:
    case Form::comm:
    case Form::c:
    case Form::ll:
    case Form::ml:
    case Form::no: return true;
    default: return false;
  }
}

bool walk_pure(const Heap& h, term t, int depth);

// Whether ToStored writes the engine term `t` without binding or naming
// anything and without an error: a bound term of forms that have a stored
// form, its lists closed, its parts and values bound, no labelled phrase,
// and no deeper than `depth` more levels. A term that holds no term (a
// number, a name) is read where it is asked; the others are walked.
[[gnu::always_inline]] inline bool writes_pure(const Heap& h, term t, int depth) {
  const Heap::Look d = h.look(t);
  if (d.kind != CellKind::form) return false;
  if (!holds_terms(d.form())) return depth > 0 && leaf_pure(h, d);
  return walk_pure(h, t, depth);
}

// writes_pure of a term walked.
// The last term below each node (a list's last item, a link's rest, the
// term a wrapper holds) is gone on to by the loop rather than by a call,
// so that a long nested term, as a list of lists is, costs no call a level.
bool walk_pure(const Heap& h, term t, int depth) {
  // Whether `list` is a closed list of at most 64 items, each but the last
  // passing `item`; the last one's cell into `last`, none for the empty
  // list.
  const auto closed = [&](term list, auto&& item, std::optional<term>& last) {
    Heap::Look cur = h.look(list);
    for (int n = 0; cur.kind == CellKind::pair; ++n) {
      if (n == 64) return false;
      const Heap::Look rest = h.look(cur.tail());
      if (rest.kind == CellKind::nil) {
        last = cur.head();
        return true;
      }
      if (!item(cur.head())) return false;
      cur = rest;
    }
    return cur.kind == CellKind::nil;
  };
  const auto kind_of = [&](term x) { return h.look(x).kind; };
  for (; depth > 0; --depth) {
    const Heap::Look d = h.look(t);
    if (d.kind != CellKind::form) return false;
    const auto is = [&](int k, CellKind kind) { return kind_of(d.field(k)) == kind; };
    switch (d.form()) {
      case Form::le:
      case Form::e: t = d.field(0); continue;
      case Form::pred:
      case Form::fun:
      case Form::comm:
      case Form::c: {
        std::optional<term> last;
        const int below = depth - 1;
        if (!is(0, CellKind::text) ||
            !closed(d.field(1), [&](term x) { return writes_pure(h, x, below); }, last))
          return false;
        if (!last) return true;
        t = *last;
        continue;
      }
      case Form::ll:
        if (!is(0, CellKind::text) || !writes_pure(h, d.field(1), depth - 1)) return false;
        t = d.field(2);
        continue;
      case Form::ml:
        if (!is(0, CellKind::integer) || !h.is_form(d.field(1), Form::ll)) return false;
        t = d.field(1);
        continue;
      case Form::no:
        if (!is(0, CellKind::text)) return false;
        t = d.field(1);
        continue;
      default: return leaf_pure(h, d);
    }
  }
  return false;
}

}  // namespace

bool detail::stored_args_later(Engine& e, PRef s) {
  // PatternToStored reads the head without binding or naming anything when
  // it can read it off the pattern (kArgsReadOff, decided when it was
  // compiled) and every variable was met before (its slot holds its cell)
  // and is written purely. The head's variables are the pattern's first
  // slots, in the order a walk meets them.
  if (!(s.node().sub & kArgsReadOff) || s.at != 0 || e.host().has_declared_values()) return false;
  // Deeper values are written at once, where the nesting bound applies.
  constexpr int kDepth = 32;
  const Heap& h = e.heap();
  const std::uint32_t k = s.p->root_slots();
  if (k > 0 && s.cells.at == 0) return false;
  for (std::uint32_t j = 0; j < k; ++j) {
    const auto cell = h.slot_value(s.cells, j);
    if (!cell || !writes_pure(h, *cell, kDepth)) return false;
  }
  return true;
}

sterm detail::stored_now(Engine& e, PRef s, binding_list env) {
  if (s.node().kind == PKind::v) {
    const auto cell = var_cell(e.heap(), s, env);
    auto out = cell ? e.to_stored(*cell, env) : std::nullopt;
    assert(out && "a value written later failed to write");
    return out ? std::move(*out) : sterm::n{};
  }
  PatternToStored w(e, env);
  sterml one;
  const bool read_off = w.cells_of(s) == Reading::read_off && w.put(s, 0, one);
  assert(read_off && "a node written later failed to write");
  return read_off ? std::move(one.front()) : sterm::n{};
}

lexicon::Part detail::stored_part(Engine& e, term part, binding_list env) {
  auto out = ToStored(e, env).part_of(part);
  assert(out && "a part written later failed to write");
  return out ? std::move(*out) : Part::simple(PartKind::unknown);
}

sterml detail::stored_args_now(Engine& e, PRef s, binding_list env) {
  PatternToStored w(e, env);
  std::optional<sterml> out;
  const bool read_off = w.cells_of(s) == Reading::read_off && w.args(s, out);
  // stored_args_later admitted the head only when this cannot fail.
  assert(read_off && "a head written later failed to write");
  return read_off ? std::move(*out) : sterml{};
}

namespace {

// Whether `s` is a head whose arguments are read off its pattern
// (kArgsReadOff) and whose variables' slots all record their cells.
bool recorded_read_off(const Heap& h, PRef s) {
  if (!(s.node().sub & kArgsReadOff) || s.at != 0) return false;
  const std::uint32_t k = s.p->root_slots();
  if (k == 0 || Heap::is_frame(s.cells)) return true;
  if (s.cells.at == 0) return false;
  for (std::uint32_t j = 0; j < k; ++j)
    if (!h.slot_value(s.cells, j)) return false;
  return true;
}

}  // namespace

// One result throughout, returned where it stands.
std::optional<sterml> Engine::stored_args(PRef s, binding_list env) {
  std::optional<sterml> out;
  {
    detail::Attempt attempt(heap_);
    PatternToStored w(*this, env);
    // A head read off its pattern (kArgsReadOff: no anonymous variable,
    // no labelled phrase) whose variables' slots all record their cells,
    // with none declared: finding the cells would add nothing and read each
    // off, so each is read from its slot as it is written.
    if (recorded_read_off(heap_, s) && !host_.has_declared_values()) {
      w.cells_from_slots();
      attempt.result(w.args(s, out));
      return out;
    }
    switch (w.cells_of(s)) {
      case Reading::read_off: attempt.result(w.args(s, out)); return out;
      case Reading::no_cell: attempt.result(false); return out;
      // Taken up from the start, with the entries the walk added undone.
      case Reading::taken_up: attempt.result(false); break;
    }
  }
  if (const auto inst = to_engine_args(s, env)) out = to_stored(*inst, env, true);
  return out;
}

bool args_read_off(const Pattern& p, std::uint32_t at) {
  const PRef s{&p, at, term{}};
  const std::uint32_t k = s.count();
  for (std::uint32_t j = 0; j < k; ++j)
    if (!same_when_stored<true>(s.child(j), 0)) return false;
  return true;
}

std::optional<sterm> Engine::to_stored(term t, binding_list env) {
  detail::Attempt attempt(heap_);
  auto out = ToStored(*this, env).term_(t, 0);
  attempt.result(out.has_value());
  return out;
}

std::optional<sterml> Engine::to_stored(terml ts, binding_list env, bool) {
  detail::Attempt attempt(heap_);
  auto out = ToStored(*this, env).list(ts, 0);
  attempt.result(out.has_value());
  return out;
}

term Engine::looked_up_text_cell(const std::string& t) {
  if (const std::string* s = kb_.clauses().symbols().find(t)) return heap_.symbol(s);
  return heap_.text(t);
}

std::optional<term> Engine::to_engine(PRef s, binding_list env) {
  detail::Attempt attempt(heap_);
  auto out = taken_up(*this, s, env, nullptr, 0, Start::term);
  attempt.result(out.has_value());
  return out;
}

std::optional<terml> Engine::to_engine_args(PRef s, binding_list env) {
  // A laying that cannot fail, a body goal's in a frame most often, needs
  // no mark to undo to, and leaves the stack to the walks that recurse, as
  // it recurses into nothing.
  // Noted for the head walks, which meet the same cells at every laying
  // of the image but for those its variables fill.
  const TermImage* image = nullptr;
  if (const term laid = lay_image<kSure | kStackLeft>(*this, s, env, nullptr, 0, false, 0, &image);
      laid != kNotLaid) {
    laid_goal_.image = &image->cells;
    laid_goal_.serial = image->serial;
    laid_goal_.at = laid.at;
    laid_goal_.trail = heap_.trail_height();
    laid_goal_.holes = static_cast<std::uint32_t>(image->holes.size());
    laid_goal_.hole_cells = image->hole_cells;
    return laid;
  }
  detail::Attempt attempt(heap_);
  auto out = taken_up(*this, s, env, nullptr, 0, Start::list);
  attempt.result(out.has_value());
  return out;
}

namespace {

[[gnu::noinline]] std::optional<term> compound_taken_up(Engine& e, PRef s, binding_list env,
                                                        detail::FreshEnd& fresh) {
  return taken_up(e, s, env, &fresh, 0, Start::compound);
}

}  // namespace

// Nearly always a compound whose image is made: laid first as that alone,
// which keeps less in hand than a laying that may make it, else taken up
// the whole way. As taken_up lays a compound: one level up, its form no
// step.
std::optional<term> detail::to_engine_compound(Engine& e, PRef s, binding_list env, FreshEnd& fresh) {
  const term laid = lay_image<kMadeOnly | kAside>(e, s, env, &fresh, -1, true, 1);
  if (laid != kNotLaid) return given(laid);
  return compound_taken_up(e, s, env, fresh);
}

// Of a frame only, so that the laying needs neither list nor fresh end
// and keeps less in hand: its holes are the frame's slots. The stack is
// left to its caller's walk; every step is counted, the form's too.
term detail::lay_frame_compound(Engine& e, PRef s) {
  assert(Heap::is_frame(s.cells) && !e.host().has_declared_values());
  const term laid =
      lay_image<kMadeOnly | kSure | kStackLeft | kAside | kUndeclared | kFrame>(e, s, term{}, nullptr, -1, true, 0);
  return laid != kNotLaid ? laid : term{};
}

std::optional<term> detail::to_engine(Engine& e, PRef s, binding_list env, int depth) {
  return taken_up(e, s, env, nullptr, depth, Start::term);
}

std::optional<terml> Engine::to_engine_call_args(PRef call, binding_list env) {
  detail::Attempt attempt(heap_);
  // At the depth its arguments have inside the goal: the goal's list, the
  // call, its arguments.
  auto out = taken_up(*this, call, env, nullptr, 1, Start::args);
  attempt.result(out.has_value());
  return out;
}

std::optional<term> Engine::to_engine(const sterm& s, binding_list env) {
  Pattern p;
  const std::uint32_t at = p.add(s);
  return to_engine(PRef{&p, at, heap_.fresh_block(p.slot_count())}, env);
}

std::optional<terml> Engine::to_engine(const sterml& ss, binding_list env) {
  Pattern p;
  const std::uint32_t at = p.add("", ss);
  return to_engine_args(PRef{&p, at, heap_.fresh_block(p.slot_count())}, env);
}

std::string Engine::to_text(term t) {
  const auto m = heap_.mark();
  const auto counter = heap_.var_counter;
  heap_.var_counter = 0;
  std::string text = "?";
  try {
    if (auto s = to_stored(t, heap_.fresh())) text = grammar::to_text(*s);
  } catch (const core::RuntimeError&) {
    text = "?";
  }
  heap_.var_counter = counter;
  heap_.undo(m);
  return text;
}

}  // namespace velmor::kb
