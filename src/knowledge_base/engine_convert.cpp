// The conversions between stored and engine terms: an engine term written
// back in stored form (unbound cells named through createvar), and a stored
// term taken up as an engine term under a binding list (its variables
// looked up or added there, declared variables giving their values,
// labelled phrases becoming f(Label, Phrase)).
#include <algorithm>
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
  // Each variable node, in the order ToEngine looks them up, and the cell
  // of the image its value cell fills.
  struct Hole {
    std::uint32_t node, cell;
  };
  std::vector<Hole> holes;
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

// Lays out the image of the nodes of one pattern as ToEngine::term_ takes
// them up, node by node in the same order. False where the term is not
// fixed by the pattern (a labelled phrase, which looks its label up) or
// ToEngine makes none of it.
class ImageMaker {
 public:
  ImageMaker(const Pattern& p, TermImage& out) : p_(p), out_(out), cells_(out.cells) {}

  // Node `at` into cell `into`, `depth` levels below the start.
  bool term_(std::uint32_t at, std::uint32_t into, int depth) {
    ++out_.steps;
    out_.depth = std::max(out_.depth, depth);
    const PNode& n = p_.node(at);
    switch (n.kind) {
      case PKind::v:
        // The anonymous variable is a fresh cell, the image's own.
        if (n.sub != 1) out_.holes.push_back({at, into});
        return true;
      case PKind::c:
        if (n.sub & (kLabelled | kLabelled2)) return false;
        return named(Form::c, at, into, depth);
      case PKind::le: return wrap(Form::le, at, into, depth);
      case PKind::e: return wrap(Form::e, at, into, depth);
      case PKind::pred: return named(Form::pred, at, into, depth);
      case PKind::fun: return named(Form::fun, at, into, depth);
      case PKind::comm: return named(Form::comm, at, into, depth);
      case PKind::w: {
        const std::uint32_t f = cells_.form(into, Form::w);
        cells_.symbol(f, p_.node(child(at, 0)).v.s);
        cells_.symbol(f + 1, p_.node(child(at, 1)).v.s);
        cells_.integer(f + 3, n.v.i);
        return part(child(at, 2), f + 2);
      }
      case PKind::i: cells_.integer(cells_.form(into, Form::i), n.v.i); return true;
      case PKind::r: cells_.real(cells_.form(into, Form::r), n.v.r); return true;
      case PKind::a: cells_.symbol(cells_.form(into, Form::a), n.v.s); return true;
      case PKind::ch: cells_.character(cells_.form(into, Form::ch), static_cast<char>(n.v.i)); return true;
      case PKind::s: cells_.symbol(cells_.form(into, Form::s), n.v.s); return true;
      case PKind::p: {
        const std::uint32_t k = p_.count(n);
        const std::uint32_t items = cells_.list(cells_.form(into, Form::p), k);
        for (std::uint32_t j = 0; j < k; ++j) cells_.symbol(items + 2 * j, p_.node(child(at, j)).v.s);
        return true;
      }
      case PKind::ll: {
        const std::uint32_t f = cells_.form(into, Form::ll);
        cells_.symbol(f, n.v.s);
        return term_(child(at, 0), f + 1, depth + 1) && term_(child(at, 1), f + 2, depth + 1);
      }
      case PKind::ml: {
        if (p_.node(child(at, 0)).kind != PKind::ll) return false;
        const std::uint32_t f = cells_.form(into, Form::ml);
        cells_.integer(f, n.v.i);
        return term_(child(at, 0), f + 1, depth + 1);
      }
      case PKind::no: {
        const std::uint32_t f = cells_.form(into, Form::no);
        cells_.symbol(f, n.v.s);
        return term_(child(at, 0), f + 1, depth + 1);
      }
      case PKind::n: cells_.form(into, Form::n); return true;
      case PKind::n1: cells_.form(into, Form::n1); return true;
      case PKind::col: cells_.integer(cells_.form(into, Form::col), n.v.i); return true;
      default: return false;  // l, sck
    }
  }

  // The children of node `at` as a list into cell `into`, each `depth`
  // levels below the start.
  bool list(std::uint32_t at, std::uint32_t into, int depth) {
    const std::uint32_t k = p_.count(p_.node(at));
    const std::uint32_t items = cells_.list(into, k);
    for (std::uint32_t j = 0; j < k; ++j)
      if (!term_(child(at, j), items + 2 * j, depth)) return false;
    return true;
  }

 private:
  std::uint32_t child(std::uint32_t at, std::uint32_t k) const { return p_.child(p_.node(at), k); }

  // A form of a name and the list of the node's children.
  bool named(Form f, std::uint32_t at, std::uint32_t into, int depth) {
    const std::uint32_t fields = cells_.form(into, f);
    cells_.symbol(fields, p_.node(at).v.s);
    return list(at, fields + 1, depth + 1);
  }
  bool wrap(Form f, std::uint32_t at, std::uint32_t into, int depth) {
    return term_(child(at, 0), cells_.form(into, f), depth + 1);
  }
  bool part(std::uint32_t at, std::uint32_t into) {
    const PNode& n = p_.node(at);
    const auto kind = static_cast<PartKind>(n.sub);
    const auto f = detail::part_form(kind);
    if (!f) return false;
    const std::uint32_t fields = cells_.form(into, *f);
    switch (kind) {
      case PartKind::v:
      case PartKind::n:
      case PartKind::adj:
      case PartKind::adv: {
        const std::uint32_t k = p_.count(n);
        const std::uint32_t items = cells_.list(fields, k);
        for (std::uint32_t j = 0; j < k; ++j) cells_.integer(items + 2 * j, p_.node(child(at, j)).v.i);
        return true;
      }
      case PartKind::art:
      case PartKind::pro: cells_.symbol(fields, n.v.s); return true;
      default: return true;
    }
  }

  const Pattern& p_;
  TermImage& out_;
  CellImage& cells_;
};

// The image of node `s` of an interned pattern, taken up whole or as the
// list of its children; nullptr when the pattern does not fix it.
const TermImage* image_of(PRef s, bool whole) {
  std::shared_ptr<CellImages>& images = s.p->cell_images();
  if (!images) images = std::make_shared<CellImages>();
  const std::uint32_t key = s.at << 1 | (whole ? 1 : 0);
  for (const CellImages::Entry& e : images->entries)
    if (e.key == key) return e.image.get();
  auto image = std::make_unique<TermImage>();
  ImageMaker make(*s.p, *image);
  const std::uint32_t root = image->cells.room(1);
  if (whole ? make.term_(s.at, root, 0) : make.list(s.at, root, 0))
    image->cells.close();
  else
    image.reset();
  return images->entries.emplace_back(CellImages::Entry{key, std::move(image)}).image.get();
}

// A compiled stored term taken up as an engine term under a binding list.
class ToEngine {
 public:
  // With `fresh`, the variables are found through it.
  ToEngine(Engine& e, binding_list env, detail::FreshEnd* fresh = nullptr)
      : e_(e), h_(e.heap()), env_(env), fresh_(fresh) {}

  std::optional<term> term_(PRef s, int depth) {
    e_.check_break_now_and_then();
    e_.nesting().check(depth);
    const PNode& n = s.node();
    switch (n.kind) {
      case PKind::v: {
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
      case PKind::c: {
        // A labelled phrase: the phrase first, then its label's variable.
        if (n.sub & kLabelled2)
          if (auto f = labelled(s, s.child(1), depth)) return f;
        if (n.sub & kLabelled)
          if (auto f = labelled(s, s.child(s.count()), depth)) return f;
        auto args = list(s, depth + 1);
        if (!args) return std::nullopt;
        return h_.make(Form::c, {text(s, n.v.s), *args});
      }
      case PKind::le: return wrap(Form::le, s, depth);
      case PKind::e: return wrap(Form::e, s, depth);
      case PKind::pred: return call(Form::pred, s, depth);
      case PKind::fun: return call(Form::fun, s, depth);
      case PKind::comm: return call(Form::comm, s, depth);
      case PKind::w: {
        auto part = part_of(s.child(2));
        if (!part) return std::nullopt;
        return h_.make(Form::w, {text(s, s.child(0).node().v.s), text(s, s.child(1).node().v.s), *part,
                                 h_.integer(n.v.i)});
      }
      case PKind::i: return h_.int_term(n.v.i);
      case PKind::r: return h_.real_term(n.v.r);
      case PKind::a: return h_.make(Form::a, {text(s, n.v.s)});
      case PKind::ch: return h_.make(Form::ch, {h_.character(static_cast<char>(n.v.i))});
      case PKind::s: return h_.make(Form::s, {text(s, n.v.s)});
      case PKind::p: return h_.make(Form::p, {texts(s)});
      case PKind::ll: {
        auto a = term_(s.child(0), depth + 1);
        if (!a) return std::nullopt;
        auto b = term_(s.child(1), depth + 1);
        if (!b) return std::nullopt;
        return h_.make(Form::ll, {text(s, n.v.s), *a, *b});
      }
      case PKind::ml: {
        if (s.child(0).node().kind != PKind::ll) return std::nullopt;
        auto chain = term_(s.child(0), depth + 1);
        if (!chain) return std::nullopt;
        return h_.make(Form::ml, {h_.integer(n.v.i), *chain});
      }
      case PKind::no: {
        auto a = term_(s.child(0), depth + 1);
        if (!a) return std::nullopt;
        return h_.make(Form::no, {text(s, n.v.s), *a});
      }
      case PKind::n: return h_.make(Form::n, {});
      case PKind::n1: return h_.make(Form::n1, {});
      case PKind::col: return h_.make(Form::col, {h_.integer(n.v.i)});
      default: return std::nullopt;  // l, sck
    }
  }

  // term_, list and args of a stored term that a conversion starts at:
  // laid down from its image when it has one.
  std::optional<term> whole(PRef s, int depth) {
    if (s.node().kind != PKind::v)
      if (const auto laid = lay(s, depth, true)) return *laid;
    return term_(s, depth);
  }
  std::optional<term> whole_list(PRef s, int depth) {
    if (const auto laid = lay(s, depth, false)) return *laid;
    return list(s, depth);
  }
  std::optional<term> whole_args(PRef s, int depth) {
    if (const auto laid = lay(s, depth, false)) return *laid;
    return args(s, depth);
  }

  // The children of `s` as an engine list.
  std::optional<term> list(PRef s, int depth) {
    return list_of(s, depth, [&](PRef c, int d) { return term_(c, d); });
  }
  // The same of a goal's or a compound's arguments, where a variable met
  // before is the most common child: each is read by item().
  std::optional<term> args(PRef s, int depth) {
    return list_of(s, depth, [&](PRef c, int d) { return item(c, d); });
  }

 private:
  static constexpr std::uint32_t kSmall = 8;

  // The children of `s`, each taken up by `take`, as an engine list.
  template <class Take>
  std::optional<term> list_of(PRef s, int depth, Take take) {
    const std::uint32_t k = s.count();
    if (k <= kSmall) {
      term items[kSmall];
      for (std::uint32_t j = 0; j < k; ++j) {
        auto t = take(s.child(j), depth);
        if (!t) return std::nullopt;
        items[j] = *t;
      }
      return h_.list(std::span<const term>(items, k));
    }
    std::vector<term> items;
    items.reserve(k);
    for (std::uint32_t j = 0; j < k; ++j) {
      auto t = take(s.child(j), depth);
      if (!t) return std::nullopt;
      items.push_back(*t);
    }
    return h_.list(items);
  }

  // term_ of an argument. A variable whose slot records its cell
  // (met before, or of a frame) and that no declaration gives a value is
  // that cell, read without a step of its own: it neither nests nor
  // recurses (the term bound is still kept).
  std::optional<term> item(PRef s, int depth) {
    const PNode& n = s.node();
    if (n.kind == PKind::v && n.sub != 1 && depth <= facts::kMaxTermDepth && !declared())
      if (auto cell = recorded_cell(h_, s)) return cell;
    return term_(s, depth);
  }

  term text(PRef s, const std::string* v) { return e_.text_cell(*s.p, v); }

  // `s`, `depth` levels down (whole, or the list of its children), laid
  // down from its image as term_ or list would take it up: nullopt when
  // it has no image to lay here (nothing done then), else what they give.
  // A declared variable gives its value, and a term laid too deep for the
  // nesting bound goes node by node to the level that raises it.
  std::optional<std::optional<term>> lay(PRef s, int depth, bool whole) {
    if (!s.p->interned() || declared()) return std::nullopt;
    const TermImage* image = image_of(s, whole);
    if (!image || depth + image->depth > facts::kMaxTermDepth) return std::nullopt;
    e_.check_break_after(image->steps);
    e_.nesting().check(depth);
    // The variables' cells first, as ToEngine meets them: the entries they
    // add come before the laid cells, which link to them.
    InlineVec<term, 8> values;
    for (const TermImage::Hole& hole : image->holes) {
      const PRef v{s.p, hole.node, s.cells};
      auto cell = fresh_ ? fresh_->var_cell(h_, v, env_) : var_cell(h_, v, env_);
      if (!cell) return std::optional<term>();
      values.push_back(*cell);
    }
    const term at = h_.lay(image->cells);
    for (std::size_t j = 0; j < values.size(); ++j) h_.fill(term{at.at + image->holes[j].cell}, values[j]);
    return std::optional<term>(at);
  }

  // The cells of the children of `s`, each made by `cell`, as an engine
  // list; a short list is gathered without an allocation.
  template <class Cell>
  term cells(PRef s, Cell cell) {
    const std::uint32_t k = s.count();
    if (k <= kSmall) {
      term items[kSmall];
      for (std::uint32_t j = 0; j < k; ++j) items[j] = cell(s.child(j));
      return h_.list(std::span<const term>(items, k));
    }
    std::vector<term> items;
    items.reserve(k);
    for (std::uint32_t j = 0; j < k; ++j) items.push_back(cell(s.child(j)));
    return h_.list(items);
  }

  term texts(PRef s) {
    return cells(s, [&](PRef c) { return text(s, c.node().v.s); });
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

  std::optional<term> part_of(PRef p) {
    const auto kind = static_cast<PartKind>(p.node().sub);
    const auto f = detail::part_form(kind);
    if (!f) return std::nullopt;
    switch (kind) {
      case PartKind::v:
      case PartKind::n:
      case PartKind::adj:
      case PartKind::adv: {
        return h_.make(*f, {cells(p, [&](PRef c) { return h_.integer(c.node().v.i); })});
      }
      case PartKind::art:
      case PartKind::pro: return h_.make(*f, {text(p, p.node().v.s)});
      default: return h_.make(*f, {});
    }
  }

  std::optional<term> wrap(Form f, PRef s, int depth) {
    auto a = term_(s.child(0), depth + 1);
    if (!a) return std::nullopt;
    return h_.make(f, {*a});
  }
  std::optional<term> call(Form f, PRef s, int depth) {
    auto l = list(s, depth + 1);
    if (!l) return std::nullopt;
    return h_.make(f, {text(s, s.node().v.s), *l});
  }

  Engine& e_;
  Heap& h_;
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

// Whether `s` comes back from ToEngine and ToStored as Pattern::to_sterm
// gives it: no variable (whose value or name depends on the bindings), no
// labelled phrase (which looks its label up), nothing ToEngine has no form
// for, and no deeper than the nesting check allows.
bool same_when_stored(PRef s, int depth) {
  if (depth > facts::kMaxTermDepth) return false;
  const PNode& n = s.node();
  const auto all = [&](int below) {
    const std::uint32_t k = s.count();
    for (std::uint32_t j = 0; j < k; ++j)
      if (!same_when_stored(s.child(j), below)) return false;
    return true;
  };
  switch (n.kind) {
    case PKind::c: return (n.sub & (kLabelled | kLabelled2)) == 0 && all(depth + 1);
    case PKind::le:
    case PKind::e:
    case PKind::no: return same_when_stored(s.child(0), depth + 1);
    case PKind::pred:
    case PKind::fun:
    case PKind::comm: return all(depth + 1);
    case PKind::ll: return same_when_stored(s.child(0), depth + 1) && same_when_stored(s.child(1), depth + 1);
    case PKind::ml:
      return s.child(0).node().kind == PKind::ll && same_when_stored(s.child(0), depth + 1);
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
    default: return false;  // v, l, sck, and the nodes inside w and p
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
Reading read_off_pattern(PRef s, int depth, Var&& var) {
  if (depth > facts::kMaxTermDepth) return Reading::taken_up;
  const PNode& n = s.node();
  const auto children = [&] {
    const std::uint32_t k = s.count();
    for (std::uint32_t j = 0; j < k; ++j)
      if (const Reading r = read_off_pattern(s.child(j), depth + 1, var); r != Reading::read_off) return r;
    return Reading::read_off;
  };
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
    const std::uint32_t k = s.count();
    for (std::uint32_t j = 0; j < k; ++j)
      if (const Reading r = read_off_pattern(s.child(j), 0, cell); r != Reading::read_off) return r;
    return Reading::read_off;
  }

  // The stored arguments of `s`, its cells found (cells_of).
  std::optional<sterml> args(PRef s) {
    sterml out;
    if (!put_children(s, 0, out)) return std::nullopt;
    return out;
  }

  // The stored form of `s` itself at the end of `out`, the cells of its
  // children found (cells_of).
  bool put(PRef s, int depth, sterml& out) {
    const PNode& n = s.node();
    if (n.kind == PKind::v) {
      auto t = to_stored_.term_(cells_[next_++], depth);
      if (!t) return false;
      out.push_back(std::move(*t));
      return true;
    }
    if (!is_compound(n.kind)) {
      out.push_back(s.p->to_sterm(s.at));
      return true;
    }
    sterml items;
    if (!put_children(s, depth + 1, items)) return false;
    switch (n.kind) {
      case PKind::c: out.emplace_back(sterm::c{*n.v.s, std::move(items)}); break;
      case PKind::pred: out.emplace_back(sterm::pred{*n.v.s, std::move(items)}); break;
      case PKind::fun: out.emplace_back(sterm::fun{*n.v.s, std::move(items)}); break;
      case PKind::comm: out.emplace_back(sterm::comm{*n.v.s, std::move(items)}); break;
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
};

// Whether ToStored writes the engine term `t` without binding or naming
// anything and without an error: a bound term of forms that have a stored
// form, its lists closed, its parts and values bound, no labelled phrase,
// and no deeper than `depth` more levels.
bool writes_pure(const Heap& h, term t, int depth) {
  if (depth <= 0) return false;
  const term d = h.deref(t);
  if (h.kind(d) != CellKind::form) return false;
  const auto f = [&](int k) { return h.deref(h.field(d, k)); };
  const auto is = [&](int k, CellKind kind) { return h.kind(f(k)) == kind; };
  const auto closed = [&](term list, auto&& item) {
    term cur = h.deref(list);
    for (int n = 0; h.kind(cur) == CellKind::pair; cur = h.deref(h.tail(cur)))
      if (++n > 64 || !item(h.head(cur))) return false;
    return h.kind(cur) == CellKind::nil;
  };
  const auto terms = [&](term list) { return closed(list, [&](term x) { return writes_pure(h, x, depth - 1); }); };
  const auto values = [&](term list, CellKind kind) {
    return closed(list, [&](term x) { return h.kind(h.deref(x)) == kind; });
  };
  switch (h.form(d)) {
    case Form::le:
    case Form::e: return writes_pure(h, f(0), depth - 1);
    case Form::pred:
    case Form::fun:
    case Form::comm:
    case Form::c: return is(0, CellKind::text) && terms(f(1));
    case Form::w: {
      if (!is(0, CellKind::text) || !is(1, CellKind::text) || !is(3, CellKind::integer)) return false;
      const term part = f(2);
      if (h.kind(part) != CellKind::form) return false;
      switch (h.form(part)) {
        case Form::part_v:
        case Form::part_n:
        case Form::part_adj:
        case Form::part_adv: return values(h.field(part, 0), CellKind::integer);
        case Form::part_art:
        case Form::part_pro: return h.kind(h.deref(h.field(part, 0))) == CellKind::text;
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
    case Form::p: return values(f(0), CellKind::text);
    case Form::ll: return is(0, CellKind::text) && writes_pure(h, f(1), depth - 1) && writes_pure(h, f(2), depth - 1);
    case Form::ml: return is(0, CellKind::integer) && h.is_form(f(1), Form::ll) && writes_pure(h, f(1), depth - 1);
    case Form::no: return is(0, CellKind::text) && writes_pure(h, f(1), depth - 1);
    case Form::n:
    case Form::n1: return true;
    default: return false;  // f, v, sck, and the forms that are no term
  }
}

}  // namespace

bool detail::stored_args_later(Engine& e, PRef s) {
  if (e.host().has_declared_values()) return false;
  // Deeper values are written at once, where the nesting bound applies.
  constexpr int kDepth = 32;
  // PatternToStored reads the head without binding or naming anything when
  // it can read it off the pattern and every variable was met before (its
  // slot holds its cell) and is written purely: one walk asks both.
  const Heap& h = e.heap();
  const auto pure = [&](PRef v) {
    if (v.node().sub == 1) return Reading::taken_up;
    const auto cell = recorded_cell(h, v);
    return cell && writes_pure(h, *cell, kDepth) ? Reading::read_off : Reading::taken_up;
  };
  const std::uint32_t k = s.count();
  for (std::uint32_t j = 0; j < k; ++j)
    if (read_off_pattern(s.child(j), 0, pure) != Reading::read_off) return false;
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
  const bool read_off = w.cells_of(s) == Reading::read_off;
  auto out = read_off ? w.args(s) : std::nullopt;
  // stored_args_later admitted the head only when this cannot fail.
  assert(out && "a head written later failed to write");
  return out ? std::move(*out) : sterml{};
}

std::optional<sterml> Engine::stored_args(PRef s, binding_list env) {
  {
    detail::Attempt attempt(heap_);
    PatternToStored w(*this, env);
    switch (w.cells_of(s)) {
      case Reading::read_off: {
        auto out = w.args(s);
        attempt.result(out.has_value());
        return out;
      }
      case Reading::no_cell: attempt.result(false); return std::nullopt;
      // Taken up from the start, with the entries the walk added undone.
      case Reading::taken_up: attempt.result(false); break;
    }
  }
  auto inst = to_engine_args(s, env);
  return inst ? to_stored(*inst, env, true) : std::nullopt;
}

bool head_out_is_stored_form(const Pattern& p, std::uint32_t head) {
  const PRef h{&p, head, term{}};
  const std::uint32_t k = h.count();
  for (std::uint32_t j = 0; j < k; ++j)
    if (!same_when_stored(h.child(j), 0)) return false;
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
  auto out = ToEngine(*this, env).whole(s, 0);
  attempt.result(out.has_value());
  return out;
}

std::optional<terml> Engine::to_engine_args(PRef s, binding_list env) {
  detail::Attempt attempt(heap_);
  auto out = ToEngine(*this, env).whole_list(s, 0);
  attempt.result(out.has_value());
  return out;
}

std::optional<terml> detail::to_engine_args(Engine& e, PRef s, binding_list env, FreshEnd& fresh) {
  return ToEngine(e, env, &fresh).whole_args(s, 0);
}

std::optional<term> detail::to_engine(Engine& e, PRef s, binding_list env, int depth) {
  return ToEngine(e, env).whole(s, depth);
}

std::optional<terml> Engine::to_engine_call_args(PRef call, binding_list env) {
  detail::Attempt attempt(heap_);
  // At the depth its arguments have inside the goal: the goal's list, the
  // call, its arguments.
  auto out = ToEngine(*this, env).whole_args(call, 1);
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
  const std::uint32_t at = p.add(sterm::c{"", ss});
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
