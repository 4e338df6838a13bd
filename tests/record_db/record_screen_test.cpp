// The record screen offscreen: a dialog with the Type field and the mark
// box, and the record's windows as plain child windows (an editor for the
// description and the object text, an empty window for a chart).
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/main_window.h"
#include "platform_layer/gui/text_editor.h"
#include "record_db/fixture.h"
#include "record_db/record_screen.h"

namespace velmor::record_db::testing {
namespace {

// The record's windows over child windows of one main window; each
// show_object makes the window anew and notes its kind.
struct ChildWindows final : RecordWindows {
  ChildWindows(gui::Gui& gui, gui::MainWindow& win, CurrentRecord& rec) : gui(gui), win(win), rec(rec) {}

  gui::Window* description() override { return desc ? gui.find(desc) : nullptr; }
  gui::Window* object_window() override { return obj ? gui.find(obj) : nullptr; }
  void show_description(const std::string& text) override {
    if (!description()) desc = child("Description", true).id();
    description()->editor()->setText(text);
  }
  void show_object(std::string_view kind) override {
    if (gui::Window* w = object_window()) w->destroy();
    const bool chart = kind == "graphics";
    gui::Window& w = child(chart ? "Graphics" : "Text", !chart);
    if (!chart) w.editor()->setText(rec.get_txt(false));
    obj = w.id();
    kinds.emplace_back(kind);
  }
  gui::Window& child(const char* title, bool editor) {
    gui::ChildSpec layout;
    layout.title = title;
    layout.content = editor ? gui::ChildContent::Editor : gui::ChildContent::Empty;
    return win.createChild(layout, [](gui::Window&, const gui::Event&) { return false; });
  }

  gui::Gui& gui;
  gui::MainWindow& win;
  CurrentRecord& rec;
  gui::WindowId desc = 0, obj = 0;
  std::vector<std::string> kinds;
};

class RecordScreenTest : public WindowTest {
 protected:
  void SetUp() override {
    gui::DialogSpec layout;
    layout.title = "Browse";
    for (auto [kind, id] : {std::pair{gui::ControlKind::EditLine, kRecordTypeField}, {gui::ControlKind::CheckBox, kRecordMarkBox}}) {
      gui::ControlSpec c;
      c.kind = kind;
      c.id = id;
      layout.controls.push_back(c);
    }
    dlg_ = &win_->createDialog(layout, [](gui::Window&, const gui::Event&) { return false; });
    windows_.emplace(*gui_, *win_, store().current);
    cfg.add(st::inftype_objtype{"chart", "Graphics"});
  }
  void TearDown() override {
    windows_.reset();
    gui_.reset();
  }

  RecordScreen screen() { return RecordScreen(store(), *windows_); }
  ChildWindows& windows() { return *windows_; }
  gui::Control& type_field() { return *dlg_->control(kRecordTypeField); }
  gui::Control& mark_box() { return *dlg_->control(kRecordMarkBox); }
  std::string description_text() { return windows().description()->editor()->text(); }
  void set_record(const std::string& type, const std::string& mark, std::vector<Field> values, const std::string& obj) {
    CurrentRecord& r = store().current;
    r.clear();
    r.type = type;
    r.mark = mark;
    r.values = std::move(values);
    r.obj = obj;
  }

  gui::Window* dlg_ = nullptr;

 private:
  std::optional<ChildWindows> windows_;
};

TEST_F(RecordScreenTest, UpdateScreenShowsTheRecordInTheDialogAndItsWindows) {
  windows().show_description("");
  set_record("Book", "1", {{"title", "C# at 2:00"}, {"note", ""}}, "old text");
  ASSERT_TRUE(screen().update_screen(*dlg_));
  EXPECT_EQ(type_field().text(), "Book");
  EXPECT_TRUE(mark_box().checked());
  EXPECT_EQ(description_text(), "#title: C\\# at 2:00\n#note: \n");
  EXPECT_EQ(windows().kinds, std::vector<std::string>{"book"});
  EXPECT_EQ(windows().object_window()->editor()->text(), "old text\n");
  // The fields shown stay in the record: hiding the windows loses nothing.
  EXPECT_EQ(store().current.values.size(), 2u);

  // A type mapped to graphics gets the chart window in place of the editor.
  set_record("chart", "0", {}, "1 2 3");
  ASSERT_TRUE(screen().update_screen(*dlg_));
  EXPECT_FALSE(mark_box().checked());
  EXPECT_EQ(windows().kinds.back(), "graphics");
  EXPECT_EQ(windows().object_window()->editor(), nullptr);
  EXPECT_EQ(description_text(), "");
}

TEST_F(RecordScreenTest, UpdateScreenStopsWhereTheRecordOrTheEditorFails) {
  struct Case {
    bool has_type;
    const char* mark;
    bool editor_open;
    const char* type_shown;  // the Type field afterwards ("before" untouched)
    bool box_checked;
  };
  const Case cases[] = {
      {false, "1", true, "before", true},  // no type: nothing is shown
      {true, "yes", true, "Book", true},   // a mark that is not a number: the type only
      {true, "0", false, "Book", false},   // no editor: type and mark, no windows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mark) + (c.editor_open ? " editor" : " no editor"));
    if (windows().description()) windows().description()->destroy();
    if (c.editor_open) windows().show_description("kept");
    windows().kinds.clear();
    type_field().setText("before");
    mark_box().setChecked(true);
    set_record("Book", c.mark, {{"a", "1"}}, "");
    if (!c.has_type) store().current.type.reset();
    EXPECT_FALSE(screen().update_screen(*dlg_));
    EXPECT_EQ(type_field().text(), c.type_shown);
    EXPECT_EQ(mark_box().checked(), c.box_checked);
    EXPECT_TRUE(windows().kinds.empty());
    if (c.editor_open) {
      EXPECT_EQ(description_text(), "kept");
    }
  }
}

TEST_F(RecordScreenTest, ReadScreenTakesTheDialogAndTheOpenWindowsBack) {
  windows().show_description("#title: C\\# at 2:00\n#Authors:  Smith; Jones \n");
  set_record("Book", "1", {{"old", "x"}}, "old text");
  windows().show_object("book");
  windows().object_window()->editor()->setText("typed text");
  type_field().setText("Paper");
  mark_box().setChecked(false);

  screen().read_screen(*dlg_, ReadMode::current);
  const CurrentRecord& r = store().current;
  EXPECT_EQ(r.prevtype, "Book");
  EXPECT_EQ(r.type, "Paper");
  EXPECT_EQ(r.mark, "0");
  EXPECT_EQ(r.obj, "typed text");
  EXPECT_EQ(r.values, (std::vector<Field>{{"title", "C# at 2:00"}, {"Authors", "Smith; Jones"}}));

  // With both windows closed (the Text button hides them) the fields and
  // the object stay as they were; the box checked reads as mark "1".
  windows().description()->destroy();
  windows().object_window()->destroy();
  mark_box().setChecked(true);
  screen().read_screen(*dlg_, ReadMode::with_prev);
  EXPECT_EQ(r.mark, "1");
  EXPECT_EQ(r.obj, "typed text");
  EXPECT_EQ(r.values.size(), 2u);
}

TEST_F(RecordScreenTest, ReadObjChoosesTheKindByModeAndPreviousType) {
  // "chart" is a graphics type; "text" and "book" are text types.
  struct Case {
    ReadMode mode;
    const char* type;
    const char* prevtype;
    const char* window;  // the kind of the window open
    bool read;           // the window's text became the object
  };
  const Case cases[] = {
      {ReadMode::current, "book", "chart", "book", true},
      {ReadMode::current, "chart", "book", "graphics", false},
      {ReadMode::with_prev, "chart", "text", "text", true},      // still the text window of "text"
      {ReadMode::with_prev, "chart", "book", "graphics", false},
      {ReadMode::with_prev, "book", "chart", "graphics", false},  // the chart shown has no text
      {ReadMode::with_prev, "book", "paper", "paper", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " after " + c.prevtype);
    set_record(c.type, "0", {}, "stored");
    store().current.prevtype = c.prevtype;
    windows().show_object(c.window);
    if (gui::TextEditor* ed = windows().object_window()->editor()) ed->setText("typed");
    screen().read_obj(c.mode);
    EXPECT_EQ(store().current.obj, c.read ? "typed" : "stored");
  }
}

TEST_F(RecordScreenTest, WindowUpdatesNeedTheirWindowOpen) {
  set_record("Book", "0", {{"a", "1"}}, "text");
  EXPECT_FALSE(screen().update_txt());
  EXPECT_FALSE(screen().update_obj());
  EXPECT_FALSE(screen().clear_obj());
  EXPECT_FALSE(store().current.obj.has_value());  // removed all the same
  EXPECT_TRUE(windows().kinds.empty());

  windows().show_description("");
  windows().show_object("text");
  ASSERT_TRUE(screen().update_txt());
  EXPECT_EQ(description_text(), "#a: 1\n");
  store().current.obj = "text";
  ASSERT_TRUE(screen().clear_obj());
  EXPECT_EQ(windows().object_window()->editor()->text(), "");

  // read_descr appends the editor's fields to those the record holds.
  screen().read_descr();
  EXPECT_EQ(store().current.values, (std::vector<Field>{{"a", "1"}, {"a", "1"}}));
}

}  // namespace
}  // namespace velmor::record_db::testing
