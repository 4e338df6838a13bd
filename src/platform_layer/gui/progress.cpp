// The progress window over QProgressDialog.
#include "platform_layer/gui/progress.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include "platform_layer/gui/window.h"

namespace velmor::gui {

namespace {

// Qt's progress range is an int: large totals are shown in proportion.
constexpr int kRange = 1000;

}  // namespace

Progress::Progress(Window& parent, const std::string& title, const std::string& label, std::size_t total)
    : dialog_(std::make_unique<QProgressDialog>(QString::fromStdString(label), QObject::tr("Cancel"), 0, kRange,
                                                parent.frame())),
      total_(total) {
  dialog_->setWindowTitle(QString::fromStdString(title));
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setMinimumDuration(500);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  if (total == 0) dialog_->setRange(0, 0);  // a count not known beforehand: a busy bar
  dialog_->setValue(0);
}

Progress::~Progress() = default;

bool Progress::update(std::size_t done) {
  // Letting events through costs more than a record: every 64th step.
  if (done % 64 == 0 || (total_ > 0 && done >= total_)) {
    if (total_ > 0) {
      const int v = static_cast<int>(static_cast<double>(done) / static_cast<double>(total_) * kRange);
      dialog_->setValue(v < kRange ? v : kRange);
    }
    QCoreApplication::processEvents();
  }
  return !dialog_->wasCanceled();
}

bool Progress::cancelled() const { return dialog_->wasCanceled(); }

}  // namespace velmor::gui
