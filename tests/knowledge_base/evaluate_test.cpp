// Arithmetic, string and logical evaluation.
#include <gtest/gtest.h>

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
// (its entries in their order, their values) and the error; any other
// expression is left to that way, with nothing done.
TEST_F(EvaluateTest, ExpressionsReadInPlaceAgreeWithTheirEngineForm) {
  const S M = "v(\"@M\")", N = "v(\"@N\")", R = "v(\"@R\")", T = "v(\"@T\")", U = "v(\"@U\")",
          X = "v(\"@X\")";
  // The binding list every case starts from: N is 5, R is 2.5, T a text, U
  // unbound.
  const auto start = [&] {
    const binding_list env = heap.fresh();
    heap.bind(*emember_name(heap, env, "@N"), E("i(5)", heap.fresh()));
    heap.bind(*emember_name(heap, env, "@R"), E("r(2.5)", heap.fresh()));
    heap.bind(*emember_name(heap, env, "@T"), E("s(\"t\")", heap.fresh()));
    emember_name(heap, env, "@U");
    return env;
  };
  const auto shown = [&](binding_list env) {
    S out;
    for (term entry : heap.elements(env).items)
      out += " " + S(heap.text_of(heap.field(entry, 0))) + "=" + engine.to_text(heap.field(entry, 1));
    return out;
  };
  // The outcome and the binding list after it.
  const auto outcome = [&](auto evaluate) {
    const binding_list env = start();
    S out;
    try {
      const std::optional<bool> holds = evaluate(env);
      if (!holds) return S("taken up") + shown(env);
      out = *holds ? "holds" : "fails";
    } catch (const core::RuntimeError& e) {
      return "error " + std::to_string(e.code());
    }
    return out + shown(env);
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
      // Each comparison where it holds at equality and where it does not.
      {op(">", N, N), true},
      {op("<", N, N), true},
      {op("<=", N, "i(5)"), true},
      {op(">=", R, N), true},
      {op("<", N, R), true},
      // Left to their engine form: a bound left side, a text, an unbound or
      // new variable, "_", other operators.
      {op("=", N, "i(5)"), false},
      {op("=", M, T), false},
      {op("=", M, op("+", U, "i(1)")), false},
      {op("=", M, op("+", X, "i(1)")), false},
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
    const PRef x{&p, at, heap.fresh_block(p.slot_count())};
    const S read = outcome([&](binding_list env) { return engine.eval_log_in_place(x, env); });
    const PRef y{&p, at, heap.fresh_block(p.slot_count())};
    const S taken = outcome([&](binding_list env) -> std::optional<bool> {
      return engine.eval_log(*engine.to_engine(y, env));
    });
    EXPECT_EQ(read.rfind("taken up", 0) != 0, c.in_place) << c.expr << ": " << read;
    if (c.in_place) {
      EXPECT_EQ(read, taken) << c.expr;
    } else {
      EXPECT_EQ(read, "taken up" + shown(start())) << c.expr;
    }
  }
  // A declared variable gives its declared value: such expressions are
  // taken up.
  host.declared["@Q"] = generic("i(1)");
  Pattern p;
  const PRef x{&p, p.add(generic(op(">", N, "i(0)"))), heap.fresh_block(p.slot_count())};
  EXPECT_EQ(engine.eval_log_in_place(x, start()), std::nullopt);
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
