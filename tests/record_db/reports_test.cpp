// Reports of the marked records and the record export format, byte for byte
// over a small database, and the report command's file handling.
#include <fstream>
#include <sstream>

#include "program_state/record_names.h"
#include "record_db/fixture.h"
#include "record_db/import.h"
#include "record_db/reports.h"

namespace velmor::record_db::testing {
namespace {

std::string crlf(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ReportTest : public StoreTest {
 protected:
  void SetUp() override {
    for (const char* f : {"title", "authors", "year"}) cfg.add(st::repfield{f});
    store().open_db();
  }
  void TearDown() override {
    if (store().is_open()) store().close_db();
  }

  Ref add_with_text(const std::string& type, const std::vector<Field>& fields, std::optional<std::string> text) {
    store().current.clear();
    store().current.type = type;
    store().current.values = fields;
    store().current.obj = text;
    return store().add_rec().value();
  }
  void mark(Ref r) {
    main.replace(st::current_ref{r.value()});
    store().read_value(r);
    store().key_react(Key::space());
  }
  // The two records of the layouts' examples, marked in chain order.
  void two_records() {
    r1 = add_with_text("book", {{"title", "Parsing"}, {"authors", "Smith J."}, {"year", "1999"}}, "Abstract one");
    r2 = add_with_text("book", {{"title", "Second"}, {"authors", "Brown K."}}, std::nullopt);
    mark(r1);
    mark(r2);
  }

  ReportWriter& writer() {
    if (!writer_) writer_.emplace(ReportWriter::Env{store(), main, cfg, thesaurus, pairs, output});
    return *writer_;
  }
  std::string report(ReportKind kind) {
    core::StringSink sink;
    core::OutputScope scope(output, sink);
    EXPECT_TRUE(writer().rep_g(kind, [](std::size_t, std::size_t) { return true; }));
    return sink.text();
  }
  std::string exported(Ref r) {
    core::StringSink sink;
    core::OutputScope scope(output, sink);
    store().read_value(r);
    writer().export_rec(r);
    return sink.text();
  }

  st::FieldSynonyms thesaurus;
  st::CharPairs pairs;
  Ref r1, r2;

 private:
  std::optional<ReportWriter> writer_;
};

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
  EXPECT_TRUE(state::chk_mode(main, "report"));
}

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
  cfg.add(st::repfld1{"nofldname", "title"});
  cfg.add(st::repfld2{"fldsep", "; ", "title"});
  EXPECT_EQ(report(ReportKind::without_text),
            crlf("*** Record 1 ***C; year = 3\n----\n*** Record 2 ***A; year = 1\n----\n*** Record 3 ***B; year = 2\n"));
  cfg.add(st::repfield{"source1"});
  cfg.add(st::repfield{"source2"});
  EXPECT_EQ(report(ReportKind::biblio), crlf("1.   C // \n2.   A // \n3.   B // \n"));
}

TEST_F(ReportTest, BibliographicLinesEndEvenWhenAPieceIsMissing) {
  for (const char* f : {"source1", "source2"}) cfg.add(st::repfield{f});
  mark(add_with_text("x", {{"authors", "Smith J."}, {"title", "Parsing"}, {"source1", "J. Dial. 5"}, {"source2", "pp. 1-20"}},
                     std::nullopt));
  mark(add_with_text("x", {{"title", "Alone"}}, std::nullopt));
  EXPECT_EQ(report(ReportKind::biblio), crlf("1. Smith J.  Parsing //J. Dial. 5 pp. 1-20\n2.   Alone // \n"));
}

TEST_F(ReportTest, TableColumnsLineUpWithEscapedCellsAndOneDateColumn) {
  cfg.remove_all<st::repfield>();
  for (const char* f : {"title", "year", "month", "day", "date", "keywords", "organization"}) cfg.add(st::repfield{f});
  // The first record has neither keywords nor organization: the headings
  // still come from the report fields, and every row has every column.
  mark(add_with_text("x", {{"day", "5"}, {"title", "Say \"hi\"\tnow\nthen"}, {"year", "1998"}, {"month", "12"}},
                     std::nullopt));
  mark(add_with_text("x", {{"keywords", "a"}, {"keywords", "b"}, {"month", "ä"}, {"organization", "Ünïon"}},
                     std::nullopt));
  mark(add_with_text("x", {{"title", "no date"}}, std::nullopt));
  EXPECT_EQ(report(ReportKind::table),
            crlf("\"title\"\t\"Date\"\t\"Keywords\"\t\"Organization\"\n"
                 "\"Say \"\"hi\"\" now then\"\t1998 12  5\t\t\n"
                 "\t      ä   \t\"a; b\"\t\"Ünïon\"\n"
                 "\"no date\"\t\t\t\n"));
}

TEST_F(ReportTest, ExportFormatOfEveryField) {
  cfg.add(st::prop_type{"source", "bib source"});
  thesaurus.add(st::field_syn{"Titel", "title"});
  // source2 stands apart from source1, an empty field, "#" and "\" at line
  // starts in a value and the text, a text without its last line feed.
  const Ref r = add_with_text("book",
                              {{"source1", "Vol. 12"}, {"title", "C# in depth"}, {"note", ""},
                               {"authors", "#1\nSmith"}, {"source2", "45-67"}},
                              "#include <x>\n\\n line\nlast");
  const Ref s = add_with_text("book", {{"source1", "Only one part"}, {"year", "1999"}}, "ends\n");
  const Ref t = add_with_text("book", {{"source2", "second only"}}, std::nullopt);
  state::set_w_mode(main, "export");
  EXPECT_EQ(exported(r), crlf("#record: " + extdb::ref_to_text(r) +
                              "\n#source:\nVol. 12|45-67\n\n#Titel:\nC# in depth\n#authors:\n\\#1\nSmith\n"
                              "#text:\n\\#include <x>\n\\\\n line\nlast\n\n"));
  EXPECT_EQ(exported(s), crlf("#record: " + extdb::ref_to_text(s) +
                              "\n#source:\nOnly one part\n\n#year:\n1999\n#text:\nends\n\n"));
  EXPECT_EQ(exported(t), crlf("#record: " + extdb::ref_to_text(t) + "\n#source:\n|second only\n\n#text:\n\n"));
  // Past the search's last match an export writes nothing.
  main.add(st::end_flag{});
  EXPECT_EQ(exported(r), "");
}

TEST_F(ReportTest, ExportConvertsValuesOnlyInTheExportVariant) {
  pairs.add(st::wd{{"a"}, {"A"}});
  pairs.add(st::wd{{"ё"}, {"е"}});
  cfg.add(st::exp_conv{"yes"});
  const Ref r = add_with_text("x", {{"title", "banana ёлка"}}, std::nullopt);
  EXPECT_EQ(exported(r), crlf("#record: " + extdb::ref_to_text(r) + "\n#title:\nbanana ёлка\n#text:\n\n"));
  state::set_w_mode(main, "export");
  EXPECT_EQ(exported(r), crlf("#record: " + extdb::ref_to_text(r) + "\n#title:\nbAnAnA елка\n#text:\n\n"));
}

TEST_F(ReportTest, ExportAsciiWritesReportFieldsWithTheirRules) {
  cfg.add(st::repfld1{"nofldname", "title"});
  cfg.add(st::repfld2{"fldsep", " ", "title"});
  two_records();
  EXPECT_EQ(report(ReportKind::export_ascii),
            crlf("#record: " + extdb::ref_to_text(r1) + "\nParsing #authors:\nSmith J.\n#year:\n1999\n#text:\nAbstract one\n\n" +
                 "#record: " + extdb::ref_to_text(r2) + "\nSecond #authors:\nBrown K.\n#text:\n\n"));
}

TEST_F(ReportTest, NoMarkedRecordGivesAnEmptyReport) {
  add_with_text("x", {{"title", "unmarked"}}, std::nullopt);
  for (ReportKind k : {ReportKind::export_ascii, ReportKind::with_text, ReportKind::table, ReportKind::biblio})
    EXPECT_EQ(report(k), "");
}

// ---- The report command: its file, its database open and its cancel. ----

class ReportCommandTest : public ReportTest {
 protected:
  // Runs the report; `cancel_after` records cancel it (0: never).
  std::optional<std::filesystem::path> run(std::size_t cancel_after = 0) {
    auto file = ask_report_file(main, questions);
    if (!file) return std::nullopt;
    const bool complete = write_report(writer(), *file, ReportKind::without_text, [&](std::size_t done, std::size_t total) {
      seen_total = total;
      return cancel_after == 0 || done < cancel_after;
    });
    return complete ? file : std::nullopt;
  }
  std::size_t seen_total = 0;
  std::filesystem::path target() { return folder / "out.txt"; }
};

TEST_F(ReportCommandTest, WritesTheChosenFileAndKeepsADialogsDatabaseOpen) {
  two_records();
  // The test holds the database as a record dialog does: the report's own
  // open and close are counted and leave it open.
  questions.answerSaveFile(target().string());
  EXPECT_EQ(run(), target());
  EXPECT_EQ(seen_total, 2u);
  EXPECT_TRUE(store().is_open());
  EXPECT_EQ(read_file(target()), crlf("title: Parsing\nauthors: Smith J.\nyear: 1999\n\ntitle: Second\nauthors: Brown K.\n"));
  EXPECT_EQ(questions.asked().front().title, "Report");
  EXPECT_EQ(questions.asked().front().file.initial_name, "*.txt");
  store().close_db();
  EXPECT_FALSE(store().is_open());
  questions.answerSaveFile(target().string());
  questions.answerAsk(0);  // replace
  EXPECT_EQ(run(), target());
  EXPECT_FALSE(store().is_open());
  questions.expectDone();
}

TEST_F(ReportCommandTest, RefusedCancelledAndDeclinedRunsLeaveFilesAsTheyWere) {
  two_records();
  { std::ofstream(target()) << "old"; }
  const std::string cfg_file = state::get_db_name0(main) + ".cfg";
  { std::ofstream(cfg_file) << "cfg"; }

  questions.answerSaveFile("");  // Cancel in the dialog
  EXPECT_FALSE(run());
  questions.answerSaveFile(cfg_file);  // a file of the open database
  EXPECT_FALSE(run());
  EXPECT_EQ(questions.last().kind, gui::QuestionKind::Error);
  questions.answerSaveFile(target().string());
  questions.answerAsk(1);  // do not replace
  EXPECT_FALSE(run());
  questions.answerSaveFile(target().string());
  questions.answerAsk(0);
  EXPECT_FALSE(run(1));  // cancelled after the first record
  questions.expectDone();

  EXPECT_EQ(read_file(target()), "old");
  EXPECT_EQ(read_file(cfg_file), "cfg");
  EXPECT_FALSE(std::filesystem::exists(folder / "out.txt.part"));
  EXPECT_TRUE(store().is_open());
}

TEST_F(ReportCommandTest, AnExportStoppedByBreakLeavesTheFileAsItWas) {
  two_records();
  { std::ofstream(target()) << "old"; }
  state::set_w_mode(main, "export");
  questions.answerSaveFile(target().string());
  questions.answerAsk(0);  // replace
  int written = 0;
  EXPECT_THROW(store().proc_templ([&](Ref r) {
    writer().export_rec(r);
    if (++written == 1) throw core::RuntimeError::break_error();
  }),
               core::RuntimeError);
  EXPECT_EQ(read_file(target()), "old");
  EXPECT_FALSE(std::filesystem::exists(folder / "out.txt.part"));
  // The run closes the database the Template dialog opened for it.
  EXPECT_FALSE(store().is_open());
  questions.expectDone();
}

// ---- Import and report settings. ----

TEST_F(StoreTest, SettingsDialogsProposeDefaultsAndStoreWhatOkShows) {
  int saves = 0;
  auto save = [&] { ++saves; };
  // Nothing stored yet: the proposals, and Cancel keeps it so.
  EXPECT_EQ(settimp_fields(cfg).at("10034"), "#");
  EXPECT_EQ(settrep_fields(cfg).at("10013"), "*** Record ");
  questions.answerCustom(std::nullopt);
  EXPECT_FALSE(dlg_settimp(questions, cfg, save));
  EXPECT_FALSE(cfg.contains<st::imp_fldnst_val>());

  // OK stores the fields as shown; a flag shown "0" is removed.
  cfg.add(st::imp_nonstop_flag{});
  gui::Fields imp = settimp_fields(cfg);
  imp["10030"] = "1";
  imp["10032"] = "0";
  questions.answerCustom(imp);
  EXPECT_TRUE(dlg_settimp(questions, cfg, save));
  EXPECT_EQ(questions.last().custom.name, "settimp");
  EXPECT_TRUE(cfg.contains<st::imp_chk_double_flag>());
  EXPECT_FALSE(cfg.contains<st::imp_nonstop_flag>());
  EXPECT_EQ(cfg.first<st::imp_fldnst_val>()->text, "#");
  EXPECT_EQ(settimp_fields(cfg), imp);

  gui::Fields rep = settrep_fields(cfg);
  rep["10013"] = "";
  rep["10015"] = "";
  rep["10018"] = "1";
  questions.answerCustom(rep);
  EXPECT_TRUE(dlg_settrep(questions, cfg, save));
  EXPECT_EQ(cfg.first<st::rep_rechead_val>()->before, "");
  EXPECT_TRUE(cfg.contains<st::rep_showined_flag>());
  EXPECT_EQ(settrep_fields(cfg), rep);
  EXPECT_EQ(saves, 2);
  questions.expectDone();
}

}  // namespace
}  // namespace velmor::record_db::testing

namespace velmor::record_db::testing {
namespace {

// An export read back by the import gives the same fields and text.
TEST_F(ReportCommandTest, AnExportReadsBackAsTheSameRecords) {
  cfg.add(st::prop_type{"source", "bib source"});
  cfg.add(st::imp_fldnst_val{"#"});
  const std::vector<Field> fields = {{"title", "Parsing"}, {"authors", "Smith J."}, {"source1", "Vol. 12"},
                                     {"source2", "45-67"}, {"year", "1999"}};
  add_with_text("book", fields, "Abstract one\nline two\n");
  state::set_w_mode(main, "export");
  questions.answerSaveFile(target().string());
  store().proc_templ([&](Ref r) { writer().export_rec(r); });
  store().open_db();
  const std::size_t before = chain("general").size();
  store().close_db();

  st::HtmlSymbols html;
  ImportEnv ienv{store(), cfg, main, thesaurus, html, {}};
  const ImportSummary sum = import_files(ienv, {target().string()}, folder / "pexa.log");
  EXPECT_EQ(sum.stored, 1) << sum.message();
  store().open_db();
  auto refs = chain("general");
  ASSERT_EQ(refs.size(), before + 1);
  store().read_value(refs.back());
  std::vector<Field> back = store().current.values;
  EXPECT_EQ(back, fields);
  store().close_db();
}

}  // namespace
}  // namespace velmor::record_db::testing

namespace velmor::record_db::testing {
namespace {

struct StoredRecord {
  std::vector<Field> fields;
  std::string text;
  friend bool operator==(const StoredRecord&, const StoredRecord&) = default;
  friend std::ostream& operator<<(std::ostream& os, const StoredRecord& r) {
    for (const Field& f : r.fields) os << f.name << "=[" << f.value << "] ";
    return os << "text=[" << r.text << "]";
  }
};

// Every record of the database named by db_name, in chain order.
std::vector<StoredRecord> all_records(RecordStore& store) {
  std::vector<StoredRecord> out;
  OpenDb open(store);
  std::vector<Ref> refs;
  store.bib().chain_terms("general", [&](Ref r, const facts::Term&) {
    refs.push_back(r);
    return false;
  });
  for (Ref r : refs) {
    store.read_value(r);
    out.push_back({store.current.values, store.current.get_obj()});
  }
  return out;
}

// A database whose values and texts hold lines that begin with "#" or "\",
// line ends and a "bib source" pair, exported and imported into an empty
// database, gives the same fields and texts.
TEST_F(ReportCommandTest, AnExportWithEscapedLinesReadsBackIntoAnEmptyDatabase) {
  cfg.add(st::prop_type{"source", "bib source"});
  cfg.add(st::imp_fldnst_val{"#"});
  const std::vector<StoredRecord> fixture = {
      {{{"title", "C# in depth"}, {"authors", "Skeet J."}, {"source1", "Vol. 12"}, {"source2", "45-67"}},
       "#include <x>\n\\ a backslash line\n\\#both\n\nlast\n"},
      {{{"title", "two\nlines"}, {"note", "#hash first\n\\back second\n#record: ~5"}, {"year", "1999"}},
       "text with a value line\n#title:\nnot a field\n"},
      {{{"title", "no text"}}, ""},
      {{{"title", "ends with an empty line"}}, "a\n\n"},
  };
  for (const StoredRecord& r : fixture) add_with_text("book", r.fields, r.text);
  EXPECT_EQ(all_records(store()), fixture);
  store().close_db();

  state::set_w_mode(main, "export");
  questions.answerSaveFile(target().string());
  store().open_db();
  store().current.clear();  // the empty template finds every record
  store().proc_templ([&](Ref r) { writer().export_rec(r); });
  ASSERT_FALSE(store().is_open());

  main.replace(st::db_name{(folder / "empty.dba").string()});
  st::HtmlSymbols html;
  ImportEnv ienv{store(), cfg, main, thesaurus, html, {}};
  const ImportSummary sum = import_files(ienv, {target().string()}, folder / "pexa.log");
  EXPECT_EQ(sum.stored, static_cast<int>(fixture.size())) << sum.message();
  EXPECT_EQ(all_records(store()), fixture);
}

}  // namespace
}  // namespace velmor::record_db::testing
