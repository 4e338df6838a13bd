// Dialogs and their controls, dialog units, and the keys of an editor
// window.
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "gui_fixture.h"

namespace velmor::gui {
namespace {

using testing::GuiTest;

// Drives dialogs and an editor window by clicks, key events and sent events, then checks what the
// handlers were told and what the controls hold afterwards. commandBar() builds a new spec for
// each dialog that needs a full set of controls, and the tests reach those controls by id. A
// handler's return value steers what follows: true claims the event, false leaves it to the
// default action. A modal run blocks its caller, so its button presses are queued from the Create
// event.
DialogSpec commandBar() {
  DialogSpec d;
  d.title = "Command";
  d.rect = {0, 0, 300, 160};
  using testing::control;
  d.controls = {
      control(ControlKind::PushButton, 1, "GO", {2, 2, 60, 26}, kControlDefault),
      control(ControlKind::PushButton, 2, "Exit", {64, 2, 120, 26}),
      control(ControlKind::PushButton, 3, "Help", {124, 2, 180, 26}),
      control(ControlKind::EditLine, 10, "start", {2, 30, 200, 52}),
      control(ControlKind::CheckBox, 11, "Indexing", {2, 54, 120, 74}),
      control(ControlKind::RadioButton, 12, "Unpacked", {2, 76, 100, 96}, kControlChecked),
      control(ControlKind::RadioButton, 13, "Packed", {102, 76, 200, 96}),
      control(ControlKind::ListBox, 14, "", {2, 98, 100, 158}),
      control(ControlKind::ComboBox, 15, "", {102, 98, 200, 120}),
      control(ControlKind::ScrollBar, 16, "", {280, 0, 296, 150}),
  };
  // These indexes are places in the list above, not ids: 7 is the list box with id 14, 8 the combo
  // box 15 and 9 the scroll bar 16. Inserting a control earlier in the list shifts them all.
  d.controls[7].items = {"a", "b", "c"};
  d.controls[8].items = {"x", "y"};
  d.controls[9].value = 5;
  d.controls[9].maximum = 10;
  return d;
}

TEST_F(GuiTest, DialogControlsAreReadAndSetById) {
  MainWindow& m = makeMain();
  std::vector<std::pair<int, Notify>> notes;
  Window& d = m.createDialog(commandBar(), [&](Window& w, const Event& e) {
    if (e.kind == EventKind::Create) {
      EXPECT_NE(w.control(16), nullptr);  // controls exist at Create
    }
    // Only control events are noted, as pairs of id and notification, so the final comparison also
    // proves that nothing extra was sent.
    if (e.kind == EventKind::Control) notes.emplace_back(e.id, e.notify);
    return false;
  });
  EXPECT_EQ(d.kind(), WindowKind::ModelessDialog);
  EXPECT_EQ(d.control(99), nullptr);
  EXPECT_EQ(d.control(10)->text(), "start");
  d.control(10)->setText("Ивановъ");
  EXPECT_EQ(d.control(10)->text(), "Ивановъ");
  d.control(11)->click();
  EXPECT_TRUE(d.control(11)->checked());
  // Radio 12 starts checked through kControlChecked in the spec; nothing has clicked it yet.
  EXPECT_TRUE(d.control(12)->checked());
  d.control(13)->click();  // radios of one group exclude each other
  EXPECT_FALSE(d.control(12)->checked());
  EXPECT_EQ(d.control(14)->selected(), -1);
  d.control(14)->setSelected(2);
  EXPECT_EQ(d.control(14)->selected(), 2);
  // The list has three items, so valid indexes are 0 to 2. An index outside them clears the
  // selection rather than keeping the earlier 2.
  d.control(14)->setSelected(7);
  EXPECT_EQ(d.control(14)->selected(), -1);
  d.control(15)->setItems({"p", "q", "r"});
  EXPECT_EQ(d.control(15)->items(), (std::vector<std::string>{"p", "q", "r"}));
  d.control(15)->setSelected(1);
  // The text of a combo box follows its selection: index 1 of p, q, r is "q".
  EXPECT_EQ(d.control(15)->text(), "q");
  EXPECT_EQ(d.control(16)->value(), 5);
  d.control(16)->setValue(50);  // clamped to the range
  EXPECT_EQ(d.control(16)->value(), 10);
  EXPECT_FALSE(d.control(10)->checked());  // not a check box: the empty value
  // The setters sent nothing; the clicks and typing did.
  d.control(10)->setFocus();
  QTest::keyClicks(d.control(10)->widget(), "x");
  // Radio 12 lost its mark when 13 was clicked, yet only 13 reports.
  const std::vector<std::pair<int, Notify>> want{
      {11, Notify::Activated}, {13, Notify::Activated}, {10, Notify::Changed}};
  EXPECT_EQ(notes, want);
}

TEST_F(GuiTest, ModelessDialogClosesOnDeclinedButtonOneOrTwoOnly) {
  MainWindow& m = makeMain();
  struct Case {
    int button;
    bool handled;
    bool closes;
  };
  // The cases read as button, handled, closes. Buttons 1 and 2 close the dialog when the handler
  // declines them, button 3 does not, and button 1 stays open once the handler claims it.
  for (const Case& c : {Case{1, false, true}, Case{2, false, true}, Case{3, false, false}, Case{1, true, false}}) {
    Window& d = m.createDialog(commandBar(), [&](Window&, const Event& e) {
      return e.kind == EventKind::Control && c.handled;
    });
    // The id is copied before the click, because the click may destroy the window and leave d
    // dangling. From here on the dialog is looked up by id.
    const WindowId id = d.id();
    d.control(c.button)->click();
    EXPECT_EQ(gui->find(id) == nullptr, c.closes) << "button " << c.button << " handled " << c.handled;
    // A dialog that stayed open goes before the next round, since its handler refers to this
    // round's c.
    if (Window* w = gui->find(id)) w->destroy();
  }
  // A press sent as an event takes the same way (the simplified start).
  bool pressed = false;
  Window& d = m.createDialog(commandBar(), [&](Window&, const Event& e) {
    // The handler sees other events too, so the flag is accumulated and a later event cannot reset
    // it.
    pressed |= e.kind == EventKind::Control && e.id == 1;
    return true;
  });
  gui->processEvents();
  EXPECT_TRUE(d.send(Event::control(1, Notify::Activated)));
  EXPECT_TRUE(pressed);
}

TEST_F(GuiTest, ModalDialogReturnsTheEndingCode) {
  makeMain();
  DialogSpec about;
  about.title = "About";
  about.controls = {testing::control(ControlKind::PushButton, 1, "OK", {}, kControlDefault),
                    testing::control(ControlKind::PushButton, 3, "Help")};
  // Each case presses some buttons once the dialog runs.
  auto run = [&](std::function<void(Window&)> act, Handler handler) {
    // runModal returns only when the dialog ends. The zero timer set at Create fires once the
    // event loop runs, so act meets a finished dialog. Both functions are captured by value.
    return gui->runModal(about, [&, act, handler](Window& w, const Event& e) {
      if (e.kind == EventKind::Create) QTimer::singleShot(0, [&w, act] { act(w); });
      // Calling an empty std::function throws, so a case without a handler declines everything.
      return handler ? handler(w, e) : false;
    });
  };
  EXPECT_EQ(run([](Window& w) { w.control(1)->click(); }, {}), 1);
  // Closing the window gives 2 although this dialog has no control 2; Escape gives the same below.
  EXPECT_EQ(run([](Window& w) { w.close(); }, {}), 2);
  // Help is declined and does nothing; OK then ends the run.
  EXPECT_EQ(run(
                [](Window& w) {
                  w.control(3)->click();
                  EXPECT_FALSE(w.destroyed());
                  w.control(1)->click();
                },
                {}),
            1);
  EXPECT_EQ(run([](Window& w) { w.control(3)->click(); },
                [](Window& w, const Event& e) {
                  // endModal sets the result itself, so runModal returns 42 and not the button's
                  // id 3.
                  if (e.kind == EventKind::Control && e.id == 3) w.endModal(42);
                  return e.kind == EventKind::Control;
                }),
            42);
  EXPECT_EQ(run([](Window& w) { QTest::keyClick(w.frame(), Qt::Key_Escape); }, {}), 2);
}

TEST_F(GuiTest, DialogUnitsScaleWithTheFont) {
  const Rect r = fromDialogUnits(24, 76, 36, 16);
  EXPECT_GT(r.left, 0);
  EXPECT_GT(r.width(), 0);
  // Only the third argument differs, 8 against 16, so the width should double. Rounding to whole
  // pixels allows a difference of 1: at 1.675 pixels a unit, 13.4 becomes 13 and 26.8 becomes 27,
  // and 2 * 13 is 26.
  EXPECT_NEAR(fromDialogUnits(0, 0, 8, 16).width() * 2, fromDialogUnits(0, 0, 16, 16).width(), 1);
}

TEST_F(GuiTest, KeysReachTheEditorWindowsHandlerBeforeTheEditor) {
  MainWindow& m = makeMain();
  ChildSpec cs = testing::titled("Command");
  cs.content = ChildContent::Editor;
  std::vector<std::string> seen;
  Window& w = m.createChild(cs, [&](Window&, const Event& e) {
    if (e.kind == EventKind::Key && e.key == Qt::Key_F5) {
      seen.push_back("F5");
      return true;
    }
    if (e.kind == EventKind::Char) {
      seen.push_back(e.text);
      return e.text == "#";  // swallowed: the editor never sees it
    }
    return false;
  });
  QWidget* ed = w.editor()->widget();
  QTest::keyClick(ed, Qt::Key_F5);
  for (const char* ch : {"a", "ж", "#"}) {  // typed characters, as the keyboard gives them
    // The key code is 0, so the character travels only in the event's text, which works for "ж" as
    // well as for "a".
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(ch));
    QApplication::sendEvent(ed, &press);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"F5", "a", "ж", "#"}));
  // The handler saw all three characters but claimed "#", so only the other two reached the
  // editor.
  EXPECT_EQ(w.editor()->text(), "aж");
}

}  // namespace
}  // namespace velmor::gui
