// Word and term text conversions.
#include "grammar/term_text.h"

#include <gtest/gtest.h>


namespace velmor::grammar {
namespace {

using lexicon::Part;

TEST(TermText, WordTextForTestsAndForAnswers) {
  // The lookups stand in for variable bindings: `none` finds nothing, while `block_var` knows only
  // @X and gives its value as text.
  auto none = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  auto block_var = [](const std::string& n) -> std::optional<std::string> {
    if (n == "@X") return "3.5";
    return std::nullopt;
  };
  // Any integer term evaluates to 8 whatever it holds, and anything else has no value. That gives
  // the two e rows below: "8" for the first and "_Expression" for the variable.
  auto eval = [](const sterm& e) -> std::optional<double> {
    if (e.is<sterm::i>()) return 8.0;
    return std::nullopt;
  };
  // The first field tells whether the text is for a question; the lookup and the evaluator follow.
  WformContext plain{false, none, eval};
  WformContext declared{false, block_var, eval};
  WformContext question{true, none, eval};

  struct Case {
    words1 w;
    const char* word_str;  // "-" for none
    const char* wform;
  };
  // word_str gives text for words, strings, names and variables but none for numbers. Small reals
  // stay in plain digits at 1e-05 and -2.5e-7, and 1e-11 switches to an exponent.
  const Case cases[] = {
      {words1::w{"went", "go", Part::verb(), 2}, "go", "went"},
      // Quotes and backslashes inside are escaped as the tokenizer reads them.
      {words1::s{R"(say "hi")"}, R"(say "hi")", R"("say \"hi\"")"},
      {words1::s{R"(a\b)"}, R"(a\b)", R"("a\\b")"},
      {words1::i{42}, "-", "42"},
      {words1::r{2.0}, "-", "2"},
      {words1::r{0.1}, "-", "0.1"},
      {words1::r{1e-05}, "-", "0.00001"},
      {words1::r{1234567890.0}, "-", "1.23456789E+09"},
      {words1::r{-2.5e-7}, "-", "-0.00000025"},
      {words1::r{1e-11}, "-", "1.0E-11"},
      {words1::p{{"SMITH", "JOHN"}}, "JOHN SMITH", "JOHN SMITH"},
      {words1::p{{"smith", "john"}}, "John Smith", "John Smith"},
      {words1::f{"@X"}, "@X", "@X"},
      {words1::v{"@Y"}, "@Y", "@Y"},
      {words1::e{sterm::i{8}}, "-", "8"},
      {words1::e{sterm::v{"@Z"}}, "-", "_Expression"},
      {words1::n{}, "-", "-"},
      {words1::fun{"f", {}}, "-", "-"},
      {words1::no{"", words1::s{"x"}}, "-", "-"},
  };
  for (const auto& c : cases) {
    auto ws = word_str(c.w);
    EXPECT_EQ(ws.value_or("-"), c.word_str) << to_text(c.w);
    EXPECT_EQ(wform_str(c.w, plain).value_or("-"), c.wform) << to_text(c.w);
  }
  EXPECT_EQ(word_str1(words1::n1{}), "");
  EXPECT_EQ(word_str1(words1::w{"dogs", "dog", Part::noun(), 2}), "dog");
  // The same unbound variable gives "@X" in the plain context and empty text in a question. The
  // result is present but empty, which differs from having none.
  EXPECT_EQ(wform_str(words1::f{"@X"}, question), "");
  EXPECT_EQ(wform_str(words1::v{"@X"}, declared), "3.5");
  // Stored last word first, written first word first, each word's first
  // letter (a whole multi-byte letter) upper-cased and nothing else.
  const struct {
    stringlist names;
    const char* text;
  } names[] = {
      {{"ben"}, "Ben"},
      {{"x"}, "X"},
      {{"москва"}, "Москва"},
      {{"smith", "john"}, "John Smith"},
      {{"SMITH", "JOHN"}, "JOHN SMITH"},
      {{"ölund", "éva", "anna"}, "Anna Éva Ölund"},
      {{"x", "1st", "mcDonald"}, "McDonald 1st X"},
  };
  for (const auto& c : names) EXPECT_EQ(prop_str(c.names), c.text) << c.text;
  // No names means no result, not an empty string.
  EXPECT_FALSE(prop_str({}));
  // Appended after a text already there, only the name's own letters change.
  for (const auto& c : names) {
    std::string text = "likes ";
    EXPECT_TRUE(append_prop_str(text, c.names));
    EXPECT_EQ(text, std::string("likes ") + c.text);
  }
  std::string text = "as it was";
  EXPECT_FALSE(append_prop_str(text, {}));
  EXPECT_EQ(text, "as it was");
  // Written over a shorter, a longer and an empty text inside another, and
  // over one of its own length, what follows moved along.
  for (const auto& c : names) {
    const std::string name = c.text;
    // The old texts are shorter, longer, empty and exactly as long as the new name, so the tail
    // has to move both ways, and once not at all.
    for (const std::string& old : {std::string("Al"), std::string("Bartholomew Maximilian"), std::string(),
                                   std::string(name.size(), '-')}) {
      std::string in = "Ann likes " + old + ", and more.";
      // 10 is the length of "Ann likes ", so the range replaced is exactly `old`.
      EXPECT_TRUE(write_prop_str(in, 10, old.size(), c.names));
      EXPECT_EQ(in, "Ann likes " + name + ", and more.") << old;
    }
  }
  // With no names to write the call reports false and leaves even the given range in place.
  EXPECT_FALSE(write_prop_str(text, 3, 2, {}));
  EXPECT_EQ(text, "as it was");
}

TEST(TermText, NumbersFlagsAndAdverbials) {
  EXPECT_EQ(to_relist({sterm::i{1}, sterm::r{2.5}}), (std::vector<double>{1.0, 2.5}));
  // One term that is not a number fails the whole list; the 1 before it is not returned alone.
  EXPECT_FALSE(to_relist({sterm::i{1}, sterm::s{"x"}}));
  // "or" sets the flag to 1, and the other separators hand back the flag they were given, so an
  // earlier "or" is not lost at a later "and".
  EXPECT_EQ(set_sep_yesno("and", 1), 1);
  EXPECT_EQ(set_sep_yesno("", 0), 0);
  EXPECT_EQ(set_sep_yesno("or", 0), 1);
  a_m content = a_m::a{words1::w{"fast", "fast", Part::adverb(), 1}};
  // Only a plain adverbial and a bare variable yield content, the variable rewrapped as a_m::f.
  // The fa form gives none although it carries content, and neither does a negated one.
  EXPECT_EQ(sel_am(adv_m1::a{content, "m"}), content);
  EXPECT_EQ(sel_am(adv_m1::f{"@A"}), a_m(a_m::f{"@A"}));
  EXPECT_FALSE(sel_am(adv_m1::fa{"@A", content, "t"}));
  EXPECT_FALSE(sel_am(adv_m1::no{"", adv_m1::f{"@A"}}));
}

}  // namespace
}  // namespace velmor::grammar
