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

namespace velmor::record_db::testing {
namespace {

class RecordDialogsTest : public WindowTest {
 protected:
  void SetUp() override {
    win_->move({0, 0, 900, 700});
    store().open_db();
    for (auto [type, title] : {std::pair{"book", "Alpha"}, {"paper", "Beta"}, {"book", "Gamma"}, {"paper", "Delta"}})
      refs.push_back(add(type, {{"title", title}}));
    store().close_db();
    writer_.emplace(ReportWriter::Env{store(), main, cfg, thesaurus, pairs, output});
    dialogs_.emplace(RecordDialogs::Env{store(), templates, *writer_, main, cfg, databases, screen,
                                        [this] { ++template_saves; }});
  }
  void TearDown() override {
    dialogs_.reset();
    gui_.reset();
    EXPECT_TRUE(questions.failures().empty()) << questions.failures().front();
  }

  // Opens the Template dialog in `mode`, types `type` and presses OK.
  void search(const char* mode, const std::string& type) {
    state::set_w_mode(main, mode);
    dialogs().open_template(*win_);
    ASSERT_NE(dialogs().template_dialog(), nullptr);
    dialogs().template_dialog()->control(kTypeEdit)->setText(type);
    dialogs().template_dialog()->control(1)->click();
  }
  void press(int id) { dialogs().browse_dialog()->control(id)->click(); }
  std::string shown_type() { return dialogs().browse_dialog()->control(kTypeEdit)->text(); }
  bool shown_mark() { return dialogs().browse_dialog()->control(kMarkBox)->checked(); }
  std::string shown_text() { return dialogs().description()->editor()->text(); }
  RecordDialogs& dialogs() { return *dialogs_; }

  st::FieldSynonyms thesaurus;
  st::CharPairs pairs;
  st::ScreenSettings screen;
  std::vector<Ref> refs;
  int template_saves = 0;

 private:
  std::optional<ReportWriter> writer_;
  std::optional<RecordDialogs> dialogs_;
};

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
  EXPECT_EQ(text.str(), "#record: " + extdb::ref_to_text(refs[1]) + "\r\n#title:\r\nBeta\r\n#text:\r\n\r\n" +
                            "#record: " + extdb::ref_to_text(refs[3]) + "\r\n#title:\r\nDelta\r\n#text:\r\n\r\n");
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

class AddDialogTest : public RecordDialogsTest {
 protected:
  gui::Window& add() { return *dialogs().add_dialog(); }
  void type_record(const std::string& type, const std::string& description, const std::string& object = "") {
    add().control(kTypeEdit)->setText(type);
    dialogs().description()->editor()->setText(description);
    dialogs().object_window()->editor()->setText(object);
  }
  Ref last_ref() { return chain("general").back(); }
  // Titles are checked for doubles, which are logged and skipped.
  void check_doubles() {
  cfg.add(st::has_dic{"title"});
  cfg.add(st::ident{"title"});
  cfg.add(st::imp_chk_double_flag{});
  cfg.add(st::imp_out_log_flag{});
  cfg.add(st::imp_nonstop_flag{});
  store().open_db();
  store().gen_dics();
  store().close_db();
  }
};

TEST_F(AddDialogTest, AddStoresEachRecordAndOkTheLast) {
  dialogs().open_add(*win_);
  ASSERT_NE(dialogs().add_dialog(), nullptr);
  EXPECT_EQ(add().title(), "Add");
  EXPECT_EQ(win_->state(), gui::WindowState::Maximized);
  EXPECT_TRUE(store().is_open());
  // No add template: an empty form with a text object window.
  EXPECT_EQ(add().control(kTypeEdit)->text(), "");
  EXPECT_FALSE(add().control(kMarkBox)->checked());
  EXPECT_EQ(shown_text(), "");
  ASSERT_NE(dialogs().object_window(), nullptr);
  EXPECT_EQ(dialogs().object_window()->title(), "Text");
  auto remembered = state::get_rect(screen, "add", state::RectKind::Normal);
  ASSERT_TRUE(remembered);
  EXPECT_EQ(remembered->win, add().id());

  type_record("book", "#title: Epsilon\n#authors: Smith J.\n", "an object\ntext");
  add().control(kMarkBox)->setChecked(true);
  add().control(kAddButton)->click();
  ASSERT_NE(dialogs().add_dialog(), nullptr);  // stays for the next record
  EXPECT_EQ(chain("general").size(), 5u);
  store().read_value(last_ref());
  EXPECT_EQ(store().current.get_type(), "book");
  EXPECT_EQ(store().current.values, (std::vector<Field>{{"title", "Epsilon"}, {"authors", "Smith J."}}));
  EXPECT_EQ(store().current.get_obj(), "an object\ntext");
  EXPECT_EQ(store().current.mark, "1");
  EXPECT_EQ(keys("sorting").size(), 1u);
  // The form starts again from the (empty) add template; the Type field
  // and the mark box keep what the user left.
  EXPECT_EQ(shown_text(), "");
  EXPECT_EQ(dialogs().object_window()->editor()->text(), "");
  EXPECT_EQ(add().control(kTypeEdit)->text(), "book");
  EXPECT_TRUE(add().control(kMarkBox)->checked());

  type_record("paper", "#title: Zeta\n");
  add().control(1)->click();
  EXPECT_EQ(dialogs().add_dialog(), nullptr);
  EXPECT_EQ(dialogs().description(), nullptr);
  EXPECT_EQ(dialogs().object_window(), nullptr);
  EXPECT_EQ(win_->state(), gui::WindowState::Restored);
  EXPECT_FALSE(store().is_open());
  EXPECT_EQ(template_saves, 0);
  store().open_db();
  EXPECT_EQ(chain("general").size(), 6u);
  store().read_value(last_ref());
  EXPECT_EQ(store().current.get_val("title"), "Zeta");
  store().close_db();
}

TEST_F(AddDialogTest, CancelAndTheCloseBoxStoreNothing) {
  for (bool cancel : {true, false}) {
    dialogs().open_add(*win_);
    type_record("book", "#title: Never\n");
    if (cancel)
      add().control(2)->click();
    else
      add().close();
    EXPECT_EQ(dialogs().add_dialog(), nullptr) << cancel;
    EXPECT_EQ(win_->state(), gui::WindowState::Restored) << cancel;
    EXPECT_FALSE(store().is_open()) << cancel;
  }
  EXPECT_EQ(template_saves, 1);  // Cancel only
  store().open_db();
  EXPECT_EQ(chain("general").size(), 4u);
  store().close_db();
}

TEST_F(AddDialogTest, TheFormMenuSetsSavesAndLoadsTheAddTemplate) {
  dialogs().open_add(*win_);
  type_record("Book", "#Title: x\n#authors: y\n");
  questions.answerList(2);  // Set
  add().control(kFormButton)->click();
  EXPECT_EQ(questions.last().title, "Form");
  ASSERT_TRUE(templates.first<st::r_template>());

  const std::filesystem::path saved = folder / "form.tml";
  questions.answerList(1);  // Save
  questions.answerSaveFile(saved.string());
  add().control(kFormButton)->click();
  const std::string text = core::read_text_file(saved).value();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.rfind("r_template(", 0), 0u) << text;

  // Cancel, and the next Add dialog starts from the form.
  add().control(2)->click();
  dialogs().open_add(*win_);
  EXPECT_EQ(add().control(kTypeEdit)->text(), "book");
  EXPECT_EQ(shown_text(), "#title: \n#authors: \n");

  // A file that does not read leaves the add template as it was.
  const std::filesystem::path bad = folder / "bad.tml";
  core::write_file_atomic(bad, "r_template(\"unclosed\n");
  questions.answerList(0);  // Load
  questions.answerOpenFile(bad.string());
  add().control(kFormButton)->click();
  EXPECT_EQ(questions.last().kind, gui::QuestionKind::Error);
  ASSERT_TRUE(templates.first<st::r_template>());

  // Load of another form replaces it and rebuilds the description.
  const std::filesystem::path other = folder / "other.tml";
  core::write_file_atomic(other, "r_template(tmpl(\"paper\",[[pr(\"year\",s(\"\"),\"string\")]]))\n");
  questions.answerList(0);
  questions.answerOpenFile(other.string());
  add().control(kFormButton)->click();
  EXPECT_EQ(shown_text(), "#year: \n");
  EXPECT_EQ(templates.count<st::r_template>(), 1u);
  questions.answerList(-1);  // the menu closed: nothing
  add().control(kFormButton)->click();
  add().close();
  questions.expectDone();
}

TEST_F(AddDialogTest, DuplicatesAreLoggedSkippedOrRefusedByBreak) {
  check_doubles();
  dialogs().open_add(*win_);
  type_record("book", "#title: Alpha\n");
  add().control(kAddButton)->click();  // a duplicate: skipped without asking
  EXPECT_EQ(chain("general").size(), 4u);

  // Without "Non stop" the user is asked; Break keeps the dialog and the form.
  cfg.remove_all<st::imp_nonstop_flag>();
  type_record("book", "#title: Beta\n");
  questions.answerAsk(2);
  add().control(1)->click();
  EXPECT_EQ(questions.last().title, "Doubles");
  ASSERT_NE(dialogs().add_dialog(), nullptr);
  EXPECT_EQ(shown_text(), "#title: Beta\n");
  EXPECT_EQ(chain("general").size(), 4u);
  add().control(2)->click();
  const std::string log = core::read_text_file(folder / "pexa.log").value();
  EXPECT_EQ(log, "This title already exists: Alpha\nSkip.\nThis title already exists: Beta\nBreak.\n");
  questions.expectDone();
}

// An import while the Add dialog is open writes into the dialog's log and
// leaves it open, so that the dialog's duplicates are still logged.
TEST_F(AddDialogTest, AnImportMeanwhileKeepsTheDialogsLog) {
  check_doubles();
  cfg.add(st::imp_fldnst_val{"#"});
  dialogs().open_add(*win_);
  core::write_file_atomic(folder / "in.txt", "#record\n#title:\nBeta\n");
  st::HtmlSymbols html;
  ImportEnv ienv{store(), cfg, main, thesaurus, html, {}};
  const ImportSummary sum = import_files(ienv, {(folder / "in.txt").string()}, folder / "pexa.log");
  EXPECT_EQ(sum.duplicates, 1) << sum.message();
  EXPECT_TRUE(store().is_open());
  ASSERT_NE(dialogs().add_dialog(), nullptr);
  type_record("book", "#title: Gamma\n");
  add().control(kAddButton)->click();
  add().control(2)->click();
  const std::string log = core::read_text_file(folder / "pexa.log").value();
  EXPECT_TRUE(log.starts_with("This title already exists: Beta\nSkip.\n")) << log;
  EXPECT_NE(log.find("1 duplicate skipped\n"), std::string::npos) << log;
  EXPECT_TRUE(log.ends_with("This title already exists: Gamma\nSkip.\n")) << log;
}

TEST_F(AddDialogTest, TextHidesAndShowsBothCompanions) {
  dialogs().open_add(*win_);
  add().control(kTextButton)->click();
  EXPECT_EQ(dialogs().description(), nullptr);
  EXPECT_EQ(dialogs().object_window(), nullptr);
  add().control(kTextButton)->click();
  EXPECT_NE(dialogs().description(), nullptr);
  EXPECT_NE(dialogs().object_window(), nullptr);
  // While it is open, no other record dialog opens.
  state::set_w_mode(main, "search");
  dialogs().open_template(*win_);
  EXPECT_EQ(dialogs().template_dialog(), nullptr);
  add().control(3)->click();  // Help does nothing
  EXPECT_NE(dialogs().add_dialog(), nullptr);
}

}  // namespace
}  // namespace velmor::record_db::testing
