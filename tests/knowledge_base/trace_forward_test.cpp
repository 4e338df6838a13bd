// The step-by-step trace and forward inference.
#include <gtest/gtest.h>

#include "knowledge_base/engine_fixture.h"

namespace velmor::kb::testing {
namespace {

class TraceTest : public EngineTest {
 protected:
  TraceTest() { host.trace = true; }
  // The labels of the trace entries, in order.
  Texts labels() {
    Texts out;
    const S& t = host.screen_sink.text();
    for (std::size_t at = t.find('\n'); at != S::npos; at = t.find('\n', at + 1)) {
      const std::size_t end = t.find_first_of(":.\n", at + 1);
      out.push_back(t.substr(at + 1, end == S::npos ? S::npos : end - at - 1));
    }
    return out;
  }
};

TEST_F(TraceTest, NondeterministicGoalSampleOutputAgainEmpty) {
  clause(pred("p", "i(1)"));
  clause(pred("p", "i(2)"));
  EXPECT_EQ(solve(pred("p", var("X")), {"X"}).size(), 2u);
  EXPECT_EQ(labels(), (Texts{"Sample", "Output", "Again", "Output", "Again", "Empty"}));
  EXPECT_EQ(host.waits, 4);
  // The entries show the goal as called and with each solution's bindings.
  EXPECT_NE(host.screen_sink.text().find("Output:  pred(\"p\",[i(2)])"), S::npos) << host.screen_sink.text();
  EXPECT_NE(host.screen_sink.text().find("Sample:  pred(\"p\",[v(\"@1\")])"), S::npos);
  // Nothing went to the current output (the answer file).
  EXPECT_EQ(sink.text(), "");
}

TEST_F(TraceTest, OtherGoalsTrySuccessFailAndLogicalExpressions) {
  struct Case {
    S goal;
    Texts labels;
    int waits;
    std::size_t solutions;
  } cases[] = {
      {"c(\"fun\",[fun(\"tick\",[i(1)])])", {"Try", "Success"}, 1, 1},
      {"c(\"fun\",[fun(\"nosuch\",[i(1)])])", {"Try", "Fail"}, 1, 0},
      {lexp("c(\">\",[i(2),i(1)])"), {"Sample", "Logical expression is true"}, 1, 1},
      {lexp("c(\">\",[i(1),i(2)])"), {"Sample", "Logical expression is false"}, 1, 0},
  };
  builtins.values["tick"] = generic("i(1)");
  for (const Case& c : cases) {
    host.screen_sink.clear();
    host.waits = 0;
    EXPECT_EQ(solve(c.goal, {}).size(), c.solutions) << c.goal;
    EXPECT_EQ(labels(), c.labels) << c.goal;
    EXPECT_EQ(host.waits, c.waits) << c.goal;
  }
  // A goal whose sentence cannot be written: "Trace error." without a wait,
  // then the result label alone.
  host.writable = false;
  host.screen_sink.clear();
  host.waits = 0;
  EXPECT_EQ(solve("c(\"fun\",[fun(\"tick\",[i(1)])])", {}).size(), 1u);
  EXPECT_EQ(host.screen_sink.text(), "\nTrace error.\nSuccess: ");
  EXPECT_EQ(host.waits, 0);
}

// r's trial, a goal of q's body with no Out, holds its variables in a
// frame, where its body's call is read in place unless it is traced: taken
// up whole, it is shown and proved under its own name.
TEST_F(TraceTest, ACallOfABodyInAFrameIsShownAndProvedUnderItsName) {
  clause(pred("p", "i(1)"));
  clause(pred("p", "i(2)"));
  clause(pred("q", var("X")), body({pred("r", var("X"))}));
  clause(pred("r", var("X")), body({pred("p", var("X"))}));
  EXPECT_EQ(solve(pred("q", var("Y")), {"Y"}), (Texts{"i(1)", "i(2)"}));
  EXPECT_NE(host.screen_sink.text().find("Output:  pred(\"p\",[i(2)])"), S::npos) << host.screen_sink.text();
}

TEST_F(TraceTest, BreakDuringAWaitStopsTheProof) {
  clause(pred("p", "i(1)"));
  struct BreakingHost : TestHost {
    void wait_click() override { brk = true; }
  };
  BreakingHost h2;
  h2.trace = true;
  Engine e2(heap, kb, semantics, out, h2, builtins);
  const sterm g = generic(pred("p", var("X")));
  Proof p(e2, g, heap.fresh());
  EXPECT_THROW(p.next(), core::RuntimeError);
}

class ForwardTest : public EngineTest {
 protected:
  Texts conclusions(std::optional<S> chain = std::nullopt) {
    Texts out;
    const auto m = heap.mark();
    {
      auto f = chain ? Engine::Forward(engine, *chain) : Engine::Forward(engine);
      while (auto c = f.next()) out.push_back(grammar::to_text(*c));
    }
    heap.release(m);
    return out;
  }
};

TEST_F(ForwardTest, ConclusionsOfRulesWhoseBodiesHold) {
  clause(pred("a", "i(1)"));
  clause(pred("a", "i(2)"));
  EXPECT_TRUE(conclusions().empty());  // facts only
  // r(X, Y) :- a(X).  Y stays free and comes out as an "@" variable.
  clause(pred("r", var("X") + "," + var("Y")), body({pred("a", var("X"))}));
  clause(pred("t", var("X")), body({pred("a", var("X"))}), "other");
  EXPECT_EQ(conclusions(), (Texts{"c(\"pred\",[pred(\"r\",[i(1),v(\"@Y\")])])",
                                  "c(\"pred\",[pred(\"r\",[i(2),v(\"@Y\")])])",
                                  "c(\"pred\",[pred(\"t\",[i(1)])])", "c(\"pred\",[pred(\"t\",[i(2)])])"}));
  EXPECT_EQ(conclusions("other").size(), 2u);
  EXPECT_TRUE(conclusions("nochain").empty());
}

TEST_F(ForwardTest, ACutEndsOnlyItsOwnRule) {
  clause(pred("a", "i(1)"));
  clause(pred("a", "i(2)"));
  clause(pred("first", var("X")), body({pred("a", var("X")), cut()}));
  clause(pred("all", var("X")), body({pred("a", var("X"))}));
  EXPECT_EQ(conclusions(), (Texts{"c(\"pred\",[pred(\"first\",[i(1)])])", "c(\"pred\",[pred(\"all\",[i(1)])])",
                                  "c(\"pred\",[pred(\"all\",[i(2)])])"}));
}

// The body's goals are proved as in any proof: writing the instantiated
// head of a rule that proves one of them names a free variable, and the
// next name goes to the conclusion's own free variable.
TEST_F(ForwardTest, AConclusionsFreeVariableIsNamedAfterThoseOfTheBodysRules) {
  clause(pred("a", "i(1)"));
  clause(pred("m", var("A") + ",v(\"_\")"), body({pred("a", var("A"))}));
  clause(pred("r", var("X") + ",v(\"_\")"), body({pred("m", var("X") + "," + var("Z"))}));
  EXPECT_EQ(conclusions(), (Texts{"c(\"pred\",[pred(\"m\",[i(1),v(\"@1\")])])",
                                  "c(\"pred\",[pred(\"r\",[i(1),v(\"@2\")])])"}));
}

// A conclusion is read off its rule's head where it can be: compounds of
// every kind around variables at several depths, a variable used twice, a
// free one, an anonymous one and fixed parts beside them, each written in
// its place and in its order, the anonymous one named anew for each
// conclusion. A head with a labelled phrase after a variable is taken up
// and written back instead: the phrase, its label free, comes back as "_".
TEST_F(ForwardTest, AConclusionsArgumentsAreWrittenInTheirPlacesAtEveryDepth) {
  clause(pred("a", "i(1)"));
  clause(pred("a", "c(\"np\",[a(\"x\")])"));
  clause(pred("r", "fun(\"f\",[" + var("X") + ",comm(\"g\",[])])," + "c(\"np\",[pred(\"p\",[s(\"t\")," +
                       var("X") + "," + var("Y") + "]),a(\"k\")])," + var("X") + ",v(\"_\")"),
         body({pred("a", var("X"))}));
  clause(pred("l", var("X") + ",c(\"fnp1\",[s(\"@A\"),a(\"n\"),a(\"x\"),a(\"n\")])"),
         body({pred("a", var("X"))}));
  const auto r = [](const S& x, const S& anonymous) {
    return "c(\"pred\",[pred(\"r\",[fun(\"f\",[" + x + ",comm(\"g\",[])]),c(\"np\",[pred(\"p\",[s(\"t\")," + x +
           ",v(\"@Y\")]),a(\"k\")])," + x + "," + anonymous + "])])";
  };
  const auto l = [](const S& x) {
    return "c(\"pred\",[pred(\"l\",[" + x + ",v(\"_\")])])";
  };
  const S np = "c(\"np\",[a(\"x\")])";
  EXPECT_EQ(conclusions(), (Texts{r("i(1)", var("1")), r(np, var("2")), l("i(1)"), l(np)}));
}

// A head read off its pattern with no anonymous variable writes each
// variable from the slot that holds it: two bound ones in swapped places at
// several depths, one of them twice, and a free one named as its binding
// list names it; as a conclusion, and as the Out of a goal it proves. A
// variable the host declares is written as its declared value instead.
TEST_F(ForwardTest, AHeadReadOffItsPatternWritesEachVariableFromItsOwnSlot) {
  clause(pred("p", "i(1),s(\"y\")"));
  clause(pred("p", "i(2),s(\"z\")"));
  clause(pred("r", "c(\"f\",[" + var("Y") + "," + var("X") + "])," + var("X") + ",c(\"g\",[" + var("Z") + "," +
                       var("Y") + "])"),
         body({pred("p", var("X") + "," + var("Y"))}));
  const auto r = [](const S& x, const S& y, const S& z) {
    return "c(\"pred\",[pred(\"r\",[c(\"f\",[" + y + "," + x + "])," + x + ",c(\"g\",[" + z + "," + y + "])])])";
  };
  const S z = "v(\"@Z\")";
  EXPECT_EQ(conclusions(), (Texts{r("i(1)", "s(\"y\")", z), r("i(2)", "s(\"z\")", z)}));
  EXPECT_EQ(outs(pred("r", var("A") + "," + var("B") + "," + var("C"))),
            (Texts{r("i(1)", "s(\"y\")", z), r("i(2)", "s(\"z\")", z)}));
  host.declared["@Z"] = sterm::i{9};
  EXPECT_EQ(conclusions(), (Texts{r("i(1)", "s(\"y\")", "i(9)"), r("i(2)", "s(\"z\")", "i(9)")}));
  host.declared.clear();
}

}  // namespace
}  // namespace velmor::kb::testing
