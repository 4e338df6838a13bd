// The Template and Browse dialogs offscreen, with their buttons pressed and
// the modal questions answered from a script.
#include <fstream>
#include <sstream>

#include "program_state/record_names.h"
#include "record_db/fixture.h"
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
    dialogs_.emplace(
        RecordDialogs::Env{store(), templates, *writer_, main, cfg, databases, [this] { ++template_saves; }});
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

}  // namespace
}  // namespace velmor::record_db::testing
