// The parse entry's contract beyond the table of readings: statements inside
// logical expressions, the nesting bound, cla_sent and the mood.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "grammar/limits.h"
#include "grammar/sentence_bench.h"

namespace velmor::grammar::testing {
namespace {

class ParseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dict_ = std::make_unique<BuiltDictionary>(fixture_sources()); }
  static void TearDownTestSuite() { dict_.reset(); }
  static std::unique_ptr<BuiltDictionary> dict_;
};
std::unique_ptr<BuiltDictionary> ParseTest::dict_;

// A stand-in for the sentence-term conversion: the sentence's own text as a
// string term, so that the test sees which sentence reached the expression.
std::optional<sterm> sentence_as_text(const sent& x) { return sterm::s{to_text(x)}; }

const std::string kJohnLikesMary =
    R"(s(s(n(ml(0,ll("",n(n,p(["JOHN"]),n),n)))),p(vp(ml(0,ll("",vp(w("likes","like",v([]),5),d(n(ml(0,ll("",n(n,p(["MARY"]),n),n)))),n,n,n),n)))),s("n")))";

TEST_F(ParseTest, StatementsInsideLogicalExpressions) {
  SentenceBench bench(*dict_, sentence_as_text);
  struct Row {
    const char* sentence;
    std::string term;
  };
  const std::string john = to_text(sterm::s{kJohnLikesMary});
  const Row rows[] = {
      // A statement ends at the end of the tokens or a final ".".
      {"@X > 1 and John likes Mary.", R"(l(c("a",[c(">",[v("@X"),i(1)]),)" + john + "]))"},
      // ... or at ")"; its mood is always "n".
      {"(John likes Mary) or @X > 1.", R"(l(c("o",[)" + john + R"(,c(">",[v("@X"),i(1)])])))"},
      // A lone call is the statement's second reading.
      {"@X > 1 and #f(2).", R"x(l(c("a",[c(">",[v("@X"),i(1)]),s("fun(\"f\",[i(2)])")])))x"},
      // A final "!" or "?" does not end a statement inside an expression.
      {"@X > 1 and John likes Mary!", "refused"},
  };
  for (const Row& r : rows) EXPECT_EQ(bench.parse(r.sentence).text, r.term) << r.sentence;

  // Without the conversion a logical expression holds no statements.
  SentenceBench plain(*dict_);
  EXPECT_EQ(plain.parse("@X > 1 and John likes Mary.").text, "refused");
  EXPECT_EQ(plain.parse("@X > 1 and @Y < 2.").text,
            R"(l(c("a",[c(">",[v("@X"),i(1)]),c("<",[v("@Y"),i(2)])])))");
}

TEST_F(ParseTest, NestingPastTheBoundEndsWithTheLimitsMessage) {
  SentenceBench bench(*dict_);
  auto nots = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "not ";
    return s + "@X > 1.";
  };
  auto brackets = [](int n) { return std::string(n, '(') + "@X > 1" + std::string(n, ')') + "."; };
  EXPECT_EQ(bench.parse(nots(3)).text, R"(l(c("n",[c("n",[c("n",[c(">",[v("@X"),i(1)])])])])))");
  EXPECT_EQ(bench.parse(brackets(20)).text, R"(l(c(">",[v("@X"),i(1)])))");
  // Past the bound the parse ends with the limit's own message, for the
  // sentence's trap to report.
  for (const std::string& deep : {nots(kMaxGrammarDepth + 50), brackets(3000)}) {
    try {
      bench.parse(deep);
      ADD_FAILURE() << "read a sentence past the bound";
    } catch (const core::RuntimeError& e) {
      EXPECT_EQ(e.code(), core::kLimitCode);
      EXPECT_STREQ(e.what(), "The sentence is nested too deeply.");
    }
  }
  // The parser is whole again for the next sentence.
  EXPECT_EQ(bench.parse("John likes Mary.").text, kJohnLikesMary);
}

// Long inputs of each kind a reader loops over end cleanly: read whole, or
// refused by the term bound, never by the stack.
TEST_F(ParseTest, LongSumsCompoundsAndNamesEndCleanly) {
  SentenceBench bench(*dict_);
  auto sum = [](int operators) {
    std::string s = "@X := 1";
    for (int k = 0; k < operators; ++k) s += " + 1";
    return s + ".";
  };
  // Within the bound the assignment is read and can be kept.
  const std::string near = bench.parse(sum(490)).text;
  EXPECT_TRUE(near.starts_with(R"(comm2(":=",[s("@X"),c("+",[c("+",[)")) << near.substr(0, 80);
  // A sum of 100,000 tokens is refused with the bound's message.
  try {
    bench.parse(sum(50'000));
    ADD_FAILURE() << "read a sum past the term bound";
  } catch (const core::LimitError& e) {
    EXPECT_STREQ(e.what(), "a term nested deeper than 1000 levels cannot be kept");
  }

  // A compound of 4,000 clauses is one b(..) with every clause.
  constexpr int kClauses = 4000;
  std::string compound;
  for (int k = 0; k < kClauses; ++k) compound += "John likes Mary; ";
  compound += "John likes Mary.";
  const std::string b = bench.parse(compound).text;
  ASSERT_TRUE(b.starts_with("b([" + kJohnLikesMary + ",")) << b.substr(0, 200);
  std::size_t clauses = 0;
  for (auto at = b.find(kJohnLikesMary); at != std::string::npos; at = b.find(kJohnLikesMary, at + 1))
    ++clauses;
  EXPECT_EQ(clauses, kClauses + 1u);

  // A proper name of 50,000 words is one subject.
  std::string name;
  for (int k = 0; k < 50'000; ++k) name += "John ";
  const std::string named = bench.parse(name + "likes Mary.").text;
  EXPECT_TRUE(named.starts_with(R"(s(s(n(ml(0,ll("",n(n,p(["JOHN","JOHN",)")) << named.substr(0, 80);
  EXPECT_EQ(bench.parse("John likes Mary.").text, kJohnLikesMary);
}

// The semantics store decides what a prepositional phrase or an adverb is,
// and so which slot a question finds empty.
TEST_F(ParseTest, SemanticsDecideTheSlotsTheQuestionsFill) {
  SentenceBench bench(*dict_);
  bench.semantics.add(means{"in", "place"});
  bench.semantics.add(means{"quickly", "manner"});
  const std::string john = R"(s(n(ml(0,ll("",n(n,p(["JOHN"]),n),n)))))";
  const std::string sings = R"(w("sings","sing",v([258,260]),5))";
  const std::string in_garden = R"(a(p("in",n(ml(0,ll("",n(n,w("garden","garden",n([]),1),n),n)))),"p"))";
  // A place phrase is an adverbial modifier, not an indirect object ...
  EXPECT_EQ(bench.parse("John sings in the garden.").text,
            "s(" + john + ",p(vp(ml(0,ll(\"\",vp(" + sings + ",n,n,n,a(ml(0,ll(\"\"," + in_garden +
                ",n)))),n)))),s(\"n\"))");
  // ... so the where-question puts its variable in front of it.
  EXPECT_EQ(bench.parse("where does John sing in the garden?").text,
            "s(" + john + ",p(vp(ml(0,ll(\"\",vp(" + sings +
                R"(,n,n,n,fa("Advm",ml(0,ll("",fa("Advm1",f("Advm2"),"p"),ll("",)" + in_garden +
                ",n))))),n)))),q(\"amp\"))");
  // A manner adverb fills the adverbs slot, which the how-question needs
  // empty: the sentence is read by a later alternative (the statement,
  // asked), not as "amm".
  const std::string how = bench.parse("how does John sing quickly?").text;
  EXPECT_TRUE(how.ends_with(",q(\"g\"))")) << how;
  EXPECT_NE(how.find(R"(cn(sc("how")"), std::string::npos) << how;
}

TEST(ClaSentTest, EveryClauseKindRoundTripsAndCompoundsHaveNoClause) {
  const sent::s simple{subjp::n{}, predp::n{}, senttype::o{}};
  const sent kinds[] = {
      simple,
      sent::l{sterm::i{1}},
      sent::fun{"f", {sterm::i{2}}},
      sent::comm{"remember", simple},
      sent::comm1{"run", {onetok::t{"work"}}},
      sent::comm2{":=", {sterm::s{"@X"}, sterm::i{3}}},
      sent::pred{"p", {}},
  };
  for (const sent& x : kinds) {
    auto c = cla_sent(x);
    ASSERT_TRUE(c) << to_text(x);
    EXPECT_EQ(to_text(*c), to_text(x));  // same name, same arguments
    EXPECT_EQ(cla_sent(*c), x);
  }
  // The clause kinds keep their own order (s first, pred last).
  EXPECT_EQ(cla_sent(kinds[0])->position(), 1);
  EXPECT_EQ(cla_sent(kinds[6])->position(), 7);
  EXPECT_FALSE(cla_sent(sent{sent::n{}}));
  EXPECT_FALSE(cla_sent(sent{sent::c{cla::s{simple.subject, simple.predicate, simple.type}, {}}}));
  EXPECT_FALSE(cla_sent(sent{sent::b{}}));
}

TEST(MakeSenttypeTest, OnlyALoneExclamationMarkIsEmphatic) {
  const toklist excl{onetok::exclmmark{}}, stop{onetok::fullstop{}},
      excl_more{onetok::exclmmark{}, onetok::exclmmark{}};
  EXPECT_EQ(make_senttype(excl), "e");
  EXPECT_EQ(make_senttype(stop), "n");
  EXPECT_EQ(make_senttype(excl_more), "n");
  EXPECT_EQ(make_senttype(TokSpan{}), "n");
}

}  // namespace
}  // namespace velmor::grammar::testing
