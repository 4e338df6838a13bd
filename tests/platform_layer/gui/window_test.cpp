// Windows: default handling of declined events, trapped exceptions,
// timers, the wait cursor and rectangles.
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
  desc.title = "Velmor demo";
  MainWindow& m = makeMain(desc);
  MessageWindow& msg = m.createMessageWindow("Messages", 100);
  reply = [](Window&, const Event& e) -> bool {
    if (e.kind == EventKind::Menu) throw std::runtime_error("disk full");
    return false;
  };
  m.send(Event::menu(7));
  EXPECT_EQ(msg.text(), "Error in Velmor demo: Menu 7: disk full\n");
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

}  // namespace
}  // namespace velmor::gui
