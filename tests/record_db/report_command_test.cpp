// The report command's file handling, the import and report settings, and
// exports read back by the import.
#include <fstream>
#include <sstream>

#include "program_state/record_names.h"
#include "record_db/fixture.h"
#include "record_db/import.h"
#include "record_db/report_fixture.h"
#include "record_db/reports.h"

namespace velmor::record_db::testing {
namespace {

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

  // The report fields are chosen from the database's fields, the ones
  // chosen first in their order.
  cfg.add(st::repfield{"title"});
  gui::Fields rep = settrep_fields(cfg, {"authors", "title", "year"});
  EXPECT_EQ(rep.at(kReportFields), "title");
  EXPECT_EQ(rep.at(kOfferedFields), "title\nauthors\nyear");
  rep["10013"] = "";
  rep["10015"] = "";
  rep["10018"] = "1";
  rep[kReportFields] = "year\nauthors";
  questions.answerCustom(rep);
  EXPECT_TRUE(dlg_settrep(questions, cfg, {"authors", "title", "year"}, save));
  EXPECT_EQ(questions.last().custom.fields.at(kOfferedFields), "title\nauthors\nyear");
  EXPECT_EQ(cfg.first<st::rep_rechead_val>()->before, "");
  EXPECT_TRUE(cfg.contains<st::rep_showined_flag>());
  std::vector<std::string> fields;
  cfg.for_each<st::repfield>([&](const st::repfield& r) {
    fields.push_back(r.field);
    return false;
  });
  EXPECT_EQ(fields, (std::vector<std::string>{"year", "authors"}));
  rep[kOfferedFields] = "year\nauthors";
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
