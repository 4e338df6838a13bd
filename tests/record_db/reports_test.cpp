// Reports of the marked records and the record export format, byte for byte
// over a small database.
#include <fstream>
#include <sstream>

#include "program_state/record_names.h"
#include "record_db/fixture.h"
#include "record_db/import.h"
#include "record_db/report_fixture.h"
#include "record_db/reports.h"

namespace velmor::record_db::testing {
namespace {

// The second record has no year and no text. The text layouts leave out its year line but still
// write "Text:", while the table keeps the empty last cell, so its row ends in a tab.
TEST_F(ReportTest, LayoutsWithDefaultSettings) {
  two_records();
  struct Case {
    ReportKind kind;
    std::string expected;
  } cases[] = {
      {ReportKind::with_text,
       "title: Parsing\nauthors: Smith J.\nyear: 1999\nText:\nAbstract one\n\n"
       "\ntitle: Second\nauthors: Brown K.\nText:\n\n"},
      {ReportKind::without_text, "title: Parsing\nauthors: Smith J.\nyear: 1999\n\ntitle: Second\nauthors: Brown K.\n"},
      {ReportKind::table, "\"title\"\t\"authors\"\t\"year\"\n\"Parsing\"\t\"Smith J.\"\t\"1999\"\n\"Second\"\t\"Brown K.\"\t\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(report(c.kind), crlf(c.expected)) << static_cast<int>(c.kind);
  // The test sets no mode itself; "report" is what running the reports leaves behind.
  EXPECT_TRUE(state::chk_mode(main, "report"));
}

// The titles are stored and marked as C, A, B, so a report sorted by title would fail here.
TEST_F(ReportTest, MarkOrderNumbersHeadersAndPerFieldRules) {
  const Ref c = add_with_text("x", {{"title", "C"}, {"year", "3"}}, std::nullopt);
  const Ref a = add_with_text("x", {{"title", "A"}, {"year", "1"}}, std::nullopt);
  const Ref b = add_with_text("x", {{"title", "B"}, {"year", "2"}}, std::nullopt);
  mark(c);
  mark(a);
  mark(b);
  cfg.add(st::rep_rechead_val{"*** Record ", " ***"});
  cfg.add(st::rep_recsep_val{"----"});
  cfg.add(st::rep_fldnamsep_val{" = "});
  // "nofldname" drops "title = " and "fldsep" puts "; " where the line end would be, so the first
  // record reads "C; year = 3". The header runs straight into the first field, and "----" stands
  // between records but not after the last.
  cfg.add(st::repfld1{"nofldname", "title"});
  cfg.add(st::repfld2{"fldsep", "; ", "title"});
  EXPECT_EQ(report(ReportKind::without_text),
            crlf("*** Record 1 ***C; year = 3\n----\n*** Record 2 ***A; year = 1\n----\n*** Record 3 ***B; year = 2\n"));
  // The numbered layout ignores the header and separator set above. With authors and both sources
  // missing, their fixed spacing remains: "1. ", two spaces, "C", " //" and one space.
  cfg.add(st::repfield{"source1"});
  cfg.add(st::repfield{"source2"});
  EXPECT_EQ(report(ReportKind::biblio), crlf("1.   C // \n2.   A // \n3.   B // \n"));
}

// A full line is number, authors, two spaces, title, " //", source1, a space and source2. The
// second record has only a title and still gets every separator and its own line end.
TEST_F(ReportTest, BibliographicLinesEndEvenWhenAPieceIsMissing) {
  for (const char* f : {"source1", "source2"}) cfg.add(st::repfield{f});
  mark(add_with_text("x", {{"authors", "Smith J."}, {"title", "Parsing"}, {"source1", "J. Dial. 5"}, {"source2", "pp. 1-20"}},
                     std::nullopt));
  mark(add_with_text("x", {{"title", "Alone"}}, std::nullopt));
  EXPECT_EQ(report(ReportKind::biblio), crlf("1. Smith J.  Parsing //J. Dial. 5 pp. 1-20\n2.   Alone // \n"));
}

TEST_F(ReportTest, TableColumnsLineUpWithEscapedCellsAndOneDateColumn) {
  // The fixture's three fields go first, because the order of the report fields is the order of
  // the columns.
  cfg.remove_all<st::repfield>();
  for (const char* f : {"title", "year", "month", "day", "date", "keywords", "organization"}) cfg.add(st::repfield{f});
  // The first record has neither keywords nor organization: the headings
  // still come from the report fields, and every row has every column.
  mark(add_with_text("x", {{"day", "5"}, {"title", "Say \"hi\"\tnow\nthen"}, {"year", "1998"}, {"month", "12"}},
                     std::nullopt));
  // Year, month and day share one cell, padded to 4, 2 and 2 places with spaces between. A lone
  // month "ä" gives six spaces, "ä" and three spaces, so the width counts characters, not bytes.
  // The repeated keywords join as "a; b".
  mark(add_with_text("x", {{"keywords", "a"}, {"keywords", "b"}, {"month", "ä"}, {"organization", "Ünïon"}},
                     std::nullopt));
  // With no date part at all the date cell is empty, not padded.
  mark(add_with_text("x", {{"title", "no date"}}, std::nullopt));
  EXPECT_EQ(report(ReportKind::table),
            crlf("\"title\"\t\"Date\"\t\"Keywords\"\t\"Organization\"\n"
                 "\"Say \"\"hi\"\" now then\"\t1998 12  5\t\t\n"
                 "\t      ä   \t\"a; b\"\t\"Ünïon\"\n"
                 "\"no date\"\t\t\t\n"));
}

TEST_F(ReportTest, ExportFormatOfEveryField) {
  // This property makes source1 and source2 one "#source:" entry, joined by "|" and followed by an
  // empty line. It stands where source1 does, even when source2 comes later.
  cfg.add(st::prop_type{"source", "bib source"});
  // The export writes the synonym as the field's name, so "title" comes out as "#Titel:".
  thesaurus.add(st::field_syn{"Titel", "title"});
  // source2 stands apart from source1, an empty field, "#" and "\" at line
  // starts in a value and the text, a text without its last line feed.
  const Ref r = add_with_text("book",
                              {{"source1", "Vol. 12"}, {"title", "C# in depth"}, {"note", ""},
                               {"authors", "#1\nSmith"}, {"source2", "45-67"}},
                              "#include <x>\n\\n line\nlast");
  // This text already ends in a line feed and gets no second one. Only the empty line that closes
  // a record follows, as it does after the completed "last" above.
  const Ref s = add_with_text("book", {{"source1", "Only one part"}, {"year", "1999"}}, "ends\n");
  // Without source1 the value starts with "|", which keeps the second part in its place.
  const Ref t = add_with_text("book", {{"source2", "second only"}}, std::nullopt);
  state::set_w_mode(main, "export");
  // The type and the mark follow the record line.
  EXPECT_EQ(exported(r), crlf("#record: " + extdb::ref_to_text(r) +
                              "\n~type: book\n~mark: 0\n#source:\nVol. 12|45-67\n\n#Titel:\nC# in depth\n#authors:\n\\#1\nSmith\n"
                              "#text:\n\\#include <x>\n\\\\n line\nlast\n\n"));
  EXPECT_EQ(exported(s), crlf("#record: " + extdb::ref_to_text(s) +
                              "\n~type: book\n~mark: 0\n#source:\nOnly one part\n\n#year:\n1999\n#text:\nends\n\n"));
  EXPECT_EQ(exported(t), crlf("#record: " + extdb::ref_to_text(t) + "\n~type: book\n~mark: 0\n#source:\n|second only\n\n#text:\n\n"));
  // Past the search's last match an export writes nothing.
  main.add(st::end_flag{});
  EXPECT_EQ(exported(r), "");
}

// The conversion is switched on for both exports; only the mode differs. The first leaves the
// value alone and writes no "~type" or "~mark" line.
TEST_F(ReportTest, ExportConvertsValuesOnlyInTheExportVariant) {
  pairs.add(st::wd{{"a"}, {"A"}});
  pairs.add(st::wd{{"ё"}, {"е"}});
  cfg.add(st::exp_conv{"yes"});
  const Ref r = add_with_text("x", {{"title", "banana ёлка"}}, std::nullopt);
  EXPECT_EQ(exported(r), crlf("#record: " + extdb::ref_to_text(r) + "\n#title:\nbanana ёлка\n#text:\n\n"));
  // The same writer is used again, so it must look at the mode on each export.
  state::set_w_mode(main, "export");
  EXPECT_EQ(exported(r),
            crlf("#record: " + extdb::ref_to_text(r) + "\n~type: x\n~mark: 0\n#title:\nbAnAnA елка\n#text:\n\n"));
}

// The title loses its "#title:" line and ends in a space instead of a line end, so "#authors:"
// follows on the same line. This kind writes no "~type" or "~mark" lines.
TEST_F(ReportTest, ExportAsciiWritesReportFieldsWithTheirRules) {
  cfg.add(st::repfld1{"nofldname", "title"});
  cfg.add(st::repfld2{"fldsep", " ", "title"});
  two_records();
  EXPECT_EQ(report(ReportKind::export_ascii),
            crlf("#record: " + extdb::ref_to_text(r1) + "\nParsing #authors:\nSmith J.\n#year:\n1999\n#text:\nAbstract one\n\n" +
                 "#record: " + extdb::ref_to_text(r2) + "\nSecond #authors:\nBrown K.\n#text:\n\n"));
}

// A record is stored but not marked, so the database is not empty. Even the table then leaves out
// its heading row.
TEST_F(ReportTest, NoMarkedRecordGivesAnEmptyReport) {
  add_with_text("x", {{"title", "unmarked"}}, std::nullopt);
  for (ReportKind k : {ReportKind::export_ascii, ReportKind::with_text, ReportKind::table, ReportKind::biblio})
    EXPECT_EQ(report(k), "");
}

}  // namespace
}  // namespace velmor::record_db::testing
