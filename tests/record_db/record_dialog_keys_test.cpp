// What the three record dialogs share, offscreen: Escape is Cancel, the
// focus decides the field whose dictionary the Dictionary button lists, the
// record's windows are the ones the dialogue's views find (txt_flag,
// obj_flag), and the Template dialog's close box and its OK on an empty
// database.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include "program_state/record_names.h"
#include "record_db/record_dialogs_fixture.h"

namespace velmor::record_db::testing {
namespace {

class RecordDialogKeys : public RecordDialogsTest {
 protected:
  // Escape typed in the dialog's Type field, as a user types it: the key
  // goes to the field, which leaves it to its dialog.
  void escape(gui::Window& dlg) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dlg.control(kTypeEdit)->widget(), &press);
  }
  void focus(QWidget* w) {
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(w, &in);
  }
  std::string curr_field() {
    auto f = main.first<st::curr_field>();
    return f ? f->field : "(none)";
  }
  // Windows of the dialogue that hold txt_flag and obj_flag before a record
  // dialog opens: the answer and the object window.
  std::pair<gui::WindowId, gui::WindowId> dialogue_windows() {
    gui::ChildSpec child;
    child.title = "Answers";
    gui::Window& answers = win_->createChild(child, [](gui::Window&, const gui::Event&) { return false; });
    child.title = "Object";
    gui::Window& object = win_->createChild(child, [](gui::Window&, const gui::Event&) { return false; });
    main.replace(st::txt_flag{answers.id()});
    main.replace(st::obj_flag{object.id()});
    return {answers.id(), object.id()};
  }
};

TEST_F(RecordDialogKeys, EscapeCancelsEachDialog) {
  // Template: Cancel saves the templates and closes.
  state::set_w_mode(main, "search");
  dialogs().open_template(*win_);
  ASSERT_NE(dialogs().template_dialog(), nullptr);
  escape(*dialogs().template_dialog());
  EXPECT_EQ(dialogs().template_dialog(), nullptr);
  EXPECT_EQ(template_saves, 1);
  EXPECT_FALSE(store().is_open());

  // Browse: Cancel offers the Template dialog again.
  search("search", "book");
  ASSERT_NE(dialogs().browse_dialog(), nullptr);
  escape(*dialogs().browse_dialog());
  EXPECT_EQ(dialogs().browse_dialog(), nullptr);
  ASSERT_NE(dialogs().template_dialog(), nullptr);
  dialogs().template_dialog()->close();

  // Add: nothing stored.
  dialogs().open_add(*win_);
  ASSERT_NE(dialogs().add_dialog(), nullptr);
  dialogs().description()->editor()->setText("#title: Never\n");
  escape(*dialogs().add_dialog());
  EXPECT_EQ(dialogs().add_dialog(), nullptr);
  EXPECT_EQ(template_saves, 2);
  store().open_db();
  EXPECT_EQ(chain("general").size(), 4u);
  store().close_db();
}

TEST_F(RecordDialogKeys, TheFocusChoosesTheDictionarysField) {
  search("search", "book");
  gui::Window* browse = dialogs().browse_dialog();
  ASSERT_NE(browse, nullptr);
  QPlainTextEdit* editor = dialogs().description()->editor()->widget();
  dialogs().description()->editor()->setText("#title: Alpha\n#year: 1999\n");
  dialogs().description()->editor()->setCaret(16);  // on the year
  focus(editor);
  EXPECT_EQ(curr_field(), "year");
  // Clicking the Type field brings the type dictionary back.
  focus(browse->control(kTypeEdit)->widget());
  EXPECT_EQ(curr_field(), "type");
  questions.answerCustom(std::nullopt);
  browse->control(kDictionaryButton)->click();
  EXPECT_EQ(questions.last().custom.fields.at("field"), "type");
  // A line of no field: no dictionary.
  dialogs().description()->editor()->setText("no field here\n");
  focus(editor);
  EXPECT_EQ(curr_field(), "(none)");
  questions.expectDone();
}

TEST_F(RecordDialogKeys, TheRecordsWindowsAreWhereTheDialoguesViewsLookAndGoBack) {
  const auto [answers, object] = dialogue_windows();
  search("search", "book");
  ASSERT_NE(dialogs().browse_dialog(), nullptr);
  EXPECT_EQ(main.first<st::txt_flag>()->win, dialogs().description()->id());
  EXPECT_EQ(main.first<st::obj_flag>()->win, dialogs().object_window()->id());
  // The Text button rebuilds them: the facts follow.
  dialogs().browse_dialog()->control(kTextButton)->click();
  dialogs().browse_dialog()->control(kTextButton)->click();
  EXPECT_EQ(main.first<st::txt_flag>()->win, dialogs().description()->id());
  EXPECT_EQ(main.first<st::obj_flag>()->win, dialogs().object_window()->id());

  dialogs().browse_dialog()->control(2)->click();
  ASSERT_NE(dialogs().template_dialog(), nullptr);
  EXPECT_EQ(main.first<st::txt_flag>()->win, dialogs().description()->id());
  EXPECT_EQ(main.first<st::obj_flag>()->win, object);
  dialogs().template_dialog()->close();
  EXPECT_EQ(main.first<st::txt_flag>()->win, answers);
  EXPECT_EQ(main.first<st::obj_flag>()->win, object);
}

// The Description and Text windows have close boxes; each closes its window
// alone and gives the fact it took back as the dialog's own close does, and
// the Text button brings both back.
TEST_F(RecordDialogKeys, TheRecordsWindowsCloseBoxesGiveTheFactsBack) {
  const auto [answers, object] = dialogue_windows();
  search("search", "book");
  ASSERT_NE(dialogs().browse_dialog(), nullptr);
  const auto close_box = [](gui::Window* w) {
    const Qt::WindowFlags flags = w->frame()->windowFlags();
    return !(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint);
  };
  ASSERT_NE(dialogs().description(), nullptr);
  ASSERT_NE(dialogs().object_window(), nullptr);
  EXPECT_TRUE(close_box(dialogs().description()));
  EXPECT_TRUE(close_box(dialogs().object_window()));

  // The close box as a user clicks it: a close request to the frame.
  const gui::WindowId text_window = dialogs().object_window()->id();
  dialogs().description()->frame()->close();
  EXPECT_EQ(dialogs().description(), nullptr);
  EXPECT_EQ(main.first<st::txt_flag>()->win, answers);
  EXPECT_EQ(main.first<st::obj_flag>()->win, text_window);
  // Without the Description the record keeps its fields: a step shows the
  // next record in the dialog.
  press(kDownButton);
  EXPECT_EQ(shown_type(), "book");
  EXPECT_FALSE(store().current.values.empty());
  dialogs().object_window()->frame()->close();
  EXPECT_EQ(dialogs().object_window(), nullptr);
  EXPECT_EQ(main.first<st::obj_flag>()->win, object);

  press(kTextButton);
  ASSERT_NE(dialogs().description(), nullptr);
  ASSERT_NE(dialogs().object_window(), nullptr);
  EXPECT_EQ(shown_text(), "#title: Gamma\n");
  EXPECT_EQ(main.first<st::txt_flag>()->win, dialogs().description()->id());
  EXPECT_EQ(main.first<st::obj_flag>()->win, dialogs().object_window()->id());
  press(2);
  dialogs().template_dialog()->close();
  EXPECT_EQ(main.first<st::txt_flag>()->win, answers);
  EXPECT_EQ(main.first<st::obj_flag>()->win, object);
}

TEST_F(RecordDialogKeys, TheTemplatesCloseBoxGivesTheMainWindowItsSizeBack) {
  win_->setState(gui::WindowState::Maximized);  // as Search/Edit record does
  state::set_w_mode(main, "search");
  dialogs().open_template(*win_);
  ASSERT_NE(dialogs().template_dialog(), nullptr);
  // "&Type" names the Type field: Alt+T, shown underlined, not as "&".
  auto* label = qobject_cast<QLabel*>(dialogs().template_dialog()->control(kTypeLabel)->widget());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->buddy(), dialogs().template_dialog()->control(kTypeEdit)->widget());
  EXPECT_GE(label->width(), label->sizeHint().width());
  dialogs().template_dialog()->close();
  EXPECT_EQ(dialogs().template_dialog(), nullptr);
  EXPECT_EQ(win_->state(), gui::WindowState::Restored);
  EXPECT_EQ(template_saves, 0);
  EXPECT_FALSE(store().is_open());
}

TEST_F(RecordDialogKeys, OkOnAnEmptyDatabaseSaysSo) {
  main.replace(st::db_name{(folder / "empty.dba").string()});
  for (const char* mode : {"search", "mark", "export"}) {
    search(mode, "");
    EXPECT_EQ(dialogs().template_dialog(), nullptr) << mode;
    ASSERT_FALSE(questions.asked().empty()) << mode;
    EXPECT_EQ(questions.last().kind, gui::QuestionKind::Note) << mode;
    EXPECT_EQ(questions.last().text, "The record database empty.dba holds no records.") << mode;
    EXPECT_FALSE(store().is_open());
  }
  // A mark or an export that finds nothing says so too.
  main.replace(st::db_name{(folder / "books.dba").string()});
  search("mark", "letter");
  EXPECT_EQ(questions.last().text, "No record matches the template; no record was marked.");
  questions.answerSaveFile((folder / "none.txt").string());
  search("export", "letter");
  EXPECT_EQ(questions.last().text, "No record matches the template; nothing was exported.");
  EXPECT_FALSE(folder.exists("none.txt"));
  questions.expectDone();
}

}  // namespace
}  // namespace velmor::record_db::testing
