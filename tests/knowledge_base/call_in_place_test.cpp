// A body goal's call read where it stands against heads whose compounds
// meet variables the head has bound already.
#include <gtest/gtest.h>

#include "knowledge_base/engine_fixture.h"

namespace velmor::kb::testing {
namespace {

class CallInPlaceTest : public EngineTest {};

// A head's compound whose variable meets a slot bound already, by an
// earlier argument or earlier in the compound itself, unifies the slot
// with the goal's part there: a call read where it stands, its arguments
// bound to engine compounds, gives the answers of one taken up, whether
// the parts agree, differ or are unbound.
TEST_F(CallInPlaceTest, AHeadCompoundsVariableBoundAlreadyIsUnifiedWithTheGoalsPart) {
  const S reads_names = "c(\"not\",[v(\"_\")])";
  const auto k = [](const S& a, const S& b) { return "c(\"k\",[" + a + "," + b + "])"; };
  // q(V, k(V, W)).   q(k(V, V), W).
  clause(pred("q", var("V") + "," + k(var("V"), var("W"))));
  clause(pred("q", k(var("V"), var("V")) + "," + var("W")));
  const S args = var("A") + "," + var("B");
  // Called from a body, so that no one reads the clause's Out either.
  clause(pred("in_place", args), body({pred("in_place_body", args)}));
  clause(pred("in_place_body", args), body({pred("q", args)}));
  clause(pred("taken_up", args), body({pred("taken_up_body", args)}));
  clause(pred("taken_up_body", args), body({pred("q", args), reads_names}));
  const struct Case {
    S args;  // of the goal, which binds W
    Texts answers;
  } cases[] = {
      // The first head's V, bound by the first argument, meets the same
      // value and another.
      {"i(1)," + k("i(1)", var("W")), {"v(\"@1\")"}},
      {"i(1)," + k("i(2)", var("W")), {}},
      // The second head's V met twice, by the same value, by another, and
      // by an unbound part first.
      {k("i(3)", "i(3)") + "," + var("W"), {"c(\"k\",[c(\"k\",[i(3),i(3)]),v(\"@1\")])", "v(\"@1\")"}},
      {k("i(3)", "i(4)") + "," + var("W"), {"c(\"k\",[c(\"k\",[i(3),i(4)]),v(\"@1\")])"}},
      {k(var("W"), "i(5)") + ",i(6)", {"i(5)"}},
  };
  for (const Case& c : cases) {
    const Texts expected = solve(pred("taken_up", c.args), {"W"});
    EXPECT_EQ(expected, c.answers) << c.args;
    EXPECT_EQ(solve(pred("in_place", c.args), {"W"}), expected) << c.args;
  }
}

}  // namespace
}  // namespace velmor::kb::testing
