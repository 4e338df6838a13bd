// Tests of the facts-text term writer and reader.
#include "platform_layer/facts/term_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmor::facts {
namespace {

Term c(std::string name, TermList args = {}) { return Term::compound(std::move(name), std::move(args)); }

TEST(TermText, WritesTheLayoutAndReadsItBack) {
  const struct {
    Term term;
    const char* text;
  } cases[] = {
      {Term::integer(12), "12"},
      {Term::integer(-7), "-7"},
      {Term::integer(INT64_MIN), "-9223372036854775808"},
      {Term::real(2.5), "2.5"},
      {Term::real(-0.125), "-0.125"},
      {Term::real(1e10), "1.0E+10"},
      {Term::real(1.5e-11), "1.5E-11"},
      {Term::str(""), "\"\""},
      {Term::str("a\nb\rc\"d\\e"), R"("a\nb\rc\"d\\e")"},
      {Term::str("Привет, мир"), "\"Привет, мир\""},
      {Term::chr('x'), "'x'"},
      {Term::chr('\n'), R"('\n')"},
      {Term::chr('\r'), R"('\r')"},
      {Term::chr('\0'), R"('\0')"},
      {Term::chr('\''), "'''"},
      {Term::chr('\\'), R"('\')"},
      {Term::chr('"'), R"('"')"},
      {Term::chr(' '), "' '"},
      {Term::list({}), "[]"},
      {Term::list({Term::integer(1), Term::str("b"), Term::chr(',')}), R"([1,"b",','])"},
      {c("remember_win_flag"), "remember_win_flag"},
      {c("rect", {Term::str("editor"), Term::integer(140),
                  c("rct", {Term::integer(10), Term::integer(-20), Term::integer(300), Term::integer(400)})}),
       R"(rect("editor",140,rct(10,-20,300,400)))"},
      {c("t", {Term::list({Term::list({c("a")}), c("b", {Term::list({})})})}), "t([[a],b([])])"},
      {c("pair", {Term::chr('\\'), Term::chr('\'')}), R"(pair('\','''))"},
  };
  for (const auto& tc : cases) {
    EXPECT_EQ(write_term(tc.term), tc.text);
    EXPECT_EQ(read_term(tc.text), tc.term) << tc.text;
  }
}

TEST(TermText, KindsThatLookAlikeInTextReadAsTheirTextForm) {
  // A symbol is written like a text; a whole real like an integer. The typed
  // fact layer turns them back by the declared field type.
  EXPECT_EQ(write_term(Term::sym("down")), "\"down\"");
  EXPECT_EQ(read_term(write_term(Term::sym("down"))), Term::str("down"));
  EXPECT_EQ(write_term(Term::real(8.0)), "8");
  EXPECT_EQ(read_term("8"), Term::integer(8));
  EXPECT_EQ(read_term("8.0"), Term::real(8.0));
  EXPECT_EQ(read_term("1e3"), Term::real(1000.0));
  EXPECT_EQ(read_term("-inf").as_real(), -INFINITY);
  // A char is one byte; a quoted letter beyond ASCII reads as a text.
  EXPECT_EQ(read_term("wd('я','Я')"), c("wd", {Term::str("я"), Term::str("Я")}));
}

TEST(TermText, ReaderAcceptsBlanksAndHandWrittenEscapes) {
  EXPECT_EQ(read_term("  rct ( 1 , -2 ,\t3, 4 )  "),
            c("rct", {Term::integer(1), Term::integer(-2), Term::integer(3), Term::integer(4)}));
  EXPECT_EQ(read_term("[ ]"), Term::list({}));
  EXPECT_EQ(read_term("f()"), c("f"));
  EXPECT_EQ(read_term(R"(['\\','\''])"), Term::list({Term::chr('\\'), Term::chr('\'')}));
  EXPECT_EQ(read_term("f(\n1,\n2)"), c("f", {Term::integer(1), Term::integer(2)}));
}

TEST(TermText, ReportsWhereAndWhyATextDoesNotRead) {
  const struct {
    const char* text;
    int line, column;
    const char* what;
  } cases[] = {
      {R"(f("abc)", 1, 3, "unterminated text"},
      {R"(f("a\qb"))", 1, 5, "unknown escape \"\\q\" in a text"},
      {"f('ab')", 1, 3, "unterminated character"},
      {R"(f('\x'))", 1, 4, "unknown escape \"\\x\" in a character"},
      {"f('яя')", 1, 3, "unterminated character"},
      {"f(1,2", 1, 6, "missing \")\""},
      {"f(1;2)", 1, 4, "expected \",\" or \")\""},
      {"[1,2", 1, 5, "missing \"]\""},
      {"f(1) g", 1, 6, "unexpected text after the term"},
      {"", 1, 1, "missing term"},
      {"f(,)", 1, 3, "unexpected character ','"},
      {"- 5", 1, 1, "a \"-\" must be followed by a number"},
      {"12abc", 1, 3, "unexpected character after a number"},
      {"1.", 1, 3, "expected a digit after the decimal point"},
      {"99999999999999999999", 1, 1, "integer out of range"},
      {"1e999", 1, 1, "real number out of range"},
      {"f(1,\n  @)", 2, 3, "unexpected character '@'"},
      // A character beyond ASCII is shown whole, never as half of one.
      {"f(1, €)", 1, 6, "unexpected character '€'"},
      {"я", 1, 1, "unexpected character 'я'"},
      {R"(f("a\яb"))", 1, 5, "unknown escape \"\\я\" in a text"},
  };
  for (const auto& tc : cases) {
    try {
      read_term(tc.text);
      ADD_FAILURE() << "read: " << tc.text;
    } catch (const TermSyntaxError& e) {
      EXPECT_EQ(e.line(), tc.line) << tc.text;
      EXPECT_EQ(e.column(), tc.column) << tc.text;
      EXPECT_STREQ(e.what(), tc.what) << tc.text;
    }
  }
}

// A list nested `levels` deep: its innermost empty list lies at that level.
Term nested_list(int levels) {
  Term t = Term::list({});
  for (int i = 0; i < levels; ++i) t = Term::list({std::move(t)});
  return t;
}

TEST(TermText, BoundsNestingAndRefusesUnwritableNames) {
  // At the bound a term is written and read back; one level past it, the
  // writer refuses it and the reader stops with the limit's code.
  const Term at_bound = nested_list(kMaxTermDepth);
  EXPECT_EQ(read_term(write_term(at_bound)), at_bound);
  EXPECT_THROW(write_term(nested_list(kMaxTermDepth + 1)), core::LimitError);
  std::string deep(kMaxTermDepth + 2, '[');
  deep += std::string(kMaxTermDepth + 2, ']');
  try {
    read_term(deep);
    ADD_FAILURE() << "read a text past the bound";
  } catch (const TermSyntaxError& e) {
    EXPECT_EQ(e.code(), core::kLimitCode);
    EXPECT_EQ(e.column(), kMaxTermDepth + 2);
  }

  EXPECT_THROW(write_term(c("not a name")), std::invalid_argument);
  EXPECT_THROW(write_term(Term::list({c("")})), std::invalid_argument);
}

}  // namespace
}  // namespace velmor::facts
