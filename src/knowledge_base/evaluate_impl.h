// Private to the evaluator and the solver: the operations and comparisons
// of numbers, and the commonest logical expressions read at a look where
// they stand in a frame, inline in the solver's step that takes them up.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "knowledge_base/engine.h"

namespace velmor::kb::detail {

// The operations and comparisons of numbers, one definition for both ways
// an expression is evaluated (its engine form, or read in place). An
// operation is told by its operator's byte: '+', '-', '*' or '/' for the
// operator of that one byte, 0 for any other text.
inline char arithmetic_op(std::string_view op) {
  if (op.size() != 1) return 0;
  const char c = op[0];
  return c == '+' || c == '-' || c == '*' || c == '/' ? c : 0;
}
// What a logical expression of two sides states: an assignment "=", or
// one of the comparisons ">", ">=", "<" and "<=", told by their bytes once,
// where the expression is first looked at.
enum class Relation : std::uint8_t { none, assign, greater, greater_or_equal, less, less_or_equal };
inline Relation relation_of(std::string_view op) {
  if (op.size() == 1) {
    const char c = op[0];
    return c == '=' ? Relation::assign : c == '>' ? Relation::greater : c == '<' ? Relation::less : Relation::none;
  }
  if (op.size() != 2 || op[1] != '=') return Relation::none;
  return op[0] == '>' ? Relation::greater_or_equal : op[0] == '<' ? Relation::less_or_equal : Relation::none;
}
inline bool is_comparison(Relation r) { return r != Relation::none && r != Relation::assign; }
// x op y for an arithmetic `op`, the operator told once: a division of a
// number other than zero by zero, the error (0/0 gives NaN), sets
// `by_zero`, which the caller raises where the expression's evaluation
// raises it.
inline double arithmetic(char op, double x, double y, bool& by_zero) {
  switch (op) {
    case '+': return x + y;
    case '-': return x - y;
    case '*': return x * y;
    default:
      by_zero |= y == 0 && x != 0;
      return x / y;
  }
}
// x r y for a comparison `r`.
inline bool compares(Relation r, double x, double y) {
  switch (r) {
    case Relation::greater: return x > y;
    case Relation::greater_or_equal: return x >= y;
    case Relation::less: return x < y;
    default: return x <= y;
  }
}
[[noreturn]] void division_by_zero();

// The number the value cell `cell` holds, i(N) or r(X), into `out`, each
// cell read once; false for any other value.
[[gnu::always_inline]] inline bool number_held(const Heap& h, term cell, double& out) {
  const Heap::Look d = h.look(cell);
  if (d.kind != CellKind::form) return false;
  if (d.is_form(Form::r)) {
    const Heap::Look x = h.look(d.field(0));
    if (x.kind != CellKind::real) return false;
    out = h.real_of(x.at);
    return true;
  }
  if (!d.is_form(Form::i)) return false;
  const Heap::Look x = h.look(d.field(0));
  if (x.kind != CellKind::integer) return false;
  out = static_cast<double>(h.int_of(x.at));
  return true;
}

// The checks of an expression read in place once every node is read:
// the break check its evaluation begins with, then the division by zero.
[[gnu::always_inline]] inline void read_checks(Engine& e, bool by_zero) {
  e.check_break();
  if (by_zero) division_by_zero();
}

// One side of the commonest expressions in a frame (a comparison of two
// numbers, a number assigned): a number, a variable holding one, or one of
// the four operations on two of those. Its value into `value`, the nodes
// read and whether it divides by zero into `read`; false for any other
// side. Out parameters rather than optional values, which the compiler
// keeps in memory. The nodes are read through their pattern's array, held
// at hand: a node looked up through its pattern is looked up again after
// every cell written.
struct PlainRead {
  std::uint32_t nodes;
  bool by_zero = false;
};
// The number a variable of the frame `cells` holds, or a number node's
// value; a variable, the commonest, told first.
[[gnu::always_inline]] inline bool plain_value(const Heap& h, const PNode& n, term cells, double& value) {
  if (n.kind == PKind::v) return n.sub != 1 && number_held(h, Heap::frame_value(cells, n.first), value);
  if (n.kind == PKind::i) {
    value = static_cast<double>(n.v.i);
    return true;
  }
  if (n.kind != PKind::r) return false;
  value = n.v.r;
  return true;
}
// `n` one of the nodes `nodes`.
[[gnu::always_inline]] inline bool plain_side(const Heap& h, const PNode* nodes, const PNode& n, term cells,
                                              double& value, PlainRead& read) {
  if (n.kind != PKind::c) {
    ++read.nodes;
    return plain_value(h, n, cells, value);
  }
  const char op = arithmetic_op(*n.v.s);
  double x, y;
  if (!op || n.count != 2 || !plain_value(h, nodes[n.first], cells, x) ||
      !plain_value(h, nodes[n.first + 1], cells, y))
    return false;
  read.nodes += 3;
  value = arithmetic(op, x, y, read.by_zero);
  return true;
}

// The checks of an expression of plain sides: the nodes' break checks
// together, the nesting bound once, then read_checks.
[[gnu::always_inline]] inline void plain_checks(Engine& e, const PlainRead& read) {
  e.check_break_after(read.nodes);
  e.nesting().check(2);
  read_checks(e, read.by_zero);
}

// Engine::eval_log_in_place of the commonest expressions in a frame, each
// side read at a look before anything is counted, then the nodes' break
// checks made together and the nesting bound checked once, on the caller's
// frame. nullopt, with nothing done, for any other expression, which
// Engine::eval_log_beyond_plain reads node by node from the start.
[[gnu::always_inline]] inline std::optional<bool> plain_expression(Engine& e, PRef x) {
  const PNode* const nodes = x.p->nodes();
  const PNode& n = nodes[x.at];
  // Two children are never counted apart from the node (kWide).
  if (n.kind != PKind::c || n.count != 2 || !Heap::is_frame(x.cells)) return std::nullopt;
  const Relation r = relation_of(*n.v.s);
  if (r == Relation::none || e.host().has_declared_values()) return std::nullopt;
  Heap& h = e.heap();
  const PNode& left = nodes[n.first];
  const PNode& right = nodes[n.first + 1];
  PlainRead read{1};
  double a, b;
  if (r == Relation::assign) {
    if (left.kind == PKind::v && left.sub != 1) {
      const Heap::Look target = h.look(Heap::frame_value(x.cells, left.first));
      ++read.nodes;
      if (target.kind == CellKind::unbound && plain_side(h, nodes, right, x.cells, b, read)) {
        plain_checks(e, read);
        h.bind_real(target.at, b);
        return true;
      }
    }
  } else if (plain_side(h, nodes, left, x.cells, a, read) && plain_side(h, nodes, right, x.cells, b, read)) {
    // Reading the sides binds nothing: the comparison is made before the
    // checks, which then leave nothing to keep across them.
    const bool held = compares(r, a, b);
    plain_checks(e, read);
    return held;
  }
  return std::nullopt;
}

}  // namespace velmor::kb::detail
