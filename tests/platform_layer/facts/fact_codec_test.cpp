// Tests of the conversion between typed facts and terms.
#include "platform_layer/facts/fact_codec.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform_layer/facts/term_text.h"
#include "test_kinds.h"

namespace velmor::facts::testing {
namespace {

// The fact as it comes back from its written text.
template <class K>
K through_text(const K& fact) {
  // Goes the whole way in both directions: fact to term, term to text, text to term and term to
  // fact. K is named for from_term because its argument, a plain term, doesn't tell the kind.
  return from_term<K>(read_term(write_term(to_term(fact))));
}

TEST(FactCodec, EveryFieldTypeSurvivesTheText) {
  // The second field gets a value wider than 32 bits, which a narrower integer on the way would
  // cut.
  rect r{"editor", 0x7fff12345678, {10, -20, 300, 400}};
  // A field that is itself a struct becomes a compound with its own name, and the text field of
  // rect becomes a symbol.
  EXPECT_EQ(to_term(r), Term::compound("rect", {Term::sym("editor"), Term::integer(0x7fff12345678),
                                                Term::compound("rct", {Term::integer(10), Term::integer(-20),
                                                                       Term::integer(300), Term::integer(400)})}));
  EXPECT_EQ(through_text(r), r);
  // A fact without fields is just its name, a compound with no arguments.
  EXPECT_EQ(to_term(remember_win_flag{}), Term::compound("remember_win_flag"));
  EXPECT_EQ(through_text(remember_win_flag{}), remember_win_flag{});
  EXPECT_EQ(through_text(simpl_start{"C:\\demo\\\"x\".scp\nПуск"}).script, "C:\\demo\\\"x\".scp\nПуск");
  EXPECT_EQ(through_text(wd{'\0', '\n'}), (wd{'\0', '\n'}));
  // 4000000000 lies above the largest signed 32-bit value, 2147483647, but still fits an unsigned
  // one.
  EXPECT_EQ(through_text(header_cut{"", 4000000000u}), (header_cut{"", 4000000000u}));
  f_names lists{{"a.txt", "b c.htm"}, {{1, 2, 3, 4}}};
  EXPECT_EQ(through_text(lists), lists);
  EXPECT_EQ(through_text(f_names{}), f_names{});
  template_fact any{Term::compound("r", {Term::str("book"), Term::list({Term::chr('q')})})};
  EXPECT_EQ(through_text(any), any);
}

TEST(FactCodec, AWholeRealReadsBackAsAReal) {
  // A whole real is written without a decimal point, so the text "counter(8)" reads back as an
  // integer. The conversion to a real field must therefore accept an integer too.
  EXPECT_EQ(write_term(to_term(counter{8.0})), "counter(8)");
  for (double d : {8.0, 0.0, -3.0, 2.5, 1e10, 1.5e-11}) EXPECT_EQ(through_text(counter{d}).value, d);
  // Infinity has to have a written form that the reader takes back as a real.
  EXPECT_EQ(through_text(counter{std::numeric_limits<double>::infinity()}).value,
            std::numeric_limits<double>::infinity());
  EXPECT_EQ(through_text(counter{-std::numeric_limits<double>::infinity()}).value,
            -std::numeric_limits<double>::infinity());
}

TEST(FactCodec, TextCharHoldsALetterOfAnyAlphabet) {
  // A letter may be given in single quotes or as a text of one letter. In UTF-8 a Cyrillic letter
  // takes two bytes, so the field holds a letter and not a byte.
  const struct {
    const char* text;
    letter_pair pair;
  } cases[] = {
      {"letter_pair('a','b')", {{"a"}, {"b"}}},
      {"letter_pair('я','Я')", {{"я"}, {"Я"}}},
      {"letter_pair(\"ё\",'\\n')", {{"ё"}, {"\n"}}},
  };
  for (const auto& tc : cases) {
    letter_pair p = from_term<letter_pair>(read_term(tc.text));
    EXPECT_EQ(p, tc.pair) << tc.text;
    EXPECT_EQ(through_text(p), p) << tc.text;
  }
  // Two letters, no letter and an integer are each refused; the field holds exactly one letter.
  for (const char* bad : {"letter_pair(\"ab\",'b')", "letter_pair(\"\",'b')", "letter_pair(1,'b')"})
    EXPECT_THROW(from_term<letter_pair>(read_term(bad)), ConversionError) << bad;
}

// The message leads to the faulty value from the outside in, with one "argument N of" for each
// level. A "3" given as a text inside rct is thus reported as argument 3 of rect, then argument 3
// of rct.
TEST(FactCodec, RefusesTermsOfTheWrongShape) {
  const struct {
    const char* text;
    const char* what;
  } cases[] = {
      {R"(rect("a",1))", "rect takes 3 arguments, not 2"},
      {R"(rect(1,1,rct(1,2,3,4)))", "argument 1 of rect: expected a symbol, found an integer"},
      {R"(rect("a",1.5,rct(1,2,3,4)))", "argument 2 of rect: expected an integer, found a real"},
      {R"(rect("a",1,rct(1,2,"3",4)))", "argument 3 of rect: argument 3 of rct: expected an integer, found a text"},
      {R"(rect("a",1,box(1,2,3,4)))", "argument 3 of rect: expected rct, found box"},
      {R"(rect("a",1,rct(1,2,3)))", "argument 3 of rect: rct takes 4 arguments, not 3"},
      {R"(rect("a",1,rct(1,2,3,4294967296)))",
       "argument 3 of rect: argument 4 of rct: the integer 4294967296 is out of range"},
      {R"(header_cut("x",-1))", "argument 2 of header_cut: the integer -1 is out of range"},
      {"wd(\"a\",'b')", "argument 1 of wd: expected a character, found a text"},
      {"f_names([1],[])", "argument 1 of f_names: expected a text, found an integer"},
      {"f_names(\"a\",[])", "argument 1 of f_names: expected a list, found a text"},
      {"counter(x)", "argument 1 of counter: expected a real, found x"},
  };
  // The kind is a template argument and must be fixed when compiling, so the name of the term
  // selects the call. A name not listed is converted as counter; a new kind in the cases needs its
  // own branch.
  auto convert = [](const Term& t) {
    if (t.name() == "rect") from_term<rect>(t);
    else if (t.name() == "header_cut") from_term<header_cut>(t);
    else if (t.name() == "wd") from_term<wd>(t);
    else if (t.name() == "f_names") from_term<f_names>(t);
    else from_term<counter>(t);
  };
  for (const auto& tc : cases) {
    // The message itself is compared, which EXPECT_THROW can't do. Reaching the line after convert
    // means that nothing was thrown, and is a failure.
    try {
      convert(read_term(tc.text));
      ADD_FAILURE() << "converted: " << tc.text;
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), tc.what) << tc.text;
    }
  }
  // The name is checked at the outermost level too, not only for nested fields.
  EXPECT_THROW(from_term<rct>(Term::compound("rect")), ConversionError);
}

}  // namespace
}  // namespace velmor::facts::testing
