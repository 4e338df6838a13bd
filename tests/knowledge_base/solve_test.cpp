// The goal solver and rule trial: control forms, cut barriers, the
// routes to the built-ins, Out, the inference modes and the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "knowledge_base/engine_fixture.h"

namespace velmor::kb::testing {
namespace {

class SolveTest : public EngineTest {
 protected:
  SolveTest() {
    for (S n : {"1", "2"}) clause(pred("a", "i(" + n + ")"));
    for (S n : {"3", "4"}) clause(pred("b", "i(" + n + ")"));
  }
  // count(N) :- N > 0, M = N - 1, count(M).   count(0).
  void count_down() {
    clause(pred("count", "i(0)"));
    clause(pred("count", var("N")),
           body({lexp("c(\">\",[" + var("N") + ",i(0)])"),
                 lexp("c(\"=\",[" + var("M") + ",c(\"-\",[" + var("N") + ",i(1)])])"),
                 pred("count", var("M"))}));
  }
  // The values of X and Y ("X Y") in each solution of `goal`, proved with
  // its Outs read or unread; the terms go with the proof.
  Texts xy_solutions(const sterm& goal, bool outs_read) {
    Texts got;
    const auto m = heap.mark();
    try {
      const binding_list env = heap.fresh();
      Pattern p;
      const std::uint32_t at = p.add(goal);
      const PRef g{&p, at, heap.fresh_block(p.slot_count())};
      auto proof = outs_read ? std::make_unique<Proof>(engine, g, env)
                             : std::make_unique<Proof>(engine, g, env, Proof::OutUnread{});
      while (proof->next())
        got.push_back(engine.to_text(*emember_name(heap, env, "@X")) + " " +
                      engine.to_text(*emember_name(heap, env, "@Y")));
    } catch (...) {
      heap.release(m);
      throw;
    }
    heap.release(m);
    return got;
  }
  // xy_solutions of `goal` under the step limit `steps` (0: none), or
  // "limit" past it, or "error N".
  Texts prove(const S& goal, bool outs_read, std::uint64_t steps) {
    Texts got;
    engine.step_limit = steps;
    try {
      got = xy_solutions(generic(goal), outs_read);
    } catch (const core::LimitError&) {
      got = {"limit"};
    } catch (const core::RuntimeError& e) {
      got = {"error " + std::to_string(e.code())};
    }
    engine.step_limit = 0;
    return got;
  }
  // The fewest steps the proof of `goal` takes to its end.
  std::uint64_t steps_of(const S& goal, bool outs_read) {
    std::uint64_t n = 1;
    while (n < 1000 && prove(goal, outs_read, n) == Texts{"limit"}) ++n;
    return n;
  }
};

TEST_F(SolveTest, ControlFormsGiveTheirSolutionsInOrder) {
  struct Case {
    S goal;
    Texts expected;
  } cases[] = {
      {"a(\"true\")", {"v(\"@1\")"}},
      {pred("a", var("X")), {"i(1)", "i(2)"}},
      {body({pred("a", var("X")), pred("b", var("Y"))}), {"i(1) i(3)", "i(1) i(4)", "i(2) i(3)", "i(2) i(4)"}},
      {"c(\";\",[" + pred("a", var("X")) + "," + pred("b", var("X")) + "])", {"i(1)", "i(2)", "i(3)", "i(4)"}},
      {body({pred("a", var("X")), cut()}), {"i(1)"}},
      // A cut inside a disjunction cuts the enclosing body.
      {"c(\";\",[" + body({pred("a", var("X")), cut()}) + "," + pred("b", var("X")) + "])", {"i(1)"}},
      // A cut inside not or call stays there.
      {body({"c(\"call\",[" + body({pred("a", var("X")), cut()}) + "])", pred("b", var("Y"))}),
       {"i(1) i(3)", "i(1) i(4)"}},
      {body({pred("a", var("X")), "c(\"not\",[" + body({pred("b", var("Y")), cut()}) + "])"}), {}},
      {body({pred("a", var("X")), "c(\"not\",[" + pred("a", "i(3)") + "])"}), {"i(1)", "i(2)"}},
      // Negation binds nothing; a malformed negation fails.
      {body({"c(\"not\",[" + pred("b", "i(9)") + "])"}), {"v(\"@1\")"}},
      {"c(\"not\",[])", {}},
      {"c(\"not\",[" + pred("a", "i(1)") + "," + pred("a", "i(2)") + "])", {}},
  };
  for (const Case& c : cases) {
    // The values of X and Y; v("@1") when X stays unbound.
    const bool two = c.expected.empty() || c.expected[0].find(' ') != S::npos;
    EXPECT_EQ(solve(c.goal, two ? Texts{"X", "Y"} : Texts{"X"}), c.expected) << c.goal;
  }
}

TEST_F(SolveTest, ARuleWhoseBodyIsAControlFormIsProvedAtEachTry) {
  // r(X) :- a(X) ; b(X).   r(X) :- call((b(X), !)).
  // r(X) :- not(a(3)), b(X).   r(X) :- not(a(1)).
  // The clauses after the first are tried on backtracking, each body taken
  // up from the choice point resumed; each form's goal goes on at once.
  clause(pred("r", var("X")), "c(\";\",[" + pred("a", var("X")) + "," + pred("b", var("X")) + "])");
  clause(pred("r", var("X")), "c(\"call\",[" + body({pred("b", var("X")), cut()}) + "])");
  clause(pred("r", var("X")), body({"c(\"not\",[" + pred("a", "i(3)") + "])", pred("b", var("X"))}));
  clause(pred("r", var("X")), "c(\"not\",[" + pred("a", "i(1)") + "])");
  const Texts xs{"i(1)", "i(2)", "i(3)", "i(4)", "i(3)", "i(3)", "i(4)"};
  EXPECT_EQ(solve(pred("r", var("X")), {"X"}), xs);
  // Under a goal that backtracks into it, with its Outs read and unread.
  Texts xy;
  for (const S& x : xs)
    for (const char* y : {"i(1)", "i(2)"}) xy.push_back(x + " " + y);
  for (const bool outs_read : {true, false})
    EXPECT_EQ(xy_solutions(generic(body({pred("r", var("X")), pred("a", var("Y"))})), outs_read), xy)
        << "Outs read " << outs_read;
}

TEST_F(SolveTest, CutInARuleEndsItsCandidatesButNotTheCaller) {
  // p(X) :- a(X), !, b(X).   p(9).   -- b(1) fails, so p fails entirely.
  clause(pred("p", var("X")), body({pred("a", var("X")), cut(), pred("b", var("X"))}));
  clause(pred("p", "i(9)"));
  EXPECT_EQ(solve(pred("p", var("X")), {"X"}), Texts{});
  // q(X) :- a(X), !.  q(7).  The caller's other goals keep backtracking.
  clause(pred("q", var("X")), body({pred("a", var("X")), cut()}));
  clause(pred("q", "i(7)"));
  EXPECT_EQ(solve(body({pred("b", var("Y")), pred("q", var("X"))}), {"X", "Y"}),
            (Texts{"i(1) i(3)", "i(1) i(4)"}));
}

TEST_F(SolveTest, VariableGoalsProveTheirValue) {
  clause(pred("g", var("G")), body({var("G")}));
  EXPECT_EQ(solve(body({lexp("c(\"=\",[" + var("G") + ",s(\"x\")])"), var("G")}), {"G"}), Texts{});
  EXPECT_EQ(solve(var("G"), {"G"}), Texts{});
  // A variable bound to an engine goal c(Tag, Args) is routed by its tag.
  const auto m = heap.mark();
  const binding_list env = heap.fresh();
  const term goal = *engine.to_engine(generic(pred("a", var("X"))), env);
  ASSERT_TRUE(heap.unify(*emember_name(heap, env, "@G"), goal));
  const sterm g = generic(var("G"));
  Proof p(engine, g, env);
  int n = 0;
  while (p.next()) ++n;
  EXPECT_EQ(n, 2);
  heap.undo(m);
}

TEST_F(SolveTest, OutIsTheGoalAsProvedWithPlaceholdersForBuiltins) {
  clause(pred("p", var("X") + "," + var("Y")), body({pred("a", var("X"))}));
  builtins.values["exp"] = generic("r(2.718)");
  EXPECT_EQ(outs(pred("p", var("Q") + ",i(5)")),
            (Texts{"c(\"pred\",[pred(\"p\",[i(1),i(5)])])", "c(\"pred\",[pred(\"p\",[i(2),i(5)])])"}));
  EXPECT_EQ(outs("c(\"fun\",[fun(\"exp\",[i(1)])])"), Texts{"c(\"fun\",[fun(\"\",[])])"});
  EXPECT_EQ(outs(body({lexp("c(\">\",[i(2),i(1)])")})), Texts{"c(\",\",[c(\"l\",[a(\"true\")]),a(\"true\")])"});
  EXPECT_EQ(outs("c(\"comm\",[comm(\"write\",[i(1)])])"), Texts{"c(\"comm\",[comm(\"\",[])])"});
  // A head variable the body leaves unbound is named after the clause.
  clause(pred("free", var("Z")));
  EXPECT_EQ(outs(pred("free", var("Q"))), Texts{"c(\"pred\",[pred(\"free\",[v(\"@Z\")])])"});
}

// A fact argument of each kind of stored node.
const Texts& every_kind_of_argument() {
  static const Texts args = {"w(\"runs\",\"run\",v([2]),3)", "w(\"the\",\"the\",art(\"the\"),0)",
                      "w(\"he\",\"he\",pro(\"he\"),0)", "w(\"in\",\"in\",pre,0)",
                      "w(\"and\",\"and\",c,0)", "w(\"zorble\",\"zorble\",unknown,0)",
                      "w(\"up\",\"up\",pt,0)", "ml(1,ll(\"and\",a(\"x\"),a(\"y\")))",
                      "no(\"not\",c(\"np\",[a(\"x\")]))", "p([\"a\",\"b\"])", "r(2.5)", "col(3)",
                      "e(i(1))", "le(i(1))", "fun(\"f\",[i(1)])", "comm(\"c\",[])", "s(\"text\")",
                      "n", "n1", "ch('q')", "c(\"fnp1\",[s(\"@A\"),a(\"n\"),a(\"x\"),a(\"n\")])",
                      "c(\"x\",[" + var("V") + "])"};
  return args;
}

TEST_F(SolveTest, TheOutOfAFactIsWhatItsEngineFormGivesBack) {
  // Most facts give their Out from the clause itself; a variable or a
  // labelled phrase is converted under the proof's bindings; a part without
  // an engine form (pt) is never proved. Each Out must be the fact's
  // arguments taken up as engine terms and written back.
  const Texts& args = every_kind_of_argument();
  Texts expected;
  for (const S& a : args) {
    clause(pred("p", a));
    const auto m = heap.mark();
    const binding_list env = heap.fresh();
    const sterm head = generic(pred("p", a));
    const auto& call = head.get_if<sterm::c>()->args;
    auto engine_form = engine.to_engine(call, env);
    auto back = engine_form ? engine.to_stored(*engine_form, env, true) : std::nullopt;
    if (back) expected.push_back(grammar::to_text(sterm{sterm::c{"pred", std::move(*back)}}));
    heap.undo(m);
  }
  EXPECT_EQ(expected.size(), args.size() - 1);  // all but pt
  EXPECT_EQ(outs(pred("p", var("Q"))), expected);
  // The same values through a rule's head variable: an Out written when it
  // is read, after the proof has gone on, or at the rule's exit.
  clause(pred("q", var("X")), body({pred("p", var("X"))}));
  for (S& e : expected) e.replace(e.find("pred(\"p\""), 8, "pred(\"q\"");
  // A free variable of a value has no name in the rule's bindings: it gets
  // a new one there.
  expected.back() = "c(\"pred\",[pred(\"q\",[c(\"x\",[v(\"@1\")])])])";
  EXPECT_EQ(outs(pred("q", var("Q"))), expected);
  // Either kind of Out, read after a later goal of the question has bound
  // more: each is its goal as proved at its exit.
  clause(pred("r", var("X") + "," + var("Y")), body({pred("p", "s(\"text\")")}));
  clause(pred("t", "i(7)"));
  EXPECT_EQ(outs(body({pred("r", "s(\"text\")," + var("W")), pred("q", "s(\"text\")"),
                       pred("t", var("W"))})),
            Texts{"c(\",\",[c(\"pred\",[pred(\"r\",[s(\"text\"),v(\"@Y\")])]),c(\",\",[c(\"pred\",[pred(\"q\",["
                  "s(\"text\")])]),c(\",\",[c(\"pred\",[pred(\"t\",[i(7)])]),a(\"true\")])])])"});
}

TEST_F(SolveTest, TheOutOfARuleIsItsHeadTakenUpUnderTheBodysBindings) {
  // Variables inside chains, negations and compounds of a rule's head, bound
  // by its body or left free, while no variable is declared, while others
  // are, and while one of the head's own is (its declared value stands in
  // the head). Each Out must be the head's arguments taken up under the
  // body's bindings and written back.
  const S args = "ml(1,ll(\"and\"," + var("X") + ",ll(\"or\",no(\"not\"," + var("Y") + "),n))),c(\"x\",[" +
                 var("Z") + "])";
  const Texts values = {"i(1)", "ml(0,ll(\"\",w(\"cat\",\"cat\",n([1]),1),n))", "s(\"text\")"};
  for (const S& v : values) clause(pred("v", v));
  clause(pred("q", args), body({pred("v", var("X")), pred("v", var("Y"))}));
  const auto taken_up = [&](const S& x, const S& y) {
    const auto m = heap.mark();
    const binding_list env = heap.fresh();
    EXPECT_TRUE(heap.unify(*emember_name(heap, env, "@X"), *engine.to_engine(generic(x), env)));
    EXPECT_TRUE(heap.unify(*emember_name(heap, env, "@Y"), *engine.to_engine(generic(y), env)));
    const sterm head = generic(pred("q", args));
    auto engine_form = engine.to_engine(head.get_if<sterm::c>()->args, env);
    auto back = engine_form ? engine.to_stored(*engine_form, env, true) : std::nullopt;
    heap.undo(m);
    return back ? grammar::to_text(sterm{sterm::c{"pred", std::move(*back)}}) : "none";
  };
  const std::pair<const char*, const char*> declared[] = {{nullptr, nullptr}, {"@W", "i(2)"}, {"@Z", "s(\"d\")"}};
  for (const auto& [name, value] : declared) {
    host.declared.clear();
    if (name) host.declared[name] = generic(value);
    Texts expected;
    for (const S& x : values)
      for (const S& y : values) expected.push_back(taken_up(x, y));
    EXPECT_EQ(outs(pred("q", var("A") + "," + var("B"))), expected) << (name ? name : "none declared");
  }
  EXPECT_NE(taken_up(values[0], values[1]).find("c(\"x\",[s(\"d\")])"), std::string::npos);
}

TEST_F(SolveTest, ACallMatchesOnlyHeadsOfItsNameAndNumberOfArguments) {
  // Beside the heads of other names and numbers of arguments, heads of
  // shapes no sentence has, which no index word leads to: a variable for
  // the call, a call and more, a function for the call, no call. With
  // Indexing off every stored clause is a candidate, those of other names
  // and shapes too.
  clause("c(\"pred\",[" + var("P") + "])");
  clause(pred("m", "i(1),i(2)"));
  clause(pred("n", "i(3)"));
  clause("c(\"pred\",[pred(\"m\",[i(4)]),i(5)])");
  clause(pred("m", "i(6)"));
  clause("c(\"pred\",[fun(\"m\",[i(7)])])");
  clause("c(\"pred\",[])");
  clause(pred("m", var("Z")));
  const S six = "c(\"pred\",[pred(\"m\",[i(6)])])", z = "c(\"pred\",[pred(\"m\",[v(\"@Z\")])])";
  for (bool on : {true, false}) {
    indexing(on);
    // Only the walk of the chains meets the head variable, which takes
    // the whole call while no argument is bound.
    const Texts whole = on ? Texts{} : Texts{"c(\"pred\",[pred(\"m\",[v(\"@1\")])])"};
    Texts expected = whole;
    expected.insert(expected.end(), {six, z});
    EXPECT_EQ(outs(pred("m", var("X"))), expected) << on;
    expected = on ? Texts{} : Texts{"v(\"@1\")"};
    expected.insert(expected.end(), {"i(6)", "v(\"@1\")"});
    EXPECT_EQ(solve(pred("m", var("X")), {"X"}), expected) << on;
    // A bound argument asks for a head with a call there.
    EXPECT_EQ(solve(pred("m", "i(1)," + var("Y")), {"Y"}), Texts{"i(2)"}) << on;
    EXPECT_EQ(solve(pred("m", "i(6)"), {}).size(), 2u) << on;
    expected = on ? Texts{} : Texts{"v(\"@1\")"};
    expected.push_back("i(3)");
    EXPECT_EQ(solve(pred("n", var("X")), {"X"}), expected) << on;
  }
}

// One call whose argument is bound, goal after goal, to compounds of
// another tag or length than the one before: each asks what its own value
// asks, never what the value before asked (whose first candidate, after
// the one the value now asks, would pass it over), Indexing on and off.
// The values in turn in the lists of a recursion, and as the one item of
// one question after another, whose calls stand at the same depth.
TEST_F(SolveTest, ACallAskedOfCompoundsInTurnAsksWhatEachValueAsks) {
  const auto c1 = [](const S& tag) { return "c(\"" + tag + "\",[" + var("V") + "])"; };
  clause(pred("t", c1("f") + ",i(1)"));
  clause(pred("t", c1("g") + ",i(2)"));
  clause(pred("t", "c(\"f\",[" + var("V") + "," + var("W") + "]),i(3)"));
  clause(pred("all", "a(\"nil\"),a(\"nil\")"));
  clause(pred("all", "c(\"cons\",[" + var("X") + "," + var("T") + "]),c(\"cons\",[" + var("K") + "," + var("R") + "])"),
         body({pred("t", var("X") + "," + var("K")), pred("all", var("T") + "," + var("R"))}));
  const auto cons = [](const S& head, const S& tail) { return "c(\"cons\",[" + head + "," + tail + "])"; };
  const struct Item {
    const char* value;
    int kind;  // 0: no head takes it
  } list[] = {{"c(\"g\",[i(0)])", 2}, {"c(\"f\",[i(0)])", 1}, {"c(\"g\",[i(1)])", 2},
              {"c(\"f\",[i(0),i(0)])", 3}, {"c(\"f\",[i(2)])", 1}, {"c(\"h\",[i(0)])", 0}, {"c(\"g\",[i(0)])", 2}};
  const auto kinds = [](int kind) { return Texts{"c(\"cons\",[i(" + std::to_string(kind) + "),a(\"nil\")])"}; };
  for (bool on : {true, false}) {
    indexing(on);
    S items = "a(\"nil\")", all_kinds = "a(\"nil\")";
    for (auto it = std::rbegin(list); it != std::rend(list); ++it) {
      if (it->kind == 0) continue;
      items = cons(it->value, items);
      all_kinds = cons("i(" + std::to_string(it->kind) + ")", all_kinds);
    }
    EXPECT_EQ(solve(pred("all", items + "," + var("R")), {"R"}), Texts{all_kinds}) << on;
    for (const Item& x : list)
      EXPECT_EQ(solve(pred("all", cons(x.value, "a(\"nil\")") + "," + var("R")), {"R"}),
                x.kind ? kinds(x.kind) : Texts{})
          << on << " " << x.value;
  }
}

// A rule trial keeps no binding list for a clause that reads none by name;
// one whose body looks a variable up by name (the anonymous goal inside
// not) keeps one. The same program stored each way, and with the two kinds
// alternating among one predicate's candidates, gives the same answers,
// free variables named alike, through backtracking across the kinds.
TEST_F(SolveTest, ClausesWithAndWithoutBindingListsAnswerAlike) {
  const S reads_names = "c(\"not\",[v(\"_\")])";
  const auto program = [&](const S& tag, auto named) {
    const auto rule = [&](int k, const S& head, Texts goals) {
      if (named(k)) goals.push_back(reads_names);
      clause(pred(head.substr(0, head.find('(')) + tag, head.substr(head.find('(') + 1)),
             goals.empty() ? "a(\"true\")" : body(goals));
    };
    const S cons_ht = "c(\"cons\",[" + var("H") + "," + var("T") + "])";
    rule(0, "app(a(\"nil\")," + var("L") + "," + var("L"), {});
    rule(1, "app(" + cons_ht + "," + var("L") + ",c(\"cons\",[" + var("H") + "," + var("R") + "])",
         {pred("app" + tag, var("T") + "," + var("L") + "," + var("R"))});
    rule(2, "nrev(a(\"nil\"),a(\"nil\")", {});
    rule(3, "nrev(" + cons_ht + "," + var("R"),
         {pred("nrev" + tag, var("T") + "," + var("RT")),
          pred("app" + tag, var("RT") + ",c(\"cons\",[" + var("H") + ",a(\"nil\")])," + var("R"))});
    // A head variable and a body variable that stay free.
    rule(4, "pair(" + var("X") + ",c(\"p\",[" + var("X") + "," + var("Y") + "," + var("Z") + "])",
         {pred("app" + tag, var("X") + "," + var("Y") + "," + var("Z"))});
  };
  program("f", [](int) { return false; });
  program("n", [](int) { return true; });
  program("m", [](int k) { return k % 2 == 1; });
  program("o", [](int k) { return k % 2 == 0; });
  const S list3 = "c(\"cons\",[i(1),c(\"cons\",[i(2),c(\"cons\",[i(3),a(\"nil\")])])])";
  const S list2 = "c(\"cons\",[i(1),c(\"cons\",[i(2),a(\"nil\")])])";
  const struct Query {
    S pred, args;
    Texts vars;
    std::size_t answers;  // of the first 4
  } queries[] = {
      {"nrev", list3 + "," + var("R"), {"R"}, 1},
      {"app", var("X") + "," + var("Y") + "," + list2, {"X", "Y"}, 3},
      {"app", "c(\"cons\",[i(1),a(\"nil\")])," + var("Y") + "," + var("Z"), {"Z"}, 1},
      {"pair", list2 + "," + var("W"), {"W"}, 1},
      {"pair", var("X") + "," + var("W"), {"W"}, 4},
  };
  for (const Query& q : queries) {
    const S goal = body({pred(q.pred + "f", q.args)});
    const Texts expected = solve(goal, q.vars, 4);
    EXPECT_EQ(expected.size(), q.answers) << goal;
    for (const S tag : {"n", "m", "o"})
      EXPECT_EQ(solve(body({pred(q.pred + tag, q.args)}), q.vars, 4), expected) << q.pred << tag << " " << q.args;
  }
  // The free variables are named in the answers.
  EXPECT_EQ(solve(pred("pairf", "a(\"nil\")," + var("W")), {"W"}),
            Texts{"c(\"p\",[a(\"nil\"),v(\"@1\"),v(\"@1\")])"});
}

// A body goal in a clause without a binding list has its call's arguments
// matched where they stand: each head shape it meets (a compound of its
// own tag or of another, another length, an absent part, a catch-all call
// head) answers as when the goal's arguments are taken up first, which the
// clause that reads its names does.
TEST_F(SolveTest, ACallsArgumentsReadWhereTheyStandMeetEveryShapeOfHead) {
  const S reads_names = "c(\"not\",[v(\"_\")])";
  const auto k = [](const S& a, const S& b) { return "c(\"k\",[" + a + "," + b + "])"; };
  // The heads, shared by both programs; the last matches any call (the
  // call of each program's body too: one answer more).
  clause(pred("q", "i(1),a(\"x\")," + str("t")));
  clause(pred("q", k(var("V"), "i(2)") + "," + var("V") + "," + var("W")));
  clause(pred("q", k("c(\"j\",[" + var("V") + "])", "i(2)") + "," + var("V") + "," + var("V")));
  clause(pred("q", "i(1),a(\"x\")"));
  clause(pred("q", "c(\"m\",[" + var("V") + "])," + var("V") + ",i(7)"));
  clause("c(\"pred\",[" + var("P") + "])");
  const struct Case {
    S args;  // of the goal q(...), which binds W
    std::size_t answers;
  } cases[] = {
      {"i(1),a(\"x\")," + var("W"), 3},
      {k(var("W"), "i(2)") + ",i(5),v(\"_\")", 4},
      {k("c(\"j\",[i(3)])", "i(2)") + "," + var("W") + "," + var("W"), 4},
      {k("c(\"h\",[i(3)])", "i(2)") + "," + var("W") + "," + var("W"), 3},
      {k("i(1)", var("W")) + ",i(1)," + var("W"), 3},
      {"c(\"k\",[i(1)]),i(1)," + var("W"), 2},
      {"a(\"n\")," + var("W") + ",i(7)", 5},
      {"c(\"m\",[c(\"k\",[" + var("W") + ",s(\"u\")])]),v(\"_\"),i(7)", 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    const S goal = pred("q", c.args), id = std::to_string(++n);
    // Called from a body, so that no one reads the clause's Out either.
    const auto called = [&](const S& name, const Texts& goals) {
      clause(pred(name + id, var("W")), body({pred(name + "_body" + id, var("W"))}));
      clause(pred(name + "_body" + id, var("W")), body(goals));
    };
    called("in_place", {goal});
    called("taken_up", {goal, reads_names});
    const Texts expected = solve(pred("taken_up" + id, var("W")), {"W"});
    EXPECT_EQ(expected.size(), c.answers) << c.args;
    EXPECT_EQ(solve(pred("in_place" + id, var("W")), {"W"}), expected) << c.args;
  }
}

// A head that takes any call (a variable for the call) meets a call read
// where it stands, p's in r's frame, as it meets one taken up: the call is
// made whole for it under its own name, which the head's rule asks for.
// With Indexing off, it is a candidate at each level.
TEST_F(SolveTest, ACallReadInPlaceMeetsAHeadThatTakesAnyCall) {
  const S reads_names = "c(\"not\",[v(\"_\")])";
  const S is_a_call_of_p = "c(\"=\",[" + var("P") + ",pred(\"p\",[" + var("Z") + "])])";
  clause("c(\"pred\",[" + var("P") + "])", body({lexp(is_a_call_of_p)}));
  clause(pred("p", "i(1)"));
  // rn's body reads its names, so that its call is taken up first.
  for (const bool named : {false, true}) {
    const S tag = named ? "n" : "f";
    Texts r_body{pred("p", var("X"))};
    if (named) r_body.push_back(reads_names);
    clause(pred("q" + tag, var("X")), body({pred("r" + tag, var("X"))}));
    clause(pred("r" + tag, var("X")), body(r_body));
  }
  indexing(false);
  const Texts expected{"v(\"@1\")", "i(1)"};
  EXPECT_EQ(solve(pred("qn", var("Y")), {"Y"}), expected);
  EXPECT_EQ(solve(pred("qf", var("Y")), {"Y"}), expected);
}

TEST_F(SolveTest, ARulesBodyGoalFindsWhatWasStoredAndWhatIsAWidensAfterItsFirstCall) {
  // The body goal asks for a subject "cat": the keys its text decides are
  // kept from its first call on, when no head holds "cat" and no is-a fact
  // widens it. A clause stored later under a new key, and a kitten that
  // is-a later makes a cat, must still be candidates.
  indexing(true);
  const auto np = [](const S& word) {
    return "c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\")," + word + ",a(\"n\")]),n))])";
  };
  const S cat_sees_x = "c(\"s\",[c(\"sp\",[" + np(w("cat")) + "]),c(\"pp\",[c(\"vp\",[ml(0,ll(\"\",c(\"vp1\",[" +
                       w("see") + ",c(\"do\",[" + np(var("X")) +
                       "]),a(\"n\"),a(\"n\"),a(\"n\")]),n))])]),c(\"st\",[a(\"n\")])])";
  clause(pred("q", var("X")), body({cat_sees_x}));
  const auto answers = [&] { return solve(pred("q", var("Y")), {"Y"}).size(); };
  EXPECT_EQ(answers(), 0u);
  fact(statement({w("cat")}, w("see"), {w("dog")}));
  EXPECT_EQ(answers(), 1u);
  fact(statement({w("kitten")}, w("see"), {w("cow")}));
  EXPECT_EQ(answers(), 1u);
  semantics.add(grammar::is0{"kitten", "cat"});
  EXPECT_EQ(answers(), 2u);
}

TEST_F(SolveTest, ARulesBodyGoalAsksOfANameBoundAtTheCallWhatIsAWidensItToSinceItsLastCall) {
  // The body goal's subject is the name its call binds: the texts a name
  // is keyed by are kept from the first call that meets it, and a word
  // that is-a later makes the name must still let its clause through.
  const auto np = [](const S& word) {
    return "c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\")," + word + ",a(\"n\")]),n))])";
  };
  const auto sees_cat = [&](const S& subject) {
    return "c(\"s\",[c(\"sp\",[" + np(subject) + "]),c(\"pp\",[c(\"vp\",[ml(0,ll(\"\",c(\"vp1\",[" + w("see") +
           ",c(\"do\",[" + np(w("cat")) + "]),a(\"n\"),a(\"n\"),a(\"n\")]),n))])]),c(\"st\",[a(\"n\")])])";
  };
  clause(pred("q", var("X")), body({sees_cat(var("X"))}));
  clause(sees_cat(w("kitten")));
  clause(sees_cat(w("bird")));
  // Each round its own name, so that the facts of one do not widen the
  // other's.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "indexing on" : "indexing off");
    indexing(on);
    const S name = on ? "anna" : "bella", written = on ? "Anna" : "Bella";
    const S goal = pred("q", "p([\"" + name + "\"])");
    // The name held by a clause of its own, as the names a recursion
    // meets are.
    clause(pred("named", "p([\"" + name + "\"])"));
    EXPECT_EQ(solve(goal, {}).size(), 0u);
    semantics.add(grammar::is0{"kitten", written});
    EXPECT_EQ(solve(goal, {}).size(), 1u);
    semantics.add(grammar::is0{"bird", written});
    EXPECT_EQ(solve(goal, {}).size(), 2u);
  }
}

// A head's variable lets through the goals whose leaves lie at or below it
// in its argument, wherever else the argument differs; a word list's
// element matches wherever it lies in the stored list; a variable's value
// is asked at its place in the goal, the goal read from a rule's body at
// its call. Indexing on and off.
TEST_F(SolveTest, AHeadsVariableAdmitsTheLeavesAtAndBelowItsPlace) {
  const auto np = [](const Texts& words) {
    S chain = "n";
    for (auto it = words.rbegin(); it != words.rend(); ++it)
      chain = "ll(\"" + S(it + 1 == words.rend() ? "" : "and") + "\",c(\"np1\",[a(\"n\")," + *it + ",a(\"n\")]),"
              + chain + ")";
    return "c(\"np\",[ml(0," + chain + ")])";
  };
  const auto sees = [](const S& subject, const S& object) {
    return "c(\"s\",[c(\"sp\",[" + subject + "]),c(\"pp\",[c(\"vp\",[ml(0,ll(\"\",c(\"vp1\",[" + w("see") +
           ",c(\"do\",[" + object + "]),a(\"n\"),a(\"n\"),a(\"n\")]),n))])]),c(\"st\",[a(\"n\")])])";
  };
  const S cat = np({w("cat")}), dog = np({w("dog")});
  clause(sees(cat, np({var("X")})));              // a variable for the object's word
  clause(sees(cat, var("Y")));                     // for the whole object
  clause(sees(np({w("cow"), w("dog")}), cat));     // the goal's word second in the list
  clause(sees(np({w("hen")}), var("Z")), body({sees(cat, var("Z"))}));
  clause(sees(dog, cat));
  clause(pred("q", var("W")), body({sees(var("W"), dog)}));
  // The value of W lies below the heads' variables for the object and for
  // its word.
  clause(pred("r", var("W")), body({sees(cat, np({var("W")}))}));
  // Past the goal's first eight leaves, which alone ask.
  Texts many;
  for (int k = 0; k < 10; ++k) many.push_back(w("owl" + std::to_string(k)));
  many.push_back(var("W"));
  const S hen = np({w("hen")});
  clause(sees(np(many), hen));
  clause(pred("m", var("W")), body({sees(np(many), hen)}));
  const struct {
    const char* what;
    S goal;
    std::size_t answers;
  } cases[] = {
      {"a word where a head has a variable", sees(cat, dog), 2},
      {"a list's element where the stored one is second", sees(dog, cat), 2},
      {"a variable's value asked at its place", sees(np({w("hen")}), dog), 2},
      {"a word no head has there", sees(np({w("owl")}), dog), 0},
      {"a rule's body goal whose subject is bound at its call", pred("q", np({w("hen")})), 2},
      {"a rule's body goal whose object's word is bound at its call", pred("r", w("dog")), 2},
      {"a rule's body goal of more leaves than ask", pred("m", w("eel")), 1},
  };
  for (bool on : {false, true}) {
    indexing(on);
    for (const auto& c : cases) EXPECT_EQ(solve(c.goal, {}).size(), c.answers) << c.what << ", indexing " << on;
  }
}

// A number as a call's argument asks for its rounded value, which an
// integer and a whole real share: written in the goal or bound at a
// rule's call, it finds with Indexing on what it finds with every clause
// a candidate, and a whole real finds the integer of its value.
TEST_F(SolveTest, ACallsNumberFindsTheIntegerOrRealOfItsValue) {
  for (const char* n : {"i(3)", "r(2.5)", "r(-2.5)", "i(-7)", "i(0)", "r(1048576.0)"}) clause(pred("num", n));
  clause(pred("via", var("X")), body({pred("num", var("X"))}));
  const struct {
    const char* goal;
    bool found;
  } cases[] = {
      {"r(3.0)", true}, {"i(3)", true},   {"r(2.5)", true},    {"r(-2.5)", true}, {"r(-7.0)", true},
      {"r(0.0)", true}, {"i(1048576)", true}, {"r(2.4)", false}, {"i(2)", false},
  };
  for (const auto& c : cases)
    for (const S& goal : {pred("num", c.goal), pred("via", c.goal)}) {
      indexing(false);
      const std::size_t every = solve(goal, {}).size();
      EXPECT_EQ(every > 0, c.found) << goal;
      indexing(true);
      EXPECT_EQ(solve(goal, {}).size(), every) << goal;
    }
}

TEST_F(SolveTest, BuiltinRoutesCommitAndPassWhatTheyShould) {
  // A command gets only its first argument; an unknown command fails even
  // when a stored rule has that goal as its head.
  EXPECT_EQ(solve("c(\"comm\",[comm(\"write\",[i(1),i(2)])])", {}).size(), 1u);
  EXPECT_EQ(builtins.commands, Texts{"write/0: i(1)"});
  clause("c(\"comm\",[comm(\"jump\",[])])");
  EXPECT_TRUE(solve("c(\"comm\",[comm(\"jump\",[])])", {}).empty());
  // A built-in function that no built-in knows fails; "ehandler" is proved
  // only by the user's rules.
  EXPECT_TRUE(solve("c(\"fun\",[fun(\"nosuch\",[])])", {}).empty());
  EXPECT_TRUE(solve("c(\"fun\",[fun(\"ehandler\",[i(1)])])", {}).empty());
  clause("c(\"fun\",[fun(\"ehandler\",[" + var("E") + "])])");
  EXPECT_EQ(solve("c(\"fun\",[fun(\"ehandler\",[i(1)])])", {}).size(), 1u);
  EXPECT_TRUE(builtins.calls.size() == 1 && builtins.calls[0] == "nosuch");
  // repeat succeeds again on each backtracking while it lasts.
  builtins.repeats = 3;
  EXPECT_EQ(solve("c(\"fun\",[fun(\"repeat\",[s(\"r\")])])", {}).size(), 3u);
}

// The goal's tag alone sends it to the built-ins (comm, comm1, comm2, fun,
// l): a tag that only looks like a built-in's never reaches one, and, as
// no sentence, fails at rule trial even with a fact of its own stored.
TEST_F(SolveTest, OnlyTheBuiltinsTagsGoToTheBuiltins) {
  struct Case {
    const char* goal;
    const char* told;  // what the built-ins are told: a command, a function
    std::size_t solutions;
  };
  const Case cases[] = {
      {"c(\"comm\",[comm(\"write\",[i(1),i(2)])])", "write/0: i(1)", 1},
      {"c(\"comm1\",[comm(\"write\",[i(1),i(2)])])", "write/1: i(1) i(2)", 1},
      {"c(\"comm2\",[comm(\"write\",[i(3)])])", "write/2: i(3)", 1},
      {"c(\"fun\",[fun(\"nosuch\",[])])", "nosuch", 0},
      {"c(\"l\",[c(\">\",[i(2),i(1)])])", "", 1},
      {"c(\"c\",[comm(\"write\",[i(1)])])", "", 0},
      {"c(\"co\",[comm(\"write\",[i(1)])])", "", 0},
      {"c(\"comm3\",[comm(\"write\",[i(1)])])", "", 0},
      {"c(\"commx\",[comm(\"write\",[i(1)])])", "", 0},
      {"c(\"fu\",[fun(\"nosuch\",[])])", "", 0},
      {"c(\"funs\",[fun(\"nosuch\",[])])", "", 0},
      {"c(\"ll\",[c(\">\",[i(2),i(1)])])", "", 0},
      {"c(\"L\",[c(\">\",[i(2),i(1)])])", "", 0},
  };
  for (const Case& c : cases) clause(c.goal);
  for (const Case& c : cases) {
    builtins.commands.clear();
    builtins.calls.clear();
    EXPECT_EQ(solve(c.goal, {}).size(), c.solutions) << c.goal;
    Texts told = builtins.commands;
    told.insert(told.end(), builtins.calls.begin(), builtins.calls.end());
    EXPECT_EQ(told, *c.told ? Texts{c.told} : Texts{}) << c.goal;
  }
}

// With the host asking for its events, each goal taken up lets them
// through once before it is routed on, whatever way it goes (a predicate
// call, a logical expression, a built-in, a sentence's goal), and the
// answers are those without the events.
TEST_F(SolveTest, EachGoalTakenUpLetsTheHostsEventsThroughOnce) {
  clause(pred("p", var("X")), body({pred("a", var("X"))}));
  fact(statement({w("cat")}, w("see"), {w("dog")}));
  const S greater = lexp("c(\">\",[" + var("X") + ",i(1)])");
  struct Case {
    const char* what;
    S goal;
    Texts answers;
    int events;
  };
  const Case cases[] = {
      {"a call a fact proves", pred("a", "i(1)"), {""}, 1},
      {"a rule's call and its body's", pred("p", var("X")), {"i(1)", "i(2)"}, 2},
      {"an expression tried for each answer", body({pred("a", var("X")), greater}), {"i(2)"}, 3},
      {"a built-in command", "c(\"comm\",[comm(\"write\",[i(1)])])", {""}, 1},
      {"a sentence's goal", grammar::to_text(head_of(statement({w("cat")}, w("see"), {w("dog")}))), {""}, 1},
  };
  host.interrupting = true;
  for (const Case& c : cases) {
    host.events_let = 0;
    EXPECT_EQ(solve(c.goal, c.goal.find("@X") == S::npos ? Texts{} : Texts{"X"}), c.answers) << c.what;
    EXPECT_EQ(host.events_let, c.events) << c.what;
  }
}

TEST_F(SolveTest, FactsSetTheCurrentReference) {
  const Ref r = clause(pred("c", "i(1)"));
  EXPECT_EQ(solve(pred("c", var("X")), {"X"}), Texts{"i(1)"});
  EXPECT_EQ(kb.get_curr_ref(), r);
}

TEST_F(SolveTest, ATrialSeesClausesStoredEarlierInTheSameProof) {
  // q(2) is stored while q(X) stands on q(1): the later trial q(Y) sees it,
  // and so does q(X) when the proof comes back to it, q(2) lying ahead of
  // its place.
  for (bool on : {false, true}) {
    indexing(on);
    const S q = "q" + std::to_string(on);
    clause(pred(q, "i(1)"));
    bool stored = false;
    builtins.on_command = [&](std::string_view) {
      if (!stored) clause(pred(q, "i(2)"));
      stored = true;
    };
    EXPECT_EQ(solve(body({pred(q, var("X")), "c(\"comm\",[comm(\"store\",[i(0)])])", pred(q, var("Y"))}),
                    {"X", "Y"}),
              (Texts{"i(1) i(1)", "i(1) i(2)", "i(2) i(1)", "i(2) i(2)"}))
        << "indexing " << on;
  }
}

// Facts deleted while a goal stands on one of them: the values it gave stay
// as they were (they hold no part of the deleted clause), and on
// backtracking the deleted ones are not tried; with and without the Outs
// read.
TEST_F(SolveTest, FactsDeletedWhileTheirGoalStandsAreNotTriedAgain) {
  const S long_text = "s(\"a text longer than any short string kept in place\")";
  for (bool outs_read : {true, false}) {
    kb.del_chain(1, "facts");
    clause(pred("d", long_text), "a(\"true\")", "facts");
    clause(pred("d", "s(\"second\")"), "a(\"true\")", "facts");
    builtins.on_command = [&](std::string_view) { kb.del_chain(1, "facts"); };
    const S command = "c(\"comm\",[comm(\"store\",[i(0)])])";
    const sterm goal = generic(body({pred("d", var("X")), command, pred("a", var("Y"))}));
    EXPECT_EQ(xy_solutions(goal, outs_read), (Texts{long_text + " i(1)", long_text + " i(2)"})) << "Outs read " << outs_read;
  }
}

// Far more candidates than a proof keeps decoded: every one is tried, in
// order, a rule among the later ones with its body proved; a second goal
// over the same candidates finds them all again.
TEST_F(SolveTest, AGoalWithManyCandidatesGivesEachInOrder) {
  for (int i = 0; i < 1500; ++i) clause(pred("m", "i(" + std::to_string(i) + ")"));
  clause(pred("m", var("X")), body({pred("a", var("X"))}));
  clause(pred("m", "i(-1)"));
  for (bool on : {false, true}) {
    indexing(on);
    const Texts got = solve(pred("m", var("X")), {"X"}, 2000);
    ASSERT_EQ(got.size(), 1503u) << "indexing " << on;
    EXPECT_EQ(got[0], "i(0)");
    EXPECT_EQ(got[1499], "i(1499)");
    EXPECT_EQ((Texts{got[1500], got[1501], got[1502]}), (Texts{"i(1)", "i(2)", "i(-1)"}));
    EXPECT_EQ(solve(body({pred("m", "i(1499)"), pred("m", var("X"))}), {"X"}, 2000), got);
  }
}

// A list long enough to be searched through its index by keys, as the
// file is read: a goal standing on one of its clauses finds, on
// backtracking, the clauses matching it that were stored while it stood,
// among many others, in their order (with Indexing off too, through the
// chain's index).
TEST_F(SolveTest, AGoalThroughAListsIndexFindsWhatIsStoredWhileItStands) {
  const auto k = [](bool on, int x, int y) {
    return pred("k" + std::to_string(on), "i(" + std::to_string(x) + "),i(" + std::to_string(y) + ")");
  };
  for (bool on : {false, true})
    for (int i = 0; i < 100; ++i) clause(k(on, i % 50, i));
  kb.close_kb();
  kb.open_kb(file(), extdb::Place::in_file);
  for (bool on : {false, true}) {
    indexing(on);
    bool stored = false;
    builtins.on_command = [&](std::string_view) {
      if (stored) return;
      stored = true;
      for (int i = 0; i < 300; ++i) {
        clause(k(on, 1000 + i, i));
        if (i % 100 == 50) clause(k(on, 7, 1000 + i));
      }
    };
    const S command = "c(\"comm\",[comm(\"store\",[i(0)])])";
    EXPECT_EQ(solve(body({pred("k" + std::to_string(on), "i(7)," + var("Y")), command}), {"Y"}),
              (Texts{"i(7)", "i(57)", "i(1050)", "i(1150)", "i(1250)"}))
        << "indexing " << on;
  }
  builtins.on_command = nullptr;
}

// A list short enough to be walked whole when its goal's search begins
// grows past the length that gives it an index while the goal stands: the
// goal walks on through the list and finds, in their order, the clauses
// matching it stored since. Indexing on and off.
TEST_F(SolveTest, AGoalOverAShortListFindsWhatIsStoredWhileTheListGetsItsIndex) {
  const auto k = [](bool on, int x, int y) {
    return pred("w" + std::to_string(on), "i(" + std::to_string(x) + "),i(" + std::to_string(y) + ")");
  };
  const int before = static_cast<int>(PostingList::kIndexedFrom) - 12;
  for (bool on : {false, true}) {
    for (int i = 0; i < before; ++i) clause(k(on, i % 10, i));
    indexing(on);
    bool stored = false;
    builtins.on_command = [&](std::string_view) {
      if (stored) return;
      stored = true;
      for (int i = 0; i < 3 * static_cast<int>(PostingList::kIndexedFrom); ++i) {
        clause(k(on, 1000 + i, i));
        if (i % 20 == 5) clause(k(on, 7, 1000 + i));
      }
    };
    const S command = "c(\"comm\",[comm(\"store\",[i(0)])])";
    EXPECT_EQ(solve(body({pred("w" + std::to_string(on), "i(7)," + var("Y")), command}), {"Y"}),
              (Texts{"i(7)", "i(17)", "i(1005)", "i(1025)", "i(1045)", "i(1065)", "i(1085)"}))
        << "indexing " << on;
  }
  builtins.on_command = nullptr;
}

// A goal standing above another choice, whose answers are followed in its
// predicate only by clauses its arguments rule out, is passed over on
// backtracking without its search resumed: the same answers in the same
// order wherever its candidates stand among its predicate's clauses (one,
// two, five, or enough for an index), and, at its first answer, a clause
// stored for it is met after its other answers and one deleted ahead of it
// is not. The stored clause's arguments have keys the store already holds,
// so that an index's walk goes on by them. Indexing on and off.
TEST_F(SolveTest, AGoalPassedOverOnBacktrackingGivesItsAnswersAsTheStoreStands) {
  struct Case {
    const char* what;
    int clauses;
    std::vector<int> matching;  // the clauses of the goal, one deleted when two or more
  };
  const Case cases[] = {
      {"one clause", 1, {0}},
      {"two, the first", 2, {0}},
      {"two, the last", 2, {1}},
      {"five, the middle", 5, {2}},
      {"five, first and last", 5, {0, 4}},
      {"forty, first, middle and last", 40, {0, 20, 39}},
      {"forty, the last two", 40, {38, 39}},
  };
  const S command = "c(\"comm\",[comm(\"store\",[i(0)])])";
  int made = 0;
  for (bool on : {false, true}) {
    indexing(on);
    for (const Case& c : cases) {
      const S name = "pk" + std::to_string(made++);
      const auto call = [&](int x, int y) {
        return "pred(\"" + name + "\",[i(" + std::to_string(x) + "),i(" + std::to_string(y) + ")])";
      };
      const auto k = [&](int x, int y) { return "c(\"pred\",[" + call(x, y) + "])"; };
      std::vector<Ref> refs;
      for (int i = 0; i < c.clauses; ++i) {
        const bool match = std::find(c.matching.begin(), c.matching.end(), i) != c.matching.end();
        refs.push_back(clause(k(match ? 7 : 100 + i, i)));
      }
      const int stored_y = c.clauses - 1;
      const int deleted = c.matching.size() > 1 ? c.matching.back() : -1;
      bool changed = false;
      builtins.on_command = [&](std::string_view) {
        if (std::exchange(changed, true)) return;
        clause(k(7, stored_y));
        if (deleted >= 0)
          kb.del_kb(sentence(call(7, deleted)),
                    [&](const Clause& d) { return d.ref == refs[static_cast<std::size_t>(deleted)]; });
      };
      Texts expected;
      for (int x : {1, 2}) {
        for (int y : c.matching)
          if (y != deleted) expected.push_back("i(" + std::to_string(x) + ") i(" + std::to_string(y) + ")");
        expected.push_back("i(" + std::to_string(x) + ") i(" + std::to_string(stored_y) + ")");
      }
      EXPECT_EQ(solve(body({pred("a", var("X")), pred(name, "i(7)," + var("Y")), command}), {"X", "Y"}), expected)
          << c.what << ", indexing " << on;
    }
  }
  builtins.on_command = nullptr;
}

// A clause stored while its goal stands, holding a key that no clause had
// when the goal's search began (a number here, and a rule's variable where
// no head had one), is found as well: the goal's requirements never asked
// for that key. Indexing on and off.
TEST_F(SolveTest, AGoalFindsWhatIsStoredWhileItStandsWithKeysNewToTheStore) {
  const auto m = [](bool on, const S& x, const S& y) { return pred("m" + std::to_string(on), x + "," + y); };
  for (bool on : {false, true}) {
    for (int i = 0; i < 100; ++i) clause(m(on, "i(" + std::to_string(i) + ")", "i(" + std::to_string(i) + ")"));
    clause(m(on, var("X"), "i(-1)"));
  }
  kb.close_kb();
  kb.open_kb(file(), extdb::Place::in_file);
  for (bool on : {false, true}) {
    indexing(on);
    S to_store;  // stored at the goal's first answer
    builtins.on_command = [&](std::string_view) {
      if (!to_store.empty()) clause(std::exchange(to_store, S()));
    };
    const S command = "c(\"comm\",[comm(\"store\",[i(0)])])";
    to_store = m(on, "i(7777)", "i(5)");
    EXPECT_EQ(solve(body({m(on, "i(7777)", var("Y")), command}), {"Y"}), (Texts{"i(-1)", "i(5)"}))
        << "indexing " << on;
    to_store = m(on, "c(\"f\",[" + var("Z") + "])", "i(6)");
    EXPECT_EQ(solve(body({m(on, "c(\"f\",[i(1)])", var("Y")), command}), {"Y"}), (Texts{"i(-1)", "i(6)"}))
        << "indexing " << on;
  }
  builtins.on_command = nullptr;
}

// A call's compound argument asks for the same keys goal after goal, until
// a head stored since makes a key it accepts: a goal asked again, at the
// top or from a rule's body, then meets that head too.
TEST_F(SolveTest, ACompoundArgumentAskedAgainMeetsAHeadStoredSinceWithANewKey) {
  for (bool on : {false, true}) {
    indexing(on);
    const S name = "g" + std::to_string(on), rule = "t" + std::to_string(on);
    const S compound = "c(\"f\",[i(1)])";
    // "f" is known, at the second argument only.
    clause(pred(name, "i(0)," + compound));
    clause(pred(rule, var("Y")), body({pred(name, compound + "," + var("Y"))}));
    const Texts goals{pred(name, compound + "," + var("Y")), pred(rule, var("Y"))};
    for (const S& goal : goals) EXPECT_EQ(solve(goal, {"Y"}), Texts{}) << goal;
    clause(pred(name, "c(\"f\",[" + var("Z") + "]),i(2)"));
    for (const S& goal : goals) EXPECT_EQ(solve(goal, {"Y"}), (Texts{"i(2)"})) << goal;
  }
}

// The clauses of a list long enough to be searched through its index,
// each replaced by another head, round after round: each is found by its
// new head's keys and not by its old one's, an open head among them both
// ways; and a clause replaced while a goal stands before it is met with its
// new head, one replaced away from the goal is not.
TEST_F(SolveTest, AReplacedClauseIsFoundByItsNewHeadAndNotByItsOldOne) {
  constexpr int kClauses = 40;
  for (bool on : {false, true}) {
    indexing(on);
    const S name = "r" + std::to_string(on);
    const auto head = [&](const S& arg) { return pred(name, arg); };
    const auto number = [](int x) { return "i(" + std::to_string(x) + ")"; };
    const auto answers = [&](int x) { return solve(head(number(x)), {}).size(); };
    std::vector<Ref> refs;
    for (int i = 0; i < kClauses; ++i) refs.push_back(clause(head(number(i))));
    const auto replace = [&](int at, const S& arg) {
      ASSERT_TRUE(kb.replace_kb(refs[static_cast<std::size_t>(at)], generic(head(arg)), kTrue));
    };
    for (int round = 1; round <= 3; ++round) {
      Texts expected;
      for (int i = 0; i < kClauses; ++i) {
        replace(i, number(100 * round + i));
        expected.push_back(number(100 * round + i));
      }
      EXPECT_EQ(solve(head(var("X")), {"X"}), expected) << on << " round " << round;
      EXPECT_EQ(answers(100 * round + 7), 1u) << on << " round " << round;
      EXPECT_EQ(answers(100 * (round - 1) + 7), 0u) << on << " round " << round;
    }
    replace(5, var("Z"));
    EXPECT_EQ(answers(12345), 1u) << on;
    replace(5, number(999));
    EXPECT_EQ(answers(12345), 0u) << on;
    EXPECT_EQ(answers(999), 1u) << on;

    replace(0, number(555));
    replace(20, number(555));
    bool replaced = false;
    builtins.on_command = [&](std::string_view) {
      if (replaced) return;
      replaced = true;
      replace(20, number(1));
      replace(30, number(555));
    };
    const S command = "c(\"comm\",[comm(\"store\",[i(0)])])";
    EXPECT_EQ(solve(body({head(number(555)), command}), {}).size(), 2u) << on;
    builtins.on_command = nullptr;
    EXPECT_EQ(answers(555), 2u) << on;
    EXPECT_EQ(answers(330), 0u) << on;
    EXPECT_EQ(answers(1), 1u) << on;
  }
}

// A call's bound argument rules out every head with another value there,
// whether or not that head holds a variable elsewhere; a head with a
// variable there is a candidate. So the call takes the steps of the same
// call of a predicate holding only the heads it may match, at either
// argument, for an atom, a number and a compound, Indexing on and off.
TEST_F(SolveTest, ABoundArgumentRulesOutOpenHeadsWithAnotherValueThere) {
  struct Case {
    S value, other;
  } cases[] = {{"a(\"x\")", "a(\"y\")"}, {"i(1)", "i(2)"}, {"c(\"f\",[a(\"x\")])", "c(\"g\",[a(\"x\")])"}};
  int round = 0;
  for (bool on : {false, true}) {
    indexing(on);
    for (const Case& c : cases)
      for (bool second : {false, true}) {
        // The head's arguments: `at` at the argument the call binds.
        const auto args = [&](const S& at, const S& rest) { return second ? rest + "," + at : at + "," + rest; };
        const S all = "all" + std::to_string(++round), some = "some" + std::to_string(round);
        clause(pred(all, args(c.other, var("Y"))));
        for (const S& name : {all, some}) {
          clause(pred(name, args(var("Z"), c.value)));
          clause(pred(name, args(c.value, var("Y"))));
        }
        clause(pred(all, args(c.other, c.value)));
        const S when = c.value + (second ? " second" : " first") + (on ? " on" : " off");
        EXPECT_EQ(steps_of(pred(all, args(c.value, var("X"))), true),
                  steps_of(pred(some, args(c.value, var("X"))), true))
            << when;
        EXPECT_EQ(solve(pred(all, args(c.value, var("X"))), {"X"}).size(), 2u) << when;
      }
  }
}

// A clause replaced in a list searched through its index leaves its old
// head's keys there: a goal asking one of them through the index is not
// offered the new head that lacks it. It takes the steps of a goal whose
// clause was deleted instead, which no search offers.
TEST_F(SolveTest, AGoalAskingAReplacedHeadsOldKeyIsOfferedOnlyWhatItsKeysAllow) {
  constexpr int kClauses = 40;
  const auto steps_of = [&](const S& goal) {
    std::uint64_t n = 1;
    for (; n < 100; ++n) {
      engine.step_limit = n;
      try {
        xy_solutions(generic(goal), true);
        break;
      } catch (const core::LimitError&) {
      }
    }
    engine.step_limit = 0;
    return n;
  };
  for (bool on : {false, true}) {
    indexing(on);
    const auto head = [&](const S& name, int x) {
      return pred(name + std::to_string(on), "i(" + std::to_string(x) + ")");
    };
    std::vector<Ref> replaced, deleted;
    for (int i = 0; i < kClauses; ++i) {
      replaced.push_back(clause(head("was", i)));
      deleted.push_back(clause(head("gone", 100 + i)));
    }
    ASSERT_TRUE(kb.replace_kb(replaced[7], generic(head("was", 1007)), kTrue));
    const S gone = "pred(\"gone" + std::to_string(on) + "\",[i(107)])";
    ASSERT_EQ(kb.del_kb(sentence(gone), [&](const Clause& d) { return d.ref == deleted[7]; }), 1);
    EXPECT_EQ(steps_of(head("was", 7)), steps_of(head("gone", 107))) << on;
    EXPECT_EQ(steps_of(head("was", 1007)), steps_of(head("gone", 108))) << on;
  }
}

// A clause's terms taken up again and again (a rule's body goal, a fact's
// compound taken by an unbound argument) are taken up as the clause now
// stands: after the clause is replaced or forgotten, nothing of it as it
// stood comes back, however often it was taken up before.
TEST_F(SolveTest, AClauseTakenUpAgainAfterItIsReplacedOrForgottenIsTakenUpAsItNowStands) {
  // A character is no argument a call reads in place: the body's call is
  // taken up.
  const auto k = [](const S& a, const S& b) { return "c(\"k\",[" + a + "," + b + ",ch('q'),v(\"_\")])"; };
  for (bool on : {false, true}) {
    indexing(on);
    const S t = "t" + std::to_string(on), u = "u" + std::to_string(on);
    const S goal = pred(t, var("X"));
    const Ref five = clause(pred(u, k("i(5)", "i(1)")));
    clause(pred(u, k("i(6)", "i(2)")));
    clause(goal, body({pred(u, k(var("X"), "i(1)"))}), "rules");
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(solve(goal, {"X"}), Texts{"i(5)"}) << on << " round " << round;
      EXPECT_EQ(solve(pred(u, var("Y")), {"Y"}).size(), 2u) << on << " round " << round;
    }
    ASSERT_TRUE(kb.replace_kb(five, generic(pred(u, k("i(7)", "i(1)"))), generic("a(\"true\")")));
    EXPECT_EQ(solve(goal, {"X"}), Texts{"i(7)"}) << on;
    const Texts facts = solve(pred(u, var("Y")), {"Y"});
    ASSERT_EQ(facts.size(), 2u) << on;
    const auto holds = [&](const S& x) {
      return std::any_of(facts.begin(), facts.end(), [&](const S& f) { return f.find(x) != S::npos; });
    };
    EXPECT_TRUE(holds("i(7)")) << on << " " << facts[0];
    EXPECT_FALSE(holds("i(5)")) << on << " " << facts[0];

    kb.del_chain(1, "rules");
    EXPECT_TRUE(solve(goal, {"X"}).empty()) << on;
    clause(goal, body({pred(u, k(var("X"), "i(2)"))}), "rules");
    EXPECT_EQ(solve(goal, {"X"}), Texts{"i(6)"}) << on;
  }
}

// A word whose clauses are all deleted loses its list when the store sweeps
// the deleted entries away; a clause stored under the word later is found
// in the list made for it then, not looked for in the one that went.
TEST_F(SolveTest, AWordStoredAgainAfterItsListWasSweptAwayIsFound) {
  indexing(true);
  for (int i = 0; i < 300; ++i) clause(pred("p", "i(" + std::to_string(i) + ")"), "a(\"true\")", "facts");
  EXPECT_EQ(solve(pred("p", var("X")), {"X"}, 400).size(), 300u);
  kb.del_chain(1, "facts");
  // Enough deletions after those that the store sweeps while none of p's
  // clauses is left.
  for (int i = 0; i < 300; ++i) clause(pred("q", "i(" + std::to_string(i) + ")"), "a(\"true\")", "more");
  kb.del_chain(1, "more");
  EXPECT_TRUE(solve(pred("p", var("X")), {"X"}).empty());
  clause(pred("p", "i(7)"));
  EXPECT_EQ(solve(pred("p", var("X")), {"X"}), Texts{"i(7)"});
}

// A logical goal that comes first in a conjunction, its Out unread (a goal
// whose Outs are unread, every rule's body), is decided where it stands
// when it compares or assigns numbers, and taken up as any other when it
// does not. Each body is proved with its Outs read (each logical goal in a
// frame of its own), unread, and as the body of a rule called from a rule
// (its variables in a frame), each of the last two also with a variable
// declared (nothing is then read in place): the same answers or the same
// error, and all stop at the same step limit.
TEST_F(SolveTest, ALogicalGoalFirstInAConjunctionIsDecidedAsInAFrameOfItsOwn) {
  const S x = var("X"), y = var("Y");
  const auto op = [](const S& o, const S& a, const S& b) { return "c(\"" + o + "\",[" + a + "," + b + "])"; };
  const auto is = [&](const S& v, const S& e) { return lexp(op("=", v, e)); };
  struct Case {
    Texts goals;
    std::size_t answers;  // how many; an error gives none
  } cases[] = {
      {{is(x, "i(3)"), lexp(op(">", x, "i(2)")), is(y, op("-", x, "i(1)")), pred("a", var("Z"))}, 2},
      {{lexp(op(">", "i(1)", "i(2)")), is(x, "i(1)"), is(y, "i(1)"), pred("a", var("Z"))}, 0},
      {{lexp(op("<=", "r(2.5)", "i(2)")), is(x, "i(1)"), is(y, "i(1)"), pred("a", var("Z"))}, 0},
      {{lexp(op(">=", "r(2.5)", "i(2)")), is(x, op("*", "r(0.5)", "i(4)")), is(y, op("/", x, "i(4)")),
        pred("a", var("Z"))},
       2},
      // Not numbers, a bound target, an unbound operand: taken up as any
      // logical goal.
      {{is(x, "s(\"t\")"), is(y, "i(1)"), pred("a", var("Z"))}, 2},
      {{is(x, "i(1)"), is(x, "i(1)"), is(y, x), pred("a", var("Z"))}, 2},
      {{lexp(op("<", y, "i(1)")), is(x, "i(1)"), pred("a", var("Z"))}, 0},
      {{is(x, "i(0)"), is(y, op("/", "i(0)", x)), pred("a", var("Z"))}, 2},
      {{is(x, "i(0)"), is(y, op("/", "i(1)", x)), pred("a", var("Z"))}, 0},
      // Operations on both sides of a comparison, one inside another, a
      // division by zero on the left.
      {{is(x, "i(3)"), lexp(op("<", op("-", x, "i(1)"), op("*", x, "r(0.5)"))), is(y, x), pred("a", var("Z"))},
       0},
      {{is(x, "i(3)"), lexp(op(">", op("-", x, "i(1)"), op("*", x, "r(0.5)"))),
        is(y, op("*", op("+", x, "i(1)"), x)), pred("a", var("Z"))},
       2},
      {{is(x, "i(0)"), lexp(op("<", op("/", "i(1)", x), "i(1)")), is(y, x), pred("a", var("Z"))}, 0},
  };
  int k = 0;
  for (const Case& c : cases) {
    const S goal = body(c.goals), inner = "r" + std::to_string(k), outer = "q" + std::to_string(k++);
    clause(pred(inner, x + "," + y), goal);
    clause(pred(outer, x + "," + y), body({pred(inner, x + "," + y)}));
    const Texts read = prove(goal, true, 0);
    if (c.answers > 0)
      EXPECT_EQ(read.size(), c.answers) << goal;
    else
      EXPECT_TRUE(read.empty() || read[0].rfind("error", 0) == 0) << goal;
    EXPECT_EQ(prove(goal, false, 0), read) << goal;
    const S called = pred(outer, x + "," + y);
    EXPECT_EQ(prove(called, true, 0), read) << goal;
    const std::uint64_t steps = steps_of(goal, true);
    EXPECT_EQ(steps_of(goal, false), steps) << goal;
    const std::uint64_t called_steps = steps_of(called, true);
    host.declared["@Q"] = generic("i(1)");
    EXPECT_EQ(prove(goal, false, 0), read) << goal;
    EXPECT_EQ(prove(called, true, 0), read) << goal;
    EXPECT_EQ(steps_of(goal, false), steps) << goal;
    EXPECT_EQ(steps_of(called, true), called_steps) << goal;
    host.declared.clear();
  }
  EXPECT_EQ(prove(body(cases[8].goals), false, 0), Texts{"error " + std::to_string(kDivisionByZeroCode)});
}

// Expressions in a row are decided one after another where they stand;
// the trace switched on while they are (by the window's events at a 256th
// step among them) traces each of them from the next one on.
TEST_F(SolveTest, ATraceSwitchedOnAmidExpressionsInARowTracesTheRestOfThem) {
  constexpr int kRun = 300;  // two steps each: the 256th falls among them
  Texts goals;
  for (int k = 0; k < kRun; ++k) goals.push_back(lexp("c(\"=\",[" + var("X" + std::to_string(k)) + ",i(1)])"));
  clause(pred("run"), body(goals));
  host.on_poll = [&] { host.trace = true; };
  EXPECT_EQ(solve(pred("run"), {}).size(), 1u);
  host.on_poll = nullptr;
  host.trace = false;
  const S& shown = host.screen_sink.text();
  const S entry = "\nLogical expression is true.";
  std::size_t traced = 0;
  for (auto at = shown.find(entry); at != S::npos; at = shown.find(entry, at + 1)) ++traced;
  EXPECT_GT(traced, 0u) << shown;
  EXPECT_LT(traced, std::size_t{kRun}) << shown;
  EXPECT_EQ(shown.rfind(entry), shown.size() - entry.size()) << shown;
}

// A conjunction's right goal "true" whose Out no one reads has no frame:
// its step is counted as its continuation is taken. Wherever it stands (at
// the end of a body or of a proof, nested in a left goal, the right goal
// of a left goal that ends so too, in a disjunction, a negation, a call, a
// rule's body), the proof gives the same answers in the same number of
// steps as with its Outs read, where each "true" is a frame of its own.
TEST_F(SolveTest, ARightGoalTrueWithoutAFrameTakesTheStepsItsFrameWould) {
  const S x = var("X"), y = var("Y"), t = "a(\"true\")";
  const auto both = [](const S& l, const S& r) { return "c(\",\",[" + l + "," + r + "])"; };
  const auto either = [](const S& l, const S& r) { return "c(\";\",[" + l + "," + r + "])"; };
  clause(pred("r", x), both(both(pred("a", x), t), t));
  clause(pred("r", x), both(either(both(pred("b", x), t), t), t));
  const struct Case {
    S goal;
    Texts answers;
  } cases[] = {
      {body({pred("a", x), pred("b", y)}), {"i(1) i(3)", "i(1) i(4)", "i(2) i(3)", "i(2) i(4)"}},
      {both(both(pred("a", x), t), t), {"i(1) v(\"@1\")", "i(2) v(\"@1\")"}},
      {both(both(both(pred("a", x), t), t), pred("b", y)), {"i(1) i(3)", "i(1) i(4)", "i(2) i(3)", "i(2) i(4)"}},
      {either(both(pred("a", x), t), both(pred("b", x), t)),
       {"i(1) v(\"@1\")", "i(2) v(\"@1\")", "i(3) v(\"@1\")", "i(4) v(\"@1\")"}},
      {both("c(\"not\",[" + both(pred("a", "i(3)"), t) + "])", both(pred("a", x), t)),
       {"i(1) v(\"@1\")", "i(2) v(\"@1\")"}},
      {both("c(\"call\",[" + both(both(pred("b", x), t), cut()) + "])", t), {"i(3) v(\"@1\")"}},
      {both(pred("r", x), both(pred("a", y), t)),
       {"i(1) i(1)", "i(1) i(2)", "i(2) i(1)", "i(2) i(2)", "i(3) i(1)", "i(3) i(2)", "i(4) i(1)", "i(4) i(2)",
        "v(\"@1\") i(1)", "v(\"@1\") i(2)"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prove(c.goal, true, 0), c.answers) << c.goal;
    EXPECT_EQ(prove(c.goal, false, 0), c.answers) << c.goal;
    EXPECT_EQ(steps_of(c.goal, false), steps_of(c.goal, true)) << c.goal;
  }
}

// A goal whose tag is a control form's at another number of arguments or
// of another kind, or whose one argument is a call under another tag, is
// no control form and no predicate call: a goal of a sentence, which these
// are not. Taken for the forms they resemble, most would hold. Asked
// directly, as a rule's body compiled from its term, and as that body
// compiled from its bytes when the file opens again.
TEST_F(SolveTest, AGoalNamedLikeAControlFormButOfAnotherShapeIsNone) {
  const S x = var("X"), t = "a(\"true\")", a = pred("a", x), call = "pred(\"a\",[" + x + "])";
  const S zero = "c(\"=\",[" + x + ",i(0)])";
  const struct Case {
    S goal;
    Texts answers;
  } cases[] = {
      {"c(\",\",[" + a + "," + t + "," + t + "])", {}},
      {"c(\",\",[" + zero + "])", {}},
      {"c(\"l\",[" + a + "," + t + "])", {}},
      {"c(\"l\",[" + call + "])", {}},
      {"c(\"true\",[" + t + "])", {}},
      {"a(\"l\")", {}},
      {"c(\"pred\",[" + zero + "])", {}},
      {"c(\"pred\",[" + call + "," + t + "])", {}},
      {"c(\"q\",[" + call + "])", {}},
      // The forms themselves, beside them.
      {body({lexp(zero), lexp("c(\"<\",[" + x + ",i(1)])")}), {"r(0) v(\"@1\")"}},
      {body({a, lexp("c(\">\",[" + x + ",i(1)])")}), {"i(2) v(\"@1\")"}},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) clause(pred("r" + std::to_string(k), x), cases[k].goal);
  const auto check = [&](const char* when) {
    for (std::size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[k];
      EXPECT_EQ(prove(c.goal, true, 0), c.answers) << c.goal << " " << when;
      EXPECT_EQ(prove(pred("r" + std::to_string(k), x), true, 0), c.answers) << c.goal << " " << when;
    }
  };
  check("stored");
  kb.close_kb();
  kb.open_kb(file(), extdb::Place::in_file);
  check("opened");
}

TEST_F(SolveTest, DeepRecursionNeedsNoCStack) {
  count_down();
  indexing(true);
  EXPECT_EQ(solve(pred("count", "i(20000)"), {}, 1).size(), 1u);
}

// A recursion deeper than the searches a room keeps: the room given back
// keeps those of the lowest heights, and the proofs on it after, shallow
// and as deep again, find a search at every height, those it dropped made
// again where they were.
TEST_F(SolveTest, ARoomGivenBackAfterADeepRecursionServesTheProofsAfterIt) {
  count_down();
  indexing(true);
  for (int depth : {20000, 100, 20000})
    EXPECT_EQ(solve(pred("count", "i(" + std::to_string(depth) + ")"), {}, 1).size(), 1u) << depth;
  EXPECT_FALSE(kb.clauses().searching());
}

// A recursion that leaves a choice point at every level, its frames and
// choice points made long before the proof grows their room many times
// over: backtracking takes each level's last clause up in turn, from the
// deepest, each answer that level's own; twice, the second proof on the
// room the first gave back.
TEST_F(SolveTest, ChoicePointsMadeBeforeTheProofGrowsAreResumedAsTheyWere) {
  clause(pred("down", "i(0),s(\"bottom\")"));
  clause(pred("down", var("N") + "," + var("X")),
         body({lexp("c(\">\",[" + var("N") + ",i(0)])"),
               lexp("c(\"=\",[" + var("M") + ",c(\"-\",[" + var("N") + ",i(1)])])"),
               pred("down", var("M") + "," + var("X"))}));
  clause(pred("down", var("N") + "," + var("N")));
  constexpr int kLevels = 3000;
  for (int run = 0; run < 2; ++run) {
    const Texts got = solve(pred("down", "i(" + std::to_string(kLevels) + ")," + var("X")), {"X"}, kLevels + 10);
    ASSERT_EQ(got.size(), std::size_t{kLevels} + 2) << "run " << run;
    EXPECT_EQ(got[0], "s(\"bottom\")");
    EXPECT_EQ(got[kLevels + 1], "i(" + std::to_string(kLevels) + ")");
    // Below the first level, each holds the value its caller assigned.
    for (int k = 1; k <= kLevels; ++k)
      ASSERT_EQ(got[static_cast<std::size_t>(k)], "r(" + std::to_string(k - 1) + ")") << "run " << run;
  }
}

// Each choice point's candidate search is the proof's own at that height,
// reset in place by the next goal there. A goal low on the stack keeps its
// candidates through a recursion many heights above it, in this proof and
// in the next, which stands on the same searches; a proof given up with
// choice points standing, or ended by Break as a goal's search begins,
// leaves no search running.
TEST_F(SolveTest, ChoicePointsKeepTheirOwnSearchesHoweverAProofEnds) {
  count_down();
  for (bool on : {false, true}) {
    indexing(on);
    for (int run = 0; run < 2; ++run)
      EXPECT_EQ(solve(body({pred("a", var("X")), pred("count", "i(40)"), pred("b", var("Y"))}), {"X", "Y"}),
                (Texts{"i(1) i(3)", "i(1) i(4)", "i(2) i(3)", "i(2) i(4)"}))
          << "indexing " << on << ", run " << run;
  }
  ClauseStore& store = kb.clauses();
  {
    Proof p(engine, generic(pred("a", var("X"))));
    ASSERT_TRUE(p.next());
    EXPECT_TRUE(store.searching());
  }
  EXPECT_FALSE(store.searching());
  host.brk = true;
  try {
    Proof p(engine, generic(pred("a", var("X"))));
    p.next();
    ADD_FAILURE() << "no break";
  } catch (const core::RuntimeError& e) {
    EXPECT_TRUE(e.is_break());
  }
  host.brk = false;
  EXPECT_FALSE(store.searching());
}

// Goals standing on the last clause of their predicate leave their
// searches to the goals after them. A clause stored at the first answer
// lies ahead of each of them: on backtracking each finds it once, in turn,
// and a clause deleted then is not tried again by a goal after them. While
// a proof stands on such goals, the store is held as it is by a search.
// Indexing on and off.
TEST_F(SolveTest, GoalsOnTheirLastClauseFindWhatIsStoredSinceEachInTurn) {
  const S command = "c(\"comm\",[comm(\"store\",[i(0)])])";
  int made = 0;
  for (bool on : {false, true}) {
    indexing(on);
    for (bool delete_first : {false, true}) {
      const S name = "pw" + std::to_string(made++);
      const auto call = [&](int x) { return "pred(\"" + name + "\",[i(" + std::to_string(x) + ")])"; };
      const Ref first = clause(pred(name, "i(1)"));
      {
        Proof p(engine, generic(pred(name, var("X"))));
        ASSERT_TRUE(p.next());
        EXPECT_TRUE(kb.clauses().searching()) << "indexing " << on;
        EXPECT_FALSE(p.next());
      }
      EXPECT_FALSE(kb.clauses().searching()) << "indexing " << on;
      bool changed = false;
      builtins.on_command = [&](std::string_view) {
        if (std::exchange(changed, true)) return;
        clause(pred(name, "i(2)"));
        if (delete_first) kb.del_kb(sentence(call(1)), [&](const Clause& d) { return d.ref == first; });
      };
      const Texts expected = delete_first ? Texts{"i(1) i(1) i(1)", "i(1) i(1) i(2)", "i(1) i(2) i(2)",
                                                  "i(2) i(2) i(2)"}
                                          : Texts{"i(1) i(1) i(1)", "i(1) i(1) i(2)", "i(1) i(2) i(1)",
                                                  "i(1) i(2) i(2)", "i(2) i(1) i(1)", "i(2) i(1) i(2)",
                                                  "i(2) i(2) i(1)", "i(2) i(2) i(2)"};
      EXPECT_EQ(solve(body({pred(name, var("A")), pred(name, var("B")), pred(name, var("C")), command}),
                      {"A", "B", "C"}),
                expected)
          << "indexing " << on << ", first deleted " << delete_first;
      EXPECT_FALSE(kb.clauses().searching());
    }
  }
  builtins.on_command = nullptr;
}

// A goal given as a stored term is compiled in its proof's room, which the
// proofs after it compile theirs in again. Proofs open at once each keep
// their own goal to their last answer; a goal with a long text, and a
// shorter one after it on the same room, find only their own facts.
TEST_F(SolveTest, ProofsOfStoredGoalsOpenAtOnceOrOneAfterAnotherKeepTheirOwnGoals) {
  const S long_text(300, 'q');
  clause(pred("t", "s(\"" + long_text + "\"),i(7)"));
  clause(pred("t", "s(\"short\"),i(8)"));
  const auto value = [&](Proof& p, const char* name) { return engine.to_text(*emember_name(heap, p.env(), name)); };
  {
    Proof outer(engine, generic(pred("a", var("X"))));
    ASSERT_TRUE(outer.next());
    EXPECT_EQ(value(outer, "@X"), "i(1)");
    {
      Proof inner(engine, generic(pred("t", "s(\"" + long_text + "\")," + var("Y"))));
      ASSERT_TRUE(inner.next());
      EXPECT_EQ(value(inner, "@Y"), "i(7)");
      ASSERT_TRUE(outer.next());
      EXPECT_EQ(value(outer, "@X"), "i(2)");
      EXPECT_FALSE(inner.next());
    }
    EXPECT_FALSE(outer.next());
  }
  for (const char* text : {"short", "qq", "short"})
    EXPECT_EQ(solve(pred("t", "s(\"" + S(text) + "\")," + var("Y")), {"Y"}),
              S(text) == "short" ? Texts{"i(8)"} : Texts{})
        << text;
  EXPECT_EQ(solve(pred("t", "s(\"" + long_text + "\")," + var("Y")), {"Y"}), Texts{"i(7)"});
}

// A goal given as a stored term holds the store's own texts where the
// store has them when it is compiled, its own copies of the rest: a text
// first stored by the proof itself, after the goal was compiled, meets the
// stored clause's text as the store's texts meet each other.
TEST_F(SolveTest, AStoredGoalsTextsMeetTheStoresTextsWhetherTheyWereStoredBeforeOrDuringTheProof) {
  for (bool on : {false, true}) {
    indexing(on);
    const S w = "w" + std::to_string(on);
    clause(pred(w, "s(\"old\"),i(6)"));
    builtins.on_command = [&](std::string_view) { clause(pred(w, "s(\"new" + w + "\"),i(5)")); };
    const S store = "c(\"comm\",[comm(\"store\",[i(0)])])";
    EXPECT_EQ(solve(body({store, pred(w, "s(\"new" + w + "\")," + var("X")), pred(w, "s(\"old\")," + var("Y")),
                          "c(\"not\",[" + pred(w, "s(\"absent\")," + var("Z")) + "])"}),
                    {"X", "Y"}),
              Texts{"i(5) i(6)"})
        << "indexing " << on;
  }
}

// A goal's first trial made high on the choice stack, above choice points
// that have no search (disjunctions): the proofs after it on the same room
// find a search of their own at every height, those made then and those
// made below them since.
TEST_F(SolveTest, ChoicePointsFirstMadeHighOnTheStackAndLowerAfterKeepTheirOwnSearches) {
  count_down();
  indexing(true);
  const S either = "c(\";\",[a(\"true\"),a(\"true\")])";
  for (int below : {17, 40}) {
    Texts goals(static_cast<std::size_t>(below), either);
    goals.push_back(pred("a", var("X")));
    EXPECT_EQ(solve(body(goals), {"X"}, 1), Texts{"i(1)"}) << below;
    EXPECT_EQ(solve(body({pred("a", var("X")), pred("count", "i(40)"), pred("b", var("Y"))}), {"X", "Y"}),
              (Texts{"i(1) i(3)", "i(1) i(4)", "i(2) i(3)", "i(2) i(4)"}))
        << below;
  }
}

TEST_F(SolveTest, RunawayProofsStopWithAClearMessage) {
  clause(pred("loop"), body({pred("loop")}));
  engine.step_limit = 5000;
  try {
    solve(pred("loop"), {});
    ADD_FAILURE() << "no limit";
  } catch (const core::LimitError& e) {
    EXPECT_NE(std::string(e.what()).find("5000 steps"), std::string::npos) << e.what();
  }
  // Break stops a proof that would run for ever, and the heap is left usable.
  engine.step_limit = 0;
  host.polls = 0;
  host.on_poll = [&] {
    if (host.polls >= 3) host.brk = true;
  };
  try {
    solve(pred("loop"), {});
    ADD_FAILURE() << "no break";
  } catch (const core::RuntimeError& e) {
    EXPECT_TRUE(e.is_break());
  }
  host.brk = false;
  EXPECT_EQ(solve(pred("a", var("X")), {"X"}).size(), 2u);
}

// The limit is met at the first step past it, wherever that falls among
// the steps that let events through, and a limit set between two
// solutions counts the steps the proof has taken already.
TEST_F(SolveTest, TheStepLimitStopsAProofAtTheFirstStepPastIt) {
  count_down();
  const std::uint64_t few = steps_of(pred("count", "i(3)"), false), more = steps_of(pred("count", "i(30)"), false);
  EXPECT_LT(few, more);
  for (const bool outs_read : {true, false}) {
    EXPECT_EQ(prove(pred("count", "i(30)"), outs_read, more - 1), Texts{"limit"});
    EXPECT_EQ(prove(pred("count", "i(30)"), outs_read, more).size(), 1u);
  }
  Proof p(engine, generic(body({pred("count", "i(30)"), pred("a", var("X"))})));
  ASSERT_TRUE(p.next());
  engine.step_limit = few;
  EXPECT_THROW(p.next(), core::LimitError);
  engine.step_limit = 0;
}

// The steps a proof takes to its end, the same whether its Outs are read
// or not; and events go through at every 256th of them and at no other,
// the count going on from one solution to the next.
TEST_F(SolveTest, AProofsStepsAreCountedOnAcrossItsSolutionsAndEvery256thLetsEventsThrough) {
  count_down();
  const std::pair<S, std::uint64_t> cases[] = {
      {pred("count", "i(0)"), 6},
      {pred("count", "i(1)"), 16},
      {pred("count", "i(40)"), 370},
      {pred("count", "i(100)"), 910},
      {body({pred("a", var("X")), pred("count", "i(40)")}), 754},
      {body({pred("count", "i(40)"), pred("b", var("Y")), pred("a", var("X"))}), 405},
  };
  for (const auto& [goal, steps] : cases) {
    for (const bool outs_read : {true, false}) {
      EXPECT_EQ(steps_of(goal, outs_read), steps) << goal;
      host.polls = 0;
      EXPECT_NE(prove(goal, outs_read, 0), Texts{"limit"}) << goal;
      EXPECT_EQ(host.polls, static_cast<int>(steps / 256)) << goal;
    }
  }
}

// Rules whose last goal calls another rule, its Out unread, each level
// ending in its caller's exit: the steps to the end and the solutions are
// those of every level's exit taken in turn, when a level's body fails
// after such a call and the proof backtracks into the levels below it,
// when the call has a "true" after it or not, and with the Outs read.
TEST_F(SolveTest, ChainsOfLastGoalsTakeTheStepsOfEveryLevelsExit) {
  const S x = var("X"), y = var("Y");
  // top(X, Y) :- mid(X, Y).  mid(X, Y) :- low(X), last(X, Y).
  // low(X) :- end(X), true.  last(X, Y) :- pick(X, Y).
  clause(pred("top", x + "," + y), body({pred("mid", x + "," + y)}));
  clause(pred("mid", x + "," + y), body({pred("low", x), pred("last", x + "," + y)}));
  clause(pred("low", x), body({pred("end", x)}));
  clause(pred("low", x), pred("end", x));
  for (const char* v : {"a", "b", "c"}) clause(pred("end", str(v)));
  clause(pred("last", x + "," + y), body({pred("pick", x + "," + y)}));
  clause(pred("pick", str("b") + "," + str("one")));
  clause(pred("pick", str("c") + "," + str("two")));
  clause(pred("pick", str("c") + "," + str("three")));
  const struct Case {
    S goal;
    std::size_t answers;
    std::uint64_t steps;
  } cases[] = {
      {pred("top", x + "," + y), 6, 248},
      {pred("top", str("c") + "," + y), 4, 121},
      {pred("top", x + "," + str("none")), 0, 134},
      {body({pred("top", x + "," + y), pred("end", x)}), 6, 319},
  };
  for (const Case& c : cases)
    for (const bool outs_read : {true, false}) {
      EXPECT_EQ(prove(c.goal, outs_read, 0).size(), c.answers) << c.goal;
      EXPECT_EQ(steps_of(c.goal, outs_read), c.steps) << c.goal << outs_read;
    }
}

TEST_F(SolveTest, ARuleThatCallsItselfFirstStopsAtTheDepthBoundAndGivesItsMemoryBack) {
  // likes(sue, X) :- likes(X, sue): every trial calls the rule again.
  clause(pred("likes", str("sue") + "," + var("X")), body({pred("likes", var("X") + "," + str("sue"))}));
  indexing(true);
  const std::size_t before = heap.cell_count();
  try {
    solve(pred("likes", str("sue") + "," + var("Y")), {"Y"});
    ADD_FAILURE() << "no limit";
  } catch (const core::LimitError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("The rules call themselves too deeply: ")) << e.what();
  }
  // All but the goal's binding list, which the caller made, is given back.
  EXPECT_EQ(heap.cell_count(), before + 1);
  // Break ends it as well, at the next poll after it is pressed.
  host.polls = 0;
  host.on_poll = [&] {
    if (host.polls >= 3) host.brk = true;
  };
  try {
    solve(pred("likes", str("sue") + "," + var("Y")), {"Y"});
    ADD_FAILURE() << "no break";
  } catch (const core::RuntimeError& e) {
    EXPECT_TRUE(e.is_break());
  }
  host.brk = false;
  host.on_poll = nullptr;
  // A proof that holds more than its memory limit ends with the same
  // message.
  engine.memory_limit = 1 << 20;
  try {
    solve(pred("likes", str("sue") + "," + var("Y")), {"Y"});
    ADD_FAILURE() << "no limit";
  } catch (const core::LimitError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("The rules call themselves too deeply: ")) << e.what();
  }
  engine.memory_limit = kProofMemoryLimit;
  // The cells the proofs took go back to the system once the heap is
  // shrunk after them.
  heap.shrink();
  EXPECT_LT(heap.bytes(), std::size_t{4} << 20);
}

class ModeTest : public SolveTest {
 protected:
  ModeTest() {
    // go(1) and go(2) are action rules ("I do it."); plan(X) needs go(2).
    const S action = "c(\",\",[" + grammar::to_text(head_of(statement({w("I")}, w("do"), {w("it")}))) +
                     ",a(\"true\")])";
    clause(pred("go", "i(1)"), action);
    clause(pred("go", "i(2)"), action);
    clause(pred("plan", var("X")), body({pred("go", var("X")), lexp("c(\"=\",[" + var("X") + ",i(2)])")}));
    host.chain = "plan";
  }
  Texts steps() {
    Texts out;
    kb.db().chain_terms("plan", [&](Ref, const facts::Term& t) {
      out.push_back(facts::write_term(t));
      return false;
    });
    return out;
  }
};

TEST_F(ModeTest, FindSolutionModeKeepsOnlyTheStepsOfTheSurvivingProof) {
  host.find = true;
  host.run = true;  // find-solution mode comes first
  EXPECT_EQ(solve(pred("plan", var("X")), {"X"}, 1), Texts{"i(2)"});
  const Texts kept = steps();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept[0].find("i(2)"), S::npos) << kept[0];
  EXPECT_EQ(kept[0].find("i(1)"), S::npos) << kept[0];
  EXPECT_EQ(sink.text(), "");
  // A proof that fails altogether leaves the chain as it was.
  EXPECT_TRUE(solve(body({pred("go", var("X")), pred("go", var("Y")), pred("a", "i(7)")}), {"X"}).empty());
  EXPECT_EQ(steps(), kept);
  // Out of an action rule is its head as stored.
  EXPECT_EQ(outs(pred("go", var("Q"))), (Texts{"c(\"pred\",[pred(\"go\",[i(1)])])",
                                               "c(\"pred\",[pred(\"go\",[i(2)])])"}));
}

TEST_F(ModeTest, RunChainModeWritesTheActionAndStoresNothing) {
  host.run = true;
  EXPECT_EQ(solve(pred("go", var("X")), {}, 1).size(), 1u);
  EXPECT_EQ(sink.text(), "\n pred(\"go\",[i(1)])");
  EXPECT_TRUE(steps().empty());
  // Outside both modes the action rule's body is an ordinary goal.
  host.run = false;
  EXPECT_TRUE(solve(pred("go", var("X")), {}).empty());
}

TEST_F(SolveTest, ConditionsNestedInUnificationStopAtTheNestingBudget) {
  // #mydraw(N) holds if q(le(#mydraw(N))), and q's one fact has an atom
  // where the condition stands: each unification proves #mydraw(N) again
  // inside itself, a proof nested in a proof for ever. It stops at the
  // number of nested proofs, or at the stack they take together, whichever
  // comes first, and the engine works on after.
  const auto call = [](const S& arg) { return "c(\"fun\",[fun(\"mydraw\",[" + arg + "])])"; };
  clause(pred("q", "a(\"x\")"));
  clause(call(var("N")), body({pred("q", "le(" + call(var("N")) + ")")}));
  indexing(true);
  NestingBudget& budget = engine.nesting();
  const std::size_t stack = budget.stack_limit;
  struct Case {
    const char* name;
    int proofs;
    std::size_t stack;
    const char* message;
  };
  for (const Case& c : {Case{"proofs", 20, stack, "Conditions nest deeper than 20 proofs; "},
                        Case{"stack", kMaxNestedProofs, std::size_t{64} << 10,
                             "The proof went deeper than the program's stack allows (64 KiB); "},
                        Case{"either, as the program has them", kMaxNestedProofs, stack, ""}}) {
    SCOPED_TRACE(c.name);
    budget.proof_limit = c.proofs;
    budget.stack_limit = c.stack;
    try {
      solve(call("i(1)"), {});
      ADD_FAILURE() << "no limit";
    } catch (const core::LimitError& e) {
      const std::string what = e.what();
      if (*c.message)
        EXPECT_TRUE(what.starts_with(c.message)) << what;
      else
        EXPECT_TRUE(what.starts_with("Conditions nest deeper than ") ||
                    what.starts_with("The proof went deeper than the program's stack allows"))
            << what;
    }
    EXPECT_EQ(solve(pred("q", var("X")), {"X"}).size(), 1u);
  }
}

}  // namespace
}  // namespace velmor::kb::testing
