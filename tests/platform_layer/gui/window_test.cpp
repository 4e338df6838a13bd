// Windows: default handling of declined events, trapped exceptions,
// timers, the wait cursor, rectangles, dialogs and their controls.
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "gui_fixture.h"

namespace velmor::gui {
namespace {

using testing::GuiTest;

TEST_F(GuiTest, CloseIsRefusedOnlyWhenTheHandlerHandlesIt) {
  MainWindow& m = makeMain();
  bool refuse = true;
  int destroys = 0;
  Window& child = m.createChild(testing::titled("Command"), [&](Window&, const Event& e) {
    if (e.kind == EventKind::Destroy) ++destroys;
    return e.kind == EventKind::Close && refuse;
  });
  const WindowId id = child.id();
  EXPECT_FALSE(child.close());
  EXPECT_EQ(gui->find(id), &child);
  refuse = false;  // the handler fails: the default closes the window
  EXPECT_TRUE(child.close());
  EXPECT_EQ(gui->find(id), nullptr);
  EXPECT_EQ(destroys, 1);
  child.destroy();  // a second destroy does nothing
  EXPECT_EQ(destroys, 1);
}

TEST_F(GuiTest, AnExceptionInAHandlerIsReportedAndCountsAsHandled) {
  MainWindow& m = makeMain();
  Window& child = m.createChild(testing::titled("Answer"), [](Window&, const Event& e) -> bool {
    if (e.kind == EventKind::Menu || e.kind == EventKind::Close) throw std::runtime_error("no such file");
    if (e.kind == EventKind::Timer) throw 42;
    return false;
  });
  EXPECT_TRUE(child.send(Event::menu(10075)));
  EXPECT_FALSE(child.close());  // a failed Close handler does not close
  child.startTimer(3, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() >= 3; }, 2000));
  child.stopTimer(3);
  EXPECT_EQ(errors[0], "Answer: Menu 10075 | no such file");
  EXPECT_EQ(errors[1], "Answer: Close | no such file");
  EXPECT_EQ(errors[2], "Answer: Timer 3 | unknown exception");
}

TEST_F(GuiTest, DefaultReporterWritesToTheMessageWindow) {
  gui->setErrorReporter({});
  MainWindowSpec desc;
  desc.title = "WinPexa demo";
  MainWindow& m = makeMain(desc);
  MessageWindow& msg = m.createMessageWindow("Messages", 100);
  reply = [](Window&, const Event& e) -> bool {
    if (e.kind == EventKind::Menu) throw std::runtime_error("disk full");
    return false;
  };
  m.send(Event::menu(7));
  EXPECT_EQ(msg.text(), "Error in WinPexa demo: Menu 7: disk full\n");
}

TEST_F(GuiTest, TimersFireIntoTheHandlerUntilStopped) {
  MainWindow& m = makeMain();
  std::vector<int> ticks;
  Window& child = m.createChild(testing::titled("Command bar"), [&](Window&, const Event& e) {
    if (e.kind == EventKind::Timer) ticks.push_back(e.id);
    return e.kind == EventKind::Timer;
  });
  child.startTimer(5, 5);
  EXPECT_TRUE(child.timerActive(5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 2; }, 2000));
  child.stopTimer(5);
  EXPECT_FALSE(child.timerActive(5));
  const std::size_t seen = ticks.size();
  QTest::qWait(30);
  EXPECT_EQ(ticks.size(), seen);
  EXPECT_EQ(ticks, std::vector<int>(seen, 5));
  // Destroying the window stops its timers.
  child.startTimer(6, 1);
  child.destroy();
  QTest::qWait(20);
  EXPECT_EQ(ticks.size(), seen);
}

TEST_F(GuiTest, WaitCursorGivesThePreviousCursorBackOnEveryExit) {
  MainWindow& m = makeMain();
  m.setCursor(CursorShape::IBeam);
  {
    WaitCursor outer(m);
    EXPECT_EQ(m.cursor(), CursorShape::Wait);
    {
      WaitCursor inner(m);  // remembers the wait cursor
    }
    EXPECT_EQ(m.cursor(), CursorShape::Wait);
  }
  EXPECT_EQ(m.cursor(), CursorShape::IBeam);
  try {
    WaitCursor guard(m);
    throw std::runtime_error("import failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(m.cursor(), CursorShape::IBeam);
  Window& child = m.createChild(testing::titled("Import"), {});
  {
    WaitCursor guard(child);
    child.destroy();  // nothing left to restore; no crash
  }
}

TEST_F(GuiTest, ChildRectanglesMoveAndStates) {
  MainWindow& m = makeMain();
  std::vector<Event> sizes;
  Window& child = m.createChild(testing::titled("Editor", {10, 20, 310, 220}), [&](Window&, const Event& e) {
    if (e.kind == EventKind::Size) sizes.push_back(e);
    return false;
  });
  EXPECT_EQ(child.outerRect(), (Rect{10, 20, 310, 220}));
  const Rect c = child.clientRect();
  EXPECT_EQ(child.clientFromOuter(child.outerRect()), c);
  EXPECT_TRUE(c.left >= 10 && c.top > 20 && c.right <= 310 && c.bottom <= 220);
  child.move({50, 60, 250, 200});
  EXPECT_EQ(child.clientRect(), (Rect{50, 60, 250, 200}));
  ASSERT_FALSE(sizes.empty());  // the handler heard of the new client size
  EXPECT_EQ(sizes.back().width, 200);
  EXPECT_EQ(sizes.back().height, 140);
  child.setState(WindowState::Maximized);
  EXPECT_EQ(child.state(), WindowState::Maximized);
  child.move({50, 60, 250, 200});  // restores first
  EXPECT_EQ(child.state(), WindowState::Restored);
  EXPECT_EQ(child.clientRect(), (Rect{50, 60, 250, 200}));
}

TEST_F(GuiTest, MainWindowMovesByItsClientRectangle) {
  MainWindow& m = makeMain();
  m.setState(WindowState::Maximized);
  QTest::qWait(10);
  EXPECT_EQ(m.state(), WindowState::Maximized);
  const Rect full = m.clientRect();
  EXPECT_GT(full.width(), 0);
  m.setState(WindowState::Restored);
  const Rect want{40, 50, 640, 450};
  m.move(m.clientFromOuter(want));
  QTest::qWait(10);
  EXPECT_EQ(m.outerRect(), want);
}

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
  EXPECT_TRUE(d.control(12)->checked());
  d.control(13)->click();  // radios of one group exclude each other
  EXPECT_FALSE(d.control(12)->checked());
  EXPECT_EQ(d.control(14)->selected(), -1);
  d.control(14)->setSelected(2);
  EXPECT_EQ(d.control(14)->selected(), 2);
  d.control(14)->setSelected(7);
  EXPECT_EQ(d.control(14)->selected(), -1);
  d.control(15)->setItems({"p", "q", "r"});
  EXPECT_EQ(d.control(15)->items(), (std::vector<std::string>{"p", "q", "r"}));
  d.control(15)->setSelected(1);
  EXPECT_EQ(d.control(15)->text(), "q");
  EXPECT_EQ(d.control(16)->value(), 5);
  d.control(16)->setValue(50);  // clamped to the range
  EXPECT_EQ(d.control(16)->value(), 10);
  EXPECT_FALSE(d.control(10)->checked());  // not a check box: the empty value
  // The setters sent nothing; the clicks and typing did.
  d.control(10)->setFocus();
  QTest::keyClicks(d.control(10)->widget(), "x");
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
  for (const Case& c : {Case{1, false, true}, Case{2, false, true}, Case{3, false, false}, Case{1, true, false}}) {
    Window& d = m.createDialog(commandBar(), [&](Window&, const Event& e) {
      return e.kind == EventKind::Control && c.handled;
    });
    const WindowId id = d.id();
    d.control(c.button)->click();
    EXPECT_EQ(gui->find(id) == nullptr, c.closes) << "button " << c.button << " handled " << c.handled;
    if (Window* w = gui->find(id)) w->destroy();
  }
  // A press sent as an event takes the same way (the simplified start).
  bool pressed = false;
  Window& d = m.createDialog(commandBar(), [&](Window&, const Event& e) {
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
    return gui->runModal(about, [&, act, handler](Window& w, const Event& e) {
      if (e.kind == EventKind::Create) QTimer::singleShot(0, [&w, act] { act(w); });
      return handler ? handler(w, e) : false;
    });
  };
  EXPECT_EQ(run([](Window& w) { w.control(1)->click(); }, {}), 1);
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
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(ch));
    QApplication::sendEvent(ed, &press);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"F5", "a", "ж", "#"}));
  EXPECT_EQ(w.editor()->text(), "aж");
}

}  // namespace
}  // namespace velmor::gui
