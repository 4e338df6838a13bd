// The Template and Browse dialogs offscreen, with their buttons pressed and
// the modal questions answered from a script.
#include <fstream>
#include <sstream>

#include <QtCore/qnamespace.h>

#include "program_state/record_names.h"
#include "platform_layer/core/text_file.h"
#include "program_state/window_rects.h"
#include "record_db/field_dictionary.h"
#include "record_db/fixture.h"
#include "record_db/import.h"
#include "record_db/record_dialogs.h"
#include "record_db/record_dialogs_fixture.h"

namespace velmor::record_db::testing {
namespace {

TEST_F(RecordDialogsTest, BrowseWalksTheMatchesWithItsKeys) {
  search("search", "book");
  ASSERT_NE(dialogs().browse_dialog(), nullptr);
  EXPECT_EQ(dialogs().template_dialog(), nullptr);
  EXPECT_TRUE(store().is_open());
  EXPECT_EQ(shown_text(), "#title: Alpha\n");

  press(kDownButton);
  EXPECT_EQ(shown_text(), "#title: Gamma\n");
  press(kDownButton);  // no further match: stays, beeps
  EXPECT_EQ(shown_text(), "#title: Gamma\n");
  EXPECT_EQ(beeps, 1);
  press(kUpButton);
  EXPECT_EQ(shown_text(), "#title: Alpha\n");
  // End and Home go to the last and first record, match or not.
  press(kEndButton);
  EXPECT_EQ(shown_type(), "paper");
  EXPECT_EQ(shown_text(), "#title: Delta\n");
  press(kHomeButton);
  EXPECT_EQ(shown_text(), "#title: Alpha\n");
  press(kDownButton);  // Home, then Down tests the first record itself
  EXPECT_EQ(shown_text(), "#title: Alpha\n");

  // Mark twice leaves the record as it was; the box follows.
  press(kMarkButton);
  EXPECT_TRUE(shown_mark());
  EXPECT_EQ(keys("sorting").size(), 1u);
  press(kMarkButton);
  EXPECT_FALSE(shown_mark());
  EXPECT_TRUE(keys("sorting").empty());

  // An edit is lost by a move and kept by Update.
  dialogs().description()->editor()->setText("#title: Alpha, revised\n");
  press(kDownButton);
  press(kUpButton);
  EXPECT_EQ(shown_text(), "#title: Alpha\n");
  dialogs().description()->editor()->setText("#title: Alpha, revised\n");
  press(kUpdateButton);
  store().read_value(refs[0]);
  EXPECT_EQ(store().current.get_val("title"), "Alpha, revised");
  EXPECT_EQ(beeps, 1);
}

TEST_F(RecordDialogsTest, DeleteAsksAndCloseOffersTheTemplateAgain) {
  search("search", "book");
  questions.answerAsk(1);  // No: the record stays
  press(kDeleteButton);
  EXPECT_EQ(shown_text(), "#title: Alpha\n");
  EXPECT_EQ(beeps, 1);
  questions.answerAsk(0);  // Yes
  press(kDeleteButton);
  EXPECT_EQ(questions.last().title, "Delete current record ?");
  EXPECT_EQ(shown_type(), "");
  EXPECT_FALSE(shown_mark());
  press(kUpdateButton);  // a deleted record is not written again
  EXPECT_EQ(beeps, 2);
  press(kDownButton);
  EXPECT_EQ(shown_text(), "#title: Gamma\n");
  EXPECT_EQ(chain("general").size(), 3u);

  // Cancel closes Browse and reopens the Template dialog with the search
  // template; the database stays open under it until it closes.
  press(2);
  EXPECT_EQ(dialogs().browse_dialog(), nullptr);
  ASSERT_NE(dialogs().template_dialog(), nullptr);
  EXPECT_EQ(dialogs().template_dialog()->control(kTypeEdit)->text(), "book");
  EXPECT_TRUE(store().is_open());
  dialogs().template_dialog()->close();  // the close box: no .tml written
  EXPECT_EQ(template_saves, 0);
  EXPECT_FALSE(store().is_open());
  EXPECT_EQ(dialogs().description(), nullptr);
  questions.expectDone();
}

TEST_F(RecordDialogsTest, TemplateModesSearchMarkAndExport) {
  // No match: a beep and the Template dialog again; Cancel saves the .tml.
  search("search", "letter");
  EXPECT_EQ(dialogs().browse_dialog(), nullptr);
  ASSERT_NE(dialogs().template_dialog(), nullptr);
  EXPECT_GE(beeps, 1);
  dialogs().template_dialog()->control(2)->click();
  EXPECT_EQ(template_saves, 1);
  EXPECT_FALSE(store().is_open());

  search("mark", "paper");
  EXPECT_EQ(dialogs().template_dialog(), nullptr);
  EXPECT_FALSE(store().is_open());
  store().open_db();
  EXPECT_EQ(keys("sorting").size(), 2u);
  store().close_db();

  const std::string file = (folder / "export.txt").string();
  questions.answerSaveFile(file);
  search("export", "paper");
  EXPECT_EQ(questions.last().title, "Export");
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Both were marked by the mark run before.
  EXPECT_EQ(text.str(), "#record: " + extdb::ref_to_text(refs[1]) +
                            "\r\n~type: paper\r\n~mark: 1\r\n#title:\r\nBeta\r\n#text:\r\n\r\n" + "#record: " +
                            extdb::ref_to_text(refs[3]) + "\r\n~type: paper\r\n~mark: 1\r\n#title:\r\nDelta\r\n#text:\r\n\r\n");
  EXPECT_FALSE(store().is_open());
  questions.expectDone();
}

TEST_F(RecordDialogsTest, ASecondOpenAndAReportLeaveTheBrowseDatabaseOpen) {
  search("search", "book");
  state::set_w_mode(main, "mark");
  dialogs().open_template(*win_);  // Browse is open: it comes to the front
  EXPECT_EQ(dialogs().template_dialog(), nullptr);
  questions.answerSaveFile((folder / "r.txt").string());
  auto target = ask_report_file(main, questions);
  ASSERT_TRUE(target);
  ReportWriter writer({store(), main, cfg, thesaurus, pairs, output});
  EXPECT_TRUE(write_report(writer, *target, ReportKind::with_text, [](std::size_t, std::size_t) { return true; }));
  EXPECT_TRUE(store().is_open());
  state::set_w_mode(main, "search");
  press(kDownButton);
  EXPECT_EQ(shown_text(), "#title: Gamma\n");
}

TEST_F(RecordDialogsTest, CtrlF7InTheDescriptionFollowsTheLinkUnderTheCaret) {
  // The database links its own titles' dictionary through a copy of itself.
  cfg.add(st::has_dic{"title"});
  cfg.add(st::db_format{3});
  store().open_db();
  store().gen_dics();
  store().close_db();
  std::filesystem::copy_file(folder / "books.dba", folder / "titles.dba");
  cfg.add(st::link{"title", "titles.dba", "title", ""});
  search("search", "book");
  gui::Window* ed = dialogs().description();
  ed->editor()->setCaret(3);
  gui::Event key = gui::Event::of(gui::EventKind::Key);
  key.key = Qt::Key_F7;
  key.shift = gui::kControl;
  EXPECT_TRUE(ed->send(key));
  EXPECT_EQ(main.first<st::curr_field>()->field, "title");
  ASSERT_FALSE(questions.asked().empty());
  EXPECT_EQ(questions.last().title, "Link");
  EXPECT_EQ(questions.last().text, "#title: Alpha\n");
  EXPECT_TRUE(store().is_open());
}

TEST_F(RecordDialogsTest, CtrlF8InTheDescriptionPutsTheChosenKeyOnTheClipboard) {
  cfg.add(st::has_dic{"title"});
  store().open_db();
  store().gen_dics();
  store().close_db();
  search("search", "book");
  gui::Window* ed = dialogs().description();
  ed->editor()->setCaret(3);
  gui::Event key = gui::Event::of(gui::EventKind::Key);
  key.key = Qt::Key_F8;
  key.shift = gui::kControl;
  gui::setClipboardText("before");
  questions.answerCustom(gui::Fields{{"10043", "Gamma"}});
  EXPECT_TRUE(ed->send(key));
  EXPECT_EQ(questions.last().custom.fields.at("field"), "title");
  EXPECT_EQ(gui::clipboardText(), "Gamma");
  EXPECT_EQ(ed->editor()->text(), "#title: Alpha\n");  // the text is the user's to change
  questions.expectDone();
}

// The dialogue's record view rebuilds the windows from the current record
// and leaves its values as they were.
TEST_F(RecordDialogsTest, ShowDatumRebuildsTheWindowsFromTheCurrentRecord) {
  EXPECT_FALSE(dialogs().show("datum"));  // no description editor open
  search("search", "book");
  store().current.values = {{"title", "Shown"}, {"year", "2001"}};
  store().current.obj = "object text";
  EXPECT_FALSE(dialogs().show("picture"));
  EXPECT_TRUE(dialogs().show("datum"));
  EXPECT_EQ(shown_text(), "#title: Shown\n#year: 2001\n");
  EXPECT_EQ(dialogs().object_window()->editor()->text(), "object text");
  EXPECT_EQ(store().current.values, (std::vector<Field>{{"title", "Shown"}, {"year", "2001"}}));
}

TEST(RecordBand, LiesAcrossTheLowerPartOfTheScreen) {
  EXPECT_EQ(record_band({0, 0, 1000, 800}), (gui::Rect{20, 616, 980, 760}));
  EXPECT_EQ(record_band({0, 0, 1025, 650}), (gui::Rect{21, 501, 1005, 618}));  // halves away from zero
}

TEST_F(RecordDialogsTest, DialogsStandInTheBandOfTheScreenRectangle) {
  const gui::Rect mdi = win_->mdiRect();
  const gui::Rect screen_rect{0, 0, mdi.right, mdi.bottom * 100 / 95};
  state::replace_rect(screen, state::RectKind::Normal, "screen", win_->id(), state::to_rct(screen_rect));
  const gui::Rect band = record_band(screen_rect);
  search("search", "book");
  ASSERT_NE(dialogs().browse_dialog(), nullptr);
  const gui::Rect r = dialogs().browse_dialog()->outerRect();
  EXPECT_EQ(r.left, band.left);
  EXPECT_EQ(r.right, band.right);
  EXPECT_LE(r.bottom, mdi.bottom);
  EXPECT_GE(r.top, band.top - 1);
  // The companions stand above it.
  EXPECT_LE(dialogs().description()->outerRect().bottom, r.top);
  EXPECT_LE(dialogs().object_window()->outerRect().bottom, r.top);
}

TEST_F(RecordDialogsTest, TheDictionaryButtonPutsTheChosenTypeIntoTheTypeField) {
  state::set_w_mode(main, "search");
  dialogs().open_template(*win_);
  gui::Window* dlg = dialogs().template_dialog();
  EXPECT_EQ(main.first<st::curr_field>()->field, "type");
  EXPECT_TRUE(dlg->control(kDictionaryButton)->enabled());
  questions.answerCustom(gui::Fields{{"10043", "paper"}});
  dlg->control(kDictionaryButton)->click();
  EXPECT_EQ(questions.last().custom.fields.at("field"), "type");
  EXPECT_EQ(dlg->control(kTypeEdit)->text(), "paper");
  // Cancelled, the field keeps its text.
  questions.answerCustom(std::nullopt);
  dlg->control(kDictionaryButton)->click();
  EXPECT_EQ(dlg->control(kTypeEdit)->text(), "paper");
  dlg->control(1)->click();
  ASSERT_NE(dialogs().browse_dialog(), nullptr);
  EXPECT_EQ(shown_text(), "#title: Beta\n");
  questions.expectDone();
}

}  // namespace
}  // namespace velmor::record_db::testing
