// The word-class tests and the semantic tests.
#include "grammar/word_tests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grammar/semantic_tests.h"

namespace velmor::grammar {
namespace {

using lexicon::Part;
using lexicon::PartKind;

// A reading cache as the tokenizer leaves it.
SentenceReadings cache() {
  // Insertion order matters here: several words have more than one reading, and the tests below
  // expect the first match in this order.
  SentenceReadings r;
  // Takes the word as written, its base form, its part and its form number. The strings and the
  // part come by value so that they can be moved into the stored reading.
  auto add = [&r](std::string w, std::string b, Part p, int f) {
    r.add_tw({std::move(w), std::move(b), std::move(p), f});
  };
  // Three readings of one word make the tests choose by part: is_adv takes the first, is_det
  // passes over it to the adjective, the noun tests go on to the third, and is_verb finds none.
  add("fast", "fast", Part::adverb(), 1);
  add("fast", "fast", Part::adjective(), 1);
  add("fast", "fast", Part::noun(), 1);
  add("dog", "dog", Part::noun(), 1);
  // Both readings share word and base, so only the part tells them apart: is_det must return the
  // "demo" one and is_rel the "rel" one.
  add("that", "that", Part::pronoun("demo"), 1);
  add("that", "that", Part::pronoun("rel"), 1);
  add("his", "his", Part::pronoun("poss"), 1);
  add("her", "her", Part::pronoun("pers"), 1);
  add("him", "him", Part::pronoun("pers"), 1);
  add("he", "he", Part::pronoun("pers"), 1);
  add("who", "who", Part::pronoun("int"), 1);
  add("whom", "whom", Part::pronoun("int"), 1);
  add("what", "what", Part::pronoun("int"), 1);
  add("many", "many", Part::adjective(), 1);
  add("going", "go", Part::verb(), 1);  // first verb reading not a participle
  add("going", "go", Part::verb(), 3);
  add("has", "have", Part::verb(), 5);
  add("is", "be", Part::verb(), 5);
  // "be" is stored ahead of "have" on purpose. A lookup that took the first reading with either
  // base would return "be", and the is_have_be check below would catch it.
  add("ist", "be", Part::verb(), 5);
  add("ist", "have", Part::verb(), 5);
  add("much", "much", Part::adjective(), 1);
  add("to", "to", Part::simple(PartKind::pre), 1);
  add("the", "the", Part::article("the"), 1);
  add("does", "do", Part::verb(), 5);
  add("some", "some", Part::pronoun("indef"), 1);
  return r;
}

// Turns a result into text so that a failure prints the whole term. "-" stands for no result and
// cannot be mistaken for a term such as i(5).
std::string show(const std::optional<words1>& w) { return w ? to_text(*w) : "-"; }

// Runs four token tests over one table. Words are looked up in the cache, while numbers, strings,
// names and variables are judged by the kind of token alone.
TEST(WordTests, TokenTestsTryTheirAlternativesInOrder) {
  SentenceReadings r = cache();
  // The expected text of is_det, is_noun, is_noun_s and is_noun_so, in that order. The last column
  // also decides what can_be_noun must answer.
  struct Case {
    onetok tok;
    const char* det;
    const char* noun;
    const char* noun_s;
    const char* noun_so;
  };
  // The rows show which alternative wins. "fast" gives is_det its adjective although a noun is
  // stored too, while "dog", with only a noun, gives that noun. "going" gives form 3, not the form
  // 1 stored before it. "her" and "him" pass is_noun but not is_noun_s, "he" and "who" the
  // reverse, and is_noun_so takes all four.
  const Case cases[] = {
      {onetok::t{"fast"}, R"(w("fast","fast",adj([]),1))", R"(w("fast","fast",n([]),1))",
       R"(w("fast","fast",n([]),1))", R"(w("fast","fast",n([]),1))"},
      {onetok::t{"dog"}, R"(w("dog","dog",n([]),1))", R"(w("dog","dog",n([]),1))",
       R"(w("dog","dog",n([]),1))", R"(w("dog","dog",n([]),1))"},
      {onetok::t{"that"}, R"(w("that","that",pro("demo"),1))", "-", "-", "-"},
      {onetok::t{"his"}, R"(w("his","his",pro("poss"),1))", R"(w("his","his",pro("poss"),1))",
       R"(w("his","his",pro("poss"),1))", R"(w("his","his",pro("poss"),1))"},
      {onetok::t{"her"}, R"(w("her","her",pro("pers"),1))", R"(w("her","her",pro("pers"),1))",
       "-", R"(w("her","her",pro("pers"),1))"},
      {onetok::t{"him"}, "-", R"(w("him","him",pro("pers"),1))", "-",
       R"(w("him","him",pro("pers"),1))"},
      {onetok::t{"he"}, "-", "-", R"(w("he","he",pro("pers"),1))", R"(w("he","he",pro("pers"),1))"},
      {onetok::t{"who"}, "-", "-", R"(w("who","who",pro("int"),1))",
       R"(w("who","who",pro("int"),1))"},
      {onetok::t{"going"}, R"(w("going","go",v([]),3))", "-", "-", "-"},
      {onetok::t{"unknown"}, "-", "-", "-", "-"},
      {onetok::i{5}, "i(5)", "-", "-", "-"},
      {onetok::r{2.5}, "r(2.5)", "-", "-", "-"},
      {onetok::s{"x"}, R"(s("x"))", R"(s("x"))", R"(s("x"))", R"(s("x"))"},
      {onetok::p{{"JOHN"}}, R"(p(["JOHN"]))", R"(p(["JOHN"]))", R"(p(["JOHN"]))", R"(p(["JOHN"]))"},
      {onetok::v{"@X"}, R"(v("@X"))", R"(v("@X"))", R"(v("@X"))", R"(v("@X"))"},
      {onetok::fun{"f", {}}, "-", R"(fun("f",[]))", "-", R"(fun("f",[]))"},
      {onetok::pred{"f", {}}, "-", "-", "-", "-"},
      {onetok::f{"@X", "np"}, "-", "-", "-", "-"},
      {onetok::comma{}, "-", "-", "-", "-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(is_det(r, c.tok)), c.det) << to_text(c.tok);
    EXPECT_EQ(show(is_noun(r, c.tok)), c.noun) << to_text(c.tok);
    EXPECT_EQ(show(is_noun_s(r, c.tok)), c.noun_s) << to_text(c.tok);
    EXPECT_EQ(show(is_noun_so(r, c.tok)), c.noun_so) << to_text(c.tok);
    // can_be_noun must agree with is_noun_so on whether there is a result. The string_view makes
    // this a comparison of text; two bare char pointers would be compared by address.
    EXPECT_EQ(can_be_noun(r, c.tok), std::string_view(c.noun_so) != "-") << to_text(c.tok);
  }
}

TEST(WordTests, ReadingTestsTakeTheFirstMatchingReading) {
  SentenceReadings r = cache();
  // Reduces a result to its base form, or "-" when there is none, so that a missing reading fails
  // the comparison instead of being dereferenced.
  auto base = [](const std::optional<Word>& w) { return w ? w->base : std::string("-"); };
  EXPECT_EQ(base(is_adv(r, "fast")), "fast");
  EXPECT_EQ(base(is_verb(r, "fast")), "-");
  EXPECT_EQ(base(is_verb(r, "going")), "go");
  // "going" has verb readings of forms 1 and 3 with the same base, so only the form shows that the
  // first was taken.
  EXPECT_EQ(is_verb(r, "going")->form, 1);
  EXPECT_EQ(base(is_rel(r, "that")), "that");
  // The base is "that" for both readings; comparing the part proves that the demonstrative one
  // stored first was skipped.
  EXPECT_EQ(is_rel(r, "that")->part, Part::pronoun("rel"));
  EXPECT_EQ(base(is_prep(r, "to")), "to");
  EXPECT_TRUE(can_be_art(r, "the"));
  EXPECT_FALSE(can_be_art(r, "to"));
  EXPECT_EQ(base(is_do(r, "does")), "do");
  EXPECT_EQ(base(is_do(r, "has")), "-");
  EXPECT_EQ(base(is_be(r, "is")), "be");
  EXPECT_EQ(base(is_have_be(r, "ist")), "have");  // "have" before "be", whatever the order
  EXPECT_EQ(base(is_have_be(r, "is")), "be");
  EXPECT_EQ(base(is_who_what(r, "who")), "who");
  EXPECT_EQ(base(is_what_whom(r, "whom")), "whom");
  EXPECT_EQ(base(is_what_whom(r, "who")), "-");
  EXPECT_EQ(base(is_many_much(r, "much")), "much");
  // is_indef works on a word term already found, here the one is_det returns for "some", and
  // yields the word itself.
  EXPECT_EQ(is_indef(*is_det(r, onetok::t{"some"})), "some");

  // The word-term tests take a term and look for it again among the cached readings, so a term
  // fresh from is_be must pass.
  words1 is = *is_be(r, "is");
  EXPECT_TRUE(is_be_word(r, is));
  EXPECT_TRUE(is_have_be_word(r, *is_have_be(r, "has")));
  words1 changed = Word{"is", "be", Part::verb(), 5 | words1::kPassiveBit};
  EXPECT_FALSE(is_be_word(r, changed));  // form changed: not a cached reading
  EXPECT_FALSE(is_be_word(r, *is_have_be(r, "has")));

  // The tests that make no word term agree with those that do, on every
  // word of the cache ("going": the first verb reading's form, not a later
  // one's; "what", "much": the second alternative) and on a word it does
  // not hold.
  using YesTest = bool (*)(const SentenceReadings&, std::string_view);
  using WordTest = std::optional<Word> (*)(const SentenceReadings&, std::string_view);
  // Pairs a yes-or-no test with the test that returns the word, in matching order. A new pair
  // belongs here so that the loop below checks both for agreement.
  const std::pair<YesTest, WordTest> pairs[] = {
      {can_be_rel, is_rel},           {can_be_prep, is_prep},           {can_be_do, is_do},
      {can_be_who_what, is_who_what}, {can_be_what_whom, is_what_whom}, {can_be_many_much, is_many_much}};
  std::vector<std::string> words{"unknown"};
  // Words with several readings are listed more than once, as "fast" is three times; that only
  // repeats a check.
  for (const Tw& f : r.tw()) words.push_back(f.word);
  for (const std::string& w : words) {
    for (std::size_t i = 0; i < std::size(pairs); ++i)
      EXPECT_EQ(pairs[i].first(r, w), pairs[i].second(r, w).has_value()) << w << " test " << i;
    // verb_form must give the form of the very reading is_verb returns, and nothing where is_verb
    // finds none: 1 for "going", nullopt for "dog".
    const auto verb = is_verb(r, w);
    EXPECT_EQ(verb_form(r, w), verb ? std::optional<int>(verb->form) : std::nullopt) << w;
  }

  // With no readings at all, word lookups fail, but an integer still passes is_det because it
  // needs no reading.
  SentenceReadings empty;
  EXPECT_FALSE(is_verb(empty, "is"));
  EXPECT_FALSE(is_det(empty, onetok::t{"dog"}));
  EXPECT_TRUE(is_det(empty, onetok::i{1}));
}

TEST(WordTests, FlagsListsAndCommands) {
  // Forms 3 and 4 map to participle numbers 1 and 2; another form, such as 1, is no participle.
  EXPECT_EQ(is_participle(3), 1);
  EXPECT_EQ(is_participle(4), 2);
  EXPECT_FALSE(is_participle(1));
  EXPECT_EQ(is_modal("can"), 1);
  EXPECT_EQ(is_modal("will"), 0);
  // "ought" separates the two modal tests: is_modal answers 0 for it and is_modal_q answers 1.
  EXPECT_EQ(is_modal("ought"), 0);
  EXPECT_EQ(is_modal_q("ought"), 1);
  EXPECT_EQ(is_have_be1("be"), 1);
  EXPECT_EQ(is_have_be1("do"), 0);
  EXPECT_TRUE(is_and("") && is_and("but") && is_and("and"));
  EXPECT_FALSE(is_and("or"));
  EXPECT_TRUE(is_compar(">="));
  EXPECT_FALSE(is_compar("=>"));

  EXPECT_EQ(is_separator(onetok::comma{}), (Separator{"", ""}));
  // The first field keeps the word as written and the second the conjunction it counts as, so
  // "but" is treated as "and" while "or" stays itself.
  EXPECT_EQ(is_separator(onetok::t{"but"}), (Separator{"but", "and"}));
  EXPECT_EQ(is_separator(onetok::t{"or"}), (Separator{"or", "or"}));
  EXPECT_FALSE(is_separator(onetok::semicolon{}));

  // The answer depends on both the command and its argument: "end block" takes "compile" but not
  // "compile to". The argument must be a string token, as the same text in a word token is
  // refused.
  EXPECT_TRUE(simple_comm_arg("block", onetok::s{"rules"}));
  EXPECT_FALSE(simple_comm_arg("end block", onetok::s{"compile to"}));
  EXPECT_TRUE(simple_comm_arg("end block", onetok::s{"compile"}));
  EXPECT_FALSE(simple_comm_arg("block", onetok::t{"rules"}));
  EXPECT_TRUE(is_command("behavior"));
  // Commands match by exact spelling: another spelling, or a second space as in "use  chapter"
  // below, is refused.
  EXPECT_FALSE(is_command("behaviour"));
  EXPECT_TRUE(is_command1("use chapter"));
  EXPECT_FALSE(is_command1("use  chapter"));
  EXPECT_TRUE(simple_comm_arg1("contents"));
  EXPECT_FALSE(simple_comm_arg1("write"));

  EXPECT_TRUE(may_be_det("her") && may_be_obj("her") && !may_be_subj("her"));
  EXPECT_TRUE(may_be_subj("whoever") && may_be_obj("whomever"));
  EXPECT_TRUE(may_be_noun("nothing") && !may_be_noun("that"));
}

// Covers is_a, which follows a single path without trying other branches, and is_a_reach, which
// lists the words on such a path.
TEST(SemanticTests, IsAFollowsOnePathOfSynonymsAndParents) {
  struct Case {
    // An eq0 pair can be followed in both directions; an is0 pair leads only from its first word
    // to its second, the parent.
    std::vector<std::pair<std::string, std::string>> eq0, is0;
    const char* a;
    const char* b;
    bool expected;
  };
  // A synonym is preferred to a parent, and the choice is not undone. With dog=pup before
  // dog=hound the walk goes to pup and ends there, never trying hound. In the last row it runs s,
  // x, t, u, x, s, w, b: the second time at x it came from u, so the synonym s no longer leads
  // straight back.
  const Case cases[] = {
      {{}, {}, "dog", "dog", true},
      {{{"car", "automobile"}}, {}, "car", "automobile", true},
      {{{"car", "automobile"}}, {}, "automobile", "car", true},
      {{}, {{"dog", "animal"}, {"animal", "creature"}}, "dog", "creature", true},
      {{}, {{"dog", "animal"}, {"animal", "creature"}}, "creature", "dog", false},
      {{{"dog", "hound"}}, {{"hound", "animal"}}, "dog", "animal", true},
      {{{"dog", "pup"}, {"dog", "hound"}}, {{"hound", "animal"}}, "dog", "animal", false},
      {{{"dog", "hound"}}, {{"dog", "mammal"}, {"mammal", "animal"}}, "dog", "animal", false},
      {{{"a", "b"}}, {}, "a", "c", false},
      // At b the only synonym leads straight back to a: b's parent is used.
      {{{"a", "b"}}, {{"b", "x"}, {"x", "c"}}, "a", "c", true},
      {{{"x", "a"}}, {{"a", "p"}, {"p", "q"}}, "a", "q", false},
      // Cycles end with failure instead of looping.
      {{}, {{"a", "b"}, {"b", "c"}, {"c", "a"}}, "a", "z", false},
      {{{"a", "b"}, {"c", "b"}, {"c", "a"}}, {}, "a", "z", false},
      {{{"a", "b"}}, {{"b", "c"}, {"c", "a"}}, "a", "z", false},
      // The walk comes back to s from x and leaves it through its parent w
      // this time: a word met again after another word is no cycle.
      {{{"s", "x"}}, {{"x", "t"}, {"t", "u"}, {"u", "x"}, {"s", "w"}, {"w", "b"}}, "s", "b", true},
  };
  for (const auto& c : cases) {
    Semantics sem;
    // Facts are added in table order, which the pup and hound row relies on: the first synonym is
    // the one followed.
    for (const auto& [x, y] : c.eq0) sem.add(eq0{x, y});
    for (const auto& [x, y] : c.is0) sem.add(is0{x, y});
    EXPECT_EQ(is_a(sem, c.a, c.b), c.expected) << c.a << " " << c.b;
    // The words each word's walk reaches, made once, are those is_a holds
    // for, between every two words of the case.
    std::vector<std::string> words{"z"};
    for (const auto& facts : {c.eq0, c.is0})
      for (const auto& [x, y] : facts) words.insert(words.end(), {x, y});
    for (const std::string& x : words) {
      // The list must come back sorted, since it is searched with binary_search. Equality is
      // tested apart from it because is_a holds between a word and itself even without facts.
      const std::vector<std::string> reach = is_a_reach(sem, x);
      for (const std::string& y : words)
        EXPECT_EQ(is_a(sem, x, y), x == y || std::binary_search(reach.begin(), reach.end(), y)) << x << " " << y;
    }
  }
  // "time" counts as a time with no facts stored, while "noon" does so only once a fact makes
  // "time" its parent.
  Semantics sem;
  EXPECT_TRUE(is_time(sem, "time"));
  EXPECT_FALSE(is_time(sem, "noon"));
  sem.add(is0{"noon", "time"});
  EXPECT_TRUE(is_time(sem, "noon"));
}

}  // namespace
}  // namespace velmor::grammar
