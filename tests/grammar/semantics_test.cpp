// The semantics store: its facts text written and read back, and the lines
// a semantics file may not hold.
#include "grammar/semantics.h"

#include <gtest/gtest.h>

namespace velmor::grammar {
namespace {

TEST(SemanticsStore, SavedTextReadsBackToTheSameFacts) {
  Semantics sem;
  sem.add(means{"in", "place"});
  sem.add(is0{"noon", "time"});
  sem.add(eq0{"big", "large"});
  sem.add(is_{sterm::v{"@X"}, sterm::c{"np", {sterm::a{"dog"}, sterm::i{3}}}});
  sem.add(eq{sterm::s{"say \"hi\""}, sterm::w{"dogs", "dog", lexicon::Part::noun(), 2}});
  sem.add_front(is0{"dawn", "time"});
  // A whole real, a line feed and letters beyond ASCII in one saved line.
  sem.add(is_{sterm::r{2.0}, sterm::s{"line\nnext Müller"}});

  const std::string text = sem.save_text();
  EXPECT_NE(text.find(R"(is(r(2),s("line\nnext Müller")))" "\n"), std::string::npos) << text;
  Semantics again;
  const auto r = again.consult_text(text, "sem.kbo");
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.errors.front().message());
  EXPECT_EQ(r.facts_read, 7u);
  EXPECT_EQ(again.save_text(), text);
  EXPECT_EQ(again.first<is0>()->word, "dawn");  // the order of the kind is kept
  EXPECT_EQ(again.first<is_>()->y, sem.first<is_>()->y);
  EXPECT_EQ(again.count<is_>(), 2u);
}

TEST(SemanticsStore, LinesThatAreNoSemanticsFactAreSkippedAndNamed) {
  Semantics sem;
  const auto r = sem.consult_text(
      "is0(1,2)\nmeans(\"in\",\"place\")\nis(v(\"x\"),zz(1))\nknows(\"a\",\"b\")\neq0(\"a\")\n", "sem.kbo");
  EXPECT_EQ(sem.count<means>(), 1u);
  EXPECT_EQ(sem.count<is0>() + sem.count<is_>() + sem.count<eq0>(), 0u);
  ASSERT_EQ(r.errors.size(), 4u);
  for (std::size_t i = 0; i < r.errors.size(); ++i) EXPECT_EQ(r.errors[i].file, "sem.kbo");
  EXPECT_EQ(r.errors[0].line, 1);
  EXPECT_EQ(r.errors[1].line, 3);
  EXPECT_NE(r.errors[1].what.find("not a term of a sentence"), std::string::npos) << r.errors[1].what;
  EXPECT_EQ(r.errors[2].line, 4);
  EXPECT_EQ(r.errors[3].line, 5);
}

}  // namespace
}  // namespace velmor::grammar
