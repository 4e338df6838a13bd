// The five reports of Report > Generate report on the bibliography of
// bibliography_fixture.h, imported from RIS with the shipped settings
// (their report fields, and the source fields the import made): three
// records marked in the order thesis, article, book.
#include <gtest/gtest.h>

#include "record_db/bibliography_fixture.h"
#include "record_db/reports.h"

namespace velmor::record_db::testing {
namespace {

// Runs each report kind over the same three marked records and compares the whole text, or key
// parts of it, with what is expected. The set-up imports the corpus and marks the records through
// the store's own key handling, which leaves the marks in the fixture's shared state. Each test
// then calls the helper that opens the database again, captures the writer's output in a string
// and returns it without carriage returns. Marking must come first, and its order is the order in
// which the reports list the records.
class Reports : public BibliographyTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(import_corpus("ris", "corpus.ris").stored, 30);
    OpenDb open(store());
    // The outer loop goes over the keys, so the marks are made thesis, article, book whatever
    // order the records have in the chain. With the loops swapped, the chain's order would decide.
    for (const char* key : {"ivanov2005", "knuth1974", "mueller1998"}) {
      for (Ref r : chain("general")) {
        store().read_value(r);
        if (store().current.get_val("key") != key) continue;
        // The record is made the current one before the space key is sent, so that the key marks
        // this record.
        main.replace(st::current_ref{r.value()});
        store().key_react(Key::space());
      }
    }
  }
  std::string report(ReportKind kind) {
    // Nothing here fills the thesaurus or the character pairs, so the reports run with both as
    // constructed.
    ReportWriter writer({store(), main, cfg, thesaurus, pairs, output});
    core::StringSink sink;
    OpenDb open(store());
    // The scope sends the shared output to the sink until the method returns. It is declared after
    // the database guard, so it ends first, while the database is still open.
    core::OutputScope to(output, sink);
    // The callback stands for the progress display and answers true at each call.
    writer.rep_g(kind, [](std::size_t, std::size_t) { return true; });
    std::string text = sink.text();
    std::erase(text, '\r');
    return text;
  }
  st::FieldSynonyms thesaurus;
  st::CharPairs pairs;
};

// The three blocks hold what one record gives, in the order of the report fields and without the
// separator between records. A field with no value has no line: this thesis shows neither editors
// nor doi.
const char* const kIvanov =
    "authors: Иванов, Пётр Сергеевич\n"
    "title: Синтаксический анализ ограниченного английского языка\n"
    "source1: Москва: Московский государственный университет\n"
    "source2: 2005\n"
    "year: 2005\n"
    "keywords: parsing; controlled language\n"
    "url: http://diss.example.ru/ivanov2005; http://archive.example.ru/ivanov2005.pdf; "
    "http://library.example.ru/record/2005/17\n";
const char* const kKnuth =
    "authors: Knuth, Donald Ervin\n"
    "title: Computer Programming as an Art\n"
    "source1: Communications of the ACM\n"
    "source2: 1974. Vol. 17, no. 12. P. 667-673\n"
    "year: 1974\n"
    "keywords: programming; aesthetics\n"
    "doi: 10.1145/361604.361612\n"
    "url: https://dl.acm.org/doi/10.1145/361604.361612; https://doi.org/10.1145/361604.361612\n";
const char* const kMueller =
    "authors: Müller, Hans; Schmidt, Friedrich\n"
    "title: Grundlagen der Informatik\n"
    "source1: Berlin: Springer\n"
    "source2: 1998\n"
    "year: 1998\n"
    "url: http://example.org/mueller1998; http://mirror.example.net/mueller1998\n";

TEST_F(Reports, BibliographicReferencesListAuthorsTitleAndSource) {
  // Each line is the number, the authors, two spaces, the title, " //", then source1 and source2
  // with one space between them.
  EXPECT_EQ(report(ReportKind::biblio),
            "1. Иванов, Пётр Сергеевич  Синтаксический анализ ограниченного английского языка "
            "//Москва: Московский государственный университет 2005\n"
            "2. Knuth, Donald Ervin  Computer Programming as an Art //Communications of the ACM "
            "1974. Vol. 17, no. 12. P. 667-673\n"
            "3. Müller, Hans; Schmidt, Friedrich  Grundlagen der Informatik //Berlin: Springer 1998\n");
}

TEST_F(Reports, WithAndWithoutTextWriteTheReportFields) {
  // A blank line stands between records but not after the last. With text, each record adds
  // "Text:" and an empty line, since the imported records have no text, so the third line break
  // after "Text:" is the separator.
  const std::string without = std::string(kIvanov) + "\n" + kKnuth + "\n" + kMueller;
  EXPECT_EQ(report(ReportKind::without_text), without);
  EXPECT_EQ(report(ReportKind::with_text), std::string(kIvanov) + "Text:\n\n\n" + kKnuth + "Text:\n\n\n" + kMueller +
                                               "Text:\n\n");
}

TEST_F(Reports, TableHasAColumnForEveryReportField) {
  // An empty field leaves its column without quotes, so the tabs still count. The book has neither
  // keywords nor doi, which gives three tabs between "1998" and its URLs.
  EXPECT_EQ(report(ReportKind::table),
            "\"authors\"\t\"editors\"\t\"title\"\t\"source1\"\t\"source2\"\t\"year\"\t\"Keywords\"\t\"doi\"\t\"url\"\n"
            "\"Иванов, Пётр Сергеевич\"\t\t\"Синтаксический анализ ограниченного английского языка\"\t"
            "\"Москва: Московский государственный университет\"\t\"2005\"\t\"2005\"\t"
            "\"parsing; controlled language\"\t\t\"http://diss.example.ru/ivanov2005; "
            "http://archive.example.ru/ivanov2005.pdf; http://library.example.ru/record/2005/17\"\n"
            "\"Knuth, Donald Ervin\"\t\t\"Computer Programming as an Art\"\t\"Communications of the ACM\"\t"
            "\"1974. Vol. 17, no. 12. P. 667-673\"\t\"1974\"\t\"programming; aesthetics\"\t"
            "\"10.1145/361604.361612\"\t\"https://dl.acm.org/doi/10.1145/361604.361612; "
            "https://doi.org/10.1145/361604.361612\"\n"
            "\"Müller, Hans; Schmidt, Friedrich\"\t\t\"Grundlagen der Informatik\"\t\"Berlin: Springer\"\t\"1998\"\t"
            "\"1998\"\t\t\t\"http://example.org/mueller1998; http://mirror.example.net/mueller1998\"\n");
}

TEST_F(Reports, ExportAsciiWritesTheReportFieldsInTheExportFormat) {
  const std::string text = report(ReportKind::export_ascii);
  // Three records, each with its report fields and its text block.
  std::size_t records = 0;
  // Stepping one character past each match keeps the search from finding the same header again.
  for (std::size_t at = 0; (at = text.find("#record: ~", at)) != std::string::npos; ++at) ++records;
  EXPECT_EQ(records, 3u);
  EXPECT_NE(text.find("#authors:\nKnuth, Donald Ervin\n#title:\nComputer Programming as an Art\n#source1:\n"
                      "Communications of the ACM\n#source2:\n1974. Vol. 17, no. 12. P. 667-673\n#year:\n1974\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("#publisher:"), std::string::npos) << text;  // not a report field
}

// A report right after a Browse deletion reads the marked records as they
// stand, not the empty record the deletion left on screen.
TEST_F(Reports, AReportAfterADeletionWritesTheMarkedRecords) {
  // Taken before the deletion, so the test needs no expected text of its own.
  const std::string before = report(ReportKind::biblio);
  {
    OpenDb open(store());
    // The last record of the chain is the one deleted. It is none of the three marked ones, so the
    // report must stay the same.
    main.replace(st::current_ref{chain("general").back().value()});
    // The answer to the question that the delete key asks has to be set before the key is sent.
    questions.answerAsk(0);
    store().key_react(Key{Key::del});
    // Without this check the test would also pass if the key had deleted nothing.
    ASSERT_TRUE(main.contains<st::del_flag>());
  }
  EXPECT_EQ(report(ReportKind::biblio), before);
}

}  // namespace
}  // namespace velmor::record_db::testing
