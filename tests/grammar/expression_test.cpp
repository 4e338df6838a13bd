// The expression parser: arithmetic and logical expressions.
#include "grammar/expression.h"

#include <gtest/gtest.h>

#include "grammar/fixture_words.h"
#include "grammar/tokenizer.h"

namespace velmor::grammar {
namespace {

toklist tokens(std::string_view text) {
  testing::FixtureWords dict;
  // Assigning replaces the fixture's entry, which also has a noun reading of "runs"; here the word
  // can only be a verb, so "x runs" has one reading.
  dict.words["runs"] = {{"run", lexicon::Part::verb(), 5}};
  SentenceReadings readings;
  core::OutputRouter discard;
  auto r = tokl(0, text, dict, readings, discard);
  // A failed expectation does not stop this helper: the caller still gets whatever tokens were
  // made, and its own checks then fail as well.
  EXPECT_TRUE(r.ok()) << text;
  return r.tokens;
}

// The span is copied into a list because to_text is given a toklist; when everything was read the
// result is "[]".
std::string rest_text(TokSpan rest) { return to_text(toklist(rest.begin(), rest.end())); }

// Reads "W runs" as a statement, its generic term a("W runs").
class FakeStatements : public StatementReader {
 public:
  // Takes exactly two tokens and hands the remainder on, so "x runs and @A > 1." leaves "and"
  // onwards to the expression parser. The size test must come first, as the other two index the
  // span. The continuation's answer is returned unchanged, so a refusal reaches the caller.
  bool statement(TokSpan toks, ExpCont k) override {
    if (toks.size() < 2 || !word_of(toks[0]) || !is_word(toks[1], "runs")) return false;
    return k(toks.subspan(2), sterm::a{*word_of(toks[0]) + " runs"});
  }
};

TEST(Expression, ArithmeticExpressions) {
  struct Case {
    const char* text;
    const char* exp;  // "-" when it must fail
    const char* rest;
  };
  // The rows fix precedence and grouping: 8 / 2 / 2 groups from the left as (8 / 2) / 2, and a
  // leading minus binds tighter than "*", so -2 * 3 is (-2) * 3. A string is a complete expression
  // but no operand: "a" + 1 stops before the plus and leaves it in the rest, while 1 + "a" fails
  // outright.
  const Case cases[] = {
      {"2 + 3 * 4", R"(c("+",[i(2),c("*",[i(3),i(4)])]))", "[]"},
      {"(2 + 3) * 4", R"(c("*",[c("+",[i(2),i(3)]),i(4)]))", "[]"},
      {"8 / 2 / 2", R"(c("/",[c("/",[i(8),i(2)]),i(2)]))", "[]"},
      {"1 - 2 - 3.", R"(c("-",[c("-",[i(1),i(2)]),i(3)]))", "[fullstop]"},
      {"-2 * 3", R"(c("*",[c("-",[i(2)]),i(3)]))", "[]"},
      {"- -2.5", R"(c("-",[c("-",[r(2.5)])]))", "[]"},
      {"@X * (2 + 3)", R"(c("*",[v("@X"),c("+",[i(2),i(3)])]))", "[]"},
      {"Ann + 1", R"(c("+",[v("ANN"),i(1)]))", "[]"},
      {"New York", R"(v("YORK"))", "[]"},
      {"#sin(@X) * 2", R"(c("*",[fun("sin",[v("@X")]),i(2)]))", "[]"},
      {R"("a" + 1)", R"(s("a"))", "[plus,i(1)]"},
      {R"(("a"))", R"(s("a"))", "[]"},
      {"1 +.", "-", ""},
      {"(1 + 2", "-", ""},
      {"dog + 1", "-", ""},
      {R"(1 + "a")", "-", ""},
      {"@x + 1", "-", ""},
  };
  for (const auto& c : cases) {
    DepthBudget depth;
    // No statement reader is needed, since arithmetic alone is read here.
    ExpressionParser parser(depth, nullptr);
    // The list needs a name of its own: the rest in the result is a span over these tokens and is
    // compared after parsing.
    toklist toks = tokens(c.text);
    auto r = parser.s_exp1(toks);
    // Made a std::string so that the text is compared; two char pointers would compare addresses.
    if (std::string(c.exp) == "-") {
      EXPECT_FALSE(r) << c.text;
      continue;
    }
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(to_text(r->exp), c.exp) << c.text;
    EXPECT_EQ(rest_text(r->rest), c.rest) << c.text;
  }
}

TEST(Expression, LogicalExpressions) {
  struct Case {
    const char* text;
    const char* exp;
    const char* rest;
  };
  // "not" binds tighter than "and", and "and" tighter than "or". An opening bracket may hold
  // arithmetic, as in (1 + 2) > @X, or a whole condition, as in (@A > 1 or @B > 1). Comparisons do
  // not chain: 1 < 2 < 3 ends after 1 < 2. A dangling operator fails the whole text: "@A = 1 and"
  // does not fall back to the shorter reading @A = 1.
  const Case cases[] = {
      {"@A > 1 or not @B = 2", R"(c("o",[c(">",[v("@A"),i(1)]),c("n",[c("=",[v("@B"),i(2)])])]))",
       "[]"},
      {"not @A = 1 and @B <= 2",
       R"(c("a",[c("n",[c("=",[v("@A"),i(1)])]),c("<=",[v("@B"),i(2)])]))", "[]"},
      {"@A = 1 or @B = 2 and @C = 3",
       R"(c("o",[c("=",[v("@A"),i(1)]),c("a",[c("=",[v("@B"),i(2)]),c("=",[v("@C"),i(3)])])]))",
       "[]"},
      {"(1 + 2) > @X", R"(c(">",[c("+",[i(1),i(2)]),v("@X")]))", "[]"},
      {"(@A > 1 or @B > 1) and @C >= 1",
       R"(c("a",[c("o",[c(">",[v("@A"),i(1)]),c(">",[v("@B"),i(1)])]),c(">=",[v("@C"),i(1)])]))",
       "[]"},
      {"1 < 2 < 3.", R"(c("<",[i(1),i(2)]))", "[less,i(3),fullstop]"},
      {"x runs and @A > 1.", R"(c("a",[a("x runs"),c(">",[v("@A"),i(1)])]))", "[fullstop]"},
      {"not x runs", R"(c("n",[a("x runs")]))", "[]"},
      {"@A = 1 or @C", "-", ""},
      {"@A = 1 and", "-", ""},
      {"(x runs", "-", ""},
      {"@A", "-", ""},
  };
  for (const auto& c : cases) {
    DepthBudget depth;
    FakeStatements statements;
    ExpressionParser parser(depth, &statements);
    toklist toks = tokens(c.text);
    // Every call of the continuation is recorded, so a second reading offered after the accepted
    // one would show up as a size of 2.
    std::vector<std::string> answers;
    parser.s_logexp1(toks, [&](TokSpan rest, const sterm& e) {
      answers.push_back(to_text(e) + " " + rest_text(rest));
      return true;
    });
    if (std::string(c.exp) == "-") {
      EXPECT_TRUE(answers.empty()) << c.text;
    } else {
      ASSERT_EQ(answers.size(), 1u) << c.text;
      EXPECT_EQ(answers[0], std::string(c.exp) + " " + c.rest) << c.text;
    }
  }
}

TEST(Expression, ContinuationRefusalTriesNoOtherReadingAfterACommit) {
  DepthBudget depth;
  FakeStatements statements;
  ExpressionParser parser(depth, &statements);
  toklist toks = tokens("@A > 1");
  int calls = 0;
  // The continuation counts its call and then refuses. The refusal must come back as false with a
  // count of 1, which shows that the same comparison is not offered again by another route.
  EXPECT_FALSE(parser.s_logexp1(toks, [&](TokSpan, const sterm&) { return ++calls, false; }));
  EXPECT_EQ(calls, 1);
  // The same tokens through s_logexp arrive wrapped as a logexp, whose le alternative holds a
  // logical expression.
  bool got = parser.s_logexp(toks, [&](TokSpan rest, const logexp& e) {
    return rest.empty() && e.is<logexp::le>();
  });
  EXPECT_TRUE(got);
}

TEST(Expression, NestingDeeperThanTheBoundIsAnError) {
  std::string deep(300, '(');
  deep += "1";
  deep += std::string(300, ')');
  toklist toks = tokens(deep);
  DepthBudget depth;
  ExpressionParser parser(depth, nullptr);
  EXPECT_THROW(parser.s_exp1(toks), DepthLimitError);
  // The levels taken must be given back while the error unwinds; the calls below reuse this parser
  // and would otherwise start with part of the budget spent.
  EXPECT_EQ(depth.depth(), 0);
  EXPECT_THROW(parser.s_logexp1(toks, [](TokSpan, const sterm&) { return true; }),
               DepthLimitError);
  // A run of "not" nests without any brackets, so it has to be counted too.
  std::string nots;
  for (int k = 0; k < 300; ++k) nots += "not ";
  toklist many = tokens(nots + "@A = 1");
  EXPECT_THROW(parser.s_logexp1(many, [](TokSpan, const sterm&) { return true; }),
               DepthLimitError);
  // Only two points are fixed: 50 brackets pass and 300 do not. The bound itself can move between
  // them without breaking this test.
  std::string fine = std::string(50, '(') + "1" + std::string(50, ')');
  toklist ok = tokens(fine);
  EXPECT_TRUE(parser.s_exp1(ok));
}

// `n` operands joined by `op`, each operand `operand`.
std::string chain(int n, const std::string& operand, const std::string& op) {
  std::string text = operand;
  // Starts at 1 because the first operand is already there: n operands give n - 1 operators, so
  // chain(3, "1", "+") is "1 + 1 + 1".
  for (int k = 1; k < n; ++k) text += " " + op + " " + operand;
  return text;
}

TEST(Expression, LeftChainsAreBoundByTheTermBound) {
  // An operator nests its operands two levels below it (the compound's
  // argument list, then the arguments), a number one more: 499 operators
  // reach level 999, 500 would pass facts::kMaxTermDepth.
  struct Case {
    std::string text;
    bool fits;
  };
  // Joining 300 and 200 operands with a minus gives 299 + 1 + 199 = 499 operators, which just
  // fits; one more operand makes 500. Brackets add no level themselves, but "* 2" puts a 500th
  // operator above the chain. The leading minus belongs to the first operand, which is the deepest
  // one, so it also adds to the longest path.
  const Case cases[] = {
      {chain(500, "1", "+"), true},
      {chain(501, "1", "+"), false},
      {chain(500, "@X", "*"), true},
      {chain(501, "2", "/"), false},
      // The bound counts the whole term, whatever operators build it.
      {chain(300, "1", "+") + " - " + chain(200, "1", "+"), true},
      {chain(300, "1", "+") + " - " + chain(201, "1", "+"), false},
      // A bracketed chain and a minus deepen what holds them.
      {"(" + chain(500, "1", "+") + ") * 2", false},
      {"(" + chain(500, "1", "+") + ")", true},
      {"- " + chain(500, "1", "+"), false},
      // A chain of 100,000 operators ends at the bound, not by the stack.
      {chain(100'001, "1", "+"), false},
  };
  for (const auto& c : cases) {
    toklist toks = tokens(c.text);
    DepthBudget depth;
    ExpressionParser parser(depth, nullptr);
    // Failure messages show 40 characters at most, as the longest row is about 400,000 characters
    // long.
    const std::string head = c.text.substr(0, 40);
    if (c.fits) {
      auto r = parser.s_exp1(toks);
      ASSERT_TRUE(r) << head;
      // An empty rest proves that the chain was read to its end and not cut short at an operator.
      EXPECT_TRUE(r->rest.empty()) << head;
      // What was read can be kept: the stored form's bound agrees.
      EXPECT_NO_THROW(to_facts(r->exp)) << head;
      continue;
    }
    // Caught by hand because the message is checked too: it names the term's bound, as opposed to
    // the bracket nesting that ends in DepthLimitError. An error of another type leaves the test
    // and fails it.
    try {
      parser.s_exp1(toks);
      ADD_FAILURE() << "read past the bound: " << head;
    } catch (const core::LimitError& e) {
      EXPECT_STREQ(e.what(), "a term nested deeper than 1000 levels cannot be kept") << head;
    }
    EXPECT_EQ(depth.depth(), 0) << head;
  }
}

}  // namespace
}  // namespace velmor::grammar
