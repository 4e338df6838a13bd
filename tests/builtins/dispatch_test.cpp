// The dispatcher over a table of calls: each built-in's results, quiet
// failures and run-time errors, and the bindings that calls leave.
#include <cmath>

#include "builtin_fixture.h"
#include "dispatch_fixture.h"
#include "dialogue_loop/session_state.h"

namespace velmor::builtins::testing {
namespace {

using kb::Form;

// Outcomes are compared as text, so the form counts as well as the number: exp of the integer 0 is
// the real r(1), while trunc of 7 is the integer i(7). Reals are shown with up to ten significant
// digits, as in r(2.718281828).
TEST_F(Dispatch, MathematicsResultsFailuresAndErrors) {
  using T = BuiltinTest;
  // The form of pw's exponent picks its road: -3 to the integer 2 is multiplied out to 9, but to
  // the real 2.0 it gives 1, because a real exponent gives 1 for a base of 0 or less. round acts
  // as floor(x + 0.5), so -2.5 becomes -2 and -2.6 becomes -3. The codes tell the failures apart:
  // 1031 for a result too large for the integer, 1032 for zero to a negative power, 1033 for a bad
  // or overflowing real, 1040 for a free value.
  run_table({
      {"exp", [](T& t) { return t.list({t.i(0)}); }, "r(1)"},
      {"exp", [](T& t) { return t.list({t.r(1)}); }, "r(2.718281828)"},
      {"log", [](T& t) { return t.list({t.i(100)}); }, "r(2)"},
      {"ln", [](T& t) { return t.list({t.i(1)}); }, "r(0)"},
      {"sin", [](T& t) { return t.list({t.i(2)}); }, "r(0.9092974268)"},
      {"asin", [](T& t) { return t.list({t.r(0.5)}); }, "r(0.5235987756)"},
      {"atan", [](T& t) { return t.list({t.i(1)}); }, "r(0.7853981634)"},
      {"cos", [](T& t) { return t.list({t.i(0)}); }, "r(1)"},
      {"tan", [](T& t) { return t.list({t.r(0.5)}); }, "r(0.5463024898)"},
      {"exp", [](T& t) { return t.list({t.i(1000)}); }, "error 1033"},
      {"log", [](T& t) { return t.list({t.r(-1)}); }, "error 1033"},
      {"pw", [](T& t) { return t.list({t.i(2), t.i(10)}); }, "r(1024)"},
      {"pw", [](T& t) { return t.list({t.i(-3), t.i(2)}); }, "r(9)"},
      {"pw", [](T& t) { return t.list({t.i(-3), t.r(2)}); }, "r(1)"},
      {"pw", [](T& t) { return t.list({t.i(4), t.r(0.5)}); }, "r(2)"},
      {"pw", [](T& t) { return t.list({t.i(2), t.i(-2)}); }, "r(0.25)"},
      {"pw", [](T& t) { return t.list({t.r(1), t.i(2000000000)}); }, "r(1)"},
      {"pw", [](T& t) { return t.list({t.i(2), t.s("x")}); }, "fail"},
      {"pw", [](T& t) { return t.list({t.i(0), t.i(-1)}); }, "error 1032"},
      {"round", [](T& t) { return t.list({t.r(-2.5)}); }, "r(-2)"},
      {"round", [](T& t) { return t.list({t.r(2.5)}); }, "r(3)"},
      {"round", [](T& t) { return t.list({t.r(-2.6)}); }, "r(-3)"},
      {"trunc", [](T& t) { return t.list({t.r(-2.7)}); }, "i(-2)"},
      {"trunc", [](T& t) { return t.list({t.i(7)}); }, "i(7)"},
      {"trunc", [](T& t) { return t.list({t.r(3000000000.0)}); }, "error 1031"},
      {"asin", [](T& t) { return t.list({t.i(1)}); }, "error 1033"},
      {"ln", [](T& t) { return t.list({t.i(0)}); }, "error 1033"},
      // Wrong lists fail quietly; a free value is an error.
      {"exp", [](T& t) { return t.list({t.i(1), t.i(2)}); }, "fail"},
      {"exp", [](T& t) { return t.list({t.s("a")}); }, "fail"},
      {"exp", [](T& t) { return t.list({}); }, "fail"},
      {"exp", [](T& t) { return t.list({t.var()}); }, "error 1040"},
      {"exp", [](T& t) { return t.list({t.free(Form::r)}); }, "error 1040"},
      {"nosuchname", [](T& t) { return t.list({t.i(1)}); }, "fail"},
      {"ehandler", [](T& t) { return t.list({t.s("timer"), t.i(1)}); }, "fail"},
      {"mydraw", [](T& t) { return t.list({}); }, "fail"},
      {"Exp", [](T& t) { return t.list({t.i(0)}); }, "fail"},
  });
}

// conv_rates and the str_ calls treat bad text differently. conv_rates reads the number at the
// front and ignores the rest, so "1,5" stops at the comma and gives 1, and a text with no number
// in front, or a negative one, gives 0. str_int and str_real want the whole text to be a number
// and fail on "42a" or "x".
TEST_F(Dispatch, TextConversionsBindTestOrFail) {
  using T = BuiltinTest;
  // With both elements given, a str_ call is a test: "42" agrees with 42 and fails against 41.
  // str_real also takes an integer as its second element. For str_color the case of a name counts,
  // so "Red" is unknown and yields i(0), while a color without a name fails.
  run_table({
      {"conv_rates", [](T& t) { return t.list({t.s(" 12.5 EUR")}); }, "r(12.5)"},
      {"conv_rates", [](T& t) { return t.list({t.s("-3")}); }, "r(0)"},
      {"conv_rates", [](T& t) { return t.list({t.s("1,5")}); }, "r(1)"},
      {"conv_rates", [](T& t) { return t.list({t.s("")}); }, "r(0)"},
      {"conv_rates", [](T& t) { return t.list({t.s("abc 5")}); }, "r(0)"},
      {"conv_rates", [](T& t) { return t.list({t.i(3)}); }, "fail"},
      {"str_int", [](T& t) { return t.list({t.s("42"), t.i(42)}); }, "s(\"\")"},
      {"str_int", [](T& t) { return t.list({t.s("42"), t.i(41)}); }, "fail"},
      {"str_int", [](T& t) { return t.list({t.s("42a"), t.var()}); }, "fail"},
      {"str_int", [](T& t) { return t.list({t.free(Form::s), t.free(Form::i)}); }, "error 1040"},
      {"str_real", [](T& t) { return t.list({t.s("2.5"), t.r(2.5)}); }, "s(\"\")"},
      {"str_real", [](T& t) { return t.list({t.s("3"), t.i(3)}); }, "s(\"\")"},
      {"str_real", [](T& t) { return t.list({t.s("x"), t.var()}); }, "fail"},
      {"str_real", [](T& t) { return t.list({t.free(Form::s), t.var()}); }, "error 1040"},
      {"str_color", [](T& t) { return t.list({t.s("Red"), t.var()}); }, "i(0)"},
      {"str_color", [](T& t) { return t.list({t.free(Form::s), t.col(0x123456)}); }, "fail"},
      {"str_color", [](T& t) { return t.list({t.free(Form::s), t.free(Form::col)}); }, "fail"},
      {"str_color", [](T& t) { return t.list({t.s("red"), t.col(5)}); }, "fail"},
      {"str_color", [](T& t) { return t.list({t.s("red"), t.col(255)}); }, "i(1)"},
  });
}

TEST_F(Dispatch, ConversionsBindTheElementThatWasUnbound) {
  struct Binding {
    const char* name;
    // The cell is handed in from outside, so the loop still holds it after the call and can read
    // what was bound to it.
    std::function<kb::terml(BuiltinTest&, kb::term)> args;  // the unbound element given
    const char* bound;
    const char* result;
  };
  using T = BuiltinTest;
  // The rows run each conversion in both directions. 0x1F is 1 * 16 + 15 = 31, and blanks around a
  // number are skipped. A real is written with up to ten significant digits and no needless
  // decimal point: 2/3 becomes "0.6666666667" and 1234567.0 becomes "1234567". An unknown color
  // name still binds col(0), so a caller has to look at the result i(0) to tell that the name was
  // not found.
  const Binding cases[] = {
      {"str_int", [](T& t, kb::term v) { return t.list({t.s(" 42  "), v}); }, "i(42)", "s(\"\")"},
      {"str_int", [](T& t, kb::term v) { return t.list({t.s("-7"), v}); }, "i(-7)", "s(\"\")"},
      {"str_int", [](T& t, kb::term v) { return t.list({t.s("0x1F"), v}); }, "i(31)", "s(\"\")"},
      {"str_int", [](T& t, kb::term v) { return t.list({v, t.i(42)}); }, "s(\"42\")", "s(\"\")"},
      {"str_real", [](T& t, kb::term v) { return t.list({t.s("2.5"), v}); }, "r(2.5)", "s(\"\")"},
      {"str_real", [](T& t, kb::term v) { return t.list({t.s("3"), v}); }, "r(3)", "s(\"\")"},
      {"str_real", [](T& t, kb::term v) { return t.list({v, t.r(0.1)}); }, "s(\"0.1\")", "s(\"\")"},
      {"str_real", [](T& t, kb::term v) { return t.list({v, t.r(1234567.0)}); }, "s(\"1234567\")", "s(\"\")"},
      {"str_real", [](T& t, kb::term v) { return t.list({v, t.r(2.0 / 3)}); }, "s(\"0.6666666667\")", "s(\"\")"},
      {"str_real", [](T& t, kb::term v) { return t.list({v, t.i(7)}); }, "s(\"7\")", "s(\"\")"},
      {"str_color", [](T& t, kb::term v) { return t.list({t.s("red"), v}); }, "col(255)", "i(1)"},
      {"str_color", [](T& t, kb::term v) { return t.list({t.s("mauve"), v}); }, "col(0)", "i(0)"},
      {"str_color", [](T& t, kb::term v) { return t.list({v, t.col(0xFFFFFF)}); }, "s(\"white\")", "i(1)"},
  };
  for (const Binding& c : cases) {
    // Each row needs a fresh cell: a successful call leaves its binding in place, and a bound cell
    // would turn the next row from a conversion into a comparison.
    const kb::term v = var();
    EXPECT_EQ(call(c.name, c.args(*this, v)), c.result) << c.name << " " << c.bound;
    // The binding is a side effect of the call, so it can be read only after the call above has
    // run.
    EXPECT_EQ(show(h, v), c.bound) << c.name;
  }
}

TEST_F(Dispatch, AFailedCallLeavesNoBinding) {
  // str_real's real form binds the element before the text fails to read;
  // the integer form then fails too, and nothing stays bound.
  const kb::term v = var();
  EXPECT_EQ(call("str_real", list({s("4x"), v})), "fail");
  // A binding that outlived the failure would make a later call with the same cell compare against
  // 4 instead of binding it.
  EXPECT_EQ(show(h, v), "_");
  const kb::term args = var();  // an unbound list takes the clause's shape
  // Both elements of the shape are free, so the outcome is the free-value error, as for a written
  // list of two free elements, and not the quiet failure of a wrong list.
  EXPECT_EQ(call("str_int", args), "error 1040");
}

}  // namespace
}  // namespace velmor::builtins::testing
