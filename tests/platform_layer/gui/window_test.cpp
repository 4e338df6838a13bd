// Windows: default handling of declined events, trapped exceptions,
// timers, the wait cursor, rectangles and the focus.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

// The calls before events run in the order they were made; one taken
// down by an earlier call is not run, and one that puts up many more while
// it runs (their list grows under it) runs on with what it holds. The
// calls put up then run from the next pass on (an event pass may make
// several).
TEST_F(GuiTest, CallsBeforeEventsRunInOrderAsTheyArePutUpAndTakenDown) {
  struct Seen {
    Gui* gui;
    std::vector<std::string> ran;
    std::optional<BeforeEvents> second;
    std::vector<BeforeEvents> more;
  } seen{gui.get(), {}, {}, {}};
  // Holding one pointer, the call is kept inside the list's element.
  BeforeEvents first = gui->beforeEvents([s = &seen] {
    s->ran.push_back("first");
    s->second.reset();
    while (s->more.size() < 8) s->more.push_back(s->gui->beforeEvents([s] { s->ran.push_back("more"); }));
    s->ran.push_back("first, after");
  });
  seen.second.emplace(gui->beforeEvents([s = &seen] { s->ran.push_back("second"); }));
  BeforeEvents third = gui->beforeEvents([s = &seen] { s->ran.push_back("third"); });
  gui->processEvents();
  ASSERT_GE(seen.ran.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(seen.ran.begin(), seen.ran.begin() + 3),
            (std::vector<std::string>{"first", "first, after", "third"}));
  EXPECT_EQ(std::count(seen.ran.begin(), seen.ran.end(), "second"), 0);
  const auto more = std::find(seen.ran.begin(), seen.ran.end(), "more");
  ASSERT_NE(more, seen.ran.end());
  EXPECT_EQ(std::vector<std::string>(more - 3, more + 8),
            (std::vector<std::string>{"first", "first, after", "third", "more", "more", "more", "more", "more", "more",
                                      "more", "more"}));
}

// The focus given before events are let through: nothing moves until
// then, and once it is taken every window stands where setFocus at that
// point would have put it, whatever came between (a later focus, a window
// created, destroyed or maximised).
TEST_F(GuiTest, FocusDueBeforeEventsEndsAsGivenAtOnce) {
  // f<n>: setFocus, d<n>: setFocusBeforeEvents, c: a new child, x<n>:
  // destroy, m<n>: maximise.
  const char* const cases[] = {"d1", "d0 d1", "d1 f0", "d2 f0", "d1 f2", "d2 f1", "d1 d1 f1",
                               "d1 c", "d1 x1", "d1 x0", "d1 m2", "d1 f0 d1 f0"};
  // Three overlapping children, w0 active and on top; then the steps, each
  // d<n> as a due focus or, for the reference, as setFocus.
  const auto run = [&](const std::string& steps, bool due, std::string& active_then) {
    MainWindow& m = makeMain();
    std::vector<WindowId> ids;
    const auto add = [&] {
      const int n = static_cast<int>(ids.size());
      ids.push_back(m.createChild(testing::titled("w" + std::to_string(n), {10 * n, 10 * n, 200 + 10 * n, 150 + 10 * n}),
                                  [](Window&, const Event&) { return false; })
                        .id());
    };
    for (int i = 0; i < 3; ++i) add();
    gui->find(ids[0])->setFocus();
    for (std::size_t i = 0; i < steps.size(); i += 3) {
      const char op = steps[i];
      Window* w = op == 'c' ? nullptr : gui->find(ids[static_cast<std::size_t>(steps[i + 1] - '0')]);
      if (op == 'f' || (op == 'd' && !due)) w->setFocus();
      if (op == 'd' && due) w->setFocusBeforeEvents();
      if (op == 'c') add(), --i;
      if (op == 'x') w->destroy();
      if (op == 'm') w->setState(WindowState::Maximized);
    }
    auto* mdi = qobject_cast<QMdiSubWindow*>(gui->find(ids[0]) ? gui->find(ids[0])->frame()
                                                                : gui->find(ids[1])->frame())->mdiArea();
    const auto seen = [&] {
      std::string s = mdi->activeSubWindow() ? mdi->activeSubWindow()->windowTitle().toStdString() : "-";
      s += " |";
      for (QMdiSubWindow* sub : mdi->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible()) s += " " + sub->windowTitle().toStdString();
      return s;
    };
    active_then = seen().substr(0, 2);
    gui->processEvents();
    const std::string after = seen();
    m.destroy();
    gui->processEvents();
    return after;
  };
  for (const std::string steps : cases) {
    SCOPED_TRACE(steps);
    std::string due_then, now_then;
    const std::string due = run(steps, true, due_then);
    const std::string now = run(steps, false, now_then);
    EXPECT_EQ(due, now);
    // Only due focus: nothing has moved yet. Else it was taken on the way.
    EXPECT_EQ(due_then, steps.find_first_not_of("d0123 ") == std::string::npos ? "w0" : now_then);
  }
}

}  // namespace
}  // namespace velmor::gui
