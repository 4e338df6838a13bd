// The dialogue's own Qt dialogs, answered by clicking their buttons.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "gui_fixture.h"
#include "platform_layer/gui/questions.h"

namespace velmor::gui {
namespace {

// Runs `act` on the modal dialog as soon as it is shown.
void when_shown(std::function<void(QWidget&)> act) {
  // The dialog call that follows blocks, so the action must be queued before it; the timer then
  // fires inside the dialog's own event loop. It fires once, so each dialog needs its own
  // when_shown. The action is copied because this function returns before it runs, while whatever
  // it captures by reference must outlive the dialog call.
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    act(*w);
  });
}

// The label must match exactly, with its "&" mnemonic mark, and the first match is clicked.
void click(QWidget& dlg, const char* text) {
  for (auto* b : dlg.findChildren<QPushButton*>())
    if (b->text() == QString::fromUtf8(text)) return b->click();
  ADD_FAILURE() << "no button " << text;
}

TEST(DialogueDialogs, UnknownWordAddsOrContinues) {
  // Widgets need a QApplication, and these plain tests have no fixture to create it, so this call
  // comes first.
  testing::app();
  QtQuestions q;
  std::string title;
  when_shown([&](QWidget& d) {
    title = d.windowTitle().toStdString();
    click(d, "&Add word to dictionary");
  });
  EXPECT_TRUE(q.custom({"add_word", "Unknown word", {{"word", "blorf"}}}));
  EXPECT_EQ(title, "Unknown word");
  when_shown([](QWidget& d) { click(d, "&Continue dialogue"); });
  EXPECT_FALSE(q.custom({"add_word", "Unknown word", {{"word", "blorf"}}}));
}

TEST(DialogueDialogs, CheckFormsListsTheLinesUnsorted) {
  testing::app();
  QtQuestions q;
  QStringList items;
  when_shown([&](QWidget& d) {
    // Controls are found by object name, here a number written as text. A widget of another class
    // under that name would also give null.
    auto* list = d.findChild<QListWidget*>("10025");
    ASSERT_NE(list, nullptr);
    // The texts are copied out before the click that ends the dialog.
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    click(d, "&No");
  });
  const std::string lines = "go   v([])\n2  went  v_chars(past_indefinite)\n1  go  v_chars(infinitive)";
  EXPECT_FALSE(q.custom({"check_forms", "Check forms", {{"lines", lines}}}));
  EXPECT_EQ(items, (QStringList{"go   v([])", "2  went  v_chars(past_indefinite)", "1  go  v_chars(infinitive)"}));
}

TEST(DialogueDialogs, InputLineGivesTheEditedTextOnlyAfterOk) {
  testing::app();
  QtQuestions q;
  QString prompt;
  when_shown([&](QWidget& d) {
    // Each label overwrites the last, so the final one found is compared.
    for (auto* l : d.findChildren<QLabel*>()) prompt = l->text();
    auto* edit = d.findChild<QLineEdit*>("10021");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "blorf");
    edit->setText("blorfs");
    click(d, "&OK");
  });
  auto f = q.custom({"myinpline", "Add word", {{"prompt", "Edit word>>\nsecond line"}, {"text", "blorf"}}});
  // The result is empty unless OK was pressed, so it is checked before it is dereferenced.
  ASSERT_TRUE(f);
  EXPECT_EQ(f->at("text"), "blorfs");
  EXPECT_EQ(prompt, "Edit word>>\nsecond line");
  when_shown([](QWidget& d) {
    // Text typed before Cancel is dropped with the rest of the answer.
    d.findChild<QLineEdit*>("10021")->setText("typed");
    click(d, "&Cancel");
  });
  EXPECT_FALSE(q.custom({"myinpline", "Add word", {{"prompt", "?"}, {"text", ""}}}));
}

TEST(DialogueDialogs, ConnectAsOpensAsClientAndGivesTheRoleAddressPortAndSwitch) {
  testing::app();
  QtQuestions q;
  bool client_first = false;
  when_shown([&](QWidget& d) {
    // Read before the server button is clicked below, which would change it.
    client_first = d.findChild<QRadioButton*>("10001")->isChecked();
    EXPECT_EQ(d.findChild<QLineEdit*>("10006")->text(), "50100");
    EXPECT_FALSE(d.findChild<QCheckBox*>("allow")->isChecked());
    d.findChild<QRadioButton*>("10002")->click();
    d.findChild<QLineEdit*>("10004")->setText("0.0.0.0");
    d.findChild<QLineEdit*>("10006")->setText("50200");
    d.findChild<QCheckBox*>("allow")->click();
    click(d, "&OK");
  });
  // Opened with the server role asked for, it still starts as a client.
  const Fields start{{"role", "server"}, {"host", ""}, {"port", "50100"}, {"allow", "0"}};
  auto f = q.custom({"connect", "Connect as", start});
  EXPECT_TRUE(client_first);
  ASSERT_TRUE(f);
  // The whole map is compared, so an extra or missing field fails too. The switch comes back as
  // "1" after one click from "0".
  EXPECT_EQ(*f, (Fields{{"role", "server"}, {"host", "0.0.0.0"}, {"port", "50200"}, {"allow", "1"}}));
  when_shown([](QWidget& d) { click(d, "&Cancel"); });
  EXPECT_FALSE(q.custom({"connect", "Connect as", start}));
}

}  // namespace
}  // namespace velmor::gui
