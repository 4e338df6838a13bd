// The Add dialog offscreen: Add, OK, Cancel, the Form menu, duplicates and
// the companions, with the modal questions answered from a script.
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
