// The message window: read-only program output bounded in bytes.
#include <QPlainTextEdit>
#include <QMdiArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform_layer/gui/main_window.h"
#include "platform_layer/gui/window_impl.h"

namespace velmor::gui {

struct MessageWindow::Impl {
  Gui* gui = nullptr;
  WindowId win = 0;
  std::size_t limit = 1;
  // UTF-8 bytes of the text in the window (line ends counted as one).
  std::size_t held = 0;
  // Appended text not yet in the window, and whether a flush is posted.
  std::string pending;
  bool flush_posted = false;
  QObject context;  // receiver of the posted flush, which goes with it

  QPlainTextEdit* text() const {
    Window* w = gui->find(win);
    return w && w->editor() ? w->editor()->widget() : nullptr;
  }
  void flush();
};

namespace {

// Lines of a document: a last empty line (after a final "\n") is not one.
int linesOf(const QTextDocument* doc) {
  return doc->blockCount() - (doc->lastBlock().length() <= 1 ? 1 : 0);
}

// Pending text beyond this is put into the window at once, so that a run
// that lets no events through keeps no more than this besides the window.
constexpr std::size_t kMaxPending = 1 << 18;

}  // namespace

void MessageWindow::Impl::flush() {
  if (pending.empty()) return;
  QPlainTextEdit* p = text();
  if (!p) {
    pending.clear();
    return;
  }
  // What the text reports must be durable before it is seen.
  gui->impl_->runBeforeEvents();
  const QString add = qs(pending);
  held += pending.size();
  pending.clear();
  QTextDocument* doc = p->document();
  QTextCursor end(doc);
  end.movePosition(QTextCursor::End);
  end.insertText(add);
  if (held > limit) {
    // The oldest whole lines go first; a last line longer than the limit
    // keeps its end.
    const std::size_t excess = held - limit;
    std::size_t removed = 0;
    QTextBlock b = doc->begin();
    int cut_at = 0;
    while (removed < excess && b.next().isValid()) {
      removed += static_cast<std::size_t>(b.text().toUtf8().size()) + 1;
      b = b.next();
      cut_at = b.position();
    }
    if (removed < excess) {
      const QString line = b.text();
      qsizetype i = 0;
      while (i < line.size() && removed < excess) {
        const qsizetype n = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        removed += static_cast<std::size_t>(line.mid(i, n).toUtf8().size());
        i += n;
      }
      cut_at = b.position() + static_cast<int>(i);
    }
    QTextCursor cut(doc);
    cut.setPosition(cut_at, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    held -= removed;
  }
  p->verticalScrollBar()->setValue(p->verticalScrollBar()->maximum());
}

MessageWindow::MessageWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MessageWindow::~MessageWindow() = default;

void MessageWindow::append(std::string_view text) {
  QPlainTextEdit* p = impl_->text();
  if (!p || text.empty()) return;
  impl_->pending += text;
  if (impl_->pending.size() > kMaxPending) {
    impl_->flush();
    return;
  }
  if (impl_->flush_posted) return;
  impl_->flush_posted = true;
  // Run by the next pass of the event loop, before the window is painted.
  Impl* impl = impl_.get();
  QMetaObject::invokeMethod(
      &impl->context,
      [impl] {
        impl->flush_posted = false;
        impl->flush();
      },
      Qt::QueuedConnection);
}

void MessageWindow::clear() {
  impl_->pending.clear();
  impl_->held = 0;
  if (QPlainTextEdit* p = impl_->text()) p->clear();
}

std::string MessageWindow::text() const {
  impl_->flush();
  QPlainTextEdit* p = impl_->text();
  return p ? us(p->toPlainText()) : std::string();
}

int MessageWindow::lineCount() const {
  impl_->flush();
  QPlainTextEdit* p = impl_->text();
  return p ? linesOf(p->document()) : 0;
}

std::size_t MessageWindow::byteLimit() const { return impl_->limit; }

Window& MessageWindow::window() { return *impl_->gui->find(impl_->win); }

MessageWindow& MainWindow::createMessageWindow(std::string_view title, std::size_t byte_limit) {
  MainData& m = *impl().main;
  if (m.messages && gui().find(m.messages->impl_->win)) return *m.messages;
  ChildSpec cs;
  cs.title = std::string(title);
  cs.content = ChildContent::Editor;
  cs.closable = false;
  // The message window stays for the session: it refuses to be closed.
  Window& w = makeChild(cs, [](Window&, const Event& e) { return e.kind == EventKind::Close; },
                        WindowKind::Child);
  TextEditor& ed = *w.editor();
  ed.setReadOnly(true);
  ed.widget()->setUndoRedoEnabled(false);
  auto d = std::make_unique<MessageWindow::Impl>();
  d->gui = &gui();
  d->win = w.id();
  d->limit = std::max<std::size_t>(1, byte_limit);
  m.messages.reset(new MessageWindow(std::move(d)));
  w.send(Event::create());
  resizeMessageWindow();
  return *m.messages;
}

MessageWindow* MainWindow::messageWindow() {
  MainData& m = *impl().main;
  return m.messages && gui().find(m.messages->impl_->win) ? m.messages.get() : nullptr;
}

void MainWindow::resizeMessageWindow() {
  MessageWindow* msg = messageWindow();
  if (!msg) return;
  const QSize area = impl().main->mdi->viewport()->size();
  const int h = std::max(60, area.height() / 4);
  msg->window().frame()->setGeometry(0, std::max(0, area.height() - h), area.width(), h);
}

}  // namespace velmor::gui
