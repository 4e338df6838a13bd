// The texts of a goal compiled against the store's table (look_up_in): each
// compound's tag is the table's own text where the table holds it, found
// again at once for the next compound of that tag, and otherwise a copy the
// pattern keeps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "knowledge_base/pattern.h"

namespace velmor::kb::testing {
namespace {

using grammar::sterm;

// The compound c(tag, [i(1), inner]), or c(tag, [i(1)]) at the end.
sterm item(const std::string& tag, std::optional<sterm> inner = std::nullopt) {
  sterm::c c{tag, {sterm::i{1}}};
  if (inner) c.args.push_back(std::move(*inner));
  return c;
}

// The tags of the compound nodes of `p`, outermost first.
std::vector<const std::string*> tags(const Pattern& p) {
  std::vector<const std::string*> out;
  for (std::uint32_t at = 0; at < p.size(); ++at)
    if (p.node(at).kind == PKind::c) out.push_back(p.node(at).v.s);
  return out;
}

// Tags nested one in another, the table holding "cons" and "con" but none
// of the others: a tag of the table is the table's text wherever it comes,
// after one of its own tag, after another of the table's, and after one the
// table lacks; a tag of as many bytes as the one before, or its first
// bytes alone, is not taken for it.
TEST(GoalTexts, EachTagIsTheTablesTextOrAKeptCopy) {
  Symbols table;
  table.intern("cons");
  table.intern("con");
  const std::vector<std::string> nested = {"cons", "cons", "conz", "cons", "con", "cons", "zz", "zz", "cons"};
  std::optional<sterm> t;
  for (auto it = nested.rbegin(); it != nested.rend(); ++it) t = item(*it, std::move(t));
  Pattern p;
  p.look_up_in(table);
  p.add(*t);
  const std::vector<const std::string*> got = tags(p);
  ASSERT_EQ(got.size(), nested.size());
  for (std::size_t k = 0; k < nested.size(); ++k) {
    EXPECT_EQ(*got[k], nested[k]) << k;
    const std::string* in_table = table.find(nested[k]);
    if (in_table) {
      EXPECT_EQ(got[k], in_table) << k;
    } else {
      EXPECT_FALSE(p.table_text(got[k])) << k;
    }
  }
}

// A pattern emptied and compiled against another table takes that table's
// texts, not those it found in the first.
TEST(GoalTexts, AnotherTableGivesItsOwnTexts) {
  Symbols first, second;
  first.intern("cons");
  const std::string* theirs = second.intern("cons");
  Pattern p;
  p.look_up_in(first);
  p.add(item("cons", item("cons")));
  p.clear();
  p.look_up_in(second);
  p.add(item("cons", item("cons")));
  for (const std::string* tag : tags(p)) EXPECT_EQ(tag, theirs);
}

// Whether each text of a goal's nodes is the table's: every one is while
// the goal holds no text the table lacks; a text compiled before the table
// was given, or one the table lacks, is the pattern's own, and the others
// stay the table's; emptied, the pattern judges its next goal afresh.
TEST(GoalTexts, EachTextIsJudgedTheTablesOrTheGoalsOwn) {
  Symbols table;
  table.intern("cons");
  table.intern("nil");
  struct Case {
    const char* what;
    bool before;  // "cons" compiled before the table is given
    std::vector<std::string> tags;
  };
  const Case cases[] = {
      {"all the table's", false, {"cons", "nil", "cons"}},
      {"one the table lacks", false, {"cons", "zz", "nil"}},
      {"one compiled before the table", true, {"nil", "cons"}},
  };
  for (const Case& c : cases) {
    Pattern p;
    std::vector<const std::string*> got;
    if (c.before) {
      p.add(item("cons"));
      got = tags(p);
    }
    for (int round = 0; round < 2; ++round) {
      p.look_up_in(table);
      std::optional<sterm> t;
      for (auto it = c.tags.rbegin(); it != c.tags.rend(); ++it) t = item(*it, std::move(t));
      p.add(*t);
      for (const std::string* tag : tags(p)) got.push_back(tag);
      for (const std::string* tag : got)
        EXPECT_EQ(p.table_text(tag), table.find(*tag) == tag) << c.what << " " << *tag << " " << round;
      // Emptied and compiled again: only what it compiles now counts.
      p.clear();
      got.clear();
    }
  }
}

}  // namespace
}  // namespace velmor::kb::testing
