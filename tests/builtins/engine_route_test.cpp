// The three roads of a call through the inference engine: a "fun" goal, a
// call inside an arithmetic expression and a call compared in a logical
// expression; repeat on backtracking; wait_t and bin of an expression; the
// texts of terms that to_str and note write with the proof's engine.
#include "builtin_fixture.h"
#include "builtins/engine_link.h"
#include "dialogue_loop/session_state.h"
#include "knowledge_base/engine.h"
#include "program_state/chart.h"
#include "term_conversion/notation.h"

namespace velmor::builtins::testing {
namespace {

using conv::testing::generic;

std::string fun(const std::string& name, const std::string& args) {
  return "fun(\"" + name + "\",[" + args + "])";
}
std::string goal(const std::string& name, const std::string& args) {
  return "c(\"fun\",[" + fun(name, args) + "])";
}
std::string lexp(const std::string& e) { return "c(\"l\",[" + e + "])"; }
std::string conj(const std::string& a, const std::string& b) {
  return "c(\",\",[" + a + ",c(\",\",[" + b + ",a(\"true\")])])";
}

class EngineRoute : public BuiltinTest {
 public:
  EngineRoute()
      : engine(h, session.program().kb, session.program().semantics, session.program().state.output, host,
               session.program().engine_builtins) {}

  // The number of solutions of `goal`, at most `limit`; the text of the
  // variable `var` in the last one.
  int solve(const std::string& g, int limit = 100, const std::string& var = "", std::string* value = nullptr) {
    const kb::binding_list env = h.fresh();
    kb::Proof p(engine, generic(g), env);
    int n = 0;
    while (n < limit && p.next()) {
      ++n;
      if (value != nullptr) *value = engine.to_text(*kb::emember_name(h, env, "@" + var));
    }
    return n;
  }

  kb::EngineHost host;
  kb::Engine engine;
};

TEST_F(EngineRoute, AGoalAnExpressionAndAComparison) {
  EXPECT_EQ(solve(goal("exp", "i(1)")), 1);
  EXPECT_EQ(solve(goal("exp", "i(1),i(2)")), 0);
  EXPECT_EQ(solve(goal("nosuch", "")), 0);
  EXPECT_EQ(solve(goal("ehandler", "s(\"timer\"),i(1)")), 0);  // the user's rules, none here
  // @V = #exp(1) * 2
  std::string v;
  EXPECT_EQ(solve(lexp("c(\"=\",[v(\"@V\"),c(\"*\",[" + fun("exp", "i(1)") + ",i(2)])])"), 1, "V", &v), 1);
  EXPECT_NE(v.find("5.436563657"), std::string::npos) << v;
  // 1.0 = #exp(0) holds, 2.0 = #exp(0) does not.
  EXPECT_EQ(solve(lexp("c(\"=\",[r(1.0)," + fun("exp", "i(0)") + "])")), 1);
  EXPECT_EQ(solve(lexp("c(\"=\",[r(2.0)," + fun("exp", "i(0)") + "])")), 0);
  // A call that fails, and one whose result s("") is no number.
  EXPECT_EQ(solve(lexp("c(\"=\",[v(\"@V\"),c(\"*\",[" + fun("trunc", "s(\"a\")") + ",i(2)])])")), 0);
  EXPECT_EQ(solve(lexp("c(\"=\",[v(\"@V\"),c(\"*\",[" + fun("write_to", "s(\"a\")") + ",i(2)])])")), 0);
  try {
    solve(goal("exp", "v(\"@Free\")"));
    ADD_FAILURE() << "no error for a free argument";
  } catch (const core::RuntimeError& e) {
    EXPECT_EQ(e.code(), core::kFreeValueCode);
  }
}

TEST_F(EngineRoute, RepeatGivesASolutionOnEachBacktrackWhileItsFlagHolds) {
  EXPECT_EQ(solve(goal("repeat", "s(\"a\")")), 1);  // no flag: once
  b().facts.add(repfun_flag{"a"});
  EXPECT_EQ(solve(goal("repeat", "s(\"a\")"), 7), 7);
  // The loop ends at the first backtrack after the flag is gone.
  const kb::binding_list env = h.fresh();
  kb::Proof p(engine, generic(goal("repeat", "s(\"a\")")), env);
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(p.next());
  b().facts.remove_all<repfun_flag>();
  EXPECT_FALSE(p.next());
  // A repeat whose body fails: one pass without the flag.
  EXPECT_EQ(solve(conj(goal("repeat", "s(\"a\")"), goal("str_int", "s(\"x\"),v(\"@N\")"))), 0);
}

TEST_F(EngineRoute, WaitLengthOfAnExpression) {
  const auto& s = session.dialogue().session();
  EXPECT_EQ(solve(goal("wait_t", "c(\"*\",[r(0.5),i(3)])")), 1);
  EXPECT_EQ(s.first<dialogue::wait_t>()->hundredths, 150u);
  EXPECT_EQ(solve(goal("wait_t", "s(\"abc\")")), 0);
  EXPECT_EQ(s.first<dialogue::wait_t>()->hundredths, 150u);
}

TEST_F(EngineRoute, BinOfAnExpressionIsItsValueRounded) {
  state::put_graph(session.program().state.chart_state, "10\n20\n30\n");
  // 1 + 0.6 rounds to point 2; 1 + 1.5 to point 3.
  EXPECT_EQ(solve(lexp("c(\"=\",[r(20.0)," + fun("bin", "c(\"+\",[i(1),r(0.6)])") + "])")), 1);
  EXPECT_EQ(solve(lexp("c(\"=\",[r(30.0)," + fun("bin", "c(\"+\",[i(1),r(1.5)])") + "])")), 1);
  // A text has no numeric value: no point.
  EXPECT_EQ(solve(lexp("c(\"=\",[r(0.0)," + fun("bin", "s(\"x\")") + "])")), 1);
}

TEST_F(EngineRoute, ToStrAndNoteWriteTermsAsTheWritersDo) {
  // A text is written as the writers write a quoted text, a number as its
  // digits; the leading blank is dropped.
  std::string v;
  EXPECT_EQ(solve(lexp("c(\"=\",[v(\"@T\")," + fun("to_str", "s(\"tall\")") + "])"), 1, "T", &v), 1);
  EXPECT_EQ(v, "s(\"\\\"tall\\\"\")");
  EXPECT_EQ(solve(lexp("c(\"=\",[v(\"@T\")," + fun("to_str", "r(2.5)") + "])"), 1, "T", &v), 1);
  EXPECT_EQ(v, "s(\"2.5\")");
  EXPECT_EQ(solve(lexp("c(\"=\",[v(\"@T\")," + fun("to_str", "s(\"a\"),s(\"b\")") + "])")), 0);
  // note: the caption and the message each with the writers' leading blank.
  EXPECT_EQ(solve(goal("note", "s(\"Tom\"),i(3)")), 1);
  ASSERT_EQ(session.dialogs.asked().size(), 1u);
  EXPECT_EQ(session.dialogs.last().title, " \"Tom\"");
  EXPECT_EQ(session.dialogs.last().text, " 3");
  EXPECT_EQ(solve(goal("note", "s(\"Tom\")")), 0);
  EXPECT_EQ(session.dialogs.asked().size(), 1u);
}

}  // namespace
}  // namespace velmor::builtins::testing
