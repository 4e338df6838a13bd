// The text editor control of editor windows and the command window: a
// plain-text editor whose positions are byte offsets into the UTF-8 text.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QPlainTextEdit;
class QWidget;

namespace velmor::gui {

// How find and replace compare.
struct SearchOptions {
  bool case_sensitive = false;
  bool whole_words = false;
  bool backward = false;
};

// Positions are 0-based byte offsets into text(), which is UTF-8 with "\n"
// line ends. A position past the end counts as the end; a position inside a
// multi-byte character counts as the start of that character. Lines are
// counted from 1.
class TextEditor {
 public:
  // A new editor control, a child of `parent` (may be nullptr).
  explicit TextEditor(QWidget* parent = nullptr);
  ~TextEditor();
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  std::string text() const;
  // Replaces the whole text; the caret goes to 0 and undo history is cleared.
  void setText(std::string_view text);
  std::size_t size() const;  // text().size()

  std::size_t caret() const;
  void setCaret(std::size_t pos);  // clears the selection

  // The selection as [start, end) with start <= end; start == end when
  // nothing is selected (both then equal caret()).
  std::size_t selectionStart() const;
  std::size_t selectionEnd() const;
  std::string selectedText() const;
  // Selects [start, end); the caret ends at `end`.
  void setSelection(std::size_t start, std::size_t end);

  // Inserts at the caret, replacing the selection; the caret ends after the
  // inserted text. One undo step.
  void insert(std::string_view text);
  // Appends at the end of the text and moves the caret there, or with
  // kCaretAtAppended to where the appended text begins. One undo step; its
  // cost is that of the text appended, however long the text is.
  enum AppendCaret { kCaretAtEnd, kCaretAtAppended };
  void append(std::string_view text, AppendCaret caret = kCaretAtEnd);
  void cut();
  void copy() const;
  void paste();  // inserts the clipboard's text
  void deleteSelection();

  // Finds `needle` from the caret (forward: at or after the selection end;
  // backward: before the selection start), without wrapping. On success
  // selects the match and returns its start; otherwise nullopt and nothing
  // changes. An empty needle finds nothing.
  std::optional<std::size_t> find(std::string_view needle, SearchOptions options = {});
  // Replaces the selection when it is a match of `needle`, else the next
  // match that find() gives; then selects the match after it. Returns true
  // when a replacement was made.
  bool replaceNext(std::string_view needle, std::string_view replacement,
                   SearchOptions options = {});
  // Replaces every match in the whole text, as one undo step. Returns the
  // number of replacements.
  int replaceAll(std::string_view needle, std::string_view replacement,
                 SearchOptions options = {});

  // Moves the caret to the start of line `line` (clamped to 1..lineCount()).
  void goToLine(int line);
  int caretLine() const;
  int lineCount() const;

  void undo();
  void redo();
  bool canUndo() const;
  bool canRedo() const;

  void setFont(std::string_view family, int point_size);
  std::string fontFamily() const;
  int fontPointSize() const;
  void setReadOnly(bool on);
  bool readOnly() const;
  // The modified mark: set by every change of the text, by the user or by
  // a call; cleared by setModified(false) (after a save) and by setText.
  bool modified() const;
  // A number that changes with every change of the text (not with moves of
  // the caret): what a caller compares to see that nobody edited meanwhile.
  int revision() const;
  void setModified(bool on);
  void setWordWrap(bool on);
  void setFocus();

  QPlainTextEdit* widget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmor::gui
