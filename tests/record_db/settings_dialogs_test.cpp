// The real SettImp and SettRep dialogs, offscreen: laid out by their
// contents, so that no text is cut at the default font or at one half as
// large again, and SettRep's list of report fields.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "record_db/fixture.h"
#include "record_db/reports.h"

namespace velmor::record_db::testing {
namespace {

// The texts of `dlg` that its widgets cannot show whole.
std::vector<std::string> clipped_texts(QWidget* dlg) {
  std::vector<std::string> out;
  auto check = [&](QWidget* w, const QString& text) {
    if (!w->isVisible()) return;
    if (w->width() < w->sizeHint().width() || w->height() < w->minimumSizeHint().height())
      out.push_back(text.toStdString());
    // Whole inside the dialog, too.
    const QRect in_dialog(w->mapTo(dlg, QPoint(0, 0)), w->size());
    if (!dlg->rect().contains(in_dialog)) out.push_back(text.toStdString() + " (outside)");
  };
  for (auto* l : dlg->findChildren<QLabel*>()) check(l, l->text());
  for (auto* b : dlg->findChildren<QAbstractButton*>()) check(b, b->text());
  for (auto* g : dlg->findChildren<QGroupBox*>()) {
    const int title = g->fontMetrics().horizontalAdvance(g->title());
    if (g->width() < title) out.push_back(g->title().toStdString());
  }
  return out;
}

class SettingsDialogs : public WindowTest, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    font_ = QApplication::font();
    QFont f = font_;
    f.setPointSizeF(font_.pointSizeF() * GetParam());
    QApplication::setFont(f);
  }
  void TearDown() override { QApplication::setFont(font_); }

  // Runs the dialog `name` on `fields`; `inside` looks at it, then OK.
  std::optional<gui::Fields> run(const char* name, const gui::Fields& fields, std::function<void(QWidget*)> inside) {
    QTimer::singleShot(0, [&] {
      QWidget* dlg = QApplication::activeModalWidget();
      ASSERT_NE(dlg, nullptr);
      inside(dlg);
      dlg->findChild<QPushButton*>("c1")->click();
    });
    return run_settings_dialog(*gui_, {name, name == std::string("settimp") ? "SettImp" : "SettRep", fields});
  }

 private:
  QFont font_;
};

TEST_P(SettingsDialogs, ShowEveryTextWhole) {
  for (const char* name : {"settimp", "settrep"}) {
    const gui::Fields fields = name == std::string("settimp") ? settimp_fields(cfg)
                                                              : settrep_fields(cfg, {"authors", "title"});
    std::vector<std::string> clipped = {"not looked at"};
    run(name, fields, [&](QWidget* dlg) { clipped = clipped_texts(dlg); });
    EXPECT_EQ(clipped, std::vector<std::string>{}) << name;
  }
}

TEST_P(SettingsDialogs, SettRepChoosesTheReportFieldsInTheirOrder) {
  cfg.add(st::repfield{"title"});
  std::vector<std::string> shown;
  const auto answer = run("settrep", settrep_fields(cfg, {"authors", "title", "year"}), [&](QWidget* dlg) {
    auto* list = dlg->findChild<QListWidget*>("c10019");
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->count(); ++i)
      shown.push_back(list->item(i)->text().toStdString() + (list->item(i)->checkState() == Qt::Checked ? "+" : ""));
    list->item(2)->setCheckState(Qt::Checked);                // year
    list->insertItem(0, list->takeItem(2));                   // dragged to the top
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"title+", "authors", "year"}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->at(kReportFields), "year\ntitle");
}

INSTANTIATE_TEST_SUITE_P(Fonts, SettingsDialogs, ::testing::Values(1.0, 1.5), [](const auto& info) {
  return info.param == 1.0 ? std::string("DefaultFont") : std::string("LargerFont");
});

}  // namespace
}  // namespace velmor::record_db::testing
