// The string, interval and list rules of template matching.
#include <gtest/gtest.h>

#include "platform_layer/core/text_case.h"
#include "record_db/template_match.h"

namespace velmor::record_db {
namespace {

// Shared by two tests. For the anchor rule, pattern is a template's pattern in any case; for field
// names it is the template's name, already lower-cased, and text is the name from the record.
struct StrCase {
  const char* pattern;
  const char* text;
  bool match;
};

// Runs each row through two entry points, which must agree: compare_str takes the pattern as
// typed, while compare_text needs it lower-cased beforehand.
TEST(TemplateMatch, StringRuleWithItsAnchors) {
  // A star counts only at either end of the pattern: "ex*rt" matches the text "ex*rt" but not
  // "export". A lone "*" needs at least one character, whereas an empty pattern passes every text,
  // even an empty one.
  const StrCase cases[] = {
      {"*.txt", "Export.TXT", true},  {"export", "Export", true},     {"export", "export.txt", false},
      {"exp*", "export.txt", true},   {"*ort*", "export.txt", true},  {"*", "x", true},
      {"*", "", false},               {"", "", true},                 {"", "anything", true},
      {"ex*rt", "ex*rt", true},       {"ex*rt", "export", false},     {"**", "a", true},
      {"art*", "Article", true},      {"art*", "", false},
      // "*x" tests the end of the text, also where x occurs earlier.
      {"*ab", "xab", true},           {"*ab", "abxab", true},         {"*son", "johnson, anderson", true},
      {"*ab", "abx", false},          {"ab*", "abxab", true},
      // Both sides without regard to case, Cyrillic included.
      {"Export", "export", true},     {"ЖУК*", "жуков", true},        {"*ёж", "ЁЖ", true},
      // Texts that end, or turn to other letters, where the pattern does.
      {"ab", "AB", true},             {"ab", "abc", false},           {"abc", "AB", false},
      {"ab", "abé", false},           {"abé", "ABÉ", true},           {"ab*", "Abé", true},
      {"abé*", "ABÉx", true},         {"é", "É", true},               {"ab", "AbÉ", false},
  };
  // One buffer goes through all rows uncleared, so no result may depend on what an earlier call
  // left in it.
  std::string scratch;
  for (const auto& c : cases) {
    EXPECT_EQ(compare_str(c.pattern, c.text), c.match) << '"' << c.pattern << "\" on \"" << c.text << '"';
    // The same rule on the text as it is stored, the pattern lower-cased.
    EXPECT_EQ(compare_text(core::to_lower(c.pattern), c.text, scratch), c.match)
        << '"' << c.pattern << "\" on stored \"" << c.text << '"';
  }
}

// Both ends belong to the interval: "10<20" passes "10" and "20" but not "21". A missing end
// leaves that side open, and with "re" a text that is no number, such as "19 65", fails.
TEST(TemplateMatch, IntervalRule) {
  const std::optional<std::string> re = "re", bytes = "", none;
  const struct {
    // Points at one of the three optionals above. With none, "<" has no special meaning, so
    // "10<20" passes only the text "10<20" and rejects "15".
    const std::optional<std::string>* param;
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {&re, "10<20", "10", true},     {&re, "10<20", "15.5", true},   {&re, "10<20", "20", true},
      {&re, "10<20", "21", false},    {&re, "10<20", "", false},      {&re, "10<20", "n.d.", false},
      {&re, "<20", "-5", true},       {&re, "10<", "1000", true},     {&re, "10<", "9", false},
      {&re, "10 < 20", "15", true},   {&re, "x<20", "15", false},     {&re, "10<20", " 12 ", true},
      {&re, "1960<1969", "1969", true}, {&re, "1960<1969", "1959", false}, {&re, "1960<1969", "19 65", false},
      {&re, "999<1001", "1E3", true}, {&re, "<1", "0000000000000000001", true}, {&re, "1<", "-", false},
      {&none, "10<20", "15", false},  {&none, "10<20", "10<20", true},
      {&bytes, "a<m", "Gamma", true}, {&bytes, "a<m", "m", true},     {&bytes, "a<m", "Omega", false},
      {&bytes, "a<m", "Mu", false},   {&bytes, "A<M", "beta", true},
  };
  // With bytes the ends are compared as text without regard to case: "Gamma" lies within "a<m",
  // but "Mu" sorts after "m" and fails.
  for (const auto& c : cases)
    EXPECT_EQ(compare_str1(*c.param, c.pattern, c.text), c.match)
        << c.pattern << " on \"" << c.text << "\" param " << c.param->value_or("none");
}

// Each pattern must match some item, in whatever order: "be*" finds "Beta" though it comes first
// in the list.
TEST(TemplateMatch, ListRule) {
  EXPECT_TRUE(compare_strlist({"alpha", "be*"}, {"Beta", "Alpha"}));
  EXPECT_FALSE(compare_strlist({"alpha", "be*"}, {"Alpha", "Gamma"}));
  EXPECT_TRUE(compare_strlist({}, {}));
  // Even the empty pattern, which passes every text, needs an item to be tested on.
  EXPECT_FALSE(compare_strlist({""}, {}));
  EXPECT_TRUE(compare_strlist({"ALPHA"}, {"alpha"}));
}

// A field name of a record against a template's lower-cased name.
TEST(TemplateMatch, FieldNamesEqualWithoutRegardToCase) {
  // The rows mix ASCII with Cyrillic and accented letters, and include names that are longer or
  // shorter than the template's.
  const StrCase cases[] = {
      {"title", "Title", true},          {"title", "TITLE", true},
      {"title", "Titles", false},        {"title", "Tit", false},
      {"", "", true},                    {"", "a", false},
      {"заглавие", "ЗАГЛАВИЕ", true},    {"xзя", "XЗЯ", true},
      {"xзя", "YЗЯ", false},             {"été", "ÉTÉ", true},
  };
  std::string scratch;
  // The argument order is the reverse of the table's: the record's name comes first, then the
  // lower-cased one.
  for (const StrCase& c : cases) EXPECT_EQ(equal_lowered(c.text, c.pattern, scratch), c.match) << c.text;
}

}  // namespace
}  // namespace velmor::record_db
