// The Report and Settings menu commands on a record database: the settings
// dialogs saving "<database>.cfg", a report written, shown and cancelled,
// the Template and Add dialogs. The real dialogs, offscreen, are in
// report_dialogs_test.cpp.
#include <fstream>

#include "app_shell/command_ids.h"
#include "app_shell/report_fixture.h"
#include "platform_layer/gui/gui.h"
#include "program_state/program_state.h"
#include "program_state/window_rects.h"
#include "record_db/record_db.h"
#include "record_db/record_dialogs.h"
#include "record_db/reports.h"

namespace velmor::shell::testing {
namespace {

using namespace state;

TEST_F(ReportCommandsTest, SettingsDialogsSaveTheDatabasesSettingsFile) {
  Program& p = start_with_records();
  dialogs.answerCustom(std::nullopt);  // Cancel: nothing saved
  menu(kReportSettings);
  EXPECT_FALSE(std::filesystem::exists(folder / "books.cfg"));

  gui::Fields rep = record_db::settrep_fields(p.state.db_config);
  rep["10018"] = "1";
  dialogs.answerCustom(rep);
  menu(kReportSettings);
  EXPECT_EQ(dialogs.last().custom.name, "settrep");
  EXPECT_EQ(dialogs.last().custom.title, "SettRep");
  const std::string cfg = folder.read("books.cfg");
  EXPECT_NE(cfg.find("rep_showined_flag"), std::string::npos);
  EXPECT_NE(cfg.find("rep_rechead_val(\"*** Record \",\" ***\")"), std::string::npos) << cfg;

  dialogs.answerCustom(record_db::settimp_fields(p.state.db_config));
  menu(kImportSettings);
  EXPECT_EQ(dialogs.last().custom.title, "SettImp");
  EXPECT_NE(folder.read("books.cfg").find("imp_fldnst_val(\"#\")"), std::string::npos);
  dialogs.expectDone();
}

TEST_F(ReportCommandsTest, ReportOfTheMarkedRecordsIsWrittenAndShown) {
  Program& p = start_with_records();
  menu(kMarkAll);
  p.state.db_config.add(rep_showined_flag{});
  const std::string out = (folder / "report.txt").string();
  dialogs.answerSaveFile(out);
  menu(kReportBiblio);
  EXPECT_EQ(folder.read("report.txt"), "1.   First // \r\n2.   Second // \r\n");
  EXPECT_FALSE(p.records.is_open());
  // "Show in editor": an editor window with the file's text.
  gui::Window* shown = nullptr;
  for (gui::Window* w : win().children())
    if (w->title() == "report.txt") shown = w;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->editor()->text(), "1.   First // \n2.   Second // \n");

  // Cancel in the file dialog writes nothing.
  dialogs.answerSaveFile("");
  menu(kReportTable);
  EXPECT_EQ(folder.read("report.txt"), "1.   First // \r\n2.   Second // \r\n");
  dialogs.expectDone();
}

// No record marked: every report says so and asks for no file.
TEST_F(ReportCommandsTest, AReportOfNoMarkedRecordSaysSoAndWritesNothing) {
  start_with_records();
  const std::size_t before = dialogs.asked().size();
  for (int id : {kReportExportAscii, kReportWithText, kReportTable, kReportBiblio}) {
    menu(id);
    EXPECT_EQ(dialogs.last().kind, gui::QuestionKind::Note) << id;
    EXPECT_EQ(dialogs.last().text, "No record is marked, so there is nothing to report; no file was written.");
  }
  EXPECT_EQ(dialogs.asked().size(), before + 4);  // the notes alone
  // A replaced report file is asked about once, by the program.
  menu(kMarkAll);
  std::ofstream(folder / "old.txt") << "old";
  dialogs.answerSaveFile((folder / "old.txt").string());
  dialogs.answerAsk(0);
  menu(kReportBiblio);
  EXPECT_TRUE(dialogs.asked()[dialogs.asked().size() - 2].file.caller_confirms_overwrite);
  EXPECT_EQ(dialogs.last().text, "Replace the file " + (folder / "old.txt").string() + "?");
  EXPECT_EQ(folder.read("old.txt"), "1.   First // \r\n2.   Second // \r\n");
  dialogs.expectDone();
}

TEST_F(ReportCommandsTest, SearchOpensTheTemplateDialogAndItsMatchesInBrowse) {
  Program& p = start_with_records();
  menu(kSearchEditRecord);
  gui::Window* templ = p.record_dialogs.template_dialog();
  ASSERT_NE(templ, nullptr);
  EXPECT_EQ(templ->title(), "Template");
  EXPECT_TRUE(p.records.is_open());
  // While it holds the database, New and Open are refused.
  menu(kOpenDatabase);
  EXPECT_EQ(dialogs.last().kind, gui::QuestionKind::Error);
  templ->control(1)->click();
  ASSERT_NE(p.record_dialogs.browse_dialog(), nullptr);
  EXPECT_EQ(p.record_dialogs.description()->editor()->text(), "#title: First\n#note: n\n");
  quit();  // closing the program closes the dialogs and the database
}

// Browse > Add record: the Add dialog in the band of the screen, its type
// from the type dictionary, its record stored by OK.
TEST_F(ReportCommandsTest, AddRecordStoresTheRecordTypedIn) {
  Program& p = start_with_records();
  menu(kAddRecord);
  gui::Window* add = p.record_dialogs.add_dialog();
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(win().state(), gui::WindowState::Maximized);
  auto screen = get_rect(p.state.screen_settings, "screen", RectKind::Normal);
  ASSERT_TRUE(screen);
  EXPECT_EQ(add->outerRect().left, record_db::record_band(from_rct(screen->r)).left);
  // A second command brings the open dialog forward.
  menu(kSearchEditRecord);
  EXPECT_EQ(p.record_dialogs.template_dialog(), nullptr);

  dialogs.answerCustom(gui::Fields{{"10043", "book"}});
  add->control(record_db::kDictionaryButton)->click();
  EXPECT_EQ(dialogs.last().custom.name, "dbmenu");
  EXPECT_EQ(add->control(record_db::kTypeEdit)->text(), "book");
  p.record_dialogs.description()->editor()->setText("#title: Third\n");
  add->control(1)->click();
  EXPECT_EQ(p.record_dialogs.add_dialog(), nullptr);
  EXPECT_EQ(win().state(), gui::WindowState::Restored);
  EXPECT_FALSE(p.records.is_open());
  record_db::OpenDb open(p.records);
  std::size_t records = 0;
  p.records.bib().chain_terms("general", [&](extdb::Ref, const facts::Term&) {
    ++records;
    return false;
  });
  EXPECT_EQ(records, 3u);
  dialogs.expectDone();
}

}  // namespace
}  // namespace velmor::shell::testing
