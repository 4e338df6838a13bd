// Whole-file imports of the import corpus (tests/record_db/import_corpus/):
// each case is a folder with the input file, the database's rules "db.cfg",
// perhaps a thesaurus "f_syn.thr" and an entity table "import.cfg", and the
// records it must give, read back from the database.
#include <gtest/gtest.h>

#include <fstream>

#include "record_db/import_fixture.h"

namespace velmor::record_db::testing {
namespace {

struct CorpusCase {
  const char* folder;
  std::vector<Imported> expected;
};

void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.folder; }

class CorpusTest : public ImportTest, public ::testing::WithParamInterface<CorpusCase> {
 protected:
  // Loads the case's rules, thesaurus and entities; returns its input file.
  std::string load(const std::filesystem::path& dir) {
    EXPECT_TRUE(cfg.consult(dir / "db.cfg").ok());
    main.replace(st::pnthr_name{(dir / "f_syn.thr").string()});
    if (std::filesystem::exists(dir / "import.cfg")) {
      EXPECT_TRUE(html_symb.consult(dir / "import.cfg").ok());
    }
    return std::filesystem::exists(dir / "input.htm") ? (dir / "input.htm").string() : (dir / "input.txt").string();
  }
};

TEST_P(CorpusTest, GivesTheExpectedRecords) {
  const std::string input = load(kCorpus / GetParam().folder);
  const ImportSummary sum = import({input});
  EXPECT_EQ(sum.errors, 0);
  EXPECT_EQ(sum.stored, static_cast<int>(GetParam().expected.size()));
  EXPECT_EQ(records(), GetParam().expected);
}

// Records that several shapes of one file must give.
const std::vector<Imported> kTagged = {{{{"title", "Parsing restricted English"},
      {"authors", "Smith J."},
      {"date", "1999-12-31"},
      {"keywords", "parsing; grammar; dialogue"}},
     "This paper describes\na parser.\n"},
    {{{"title", "Second title"}, {"authors", "Brown K."}}, ""}};
const std::vector<Imported> kEmptyLineRecords = {{{{"title", "Parsing restricted English"}, {"year", "1999"}}, "A note line\n"},
    {{{"title", "Second title"}, {"year", "2001"}}, ""}};
const std::vector<Imported> kFixedLayout = {{{{"title", "Parsing restricted English"}, {"authors", "Smith J."}, {"year", "1999"}}, ""},
    {{{"title", "Second paper"}, {"authors", "Brown K."}, {"year", "2001"}}, ""}};

const std::vector<CorpusCase> kCases = {
    {"export_format",
     {{{{"title", "Neural networks for parsing"},
        {"authors", "Ivanov I.; Petrov P."},
        {"source1", "Proc. of the Dialogue Workshop"},
        {"source2", "pp. 12-19"}},
       "An abstract line one.\nSecond line.\n"},
      {{{"title", "Second paper"}}, ""}}},
    {"export_format_plain_source",
     {{{{"title", "Neural networks for parsing"},
        {"authors", "Ivanov I.; Petrov P."},
        {"source", "Proc. of the Dialogue Workshop|pp. 12-19"}},
       "An abstract line one.\nSecond line.\n"},
      {{{"title", "Second paper"}}, ""}}},
    // The line before the first record start is dropped; the thesaurus maps
    // the tags, "%KW" gathers three lines, the date is laid out anew.
    {"tagged_same_line",
     kTagged},
    // An empty line after a value given on the name line keeps the value.
    {"tagged_blank_after_value",
     kTagged},
    {"empty_line_records",
     kEmptyLineRecords},
    // The first record counts also when the file does not begin with an
    // empty line.
    {"empty_line_records_no_leading",
     kEmptyLineRecords},
    {"named_lines_separate",
     {{{{"title", "Parsing restricted English"}, {"authors", "Smith J."}}, ""}, {{{"title", "Second"}}, ""}}},
    {"named_lines_all",
     {{{{"title", "Parsing restricted English"},
        {"authors", "Smith J."},
        {"publisher", "Nauka"},
        {"some", "free text line"}},
       ""},
      {{{"title", "Second"}}, ""}}},
    {"cut_skip_constants",
     {{{{"country", "Russia"}, {"organization", "IPI"}, {"title", "A title"}}, "[1] Ref one\n[2] Ref two\nkw1\n"},
      {{{"country", "Russia"}, {"organization", "IPI"}, {"title", "B"}}, ""}}},
    {"cut_dropped",
     {{{{"country", "Russia"}, {"organization", "IPI"}, {"title", "A title"}, {"keywords", "kw1"}}, ""},
      {{{"country", "Russia"}, {"organization", "IPI"}, {"title", "B"}}, ""}}},
    {"record_per_file", {{{{"title", "Record one"}}, "Para one.\n\nPara two.\n#note: not a field\n"}}},
    {"multi_field_check",
     {{{{"authors", "Smith J., Brown K."}, {"title", "Long title"}, {"source", "part 2"}, {"keywords", "parsing"}},
       ""}}},
    {"multi_field_prefixes",
     {{{{"isbn", "123"}, {"pages", "45"}, {"note", "x"}}, ""}, {{{"pages", "45"}, {"note", "ISBN 123"}}, ""}}},
    {"fixed_layout",
     kFixedLayout},
    // The trailing empty line makes no empty third record in HTML.
    {"fixed_layout_html",
     kFixedLayout},
    {"html_paragraphs",
     {{{{"title", "Parsing & generation of restricted English"},
        {"authors", "Smith J., Brown K."},
        {"source1", "Journal of Dialogue 5"},
        {"source2", "pp. 1-20"}},
       ""},
      {{{"title", "Second paper"}}, ""}}},
    {"html_tables",
     {{{{"title", "Title one"}, {"authors", "Author One"}}, ""},
      {{{"title", "Title two"}, {"authors", "Author Two"}}, ""}}},
    // An empty line at the end leaves no empty record behind.
    {"fixed_layout_trailing_blank",
     kFixedLayout},
    // A repeated tag of a multi-line field gathers its values; the tag named
    // after it gets its own value, also with the multi-line field open.
    {"tagged_repeated",
     {{{{"reftype", "Book"}, {"authors", "One, A.; Two, B."}, {"year", "1999"}, {"title", "Title: sub"}}, ""},
      {{{"reftype", "Paper"}, {"title", "Alone"}}, ""}}},
    {"ris_tag_lines",
     {{{{"reftype", "JOUR"}, {"authors", "One, A.; Two, B."}, {"title", "Title: sub - part"}}, ""},
      {{{"reftype", "BOOK"}, {"title", "Second"}}, ""}}},
    // Names are trimmed: "Title " is the field "title".
    {"name_with_blank", {{{{"title", "A title"}, {"au", "Smith"}}, ""}}},
    {"cut_header", {{{{"head", "Heading"}}, "x\ny\nA\n"}}},
    {"windows_1251", {{{{"title", "Привет мир"}, {"authors", "Иванов"}}, ""}}},
    // One byte cut off the last character leaves the rest of the file UTF-8:
    // the broken character reads as U+FFFD.
    {"utf8_cut_last_character",
     {{{{"title", "Über Sätze"}, {"authors", "Müller, Hans"}}, ""},
      {{{"title", "Война и мир"}, {"authors", "Tolstoj, Lev; Sørensen, Mette; Gödel, K\uFFFD"}}, ""}}},
    {"utf8_stray_byte",
     {{{{"title", "Stra\uFFFDe und Weg"}, {"authors", "Müller, Hans"}}, ""}, {{{"title", "Λόγος"}}, ""}}},
    // Letters above 0x7F standing alone among ASCII letters: Latin-1, its
    // 0x93 and 0x94 the quotation marks of Windows-1252.
    {"latin1", {{{{"title", "Café \u201Cau lait\u201D"}, {"authors", "Müller, Hans; Sørensen, Mette"}}, ""}}},
};

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
}  // namespace velmor::record_db::testing
