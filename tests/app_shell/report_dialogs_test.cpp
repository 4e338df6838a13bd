// The real settings dialog and field dictionary of the Report commands,
// offscreen, driven through their Qt controls.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "app_shell/report_fixture.h"
#include "platform_layer/gui/gui.h"
#include "program_state/program_state.h"
#include "record_db/field_dictionary.h"
#include "record_db/record_db.h"
#include "record_db/reports.h"

namespace velmor::shell::testing {
namespace {

using namespace state;

// The real settings dialog, offscreen: the controls show the fields, and
// "Check doubles" greys the two options under it, which keep their marks.
TEST_F(ReportCommandsTest, SettImpDialogShowsAndReturnsItsFields) {
  Program& p = start();
  gui::Fields f = record_db::settimp_fields(p.state.db_config);
  f["10031"] = "1";
  f["10034"] = "%";
  std::optional<gui::Fields> answer;
  bool greyed = true;
  QTimer::singleShot(0, [&] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->findChild<QLineEdit*>("c10034")->text(), "%");
    auto* log = dlg->findChild<QCheckBox*>("c10031");
    EXPECT_TRUE(log->isChecked());
    dlg->findChild<QCheckBox*>("c10030")->click();  // on
    dlg->findChild<QCheckBox*>("c10030")->click();  // off again
    greyed = !log->isEnabled() && log->isChecked();
    dlg->findChild<QPushButton*>("c1")->click();
  });
  answer = record_db::run_settings_dialog(p.state.gui(), {"settimp", "SettImp", f});
  EXPECT_TRUE(greyed);
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, f);
}

// The real field dictionary, offscreen: a line step down shows the second
// key in the edit line, a released thumb the key under it, and OK gives the
// edit line back.
TEST_F(ReportCommandsTest, DictionaryDialogShowsTheKeysAndMovesByLineAndByThumb) {
  Program& p = start_with_records();
  p.state.db_config.add(has_dic{"title"});
  record_db::OpenDb open(p.records);
  p.records.gen_dics();
  std::vector<std::string> shown;
  std::string edit, dragged_edit, released_edit;
  QTimer::singleShot(0, [&] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    auto* list = dlg->findChild<QListWidget*>("c10045");
    for (int i = 0; i < list->count(); ++i) shown.push_back(list->item(i)->text().toStdString());
    auto* bar = dlg->findChild<QScrollBar*>("c10044");
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    edit = dlg->findChild<QLineEdit*>("c10043")->text().toStdString();
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(bar->value(), 500);
    // A drag moves the list where the thumb is released.
    bar->setSliderDown(true);
    bar->setSliderPosition(0);
    dragged_edit = dlg->findChild<QLineEdit*>("c10043")->text().toStdString();
    bar->setSliderDown(false);
    released_edit = dlg->findChild<QLineEdit*>("c10043")->text().toStdString();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    dlg->findChild<QPushButton*>("c1")->click();
  });
  auto answer = record_db::run_dbmenu_dialog(p.state.gui(), p.records, {"dbmenu", "Dictionary", {{"field", "title"}}});
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[0], "First");
  EXPECT_EQ(shown[1], "Second");
  EXPECT_EQ(shown[2], "");
  EXPECT_EQ(edit, "Second");
  EXPECT_EQ(dragged_edit, "Second");
  EXPECT_EQ(released_edit, "First");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->at("10043"), "Second");
}

}  // namespace
}  // namespace velmor::shell::testing
