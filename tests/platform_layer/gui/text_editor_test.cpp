// The text editor control: byte offsets over UTF-8 text, selection,
// insertion, search and replace, lines, undo.
#include "gui_fixture.h"

#include <QPlainTextEdit>
#include <QScrollBar>

namespace velmor::gui {
namespace {

SearchOptions backward() {
  SearchOptions o;
  o.backward = true;
  return o;
}

SearchOptions caseSensitive() {
  SearchOptions o;
  o.case_sensitive = true;
  return o;
}

// The application comes before the editor member.
struct WithApp {
  WithApp() { testing::app(); }
};

class TextEditorTest : public ::testing::Test, private WithApp {
 protected:
  TextEditor ed;
};

// "Кот ест 🐟.\nThe end": Cyrillic letters take 2 bytes, the fish 4 bytes
// (two UTF-16 units in Qt).
const std::string kText = "Кот ест 🐟.\nThe end";

// A line wider than a 200-pixel window without wrapping, then 200 short
// lines: a text that a small window scrolls over both ways.
std::string wideAndLongText() {
  std::string text(300, 'w');
  for (int i = 0; i < 200; ++i) text += "\nline " + std::to_string(i);
  return text;
}

TEST_F(TextEditorTest, CaretIsAByteOffsetIntoTheUtf8Text) {
  ed.setText(kText);
  EXPECT_EQ(ed.text(), kText);
  EXPECT_EQ(ed.caret(), 0u);
  struct Case {
    std::size_t set, got;
  };
  const std::size_t fish = kText.find("🐟"), dot = kText.find('.');
  for (const Case& c : {Case{6, 6}, Case{5, 4} /* inside "т": its start */, Case{fish, fish},
                        Case{fish + 3, fish} /* inside the fish */, Case{dot, dot}, Case{999, kText.size()}}) {
    ed.setCaret(c.set);
    EXPECT_EQ(ed.caret(), c.got) << "set " << c.set;
  }
  ed.setCaret(dot);
  ed.insert("!");
  EXPECT_EQ(ed.text(), "Кот ест 🐟!.\nThe end");
  EXPECT_EQ(ed.caret(), dot + 1);
}

// A caret set where it already is comes into view as one moved there
// does, the window scrolled back to it, and keeps the column that moves
// up and down go to.
TEST_F(TextEditorTest, ACaretSetWhereItIsComesIntoViewAsAMovedOne) {
  std::string text = "a long first line\nx\nanother long line\n";
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
  QPlainTextEdit& w = *ed.widget();
  w.resize(200, 100);
  w.show();
  ed.setText(text);
  QScrollBar& bar = *w.verticalScrollBar();
  for (std::size_t at : {std::size_t{0}, text.find("line 7")}) {
    ed.setCaret(at);
    bar.setValue(bar.maximum());  // the user scrolls away
    ed.setCaret(at);
    EXPECT_EQ(ed.caret(), at);
    EXPECT_LT(bar.value(), 20) << "caret at " << at;
  }
  // Down from the end of the long line goes to the short line's end and
  // keeps the long line's column, which the caret set there again forgets:
  // the next Down goes to the short line's column.
  ed.setCaret(text.find('\n'));
  w.moveCursor(QTextCursor::Down);
  ASSERT_EQ(ed.caret(), text.find("x\n") + 1);
  ed.setCaret(ed.caret());
  w.moveCursor(QTextCursor::Down);
  EXPECT_EQ(ed.caret(), text.find("another") + 1);
}

// A caret set where it is, in view, twice: whatever has changed since that
// takes it out of view (scrolling, the viewport's size, the font) has it
// brought back into view by the next setting.
TEST(TextEditorSetCaretAgain, BringsTheCaretBackAfterWhatMovedItOutOfView) {
  testing::app();
  const std::string text = wideAndLongText();
  struct Case {
    const char* what;
    std::size_t at;
    void (*since)(TextEditor&);
  };
  const std::size_t end_of_long = 300, line_40 = text.find("line 40");
  const Case cases[] = {
      {"scrolled down", 0,
       [](TextEditor& e) { e.widget()->verticalScrollBar()->setValue(e.widget()->verticalScrollBar()->maximum()); }},
      {"scrolled across", end_of_long, [](TextEditor& e) { e.widget()->horizontalScrollBar()->setValue(0); }},
      {"made shorter", line_40, [](TextEditor& e) { e.widget()->resize(200, 60); }},
      {"a larger font", line_40, [](TextEditor& e) { e.setFont(e.fontFamily(), 30); }},
  };
  for (const Case& c : cases) {
    TextEditor ed;
    QPlainTextEdit& w = *ed.widget();
    w.resize(200, 100);
    w.show();
    ed.setWordWrap(false);
    ed.setText(text);
    ed.setCaret(c.at);
    ed.setCaret(c.at);
    ASSERT_TRUE(w.viewport()->rect().contains(w.cursorRect())) << c.what;
    c.since(ed);
    ASSERT_FALSE(w.viewport()->rect().contains(w.cursorRect())) << c.what;
    ed.setCaret(c.at);
    EXPECT_EQ(ed.caret(), c.at) << c.what;
    EXPECT_TRUE(w.viewport()->rect().contains(w.cursorRect())) << c.what;
  }
}

// The text read after a change, whoever made it and with undo on or off,
// is the document's, never the one read before it.
TEST(TextEditorText, IsReadAgainAfterEveryKindOfChange) {
  testing::app();
  struct Case {
    const char* what;
    void (*before)(TextEditor&);  // may be nullptr
    void (*change)(TextEditor&);
  };
  const Case cases[] = {
      {"insert", nullptr, [](TextEditor& e) { e.insert("x"); }},
      {"typed into the widget", nullptr, [](TextEditor& e) { e.widget()->insertPlainText("typed"); }},
      {"put in by the widget", nullptr, [](TextEditor& e) { e.widget()->setPlainText("other"); }},
      {"undone", [](TextEditor& e) { e.insert("x"); }, [](TextEditor& e) { e.undo(); }},
      {"replaced, same length", nullptr, [](TextEditor& e) { e.replaceAll("o", "0"); }},
      {"appended with undo off", [](TextEditor& e) { e.widget()->setUndoRedoEnabled(false); },
       [](TextEditor& e) { e.append(" more"); }},
  };
  for (const Case& c : cases) {
    TextEditor ed;
    ed.setText("one two");
    if (c.before) c.before(ed);
    const std::string read_before = ed.text();
    c.change(ed);
    EXPECT_EQ(ed.text(), ed.widget()->toPlainText().toStdString()) << c.what;
    EXPECT_NE(ed.text(), read_before) << c.what;
  }
}

TEST_F(TextEditorTest, SelectionAndInsertWorkInBytes) {
  ed.setText(kText);
  const std::size_t at = kText.find("ест");
  ed.setSelection(at + 6, at);  // reversed ends are put in order
  EXPECT_EQ(ed.selectionStart(), at);
  EXPECT_EQ(ed.selectionEnd(), at + 6);
  EXPECT_EQ(ed.selectedText(), "ест");
  ed.insert("спит");  // replaces the selection
  EXPECT_EQ(ed.text(), "Кот спит 🐟.\nThe end");
  EXPECT_EQ(ed.caret(), at + 8);
  ed.setSelection(0, ed.size());
  EXPECT_EQ(ed.selectedText(), "Кот спит 🐟.\nThe end");  // the line end is "\n"
  ed.setCaret(0);
  ed.append("\nЁ");
  EXPECT_EQ(ed.text(), "Кот спит 🐟.\nThe end\nЁ");
  EXPECT_EQ(ed.caret(), ed.size());
  ed.setSelection(0, 6);
  ed.deleteSelection();
  EXPECT_EQ(ed.text(), " спит 🐟.\nThe end\nЁ");
}

TEST_F(TextEditorTest, FindSelectsMatchesForwardAndBackwardWithoutWrapping) {
  ed.setText("Да, да и ДА");
  EXPECT_EQ(ed.find("да"), std::optional<std::size_t>(0));  // case-insensitive by default
  EXPECT_EQ(ed.find("да"), std::optional<std::size_t>(6));
  EXPECT_EQ(ed.find("да"), std::optional<std::size_t>(14));
  EXPECT_EQ(ed.selectedText(), "ДА");
  EXPECT_EQ(ed.find("да"), std::nullopt);  // no wrap: the selection stays
  EXPECT_EQ(ed.selectionStart(), 14u);
  EXPECT_EQ(ed.find("да", backward()), std::optional<std::size_t>(6));
  EXPECT_EQ(ed.find("да", backward()), std::optional<std::size_t>(0));
  EXPECT_EQ(ed.find("да", backward()), std::nullopt);
  ed.setCaret(0);
  EXPECT_EQ(ed.find("да", caseSensitive()), std::optional<std::size_t>(6));
  EXPECT_EQ(ed.find(""), std::nullopt);
}

TEST_F(TextEditorTest, ReplaceNextAndReplaceAll) {
  ed.setText("cat, cat and cat");
  EXPECT_TRUE(ed.replaceNext("cat", "dog"));  // no selection: finds, replaces, selects the next
  EXPECT_EQ(ed.text(), "dog, cat and cat");
  EXPECT_EQ(ed.selectionStart(), 5u);
  EXPECT_TRUE(ed.replaceNext("cat", "кот"));
  EXPECT_EQ(ed.text(), "dog, кот and cat");
  EXPECT_EQ(ed.selectedText(), "cat");
  ed.setText("aa aa aa");
  // The replacement holds the needle: it must not be replaced again.
  EXPECT_EQ(ed.replaceAll("aa", "aaa"), 3);
  EXPECT_EQ(ed.text(), "aaa aaa aaa");
  ed.undo();  // all replacements are one step
  EXPECT_EQ(ed.text(), "aa aa aa");
  ed.redo();
  EXPECT_EQ(ed.text(), "aaa aaa aaa");
  EXPECT_EQ(ed.replaceAll("zz", "y"), 0);
  EXPECT_FALSE(ed.replaceNext("zz", "y"));
}

// The text set again over the same text leaves the editor as a new text
// put in does: the caret at 0 with no selection, no history, no modified
// mark, the view at the top, whatever the user did to it since.
TEST(TextEditorSetAgain, LeavesTheEditorAsANewTextDoes) {
  testing::app();
  const std::string text = wideAndLongText();
  struct Case {
    const char* what;
    bool wrap;
    void (*since)(TextEditor&);
  };
  const Case cases[] = {
      {"scrolled to the end, a selection", false,
       [](TextEditor& e) {
         e.setSelection(5, e.size());
         e.widget()->verticalScrollBar()->setValue(e.widget()->verticalScrollBar()->maximum());
       }},
      {"caret at the end of the long line", false, [](TextEditor& e) { e.setCaret(300); }},
      {"an edit undone", true,
       [](TextEditor& e) {
         e.setCaret(e.size());
         e.insert("x");
         e.undo();
       }},
      {"marked modified", true, [](TextEditor& e) { e.setModified(true); }},
  };
  for (const Case& c : cases) {
    // `ed` gets the text again through setText; `fresh` the same text put
    // in anew by the widget, as a different text would be.
    TextEditor ed, fresh;
    for (TextEditor* e : {&ed, &fresh}) {
      e->widget()->resize(200, 100);
      e->widget()->show();
      e->setWordWrap(c.wrap);
      e->setText(text);
      c.since(*e);
    }
    ed.setText(text);
    fresh.widget()->setPlainText(QString::fromStdString(text));
    fresh.setCaret(0);
    EXPECT_EQ(ed.text(), text) << c.what;
    EXPECT_EQ(ed.caret(), 0u) << c.what;
    EXPECT_EQ(ed.selectionEnd(), 0u) << c.what;
    EXPECT_FALSE(ed.canUndo() || ed.canRedo() || ed.modified()) << c.what;
    EXPECT_EQ(ed.widget()->verticalScrollBar()->value(), fresh.widget()->verticalScrollBar()->value()) << c.what;
    EXPECT_EQ(ed.widget()->horizontalScrollBar()->value(), fresh.widget()->horizontalScrollBar()->value())
        << c.what;
  }
}

TEST_F(TextEditorTest, LinesUndoAndFont) {
  ed.setText("один\nдва\nтри");
  EXPECT_FALSE(ed.canUndo());  // setText starts a fresh history
  EXPECT_EQ(ed.lineCount(), 3);
  ed.goToLine(2);
  EXPECT_EQ(ed.caret(), std::string("один\n").size());
  EXPECT_EQ(ed.caretLine(), 2);
  ed.goToLine(99);
  EXPECT_EQ(ed.caretLine(), 3);
  ed.goToLine(0);
  EXPECT_EQ(ed.caret(), 0u);
  ed.insert("ноль ");
  EXPECT_TRUE(ed.canUndo());
  ed.undo();
  EXPECT_EQ(ed.text(), "один\nдва\nтри");
  EXPECT_TRUE(ed.canRedo());
  ed.setFont("Courier", 13);
  EXPECT_EQ(ed.fontPointSize(), 13);
  EXPECT_EQ(ed.fontFamily(), "Courier");
}

TEST_F(TextEditorTest, CopyAndPasteGoThroughTheClipboard) {
  ed.setText("Привет, мир");
  ed.setSelection(0, 12);
  ed.copy();
  EXPECT_EQ(clipboardText(), "Привет");
  ed.setCaret(ed.size());
  ed.paste();
  EXPECT_EQ(ed.text(), "Привет, мирПривет");
  setClipboardText("!");
  ed.paste();
  EXPECT_EQ(ed.text(), "Привет, мирПривет!");
}

}  // namespace
}  // namespace velmor::gui
