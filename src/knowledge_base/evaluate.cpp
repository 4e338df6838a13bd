// Arithmetic and string evaluation of engine terms, and logical
// expressions: equality and assignment, comparison, not, and, or, and
// statements or function calls standing as conditions.
#include <cmath>

#include "knowledge_base/engine.h"
#include "knowledge_base/engine_impl.h"
#include "knowledge_base/evaluate_impl.h"
#include "platform_layer/core/text_case.h"
#include "program_state/text_utils.h"

namespace velmor::kb {

using detail::Attempt;
using detail::arithmetic;
using detail::arithmetic_op;
using detail::compares;
using detail::division_by_zero;
using detail::is_comparison;
using detail::number_held;
using detail::read_checks;
using detail::Relation;
using detail::relation_of;

namespace {

// The word of a determiner of exactly one word, c("d", [ml(F, ll(C, W,
// n))]); nullopt for any other term.
std::optional<term> one_word(Heap& h, term t) {
  const term d = h.deref(t);
  if (!h.is_form(d, Form::c) || !h.text_is(h.field(d, 0), "d")) return std::nullopt;
  const auto args = h.elements(h.field(d, 1));
  if (args.open || !args.proper || args.items.size() != 1) return std::nullopt;
  const term ml = h.deref(args.items[0]);
  if (!h.is_form(ml, Form::ml)) return std::nullopt;
  const term ll = h.deref(h.field(ml, 1));
  if (!h.is_form(ll, Form::ll) || !h.is_form(h.field(ll, 2), Form::n)) return std::nullopt;
  return h.field(ll, 1);
}

// The tag of c(Tag, Args) when Tag is a text, read once for the operators
// it is compared with; "" (the tag of no operator) for any other term.
std::string_view tag_of(Heap& h, term d) {
  if (!h.is_form(d, Form::c)) return {};
  const term t = h.deref(h.field(d, 0));
  return h.kind(t) == CellKind::text ? h.text_of(t) : std::string_view{};
}

// The arguments of the compound `d` when they are a closed list of exactly
// `n` (at most 2) elements.
struct Operands {
  term items[2];
  const term& operator[](std::size_t k) const { return items[k]; }
  const term* begin() const { return items; }
  const term* end() const { return items + count; }
  std::size_t count = 0;
};
std::optional<Operands> operands(Heap& h, term d, std::size_t n) {
  Operands out;
  term cur = h.deref(h.field(d, 1));
  while (h.kind(cur) == CellKind::pair) {
    if (out.count == n) return std::nullopt;
    out.items[out.count++] = h.head(cur);
    cur = h.deref(h.tail(cur));
  }
  if (h.kind(cur) != CellKind::nil || out.count != n) return std::nullopt;
  return out;
}
// The same when the tag of `d` is `tag`.
std::optional<Operands> operands(Heap& h, term d, std::string_view tag, std::string_view op, std::size_t n) {
  if (tag != op) return std::nullopt;
  return operands(h, d, n);
}

double need_real(Heap& h, term cell) {
  const term v = h.deref(cell);
  if (h.kind(v) != CellKind::real) detail::free_value("a number");
  return h.real_of(v);
}

}  // namespace

void detail::division_by_zero() { throw core::RuntimeError(kDivisionByZeroCode, "Division by zero."); }

std::optional<term> Engine::eval(term expr) {
  Heap& h = heap_;
  const term d = h.deref(expr);
  if (h.is_unbound(d)) return std::nullopt;
  if (h.is_form(d, Form::i)) return h.real(static_cast<double>(detail::need_int(h, h.field(d, 0), "an integer")));
  if (h.is_form(d, Form::r)) return h.field(d, 0);
  const std::string_view tag = tag_of(h, d);
  if (tag == "d") {
    if (auto w = one_word(h, d)) {
      const term x = h.deref(*w);
      if (h.is_form(x, Form::i) || h.is_form(x, Form::r)) return eval(x);
    }
  }
  if (const char op = arithmetic_op(tag)) {
    if (auto ab = operands(h, d, 2)) {
      auto a = eval((*ab)[0]);
      if (!a) return std::nullopt;
      auto b = eval((*ab)[1]);
      if (!b) return std::nullopt;
      const double x = need_real(h, *a), y = need_real(h, *b);
      bool by_zero = false;
      const double value = arithmetic(op, x, y, by_zero);
      if (by_zero) division_by_zero();
      return h.real(value);
    }
  }
  if (auto a = operands(h, d, tag, "-", 1)) {
    auto x = eval((*a)[0]);
    if (!x) return std::nullopt;
    return h.real(0 - need_real(h, *x));
  }
  if (h.is_form(d, Form::fun)) {
    const std::string name(detail::need_text(h, h.field(d, 0), "a function's name"));
    auto value = builtins_.function(*this, name, h.field(d, 1));
    if (!value) return std::nullopt;
    return eval(*value);
  }
  if (h.is_form(d, Form::e)) return eval(h.field(d, 0));
  if (auto a = operands(h, d, tag, "abs", 1)) {
    auto x = eval((*a)[0]);
    if (!x) return std::nullopt;
    return h.real(std::fabs(need_real(h, *x)));
  }
  return std::nullopt;
}

std::optional<double> Engine::eval_value(term expr) {
  auto v = eval(expr);
  if (!v || heap_.kind(*v) != CellKind::real) return std::nullopt;
  return heap_.real_of(*v);
}

std::optional<std::string> Engine::eval_str(term expr) {
  Heap& h = heap_;
  const term d = h.deref(expr);
  if (h.is_unbound(d)) detail::free_value("a text");
  if (h.is_form(d, Form::s)) return std::string(detail::need_text(h, h.field(d, 0), "a text"));
  if (auto w = one_word(h, d); w && h.is_form(*w, Form::s))
    return std::string(detail::need_text(h, h.field(*w, 0), "a text"));
  return std::nullopt;
}

namespace {

// Proves the goal Tag(Args) once, as the solver routes it; the bindings of
// its first solution stay.
bool prove_once(Engine& e, std::string_view tag, terml args) {
  Proof p(e, tag, args);
  return p.next();
}

bool property_match(Engine& e, term a, term value) {
  Heap& h = e.heap();
  const term v = h.deref(value);
  const term t = h.deref(a);
  if (!h.is_form(v, Form::s) || !h.is_form(t, Form::s)) return false;
  const std::string text(detail::need_text(h, h.field(v, 0), "a field's text"));
  const std::string pattern(detail::need_text(h, h.field(t, 0), "a template"));
  // The items are lower-cased and the template is used as written.
  for (const std::string& item : state::str_strlist(text, ";")) {
    if (item.empty()) continue;
    if (state::compare_lowered(pattern, core::to_lower(item))) return true;
  }
  return false;
}

}  // namespace

namespace {

// The number a compiled arithmetic expression stands for, read in place:
// numbers, variables holding i(N) or r(X), and the four operations on
// them, visited in the order to_engine visits them, with its steps and its
// lookups (each variable's entry is found or added). A step of to_engine
// is a break check now and then and the nesting bound at each node: here
// the nodes are counted as they are read, and their break checks made
// together before the next nesting bound is checked and before the
// expression is given up or its outcome used. Reading binds nothing but
// the entries that are undone when it gives up, so a break check made a
// few nodes later finds the same. Division by zero is noted and raised
// once the whole expression has been read, where evaluating its engine
// form would raise it.
class InPlace {
 public:
  InPlace(Engine& e, binding_list env) : e_(e), h_(e.heap()), env_(env) {}

  bool by_zero = false;

  // A node read: one step of to_engine's.
  void visit() { ++nodes_; }
  // The break checks of the nodes read so far, then the nesting bound of
  // the nodes at `depth` read on this stack frame.
  void checked(int depth) {
    settle();
    e_.nesting().check(depth);
  }
  // The break checks of the nodes read so far.
  void settle() {
    e_.check_break_after(nodes_);
    nodes_ = 0;
  }
  // The value cell of the named variable `v`; nullopt for "_" and under a
  // closed list.
  std::optional<term> variable(PRef v) {
    if (v.node().kind != PKind::v || v.node().sub == 1) return std::nullopt;
    return var_cell(h_, v, env_);
  }
  // A number, a variable or an operation: a number or a variable is read
  // at a look, inline where the value is asked for; an operation apart.
  [[gnu::always_inline]] std::optional<double> value(PRef s, int depth) {
    visit();
    const PNode& n = s.node();
    switch (n.kind) {
      case PKind::i: return static_cast<double>(n.v.i);
      case PKind::r: return n.v.r;
      case PKind::v: {
        const auto cell = variable(s);
        double x;
        if (!cell || !number_held(h_, *cell, x)) return std::nullopt;
        return x;
      }
      case PKind::c: return operation(s, depth);
      default: return std::nullopt;
    }
  }

 private:
  // One of the four operations on two values.
  [[gnu::noinline]] std::optional<double> operation(PRef s, int depth) {
    checked(depth + 1);
    const char op = arithmetic_op(*s.node().v.s);
    if (!op || s.count() != 2) return std::nullopt;
    const auto x = value(s.child(0), depth + 1);
    if (!x) return std::nullopt;
    const auto y = value(s.child(1), depth + 1);
    if (!y) return std::nullopt;
    return arithmetic(op, *x, *y, by_zero);
  }

  Engine& e_;
  Heap& h_;
  binding_list env_;
  std::uint32_t nodes_ = 0;
};

// eval_log_in_place of a comparison or an assignment (`r`) of numbers,
// each node read as InPlace reads it. Apart from the commonest
// expressions, whose way it would slow.
[[gnu::noinline]] std::optional<bool> read_in_place(Engine& e, PRef x, binding_list env, Relation r) {
  Heap& h = e.heap();
  const bool assign = r == Relation::assign;
  // Reading a frame's variables binds nothing: no mark is taken, so that
  // the bindings after it need no trail entries.
  std::optional<Attempt> attempt;
  if (!Heap::is_frame(x.cells)) attempt.emplace(h);
  InPlace in_place(e, env);
  in_place.visit();
  in_place.checked(1);
  std::optional<term> target;
  std::optional<double> a;
  if (assign) {
    // An unbound variable takes the value of the right side.
    in_place.visit();
    target = in_place.variable(x.child(0));
    if (!target || !h.is_unbound(*target)) {
      in_place.settle();
      return std::nullopt;
    }
  } else {
    a = in_place.value(x.child(0), 1);
    if (!a) {
      in_place.settle();
      return std::nullopt;
    }
  }
  const auto b = in_place.value(x.child(1), 1);
  in_place.settle();
  if (!b) return std::nullopt;
  if (attempt) attempt->result(true);
  read_checks(e, in_place.by_zero);
  if (!assign) return compares(r, *a, *b);
  h.bind_real(h.deref(*target), *b);
  return true;
}

}  // namespace

std::optional<bool> Engine::eval_log_in_place(PRef x, binding_list env) {
  if (const auto held = detail::plain_expression(*this, x)) return held;
  return eval_log_beyond_plain(x, env);
}

std::optional<bool> Engine::eval_log_beyond_plain(PRef x, binding_list env) {
  const PNode& n = x.node();
  if (n.kind != PKind::c || n.count != 2) return std::nullopt;
  const Relation r = relation_of(*n.v.s);
  if (r == Relation::none || host_.has_declared_values()) return std::nullopt;
  return read_in_place(*this, x, env, r);
}

bool Engine::eval_log(term expr) {
  Heap& h = heap_;
  check_break();
  const term d = h.deref(expr);
  if (h.is_unbound(d)) detail::free_value("a logical expression");
  const std::string_view tag = tag_of(h, d);

  if (auto ab = operands(h, d, tag, "=", 2)) {
    const term a = h.deref((*ab)[0]);
    const term b = h.deref((*ab)[1]);
    const bool a_free = h.is_unbound(a);
    if (a_free && h.is_form(b, Form::s)) {
      h.bind(a, b);
      return true;
    }
    if (a_free && (h.is_unbound(b) || h.is_form(b, Form::fun))) {
      if (h.is_unbound(b)) detail::free_value("the right side of \"=\"");
      const std::string name(detail::need_text(h, h.field(b, 0), "a function's name"));
      auto value = builtins_.function(*this, name, h.field(b, 1));
      if (!value) return false;
      h.bind(a, *value);
      return true;
    }
    if (a_free) {
      auto v = eval(b);
      if (!v) return false;
      h.bind(a, h.make(Form::r, {*v}));
      return true;
    }
    if (h.is_unbound(b)) return false;
    {
      Attempt attempt(h);
      auto sa = eval_str(a);
      auto sb = sa ? eval_str(b) : std::nullopt;
      if (attempt.result(sa && sb && *sa == *sb)) return true;
    }
    // A function on the right is called once for the whole test: its value
    // stands in its place in the alternatives that follow.
    term right = b;
    if (h.is_form(b, Form::fun)) {
      const std::string name(detail::need_text(h, h.field(b, 0), "a function's name"));
      auto value = builtins_.function(*this, name, h.field(b, 1));
      if (name == "property" && value && property_match(*this, a, *value)) return true;
      if (value) {
        Attempt attempt(h);
        if (attempt.result(h.unify(a, *value))) return true;
        right = *value;
      }
    }
    {
      Attempt attempt(h);
      auto va = eval(a);
      auto vb = va ? eval(right) : std::nullopt;
      if (va && vb) {
        const term x = h.deref(*va), y = h.deref(*vb);
        if (h.is_unbound(x) || h.is_unbound(y)) return attempt.result(h.unify(x, y));
        return attempt.result(h.real_of(x) == h.real_of(y));
      }
      attempt.result(false);
    }
    const binding_list env = h.fresh();
    auto stored = to_stored(b, env);
    return stored && unify_term(a, *stored, env);
  }

  if (const Relation r = relation_of(tag); is_comparison(r)) {
    auto ab = operands(h, d, 2);
    if (!ab) return false;
    Attempt attempt(h);
    auto va = eval((*ab)[0]);
    auto vb = va ? eval((*ab)[1]) : std::nullopt;
    if (!va || !vb) return attempt.result(false);
    const double x = need_real(h, *va), y = need_real(h, *vb);
    return attempt.result(compares(r, x, y));
  }
  if (auto x = operands(h, d, tag, "n", 1)) {
    Attempt attempt(h);
    const bool held = eval_log((*x)[0]);
    attempt.result(false);
    return !held;
  }
  if (auto xy = operands(h, d, tag, "a", 2)) {
    Attempt attempt(h);
    return attempt.result(eval_log((*xy)[0]) && eval_log((*xy)[1]));
  }
  if (auto xy = operands(h, d, tag, "o", 2)) {
    for (term x : *xy) {
      Attempt attempt(h);
      const bool held = eval_log(x);
      attempt.result(false);
      if (held) return true;
    }
    return false;
  }
  if (tag == "s" || tag == "fun") {
    const std::string name(tag);
    Attempt attempt(h);
    return attempt.result(prove_once(*this, name, h.field(d, 1)));
  }
  return false;
}

}  // namespace velmor::kb
