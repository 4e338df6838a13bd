// Searches a user of a reference manager makes first, on the bibliography
// of bibliography_fixture.h imported with the shipped settings: by author
// (a multi-line field), by a year interval, and with template lines that
// hold no condition.
#include <gtest/gtest.h>

#include <algorithm>

#include "record_db/bibliography_fixture.h"

namespace velmor::record_db::testing {
namespace {

// The keys of the entries a test of their BibTeX fields accepts.
std::vector<std::string> entries_where(bool (*test)(const BibEntry&)) {
  std::vector<std::string> out;
  for (const BibEntry& e : corpus_entries())
    if (test(e)) out.push_back(e.key);
  return out;
}

bool has_mueller(const BibEntry& e) { return e.one("author").find("Müller") != std::string::npos; }
bool in_1950_to_1999(const BibEntry& e) {
  const int y = std::stoi(e.one("year"));
  return y >= 1950 && y <= 1999;
}
bool before_1970(const BibEntry& e) { return std::stoi(e.one("year")) <= 1970; }

class Searches : public BibliographyTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    const std::string format = GetParam();
    ASSERT_EQ(import_corpus(format, format == "ris" ? "corpus.ris" : "corpus.enw").stored, 30);
  }
};

TEST_P(Searches, ByAuthorMatchEachAuthorOfTheMultiLineField) {
  const std::vector<std::string> mueller = entries_where(has_mueller);
  ASSERT_EQ(mueller.size(), 6u);
  EXPECT_EQ(marked_by({{"authors", "*müller*"}}), mueller);
  // Each author is a line of the field: "müller*" is an author whose name
  // begins so, wherever in the list it stands; capitals do not matter.
  EXPECT_EQ(marked_by({{"authors", "MÜLLER*"}}), mueller);
  EXPECT_EQ(marked_by({{"authors", "müller, anna"}}), (std::vector<std::string>{"papadopoulos2010"}));
  // Two authors, both on the one record.
  EXPECT_EQ(marked_by({{"authors", "*müller*; Παπαδόπουλος*"}}), (std::vector<std::string>{"papadopoulos2010"}));
  EXPECT_EQ(marked_by({{"authors", "김*"}}), (std::vector<std::string>{"li2015", "kim2018"}));
  EXPECT_EQ(marked_by({{"editors", "*kaljurand*"}}), (std::vector<std::string>{"papadopoulos2010"}));
}

TEST_P(Searches, ByAYearIntervalWithTheShippedComparison) {
  EXPECT_EQ(marked_by({{"year", "1950<1999"}}), entries_where(in_1950_to_1999));
  EXPECT_EQ(marked_by({{"year", "<1970"}}), entries_where(before_1970));
  // An interval and an author together.
  EXPECT_EQ(marked_by({{"year", "1990 < 2005"}, {"authors", "*müller*"}}),
            (std::vector<std::string>{"mueller1998", "mueller2001"}));
}

TEST_P(Searches, AnEmptyLineOfAnyFieldIsNoCondition) {
  // The Template dialog keeps the lines of the last template: an empty
  // line of a multi-line or list field must not spoil the next search.
  EXPECT_EQ(marked_by({{"authors", ""}, {"url", ""}, {"title", "*dialogue*"}}),
            (std::vector<std::string>{"papadopoulos2010", "zhang2019", "okafor2017"}));
  EXPECT_EQ(marked_by({{"authors", ""}, {"keywords", ""}}).size(), 30u);
  // A list field: each pattern one of its items.
  EXPECT_EQ(marked_by({{"keywords", "logic*"}}), (std::vector<std::string>{"mueller2012", "kowalski1979"}));
  EXPECT_EQ(marked_by({{"url", "*.pdf"}}),
            (std::vector<std::string>{"ivanov2005", "kim2018", "ris2011", "okafor2017"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, Searches, ::testing::Values("ris", "endnote"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace velmor::record_db::testing
