// Tests of the string and list routines.
#include "program_state/text_utils.h"

#include <gtest/gtest.h>

namespace velmor::state {
namespace {

using Pos = std::optional<std::size_t>;

// Positions in start and want count from 1, and an empty want means that nothing was found.
struct CharSearch {
  Dir dir;
  const char* text;
  char c;
  std::size_t start;
  Pos want;
};

// A backward search that starts past the end is moved to the last character: in "abc" a start of 5
// becomes 3, and the walk goes 3, 2, 1 to find 'a'. A forward search that starts past the end
// finds nothing.
TEST(Search, CharBothDirections) {
  const CharSearch cases[] = {
      {Dir::Front, "abc", 'c', 1, 3},
      {Dir::Back, "abc", 'a', 5, 1},  // past the end walks back to the last position first
      {Dir::Front, "abc", 'x', 1, std::nullopt},
      {Dir::Front, "abcabc", 'a', 2, 4},
      {Dir::Back, "abcabc", 'c', 5, 3},
      {Dir::Front, "abc", 'a', 4, std::nullopt},  // start past the end
      {Dir::Back, "", 'a', 3, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vsearchchar(c.dir, c.text, c.c, c.start), c.want) << c.text << " " << c.c << " " << c.start;
  }
  EXPECT_EQ(v_searchch("a#b#", '#', 3), Pos(4));
}

// Both start and want name the position of the substring's first character, in either direction.
struct StrSearch {
  Dir dir;
  const char* text;
  const char* sub;
  std::size_t start;
  Pos want;
};

// Unlike the character search, a backward start is not moved into the text. With "bc" in "abcabc",
// a start of 6 would need position 7 and fails at once, although 5 would match; a start of 4 tries
// 4, 3 and then 2, where it matches.
TEST(Search, SubstringBothDirections) {
  const StrSearch cases[] = {
      {Dir::Front, "abcabc", "ca", 1, 3},
      {Dir::Front, "abc", "", 7, 7},              // empty substring: the start, whatever the text
      {Dir::Back, "abcabc", "bc", 6, std::nullopt},  // would run past the end at once
      {Dir::Back, "abcabc", "bc", 5, 5},
      {Dir::Back, "abcabc", "bc", 4, 2},
      {Dir::Back, "abcabc", "x", 6, std::nullopt},
      {Dir::Front, "abcabc", "bc", 3, 5},
      {Dir::Front, "abcabc", "abcabcd", 1, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vsearchstr(c.dir, c.text, c.sub, c.start), c.want) << c.text << " " << c.sub << " " << c.start;
  }
}

// The result is the last position that belongs to the property, counted from 1, not that of the
// mark after it. In "a#b#c" from 3 the next '#' is at 4, so the end is 3; without a mark it is the
// text's length.
TEST(Search, PropertyEnd) {
  EXPECT_EQ(search_prop_end("name: value\n#next", 1), 11u);  // ends before the line feed
  EXPECT_EQ(search_prop_end("name#next", 1), 4u);
  EXPECT_EQ(search_prop_end("no mark here", 1), 12u);
  EXPECT_EQ(search_prop_end("a#b#c", 3), 3u);
}

// The routines differ in what they take for a blank and at which end: cutspaces works on the end
// alone, skipspa drops leading spaces but stops at a tab, and skipspaces also passes tabs and line
// feeds, counting what it skipped.
TEST(Trim, BlanksOfEachKind) {
  EXPECT_EQ(cutspaces("line\r\n"), "line\r");  // a carriage return is not blank
  EXPECT_EQ(cutspaces(" a b \t\n "), " a b");
  EXPECT_EQ(cutspaces(""), "");
  EXPECT_EQ(skipspa("  \tx "), "\tx ");  // spaces only
  auto s = skipspaces(" \t\n\rx");
  EXPECT_EQ(s.rest, "\rx");
  EXPECT_EQ(s.count, 3u);
  EXPECT_EQ(skipspaces("").count, 0u);
}

// The line feed that frontline cuts at belongs to neither part. cut_lin shortens but does not pad;
// endspaces pads but does not shorten.
TEST(Trim, LinesCutsAndPadding) {
  EXPECT_EQ(frontline("one\r\ntwo\nthree"), std::make_pair(std::string("one\r"), std::string("two\nthree")));
  EXPECT_EQ(frontline("single"), std::make_pair(std::string("single"), std::string()));
  EXPECT_EQ(cut_lin(3, "abcdef"), "abc");
  EXPECT_EQ(cut_lin(10, "abc"), "abc");
  EXPECT_EQ(endspaces(5, "abcdefg"), "abcdefg");
  EXPECT_EQ(endspaces(5, "ab"), "ab   ");
  // Digits go with the lower-case front; the first capital ends it.
  EXPECT_EQ(frontlower_1("ab12Cd"), std::make_pair(std::string("ab12"), std::string("Cd")));
  EXPECT_EQ(frontlower_1("Xy"), std::make_pair(std::string(), std::string("Xy")));
}

// Members are trimmed of blanks, and nothing is added for the empty text after a final separator,
// whereas an empty member between two separators is kept.
TEST(Lists, SplitKeepsInnerEmptyMembersAndGivesLastFirst) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    const char* sep;
    V want;
  } cases[] = {
      {"a; b ;c", ";", {"c", "b", "a"}},
      {"a;;b", ";", {"b", "", "a"}},
      {"a;", ";", {"a"}},
      {"  ", ";", {}},
      {"x//y", "//", {"y", "x"}},  // a long separator is cut whole
      {"one", ";", {"one"}},
      {"\n a;\tb", ";", {"b", "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(str_strlist(c.text, c.sep), c.want) << c.text;
  // The third argument is a list that the new members are put in front of.
  EXPECT_EQ(str_strlist("b", ";", {"z"}), (V{"b", "z"}));
}

// strlist_str writes the list from its last member to its first, which undoes the reversal of
// str_strlist. Its second argument ends the text, as the second list ends the result of
// list_reverse.
TEST(Lists, JoinAndReverse) {
  EXPECT_EQ(strlist_str({"a", "b", "c"}), "c; b; a");
  EXPECT_EQ(strlist_str({}), "");
  EXPECT_EQ(strlist_str({"a"}, "z"), "a; z");
  EXPECT_EQ(list_reverse(std::vector<int>{1, 2, 3}), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(list_reverse(std::vector<int>{1, 2}, {9}), (std::vector<int>{2, 1, 9}));
}

TEST(Lists, PropertyValueRoundTrip) {
  auto v = str_val("list", "a; b ;c", ";");
  EXPECT_EQ(v, prop_sl({"c", "b", "a"}));
  EXPECT_EQ(val_str("list", v), "a; b; c");  // the text order comes back
  EXPECT_EQ(str_val("string", "a; b", ";"), prop_s("a; b"));
  EXPECT_EQ(val_str("anything", prop_s("x")), "x");
  // A list value is not written under the kind "string", while the string value above is written
  // even under an unknown kind.
  EXPECT_EQ(val_str("string", prop_sl({"x"})), std::nullopt);
}

TEST(Case, AsciiLatin1AndCyrillic) {
  struct Case {
    const char* upper;
    const char* lower;
  } cases[] = {
      {"TREE 12!", "tree 12!"},
      {"ÀÉÎÕÜÞ", "àéîõüþ"},
      {"ЁЛКА", "ёлка"},
      {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
      {"ЇЄІЎЂ", "їєіўђ"},
  };
  // Each pair is mapped both ways, so the two tables must be inverses of each other for these
  // letters.
  for (const auto& c : cases) {
    EXPECT_EQ(upper_lower_r(c.upper), c.lower) << c.upper;
    EXPECT_EQ(lower_upper_r(c.lower), c.upper) << c.lower;
  }
  EXPECT_EQ(upper_lower_r("ЁЛКА Tree"), "ёлка tree");
  // Signs, sharp s and characters beyond these alphabets are not letters to map.
  EXPECT_EQ(upper_lower_r("×÷ß€中Ω"), "×÷ß€中Ω");
  // The signs × and ÷ stand 0x20 apart in Latin-1, just as its letter pairs do, so a plain offset
  // over the whole range would turn one into the other.
  EXPECT_EQ(lower_upper_r("×÷ß€中ω"), "×÷ß€中ω");
  // Broken UTF-8 passes through untouched.
  EXPECT_EQ(upper_lower_r("A\xD0"), "a\xD0");
  // The lead byte lacks its continuation byte and is copied alone; the Z after it is still read as
  // a letter of its own.
  EXPECT_EQ(upper_lower_r("\xC3Z"), "\xC3z");
  EXPECT_EQ(conv_str_case("UP", "abc"), "abc");  // only "low" and "up" convert
  EXPECT_EQ(conv_str_case("up", "abé"), "ABÉ");
  EXPECT_EQ(conv_str_case("low", "ABÉ"), "abé");
}

}  // namespace
}  // namespace velmor::state
