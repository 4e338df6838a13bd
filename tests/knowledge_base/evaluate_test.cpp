// Arithmetic, string and logical evaluation.
#include <gtest/gtest.h>

#include <cmath>

#include "knowledge_base/engine_fixture.h"

namespace velmor::kb::testing {
namespace {

class EvaluateTest : public EngineTest {
 protected:
  term E(const S& text, binding_list env) { return *engine.to_engine(generic(text), env); }
  // eval's value as text: the number, "fails", or "error N".
  S value(const S& expr) {
    try {
      auto v = engine.eval_value(E(expr, heap.fresh()));
      if (!v) return "fails";
      char buf[64];
      // NaN as "nan", whatever its sign.
      if (std::isnan(*v)) return "nan";
      std::snprintf(buf, sizeof buf, "%g", *v);
      return buf;
    } catch (const core::RuntimeError& e) {
      return "error " + std::to_string(e.code());
    }
  }
  // eval_log: "holds" with the values of the named variables, "fails" or
  // "error N".
  S holds(const S& expr, const Texts& vars = {}) {
    const binding_list env = heap.fresh();
    try {
      if (!engine.eval_log(E(expr, env))) return "fails";
    } catch (const core::RuntimeError& e) {
      return "error " + std::to_string(e.code());
    }
    S out = "holds";
    for (const S& v : vars) out += " " + engine.to_text(*emember_name(heap, env, "@" + v));
    return out;
  }
};

S op(const S& o, const S& a, const S& b) { return "c(\"" + o + "\",[" + a + "," + b + "])"; }

TEST_F(EvaluateTest, Arithmetic) {
  struct Case {
    S expr, expected;
  } cases[] = {
      {op("/", "i(7)", "i(2)"), "3.5"},
      {op("+", "i(2)", "i(3)"), "5"},
      {op("-", "i(9)", "i(4)"), "5"},
      {"c(\"-\",[i(5)])", "-5"},
      {"c(\"-\",[i(1),i(2),i(3)])", "fails"},
      {op("*", "e(" + op("+", "i(1)", "i(2)") + ")", "i(4)"), "12"},
      {"c(\"abs\",[r(-2.5)])", "2.5"},
      {"c(\"d\",[ml(0,ll(\"\",i(3),n))])", "3"},
      {"c(\"d\",[ml(0,ll(\"\",i(3),ll(\"\",i(4),n)))])", "fails"},
      {op("/", "i(1)", "i(0)"), "error 1032"},
      // Only a number other than zero divided by zero is the error; 0/0
      // is a number, and a zero on the right of another operation none.
      {op("/", "r(-0.5)", "i(0)"), "error 1032"},
      {op("+", op("/", "i(0)", "i(0)"), "i(1)"), "nan"},
      {op("*", "i(3)", "i(0)"), "0"},
      {op("-", "i(3)", "r(0.0)"), "3"},
      {"s(\"12\")", "fails"},
      {op("+", "i(1)", "v(\"@X\")"), "fails"},
      {"fun(\"four\",[])", "4"},
      {"fun(\"none\",[])", "fails"},
  };
  builtins.values["four"] = generic("i(4)");
  builtins.values["none"] = generic("s(\"\")");
  for (const Case& c : cases) EXPECT_EQ(value(c.expr), c.expected) << c.expr;

  // An integer whose cell is unbound is error 1040; so is an unbound real
  // used as an operand, while r(R) alone gives R's own cell.
  const term n = heap.fresh();
  EXPECT_THROW(engine.eval(heap.make(Form::i, {n})), core::RuntimeError);
  const term r = heap.make(Form::r, {heap.fresh()});
  auto cell = engine.eval(r);
  ASSERT_TRUE(cell);
  EXPECT_TRUE(heap.is_unbound(*cell));
  EXPECT_THROW(engine.eval(heap.compound("+", std::vector<term>{r, heap.int_term(1)})), core::RuntimeError);

  EXPECT_EQ(engine.eval_str(E("c(\"d\",[ml(0,ll(\"\",s(\"t\"),n))])", heap.fresh())), "t");
  EXPECT_EQ(engine.eval_str(heap.int_term(1)), std::nullopt);
  EXPECT_THROW(engine.eval_str(heap.fresh()), core::RuntimeError);
}

TEST_F(EvaluateTest, LogicalExpressions) {
  const S A = "v(\"@A\")", B = "v(\"@B\")";
  struct Case {
    S expr;
    Texts vars;
    S expected;
  } cases[] = {
      {op("=", A, "i(5)"), {"A"}, "holds r(5)"},
      {op("=", A, "s(\"t\")"), {"A"}, "holds s(\"t\")"},
      {op("=", A, B), {}, "error 1040"},
      {op("=", "i(5)", B), {}, "fails"},
      {op("=", "i(2)", "r(2.0)"), {}, "holds"},
      {op("=", "s(\"Ab\")", "s(\"ab\")"), {}, "fails"},
      {op(">", "i(3)", "i(2)"), {}, "holds"},
      {op(">", "i(2)", "i(3)"), {}, "fails"},
      {op("<=", "i(2)", "i(2)"), {}, "holds"},
      // Each comparison on both sides of its edge, equality across kinds.
      {op(">", "r(2.0)", "i(2)"), {}, "fails"},
      {op(">=", "i(3)", "i(3)"), {}, "holds"},
      {op(">=", "i(2)", "i(3)"), {}, "fails"},
      {op("<", "i(2)", "i(3)"), {}, "holds"},
      {op("<", "i(2)", "r(2.0)"), {}, "fails"},
      {op("<=", "i(3)", "i(2)"), {}, "fails"},
      {op(">", "s(\"b\")", "s(\"a\")"), {}, "fails"},
      {"c(\"n\",[" + op(">", "i(1)", "i(2)") + "])", {}, "holds"},
      {op("o", op("=", A, "i(1)"), op("=", A, "i(2)")), {"A"}, "holds v(\"@1\")"},
      {op("a", op("=", A, "i(1)"), op(">", A, "i(0)")), {"A"}, "holds r(1)"},
      {op("a", op("=", A, "i(1)"), op(">", A, "i(5)")), {"A"}, "fails"},
      {"v(\"@Q\")", {}, "error 1040"},
      {"c(\"pred\",[])", {}, "fails"},
  };
  for (const Case& c : cases) EXPECT_EQ(holds(c.expr, c.vars), c.expected) << c.expr;
}

// A comparison or assignment of numbers read where it stands must leave
// what taking it up and evaluating it leaves: the outcome, the binding list
// (its entries in their order, their values) or a frame's slots, the error
// and the steps of the break check; any other expression is left to that
// way, with nothing done.
TEST_F(EvaluateTest, ExpressionsReadInPlaceAgreeWithTheirEngineForm) {
  const S M = "v(\"@M\")", N = "v(\"@N\")", R = "v(\"@R\")", T = "v(\"@T\")", U = "v(\"@U\")",
          X = "v(\"@X\")";
  // The values every case starts from: N is 5, R is 2.5, T a text, U
  // unbound; in a binding list, or in the slots of a frame.
  const std::pair<S, S> values[] = {{"@N", "i(5)"}, {"@R", "r(2.5)"}, {"@T", "s(\"t\")"}};
  const auto start = [&] {
    const binding_list env = heap.fresh();
    for (const auto& [name, value] : values) heap.bind(*emember_name(heap, env, name), E(value, heap.fresh()));
    emember_name(heap, env, "@U");
    return env;
  };
  const auto frame_of = [&](const Pattern& p) {
    const term cells = heap.frame_block(p.slot_count());
    for (std::uint32_t k = 0; k < p.slot_count(); ++k)
      for (const auto& [name, value] : values)
        if (*p.slot_names()[k] == name) heap.bind(*heap.slot_value(cells, k), E(value, heap.fresh()));
    return cells;
  };
  const auto shown = [&](binding_list env) {
    S out;
    for (term entry : heap.elements(env).items)
      out += " " + S(heap.text_of(heap.field(entry, 0))) + "=" + engine.to_text(heap.field(entry, 1));
    return out;
  };
  const auto slots = [&](const Pattern& p, term cells) {
    S out;
    for (std::uint32_t k = 0; k < p.slot_count(); ++k)
      out += " " + *p.slot_names()[k] + "=" + engine.to_text(*heap.slot_value(cells, k));
    return out;
  };
  // The outcome of the expression at `at` read in place, or `taken` up and
  // evaluated, in a use of `p` (a frame or a block under start()), and its
  // variables after it; with `untouched`, the variables of such a use.
  const auto outcome = [&](const Pattern& p, std::uint32_t at, bool frame, bool taken, bool untouched = false) {
    const binding_list env = frame ? heap.fresh() : start();
    const PRef x{&p, at, frame ? frame_of(p) : heap.fresh_block(p.slot_count())};
    const auto after = [&] { return frame ? slots(p, x.cells) : shown(env); };
    if (untouched) return "taken up" + after();
    S out;
    try {
      std::optional<bool> holds;
      if (taken)
        holds = engine.eval_log(*engine.to_engine(x, env));
      else
        holds = engine.eval_log_in_place(x, env);
      if (!holds) return "taken up" + after();
      out = *holds ? "holds" : "fails";
    } catch (const core::RuntimeError& e) {
      return "error " + std::to_string(e.code());
    }
    return out + after();
  };
  struct Case {
    S expr;
    bool in_place;
  } cases[] = {
      {op("=", M, op("-", N, "i(1)")), true},
      {op("=", M, op("*", "i(2)", op("+", R, N))), true},
      {op("=", M, op("/", N, "i(0)")), true},
      {op("=", M, op("/", "i(0)", "i(0)")), true},
      {op("=", M, R), true},
      {op(">", N, "i(0)"), true},
      {op(">", N, "i(5)"), true},
      {op(">=", N, "i(5)"), true},
      {op("<", R, N), true},
      {op("<=", op("-", N, R), "r(2.5)"), true},
      // Operations of two numbers or variables inside other operations,
      // on either side; a division by zero deep inside.
      {op("=", M, op("*", op("-", N, "i(1)"), op("+", R, "i(2)"))), true},
      {op("=", M, op("-", op("*", N, op("/", R, "r(0.5)")), N)), true},
      {op("<", op("/", N, "i(0)"), op("-", R, N)), true},
      {op(">", op("-", N, R), op("*", R, "i(1)")), true},
      // Each comparison where it holds at equality and where it does not.
      {op(">", N, N), true},
      {op("<", N, N), true},
      {op("<=", N, "i(5)"), true},
      {op(">=", R, N), true},
      {op("<", N, R), true},
      {op("<=", N, "r(4.5)"), true},
      // Left to their engine form: a bound left side, a text, an unbound or
      // new variable, "_", other operators.
      {op("=", N, "i(5)"), false},
      {op("=", M, T), false},
      {op("=", M, op("+", U, "i(1)")), false},
      {op("=", M, op("+", X, "i(1)")), false},
      {op("=", M, op("*", op("-", N, "i(1)"), op("+", T, "i(2)"))), false},
      {op("<", op("-", N, U), N), false},
      {op(">", X, "i(1)"), false},
      {op("=", "v(\"_\")", "i(1)"), false},
      {op("=", M, "c(\"-\",[i(1)])"), false},
      {op(">", "s(\"b\")", "s(\"a\")"), false},
      {op("=<", N, "i(5)"), false},
      {op("<>", N, "i(5)"), false},
      // Operators told by their bytes: a longer text whose first byte is an
      // operator's is none.
      {op("==", M, "i(1)"), false},
      {op("=", M, op("--", N, "i(1)")), false},
      {op("=", M, op("/=", N, "i(1)")), false},
      {op("a", op("=", M, "i(1)"), op(">", M, "i(0)")), false},
  };
  for (const Case& c : cases) {
    Pattern p;
    const std::uint32_t at = p.add(generic(c.expr));
    for (const bool frame : {false, true}) {
      S read, taken;
      const int read_steps = break_steps([&] { read = outcome(p, at, frame, false); });
      const int taken_steps = break_steps([&] { taken = outcome(p, at, frame, true); });
      EXPECT_EQ(read.rfind("taken up", 0) != 0, c.in_place) << c.expr << " frame " << frame << ": " << read;
      if (c.in_place) {
        EXPECT_EQ(read, taken) << c.expr << " frame " << frame;
        EXPECT_EQ(read_steps, taken_steps) << c.expr << " frame " << frame;
      } else {
        EXPECT_EQ(read, outcome(p, at, frame, false, true)) << c.expr << " frame " << frame;
      }
    }
  }
  // A declared variable gives its declared value: such expressions are
  // taken up.
  host.declared["@Q"] = generic("i(1)");
  Pattern p;
  const PRef x{&p, p.add(generic(op(">", N, "i(0)"))), heap.fresh_block(p.slot_count())};
  EXPECT_EQ(engine.eval_log_in_place(x, start()), std::nullopt);
}

// An assignment read in place binds its variable on the trail: an undo to
// a mark taken after the variable was made unbinds it and drops the cells
// of its value, in a frame as under a binding list.
TEST_F(EvaluateTest, AnAssignmentReadInPlaceIsUndoneByAnOlderMark) {
  Pattern p;
  const std::uint32_t at = p.add(generic(op("=", "v(\"@M\")", op("-", "v(\"@N\")", "i(1)"))));
  for (const bool frame : {false, true}) {
    const term cells = frame ? heap.frame_block(p.slot_count()) : heap.fresh_block(p.slot_count());
    const binding_list env = heap.fresh();
    const auto cell = [&](const S& name) {
      for (std::uint32_t k = 0; k < p.slot_count(); ++k)
        if (frame && *p.slot_names()[k] == name) return *heap.slot_value(cells, k);
      return *emember_name(heap, env, name);
    };
    heap.bind(cell("@N"), E("i(5)", heap.fresh()));
    const term m = cell("@M");
    const auto mark = heap.mark();
    const std::size_t cells_before = heap.cell_count();
    ASSERT_EQ(engine.eval_log_in_place(PRef{&p, at, cells}, env), true) << frame;
    ASSERT_TRUE(heap.is_form(m, Form::r)) << frame;
    EXPECT_EQ(heap.real_of(heap.field(m, 0)), 4.0) << frame;
    heap.undo(mark);
    EXPECT_TRUE(heap.is_unbound(m)) << frame;
    EXPECT_EQ(heap.cell_count(), cells_before) << frame;
  }
}

TEST_F(EvaluateTest, AFunctionOnTheRightOfEqualsRunsOncePerTest) {
  builtins.values["tick"] = generic("i(4)");
  EXPECT_EQ(holds(op("=", "i(4)", "fun(\"tick\",[])")), "holds");
  EXPECT_EQ(builtins.calls, Texts{"tick"});
  builtins.calls.clear();
  EXPECT_EQ(holds(op("=", "r(4.0)", "fun(\"tick\",[])")), "holds");
  EXPECT_EQ(builtins.calls, Texts{"tick"});
  builtins.calls.clear();
  EXPECT_EQ(holds(op("=", "v(\"@A\")", "fun(\"tick\",[])"), {"A"}), "holds i(4)");
  EXPECT_EQ(builtins.calls, Texts{"tick"});
}

TEST_F(EvaluateTest, FieldTemplateMatch) {
  const S property = "fun(\"property\",[s(\"keywords\"),s(\"list\")])";
  struct Case {
    S field, pattern;
    bool matches;
  } cases[] = {
      {"Logic; Prolog", "prolog", true},
      {"Logic; Prolog", "Prolog", false},  // items are lowered, the template is not
      {"Logic; Prolog", "", true},
      {"", "x", false},
      {"Logic; Prolog", "pro*", true},
  };
  for (const Case& c : cases) {
    builtins.values["property"] = generic("s(\"" + c.field + "\")");
    EXPECT_EQ(holds(op("=", "s(\"" + c.pattern + "\")", property)) == "holds", c.matches)
        << c.field << " / " << c.pattern;
  }
}

TEST_F(EvaluateTest, StatementConditionsAreProvedOnce) {
  const S fact = grammar::to_text(head_of(kCatSeesDog));
  clause(fact);
  clause(fact);
  EXPECT_EQ(holds(fact), "holds");
  EXPECT_EQ(holds(grammar::to_text(head_of(statement({w("dog")}, w("see", "sees"), {w("cat")})))), "fails");
  // As a goal, a logical expression gives one solution, whatever the
  // statement's.
  EXPECT_EQ(solve(lexp(fact), {}).size(), 1u);
  EXPECT_EQ(solve(fact, {}).size(), 2u);
}

}  // namespace
}  // namespace velmor::kb::testing
