// The modal questions as real Qt dialogs.
#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "platform_layer/gui/dialogue_dialogs.h"
#include "platform_layer/gui/questions.h"
#include "platform_layer/gui/window_impl.h"

namespace velmor::gui {

namespace {

// "scp (*.scp);;all (*.*)": a name and its patterns, ";"-separated patterns
// as Qt wants them (space-separated).
QString filterString(const std::vector<FileFilter>& filters) {
  QStringList parts;
  for (const FileFilter& f : filters) {
    // A local copy is edited, so the caller's filter keeps its own separators. For instance, the
    // pattern "*.cpp;*.h" becomes "*.cpp *.h" here.
    QString pattern = qs(f.pattern);
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    parts << qs(f.name) + QStringLiteral(" (") + pattern + QLatin1Char(')');
  }
  // Qt separates whole filters with ";;", so the single ";" between patterns must be gone before
  // the parts are joined. No filters give an empty string.
  return parts.join(QStringLiteral(";;"));
}

// The start of a file dialog: the folder, joined with the initial name
// unless that is only a pattern (which the filters already carry).
QString startPath(const FileRequest& r) {
  // An empty folder means the process's current directory. With folder "/a", the name "b.scp"
  // gives "/a/b.scp", while "*.scp" gives just "/a".
  const QString folder = r.folder.empty() ? QDir::currentPath() : qs(r.folder);
  const QString name = qs(r.initial_name);
  if (name.isEmpty() || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) return folder;
  // filePath returns an absolute name unchanged, so such a name overrides the folder.
  return QDir(folder).filePath(name);
}

// The entry to preselect in a file dialog. It is built by filterString so that its text equals the
// first entry of the full list, which is how Qt finds it.
QString firstFilter(const FileRequest& r) {
  if (r.filters.empty()) return {};
  return filterString({r.filters.front()});
}

}  // namespace

// parent_ and custom_ are initialised before the body runs, so the object can already take
// registrations when it is passed on.
QtQuestions::QtQuestions(QWidget* parent) : parent_(parent) { registerDialogueDialogs(*this); }

// Registering a name a second time replaces the earlier dialog.
void QtQuestions::registerCustom(const std::string& name, CustomDialog dialog) {
  custom_[name] = std::move(dialog);
}

void QtQuestions::note(const std::string& title, const std::string& text) {
  QMessageBox::information(parent_, qs(title), qs(text));
}

void QtQuestions::error(const std::string& title, const std::string& text) {
  QMessageBox::critical(parent_, qs(title), qs(text));
}

// Returns the index of the clicked button in `buttons`: with three buttons, a click on the second
// gives 1. The pointers in `made` keep the caller's order, which the box's own layout need not
// follow.
int QtQuestions::ask(const std::string& title, const std::string& text, const std::vector<std::string>& buttons) {
  QMessageBox box(QMessageBox::Question, qs(title), qs(text), QMessageBox::NoButton, parent_);
  std::vector<QAbstractButton*> made;
  for (const std::string& b : buttons) made.push_back(box.addButton(qs(b), QMessageBox::ActionRole));
  // Without buttons there is nothing to choose, so the box is never shown. This also guards
  // front() and back() below.
  if (made.empty()) return -1;
  box.setDefaultButton(static_cast<QPushButton*>(made.front()));
  // Escape or closing the window counts as the last button, so callers should put the harmless
  // choice last.
  box.setEscapeButton(made.back());
  box.exec();
  for (std::size_t i = 0; i < made.size(); ++i)
    if (box.clickedButton() == made[i]) return static_cast<int>(i);
  return static_cast<int>(made.size()) - 1;
}

std::optional<std::string> QtQuestions::getString(const std::string& title, const std::string& prompt,
                                                  const std::string& initial) {
  // `ok` tells a cancelled dialog from an accepted empty text: the first gives nullopt, the second
  // an empty string.
  bool ok = false;
  const QString answer = QInputDialog::getText(parent_, qs(title), qs(prompt), QLineEdit::Normal, qs(initial), &ok);
  if (!ok) return std::nullopt;
  return us(answer);
}

int QtQuestions::listSelect(const std::string& title, const std::vector<std::string>& items, int preselected) {
  // The dialog lives on the stack and owns its child widgets, so they go when the function
  // returns.
  QDialog dlg(parent_);
  dlg.setWindowTitle(qs(title));
  auto* layout = new QVBoxLayout(&dlg);
  auto* list = new QListWidget(&dlg);
  for (const std::string& s : items) list->addItem(qs(s));
  // Must follow the filling of the list, since the range is checked against its count. An index
  // outside it, such as -1, selects nothing here.
  if (preselected >= 0 && preselected < list->count()) list->setCurrentRow(preselected);
  layout->addWidget(list);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  layout->addWidget(box);
  QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  // Activating an item, for example with Enter, accepts the dialog just as OK does.
  QObject::connect(list, &QListWidget::itemActivated, &dlg, &QDialog::accept);
  if (dlg.exec() != QDialog::Accepted) return -1;
  // This is -1 when no row is current, the same result as Cancel.
  return list->currentRow();
}

std::string QtQuestions::openFileName(const FileRequest& request) {
  // Passed by address: Qt reads the preselected filter from it and writes the user's choice back,
  // which is dropped here.
  QString selected = firstFilter(request);
  return us(QFileDialog::getOpenFileName(parent_, qs(request.title), startPath(request),
                                         filterString(request.filters), &selected));
}

std::string QtQuestions::saveFileName(const FileRequest& request) {
  QString selected = firstFilter(request);
  // When the caller asks about overwriting itself, Qt's own question is turned off so the user
  // isn't asked twice.
  const QFileDialog::Options options =
      request.caller_confirms_overwrite ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options();
  return us(QFileDialog::getSaveFileName(parent_, qs(request.title), startPath(request),
                                         filterString(request.filters), &selected, options));
}

std::vector<std::string> QtQuestions::openFileNames(const FileRequest& request) {
  QString selected = firstFilter(request);
  std::vector<std::string> out;
  // A cancelled dialog yields an empty list, so the result is then empty too.
  for (const QString& f : QFileDialog::getOpenFileNames(parent_, qs(request.title), startPath(request),
                                                        filterString(request.filters), &selected))
    out.push_back(us(f));
  return out;
}

std::optional<Fields> QtQuestions::custom(const CustomRequest& request) {
  // Looked up with find rather than operator[], which would insert an empty entry for an unknown
  // name.
  auto it = custom_.find(request.name);
  if (it == custom_.end()) throw std::invalid_argument("no dialog named \"" + request.name + "\"");
  return it->second(parent_, request);
}

}  // namespace velmor::gui
