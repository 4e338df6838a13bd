// Tests of the spelling rules, the forms of "be", form names and reverse
// morphology, without a dictionary.
#include <gtest/gtest.h>

#include <map>

#include "lexicon/form_rules.h"

namespace velmor::lexicon {
namespace {

using Forms = std::vector<std::pair<int, std::string>>;

// Irregular records held in memory, where the generator looks up the forms
// that a marker calls irregular.
struct Records : IrregularForms {
  // Each record is base, kind, form number and stored spelling. Tests fill this list after the
  // rules object already holds a pointer to the struct, so later additions still count.
  std::vector<std::tuple<std::string, PartKind, int, std::string>> recs;
  // A record serves only when base, kind and form number all match; if two records match, the
  // first in the list wins. An empty result sends the caller back to the spelling rule.
  std::optional<std::string> irregular_form(const std::string& base, PartKind kind,
                                            int form_no) override {
    for (auto& [b, k, n, f] : recs)
      if (b == base && k == kind && n == form_no) return f;
    return std::nullopt;
  }
};

// gtest builds a new fixture object for every test, so records put in by one test never reach
// another and the list starts empty.
class FormRulesTest : public ::testing::Test {
 protected:
  LetterClasses letters = LetterClasses::english();
  Records records;
  // Must stay below letters and records: members are built in declaration order, and this one
  // takes both of them in its constructor.
  FormRules rules{letters, &records};
  Forms forms(const std::string& base, const Part& p) { return rules.all_forms(base, p); }
};

// The expected list pairs each form number with its spelling, in the order the forms are produced.
// A form the part lacks is left out, not given as an empty string, so the numbers may have gaps.
struct RuleCase {
  std::string base;
  Part part;
  Forms expected;
};

// The numbers in a part change which forms appear. A small number drops that form: "wash" with 2
// loses its past but keeps participle 4, "washed". 512 doubles the last consonant, so "stop" gives
// "stopped" with it and "stoped" without. The kinds also differ: final "z" takes plain "s" in
// nouns ("waltzs") but "es" in verbs ("buzzes").
TEST_F(FormRulesTest, RegularFormsByRule) {
  const std::vector<RuleCase> cases = {
      // nouns
      {"bus", Part::noun(), {{1, "bus"}, {2, "buses"}}},
      {"box", Part::noun(), {{1, "box"}, {2, "boxes"}}},
      {"city", Part::noun(), {{1, "city"}, {2, "cities"}}},
      {"day", Part::noun(), {{1, "day"}, {2, "days"}}},
      {"hero", Part::noun(), {{1, "hero"}, {2, "heroes"}}},
      {"radio", Part::noun(), {{1, "radio"}, {2, "radios"}}},
      {"church", Part::noun(), {{1, "church"}, {2, "churches"}}},
      {"dish", Part::noun(), {{1, "dish"}, {2, "dishes"}}},
      {"waltz", Part::noun(), {{1, "waltz"}, {2, "waltzs"}}},
      {"child", Part::noun({512}), {{1, "child"}, {2, "childs"}}},  // 512 ignored for nouns
      {"scissors", Part::noun({1}), {{2, "scissorses"}}},
      // verbs
      {"walk", Part::verb(), {{1, "walk"}, {2, "walked"}, {3, "walking"}, {4, "walked"}, {5, "walks"}}},
      {"love", Part::verb(), {{1, "love"}, {2, "loved"}, {3, "loving"}, {4, "loved"}, {5, "loves"}}},
      {"study", Part::verb(), {{1, "study"}, {2, "studied"}, {3, "studying"}, {4, "studied"}, {5, "studies"}}},
      {"play", Part::verb(), {{1, "play"}, {2, "played"}, {3, "playing"}, {4, "played"}, {5, "plays"}}},
      {"stop", Part::verb({512}), {{1, "stop"}, {2, "stopped"}, {3, "stopping"}, {4, "stopped"}, {5, "stops"}}},
      {"stop", Part::verb(), {{1, "stop"}, {2, "stoped"}, {3, "stoping"}, {4, "stoped"}, {5, "stops"}}},
      {"agree", Part::verb(), {{1, "agree"}, {2, "agreed"}, {3, "agreeing"}, {4, "agreed"}, {5, "agrees"}}},
      {"die", Part::verb(), {{1, "die"}, {2, "died"}, {3, "dieing"}, {4, "died"}, {5, "dies"}}},
      {"buzz", Part::verb(), {{1, "buzz"}, {2, "buzzed"}, {3, "buzzing"}, {4, "buzzed"}, {5, "buzzes"}}},
      {"go", Part::verb(), {{1, "go"}, {2, "goed"}, {3, "going"}, {4, "goed"}, {5, "goes"}}},
      {"wash", Part::verb({2}), {{1, "wash"}, {3, "washing"}, {4, "washed"}, {5, "washes"}}},
      {"fix", Part::verb({4}), {{1, "fix"}, {2, "fixed"}, {3, "fixing"}, {5, "fixes"}}},
      // adjectives
      {"large", Part::adjective(), {{1, "large"}, {2, "larger"}, {3, "largest"}}},
      {"free", Part::adjective(), {{1, "free"}, {2, "freer"}, {3, "freest"}}},
      {"happy", Part::adjective(), {{1, "happy"}, {2, "happier"}, {3, "happiest"}}},
      {"grey", Part::adjective(), {{1, "grey"}, {2, "greyer"}, {3, "greyest"}}},
      {"big", Part::adjective({512}), {{1, "big"}, {2, "bigger"}, {3, "biggest"}}},
      {"big", Part::adjective(), {{1, "big"}, {2, "biger"}, {3, "bigest"}}},
      {"old", Part::adjective({2, 3}), {{1, "old"}}},
      // adverbs: no change to the base, no doubling, nothing for -ly
      {"fast", Part::adverb({512}), {{1, "fast"}, {2, "faster"}, {3, "fastest"}}},
      {"late", Part::adverb(), {{1, "late"}, {2, "lateer"}, {3, "lateest"}}},
      {"quickly", Part::adverb(), {{1, "quickly"}}},
      {"x", Part::adverb(), {{1, "x"}}},
      // one form only, or none
      {"in", Part::simple(PartKind::pre), {{1, "in"}}},
      {"who", Part::pronoun("rel"), {{1, "who"}}},
      {"zz", Part::simple(PartKind::unknown), {}},
  };
  for (const RuleCase& c : cases) EXPECT_EQ(forms(c.base, c.part), c.expected) << c.base;
}

TEST_F(FormRulesTest, IrregularRecordsAndTheirFallback) {
  // A record alone changes nothing; the part must also carry the marker for that form, which is
  // 256 plus the form number, so 258 asks for a stored form 2 and 260 for a stored form 4.
  records.recs = {{"child", PartKind::n, 2, "children"},
                  {"run", PartKind::v, 2, "ran"},
                  {"run", PartKind::v, 4, "run"},
                  {"dream", PartKind::v, 2, "dreamt"},
                  {"good", PartKind::adj, 2, "better"},
                  {"good", PartKind::adj, 3, "best"},
                  {"early", PartKind::adv, 2, "earlier"},
                  {"early", PartKind::adv, 3, "earliest"}};
  EXPECT_EQ(forms("child", Part::noun({258})), (Forms{{1, "child"}, {2, "children"}}));
  // Forms 2 and 4 come from the records through 258 and 260. Forms 3 and 5 have no marker and
  // follow the rules, with 512 doubling the "n" in "running" but leaving "runs" alone.
  EXPECT_EQ(forms("run", Part::verb({258, 260, 512})),
            (Forms{{1, "run"}, {2, "ran"}, {3, "running"}, {4, "run"}, {5, "runs"}}));
  // The participle 2 is the rule's past when only the past is irregular.
  EXPECT_EQ(forms("dream", Part::verb({258})),
            (Forms{{1, "dream"}, {2, "dreamt"}, {3, "dreaming"}, {4, "dreamed"}, {5, "dreams"}}));
  EXPECT_EQ(forms("good", Part::adjective({258, 259})),
            (Forms{{1, "good"}, {2, "better"}, {3, "best"}}));
  // "best" is still in the records, but without 259 it is not looked up, so form 3 is built by
  // rule as "goodest".
  EXPECT_EQ(forms("good", Part::adjective({258})),
            (Forms{{1, "good"}, {2, "better"}, {3, "goodest"}}));
  // The stored form is taken before the "ly" test of adverbs.
  EXPECT_EQ(forms("early", Part::adverb({258, 259})),
            (Forms{{1, "early"}, {2, "earlier"}, {3, "earliest"}}));
  // A record of another kind does not serve; the marker falls back to the rule.
  EXPECT_EQ(forms("child", Part::verb({258})).at(1), (std::pair<int, std::string>{2, "childed"}));
  // No dictionary at all: every irregular marker falls back to the rule.
  FormRules bare(letters, nullptr);
  EXPECT_EQ(bare.all_forms("child", Part::noun({258})), (Forms{{1, "child"}, {2, "childs"}}));
}

// "be" is a case of its own: its nine forms depend on the marker list as a whole, not on each
// marker separately, and the test's records stay empty, so none of the forms come from there.
TEST_F(FormRulesTest, BeHasItsNineFormsOnlyWithTheExactList) {
  EXPECT_EQ(forms("be", Part::verb(kBeAnomalies)),
            (Forms{{1, "be"}, {2, "was"}, {3, "being"}, {4, "been"}, {5, "is"},
                   {6, "am"}, {7, "are"}, {8, "was"}, {9, "were"}}));
  // Has to follow the enumeration directly, because an() shows what the latest call left behind.
  // For "be" that is nothing, although its part carries many markers.
  EXPECT_TRUE(rules.an().empty());
  // Without the list there is no fallback to the regular verb rule: even form 1, the base itself,
  // is missing.
  EXPECT_TRUE(forms("be", Part::verb()).empty());
  // Here 265 stands before 264, and that is enough to lose all forms, so the order of the markers
  // matters too.
  EXPECT_TRUE(forms("be", Part::verb({258, 259, 260, 261, 262, 263, 265, 264})).empty());
  EXPECT_EQ(rules.check_form("be", Part::verb(kBeAnomalies), 6), "am");
  EXPECT_EQ(rules.check_form("be", Part::verb(kBeAnomalies), 10), std::nullopt);
}

// Asking for one form by number must agree with the full enumeration: a number outside the kind's
// range, a form dropped by the part ("day" with 1) or one the rules don't make ("quickly" 2) gives
// no value. The number is compared whole, so 0x8000 | 4 is not taken as form 4.
TEST_F(FormRulesTest, FormNumberMode) {
  struct C { std::string base; Part part; int no; std::optional<std::string> want; };
  const std::vector<C> cases = {
      {"walk", Part::verb(), 2, "walked"},
      {"walk", Part::verb(), 6, std::nullopt},
      {"walk", Part::verb(), 0, std::nullopt},
      {"walk", Part::verb(), 10, std::nullopt},
      {"walk", Part::verb(), 0x8000 | 4, std::nullopt},
      {"walk", Part::verb({1}), 1, std::nullopt},
      {"day", Part::noun({1}), 1, std::nullopt},
      {"day", Part::noun(), 3, std::nullopt},
      {"in", Part::simple(PartKind::pre), 1, "in"},
      {"in", Part::simple(PartKind::pre), 2, std::nullopt},
      {"quickly", Part::adverb(), 2, std::nullopt},
      {"large", Part::adjective(), 4, std::nullopt},
      {"fast", Part::adverb(), 4, std::nullopt},
      {"x", Part::simple(PartKind::unknown), 1, std::nullopt},
  };
  for (const C& c : cases) EXPECT_EQ(rules.check_form(c.base, c.part, c.no), c.want) << c.base << " " << c.no;
}

TEST_F(FormRulesTest, WorkingFactsAfterACall) {
  rules.check_form("run", Part::verb({258, 260, 512}), 1);
  // Each number in the part is split into its multiple of 256 and the rest: 258 becomes {1, 2},
  // 260 becomes {1, 4} and 512 becomes {2, 0}. The whole list is kept even though only form 1 was
  // asked for.
  EXPECT_EQ(rules.an(), (std::vector<An>{{1, 2}, {1, 4}, {2, 0}}));
  // The participle 2 by rule sets the form 2 fact aside and puts it back in front.
  rules.check_form("walk", Part::verb({512, 258}), 4);
  // The part lists 512 first, so its facts would start as {2, 0}, {1, 2}. The order seen here is
  // reversed because {1, 2} was taken out and returned to the front.
  EXPECT_EQ(rules.an(), (std::vector<An>{{1, 2}, {2, 0}}));
  // A kind without markers must still replace the facts left by "walk" above. The callback returns
  // false, so the enumeration runs to its end.
  rules.check_forms("in", Part::simple(PartKind::pt), [](int, const std::string&) { return false; });
  EXPECT_TRUE(rules.an().empty());
}

// The callback's return value steers the enumeration: false asks for the next form, true ends it
// and becomes the result. Accepting form 3 means forms 4 and 5 are never produced.
TEST_F(FormRulesTest, EnumerationStopsWhenTheContinuationAccepts) {
  std::vector<int> seen;
  bool stopped = rules.check_forms("walk", Part::verb(), [&](int no, const std::string&) {
    seen.push_back(no);
    return no == 3;
  });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// Facts are counted, not merely stored, so a letter given twice yields 2. Carriage returns, blank
// lines and spaces around a fact are accepted, and letters are matched by case.
TEST(LetterClassesTest, ReadsFactsAndCountsDuplicates) {
  LetterClasses l;
  l.read_facts("vowel(\"a\")\r\nconsonant(\"b\")\n\n  consonant(\"b\")  \n", "alphab.dic");
  EXPECT_EQ(l.consonant("b"), 2);
  EXPECT_EQ(l.vowel("a"), 1);
  EXPECT_EQ(l.consonant("B"), 0);
  EXPECT_EQ(l.vowel("b"), 0);
  try {
    // The message joins the label passed as second argument with a line number counted from 1; the
    // bad fact is on the second line, hence "alphab.dic:2". The label is only text for messages,
    // not a file that gets opened.
    l.read_facts("vowel(\"e\")\nletter(\"q\")\n", "alphab.dic");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "alphab.dic:2: expected consonant(\"x\") or vowel(\"x\")");
  }
}

// The one-byte tests of the spelling rules agree with the facts: a fact of
// several bytes makes none of its bytes a letter, a byte above 127 is a
// letter of its own, and clearing forgets every letter.
TEST(LetterClassesTest, ByteTestsFollowTheFacts) {
  LetterClasses l;
  l.read_facts("consonant(\"\xC3\xA9\")\nvowel(\"a\")\nvowel(\"a\")\n", "alphab.dic");
  EXPECT_EQ(l.consonant("\xC3\xA9"), 1);
  // The fact holds two bytes, so it can be found as a string but must not turn its first byte into
  // a consonant.
  EXPECT_FALSE(l.is_consonant('\xC3'));
  EXPECT_EQ(l.vowel("a"), 2);
  EXPECT_TRUE(l.is_vowel('a'));
  l.add_consonant("\xC3");
  EXPECT_TRUE(l.is_consonant('\xC3'));
  // The count is 1, not 2: the two-byte fact that starts with the same byte is counted under its
  // own key.
  EXPECT_EQ(l.consonant("\xC3"), 1);
  l.clear();
  // Clearing has to reset both the counted facts and the one-byte tests; the checks below cover
  // each, including the two-byte fact that only the counts know.
  EXPECT_TRUE(l.empty());
  EXPECT_FALSE(l.is_vowel('a'));
  EXPECT_FALSE(l.is_consonant('\xC3'));
  EXPECT_EQ(l.vowel("a"), 0);
  EXPECT_EQ(l.consonant("\xC3\xA9"), 0);
}

TEST(LetterClassesTest, ALetterInNeitherClassBlocksTheRules) {
  // With "t" in no class, "city" takes the plain "s".
  LetterClasses l;
  l.read_facts("vowel(\"i\")\nconsonant(\"c\")\n", "t");
  FormRules r(l, nullptr);
  EXPECT_EQ(r.check_form("city", Part::noun(), 2), "citys");
  // With no letters at all, the final "p" of "stop" is not known as a consonant, so 512 has
  // nothing to double and the plain "ed" is added.
  LetterClasses none;
  FormRules r2(none, nullptr);
  EXPECT_EQ(r2.check_form("stop", Part::verb({512}), 2), "stoped");
}

// The kind gives the prefix and the number gives the name inside the brackets. The base matters
// for verb forms 6 to 9, which exist for "be" but not for "walk". Kinds that don't inflect give
// plain "n".
TEST(RestoreCharsTest, NamesOfForms) {
  struct C { Part part; int no; std::string base; std::optional<std::string> want; };
  const std::vector<C> cases = {
      {Part::verb(), 1, "walk", "v_chars(infinitive)"},
      {Part::verb(), 4, "walk", "v_chars(participle_2)"},
      {Part::verb(), 6, "be", "v_chars(person_1)"},
      {Part::verb(), 9, "be", "v_chars(past_plural)"},
      {Part::verb(), 6, "walk", std::nullopt},
      {Part::verb(), 10, "be", std::nullopt},
      {Part::noun(), 2, "dog", "n_chars(plural)"},
      {Part::noun(), 3, "dog", std::nullopt},
      {Part::adjective(), 3, "big", "adj_chars(superlative)"},
      {Part::adverb(), 2, "fast", "adv_chars(comparative)"},
      {Part::simple(PartKind::pre), 1, "in", "n"},
      {Part::simple(PartKind::pre), 2, "in", std::nullopt},
      {Part::pronoun("rel"), 0, "who", "n"},
      {Part::simple(PartKind::unknown), 0, "x", "n"},
      {Part::simple(PartKind::unknown), 1, "x", std::nullopt},
  };
  for (const C& c : cases) EXPECT_EQ(restore_chars(c.part, c.no, c.base), c.want) << c.base << c.no;
}

std::vector<Candidate> candidates(std::string_view word) {
  std::vector<Candidate> out;
  LetterClasses l = LetterClasses::english();
  // Returning false refuses every candidate, so rmorpho runs through its whole list and the order
  // can be compared.
  rmorpho(word, l, [&](const Candidate& c) {
    out.push_back(c);
    return false;
  });
  return out;
}

// Candidates come from spelling alone, so non-words such as "runne" are expected. For "stopped",
// dropping "d" gives "stoppe", dropping "ed" and one "p" gives "stop", and dropping "ed" gives
// "stopp", each as forms 2 and 4. A base whose own rule would spell the form otherwise is left
// out: "waltzes" has no noun "waltz", whose plural by rule is "waltzs". A bare ending may leave an
// empty base ("s", "er") or no candidate ("ed", "ing").
TEST(RmorphoTest, CandidateListsInExactOrder) {
  using K = PartKind;
  const std::vector<std::pair<std::string, std::vector<Candidate>>> cases = {
      {"boxes", {{"box", K::n, 2}, {"boxe", K::n, 2}, {"box", K::v, 5}, {"boxe", K::v, 5}}},
      {"flies", {{"fly", K::n, 2}, {"flie", K::n, 2}, {"fly", K::v, 5}, {"flie", K::v, 5}}},
      {"heroes", {{"hero", K::n, 2}, {"heroe", K::n, 2}, {"hero", K::v, 5}, {"heroe", K::v, 5}}},
      {"radioes", {{"radioe", K::n, 2}, {"radio", K::v, 5}, {"radioe", K::v, 5}}},
      {"stopped", {{"stoppe", K::v, 2}, {"stoppe", K::v, 4}, {"stop", K::v, 2}, {"stop", K::v, 4},
                   {"stopp", K::v, 2}, {"stopp", K::v, 4}}},
      {"tried", {{"trie", K::v, 2}, {"trie", K::v, 4}, {"try", K::v, 2}, {"try", K::v, 4},
                 {"tri", K::v, 2}, {"tri", K::v, 4}}},
      {"making", {{"make", K::v, 3}, {"mak", K::v, 3}}},
      {"running", {{"runne", K::v, 3}, {"run", K::v, 3}, {"runn", K::v, 3}}},
      {"bigger", {{"bigge", K::adj, 2}, {"big", K::adj, 2}, {"bigg", K::adj, 2}, {"bigg", K::adv, 2}}},
      {"happiest", {{"happie", K::adj, 3}, {"happy", K::adj, 3}, {"happi", K::adj, 3},
                    {"happi", K::adv, 3}}},
      {"wishes", {{"wish", K::n, 2}, {"wishe", K::n, 2}, {"wish", K::v, 5}, {"wishe", K::v, 5}}},
      {"waltzes", {{"waltze", K::n, 2}, {"waltz", K::v, 5}, {"waltze", K::v, 5}}},
      {"s", {{"", K::n, 2}, {"", K::v, 5}}},
      {"ed", {}},
      {"ing", {}},
      {"er", {{"", K::adv, 2}}},
      {"est", {{"", K::adv, 3}}},
      {"walk", {}},
  };
  for (const auto& [word, want] : cases) EXPECT_EQ(candidates(word), want) << word;
}

TEST(RmorphoTest, StopsWhenAccepted) {
  LetterClasses l = LetterClasses::english();
  int n = 0;
  // "boxes" has four candidates; accepting the second must end the search, so the counter stays at
  // 2.
  EXPECT_TRUE(rmorpho("boxes", l, [&](const Candidate&) { return ++n == 2; }));
  EXPECT_EQ(n, 2);
}

// For inflecting kinds the markers are ignored, so a regular and an irregular verb part count as
// equal. A pronoun's argument does take part in the comparison: "rel" and "int" differ.
TEST(EqPartsTest, KindsForInflectingPartsExactOtherwise) {
  EXPECT_TRUE(eq_parts(Part::verb(), Part::verb({258})));
  EXPECT_FALSE(eq_parts(Part::verb(), Part::noun()));
  EXPECT_TRUE(eq_parts(Part::pronoun("rel"), Part::pronoun("rel")));
  EXPECT_FALSE(eq_parts(Part::pronoun("rel"), Part::pronoun("int")));
  EXPECT_TRUE(eq_parts(Part::simple(PartKind::pre), Part::simple(PartKind::pre)));
}

}  // namespace
}  // namespace velmor::lexicon
