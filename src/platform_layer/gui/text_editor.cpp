// The text editor control over QPlainTextEdit, with byte offsets into the
// UTF-8 text at its boundary.
#include "platform_layer/gui/text_editor.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform_layer/gui/window_impl.h"

namespace velmor::gui {

namespace {

// Bytes that the UTF-16 unit at s[i] starts in UTF-8, and how many units the
// character takes.
std::pair<std::size_t, qsizetype> charAt(const QString& s, qsizetype i) {
  const char16_t u = s[i].unicode();
  if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) return {4, 2};
  if (u < 0x80) return {1, 1};
  if (u < 0x800) return {2, 1};
  return {3, 1};
}

// The document position of byte offset `byte`; inside a character it gives
// the character's start, past the end the end.
int toPosition(const QString& s, std::size_t byte) {
  std::size_t b = 0;
  qsizetype i = 0;
  while (i < s.size()) {
    const auto [bytes, units] = charAt(s, i);
    if (b + bytes > byte) break;
    b += bytes;
    i += units;
  }
  return static_cast<int>(i);
}

std::size_t toByte(const QString& s, int pos) {
  std::size_t b = 0;
  for (qsizetype i = 0; i < pos && i < s.size();) {
    const auto [bytes, units] = charAt(s, i);
    b += bytes;
    i += units;
  }
  return b;
}

QTextDocument::FindFlags flagsOf(const SearchOptions& o) {
  QTextDocument::FindFlags f;
  if (o.case_sensitive) f |= QTextDocument::FindCaseSensitively;
  if (o.whole_words) f |= QTextDocument::FindWholeWords;
  if (o.backward) f |= QTextDocument::FindBackward;
  return f;
}

// What bringing the caret into view depends on that the program or the
// user can change: the text, the caret with the column that moves up and
// down go to, the scrolling, the viewport's size and what the lines are
// laid out by.
struct ViewState {
  int revision, position, anchor, column, across, down;
  QSize viewport;
  QFont font;
  QPlainTextEdit::LineWrapMode wrap;
  Qt::LayoutDirection direction;
  bool operator==(const ViewState&) const = default;
};

ViewState viewStateOf(const QPlainTextEdit& w, const QTextCursor& c) {
  return ViewState{w.document()->revision(), c.position(), c.anchor(), c.verticalMovementX(),
                   w.horizontalScrollBar()->value(), w.verticalScrollBar()->value(), w.viewport()->size(),
                   w.font(), w.lineWrapMode(), w.layoutDirection()};
}

}  // namespace

struct TextEditor::Impl {
  QPointer<QPlainTextEdit> w;
  // The view as bringing the caret into view last left it, when that
  // moved nothing: from the same view it would move nothing again.
  std::optional<ViewState> settled;
  // The text setText put in last and the document's revision then: while
  // the revision is that one, the document still holds that text.
  std::string set_text;
  int set_revision = -1;
  // The text as text() read it last and the document's revision then.
  std::string read_text;
  int read_revision = -1;
  QString plain() const { return w->toPlainText(); }
  // Whether the document is as setText(text) leaves it but for the caret:
  // that very text, with no edit since, no history and no modified mark.
  bool holds_as_set(std::string_view text) const {
    const QTextDocument& doc = *w->document();
    return doc.revision() == set_revision && !doc.isModified() && !doc.isUndoAvailable() &&
           !doc.isRedoAvailable() && text == set_text;
  }
};

TextEditor::TextEditor(QWidget* parent) : impl_(std::make_unique<Impl>()) {
  impl_->w = new QPlainTextEdit(parent);
}

TextEditor::~TextEditor() {
  if (impl_->w) delete impl_->w.data();
}

QPlainTextEdit* TextEditor::widget() const { return impl_->w; }

std::string TextEditor::text() const {
  // Read out of the document anew only when it has changed since the last
  // reading (every change of its text moves its revision).
  const int revision = impl_->w->document()->revision();
  if (revision != impl_->read_revision) {
    impl_->read_text = us(impl_->plain());
    impl_->read_revision = revision;
  }
  return impl_->read_text;
}
std::size_t TextEditor::size() const { return text().size(); }

void TextEditor::setText(std::string_view text) {
  // The same text again is not put in anew: Qt would rebuild and lay out
  // every line of it. The caret set to 0 brings the view back to the top,
  // as the new text would.
  if (!impl_->holds_as_set(text)) {
    impl_->w->setPlainText(qs(text));
    impl_->set_text = text;
    impl_->set_revision = impl_->w->document()->revision();
  }
  setCaret(0);
}

std::size_t TextEditor::caret() const {
  // Position 0 is byte 0 whatever the text: the text is not copied out.
  const int at = impl_->w->textCursor().position();
  return at == 0 ? 0 : toByte(impl_->plain(), at);
}

void TextEditor::setCaret(std::size_t pos) {
  const QTextCursor was = impl_->w->textCursor();
  // Byte 0 is position 0 whatever the text: the whole text is not copied
  // out to find it.
  const int at = pos == 0 ? 0 : toPosition(impl_->plain(), pos);
  // A caret that is there already, with no selection, in the view that
  // bringing it there into view left when that moved nothing, is in view
  // already: neither its line nor its column is laid out again to find so.
  const bool stays = !was.hasSelection() && at == was.position();
  if (stays && impl_->settled == viewStateOf(*impl_->w, was)) return;
  QTextCursor c = was;
  c.setPosition(at);
  // One that is there already with the same column for moves up and down
  // is only brought into view, as a move there would bring it: the editor
  // is told of no change.
  if (stays && c.verticalMovementX() == was.verticalMovementX()) {
    const ViewState before = viewStateOf(*impl_->w, was);
    impl_->w->ensureCursorVisible();
    if (viewStateOf(*impl_->w, was) == before) {
      impl_->settled = before;
    } else {
      impl_->settled.reset();
    }
    return;
  }
  impl_->w->setTextCursor(c);
}

std::size_t TextEditor::selectionStart() const {
  return toByte(impl_->plain(), impl_->w->textCursor().selectionStart());
}

std::size_t TextEditor::selectionEnd() const {
  return toByte(impl_->plain(), impl_->w->textCursor().selectionEnd());
}

std::string TextEditor::selectedText() const {
  // selectedText() marks line ends with U+2029; the plain text has "\n".
  const QTextCursor c = impl_->w->textCursor();
  return us(impl_->plain().mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
}

void TextEditor::setSelection(std::size_t start, std::size_t end) {
  const QString s = impl_->plain();
  QTextCursor c = impl_->w->textCursor();
  c.setPosition(toPosition(s, std::min(start, end)));
  c.setPosition(toPosition(s, std::max(start, end)), QTextCursor::KeepAnchor);
  impl_->w->setTextCursor(c);
}

void TextEditor::insert(std::string_view text) {
  QTextCursor c = impl_->w->textCursor();
  c.insertText(qs(text));
  impl_->w->setTextCursor(c);
}

void TextEditor::append(std::string_view text, AppendCaret caret) {
  QTextCursor c = impl_->w->textCursor();
  c.movePosition(QTextCursor::End);
  const int start = c.position();
  c.insertText(qs(text));
  if (caret == kCaretAtAppended) c.setPosition(start);
  impl_->w->setTextCursor(c);
}

void TextEditor::cut() { impl_->w->cut(); }
void TextEditor::copy() const { impl_->w->copy(); }
void TextEditor::paste() { impl_->w->paste(); }

void TextEditor::deleteSelection() {
  QTextCursor c = impl_->w->textCursor();
  c.removeSelectedText();
  impl_->w->setTextCursor(c);
}

std::optional<std::size_t> TextEditor::find(std::string_view needle, SearchOptions options) {
  if (needle.empty()) return std::nullopt;
  const QTextCursor cur = impl_->w->textCursor();
  const int from = options.backward ? cur.selectionStart() : cur.selectionEnd();
  const QTextCursor found = impl_->w->document()->find(qs(needle), from, flagsOf(options));
  // Backward, a match must start before the selection, not at it.
  if (found.isNull() || (options.backward && found.selectionStart() >= from && cur.hasSelection()))
    return std::nullopt;
  impl_->w->setTextCursor(found);
  return toByte(impl_->plain(), found.selectionStart());
}

bool TextEditor::replaceNext(std::string_view needle, std::string_view replacement, SearchOptions options) {
  if (needle.empty()) return false;
  const Qt::CaseSensitivity cs = options.case_sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  QTextCursor cur = impl_->w->textCursor();
  const QString selected = impl_->plain().mid(cur.selectionStart(), cur.selectionEnd() - cur.selectionStart());
  if (!cur.hasSelection() || selected.compare(qs(needle), cs) != 0) {
    if (!find(needle, options)) return false;
    cur = impl_->w->textCursor();
  }
  cur.insertText(qs(replacement));
  if (options.backward) cur.setPosition(cur.position() - static_cast<int>(qs(replacement).size()));
  impl_->w->setTextCursor(cur);
  find(needle, options);
  return true;
}

int TextEditor::replaceAll(std::string_view needle, std::string_view replacement, SearchOptions options) {
  if (needle.empty()) return 0;
  options.backward = false;
  QTextDocument* doc = impl_->w->document();
  const QString n = qs(needle), r = qs(replacement);
  QTextCursor edit(doc);
  int count = 0;
  int from = 0;
  edit.beginEditBlock();
  for (;;) {
    const QTextCursor found = doc->find(n, from, flagsOf(options));
    if (found.isNull()) break;
    edit.setPosition(found.selectionStart());
    edit.setPosition(found.selectionEnd(), QTextCursor::KeepAnchor);
    edit.insertText(r);
    from = edit.position();  // after the replacement, so it is never searched again
    ++count;
  }
  edit.endEditBlock();
  return count;
}

void TextEditor::goToLine(int line) {
  QTextDocument* doc = impl_->w->document();
  const QTextBlock b = doc->findBlockByNumber(std::clamp(line, 1, doc->blockCount()) - 1);
  QTextCursor c = impl_->w->textCursor();
  c.setPosition(b.position());
  impl_->w->setTextCursor(c);
}

int TextEditor::caretLine() const { return impl_->w->textCursor().blockNumber() + 1; }
int TextEditor::lineCount() const { return impl_->w->document()->blockCount(); }

void TextEditor::undo() { impl_->w->undo(); }
void TextEditor::redo() { impl_->w->redo(); }
bool TextEditor::canUndo() const { return impl_->w->document()->isUndoAvailable(); }
bool TextEditor::canRedo() const { return impl_->w->document()->isRedoAvailable(); }

void TextEditor::setFont(std::string_view family, int point_size) {
  QFont f(qs(family));
  if (point_size > 0) f.setPointSize(point_size);
  impl_->w->setFont(f);
}

std::string TextEditor::fontFamily() const { return us(impl_->w->font().family()); }
int TextEditor::fontPointSize() const { return impl_->w->font().pointSize(); }
void TextEditor::setReadOnly(bool on) { impl_->w->setReadOnly(on); }
bool TextEditor::readOnly() const { return impl_->w->isReadOnly(); }
int TextEditor::revision() const { return impl_->w->document()->revision(); }
bool TextEditor::modified() const { return impl_->w->document()->isModified(); }
void TextEditor::setModified(bool on) { impl_->w->document()->setModified(on); }
void TextEditor::setWordWrap(bool on) {
  impl_->w->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}
void TextEditor::setFocus() { impl_->w->setFocus(); }

}  // namespace velmor::gui
