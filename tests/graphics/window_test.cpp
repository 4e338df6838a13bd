// The graphics window in the running program: where it opens and what it
// records, the chart and the drawing on its backing image (probe pixels),
// the window gone, and the rolling chart that re-creates it value by value.
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/graphics.h"
#include "platform_layer/gui/gui.h"
#include "program_state/chart.h"
#include "program_state/program_state.h"
#include "program_state/window_rects.h"
#include "record_db/record_db.h"
#include "support/dialogue_harness.h"

namespace velmor {
namespace {

using testing::DialogueSession;

inline constexpr gui::Colour kRed = 0x0000FF;
inline constexpr gui::Colour kBlue = 0xFF0000;

struct Window : ::testing::Test {
  graphics::Graphics& g() { return s.program().graphics; }
  state::MainFacts& main_facts() { return s.program().state.main_facts; }
  gui::Window* object_window() {
    const auto f = main_facts().first<state::obj_flag>();
    return f ? s.gui().find(f->win) : nullptr;
  }
  gui::ImageCanvas* image(gui::Window& w) { return dynamic_cast<gui::ImageCanvas*>(g().canvases().find(w.id())); }
  // The colour the window shows at (x, y) of its client area: what its
  // widget paints, not the backing image itself.
  gui::Colour shown(gui::Window& w, int x, int y) {
    const QImage img = w.client()->grab().toImage();
    const QRgb c = img.pixel(x, y);
    return static_cast<gui::Colour>(qRed(c)) | static_cast<gui::Colour>(qGreen(c)) << 8 |
           static_cast<gui::Colour>(qBlue(c)) << 16;
  }
  DialogueSession s;
};

TEST_F(Window, TheWindowIsTheRecordedDrawingWindowAndShowsItsChartAndDrawing) {
  state::put_graph(s.program().state.chart_state, "10\n20\n14\n");
  gui::MainWindow& main = *s.program().main_window();
  const gui::Rect place = g().calc_graph_rect(main);
  gui::Window& w = g().win_graph_Create(main);
  EXPECT_EQ(w.title(), "Graphics");
  EXPECT_EQ(object_window(), &w);
  EXPECT_EQ(w.outerRect(), place);
  // The Command bar maximised the main window: the frame is remembered as
  // the graphics window's commrect.
  const auto remembered = state::get_rect(s.program().state.screen_settings, "graphics", state::RectKind::Command);
  ASSERT_TRUE(remembered);
  EXPECT_EQ(state::from_rct(remembered->r), place);

  gui::ImageCanvas* canvas = image(w);
  ASSERT_NE(canvas, nullptr);
  const gui::Size size = canvas->size();
  ASSERT_GT(size.width, 0);
  // The chart's first point (0, 10) on its own scale, drawn red.
  const int x = static_cast<int>(std::lround(0.6 / (3.9 / size.width)));
  const int y = static_cast<int>(std::lround(size.height - 12.0 / (24.0 / size.height)));
  EXPECT_EQ(canvas->pixel(x, y), kRed);
  EXPECT_EQ(shown(w, x, y), kRed);

  s.run("#draw(\"set_dot\", \"blue\", 2). #draw(\"dot\", 50, 50).");
  const auto sc = g().drawing.first<graphics::dr_scale>();
  ASSERT_TRUE(sc);
  const int cx = static_cast<int>(std::lround(50 * sc->kx)), cy = static_cast<int>(std::lround(sc->height - 50 * sc->ky));
  EXPECT_EQ(canvas->pixel(cx, cy), kBlue);
  // The widget paints the backing image: a part uncovered shows it again.
  EXPECT_EQ(shown(w, cx, cy), kBlue);
  EXPECT_EQ(shown(w, 1, 1), gui::kWhite);
  canvas->savePng((s.folder / "drawing.png").string());

  // The window gone, its id names no drawing window: drawing fails.
  w.destroy();
  s.gui().processEvents();
  EXPECT_FALSE(main_facts().contains<state::obj_flag>());
  s.run("#draw(\"set_string\", \"\", \"red\").");
  EXPECT_EQ(s.run_messages(), "\nNow I can't execute this action.\nSet cursor in front of the sentence.");
}

// The close box closes the window alone, as destroy_obj does: drawing then
// fails, and the rolling chart's next value opens a new window.
TEST_F(Window, ItsCloseBoxClosesItAndTheNextValueShowsItAgain) {
  gui::Window& w = g().win_graph_Create(*s.program().main_window());
  const gui::WindowId first = w.id();
  const Qt::WindowFlags flags = w.frame()->windowFlags();
  EXPECT_TRUE(!(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint));
  w.frame()->close();  // as a click on the close box asks
  s.gui().processEvents();
  EXPECT_EQ(s.gui().find(first), nullptr);
  EXPECT_FALSE(main_facts().contains<state::obj_flag>());
  EXPECT_EQ(g().canvases().find(first), nullptr);
  s.run("#draw(\"set_string\", \"\", \"red\").");
  EXPECT_EQ(s.run_messages(), "\nNow I can't execute this action.\nSet cursor in front of the sentence.");

  s.run("#draw(\"clear\"). #draw(\"v\", 2.0, 3).");
  gui::Window* again = object_window();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->id(), first);
  EXPECT_EQ(again->title(), "Graphics");
  EXPECT_TRUE(again->visible());
  EXPECT_NE(image(*again), nullptr);
}

TEST_F(Window, ARememberedRectangleIsUsedOnlyWithRememberWindowsOn) {
  gui::MainWindow& main = *s.program().main_window();
  state::ScreenSettings& screen = s.program().state.screen_settings;
  const gui::Rect computed = g().calc_graph_rect(main);
  const gui::Rect kept{20, 30, 220, 180};
  state::replace_rect(screen, state::RectKind::Command, "graphics", 0, state::to_rct(kept));
  EXPECT_EQ(g().calc_graph_rect(main), computed);
  screen.replace(state::remember_win_flag{});
  EXPECT_EQ(g().calc_graph_rect(main), kept);
  // A rect of a window that was not maximised is no commrect.
  state::remove_rects(screen, "graphics");
  screen.remove_all<state::commrect>();
  state::replace_rect(screen, state::RectKind::Normal, "graphics", 0, state::to_rct(kept));
  EXPECT_EQ(g().calc_graph_rect(main), computed);
}

TEST_F(Window, TheRollingChartKeepsTheLastValuesInANewWindow) {
  record_db::CurrentRecord& rec = s.program().records.current;
  s.run("#draw(\"clear\"). #draw(\"v\", 1.0, 3). #draw(\"v\", 2.0, 3). #draw(\"v\", 3.0, 3). #draw(\"v\", 4.0, 3). "
        "#draw(\"v\", 5.5, 3).");
  EXPECT_EQ(s.run_messages(), "\nSet cursor in front of the sentence.");
  EXPECT_EQ(rec.obj, "3\n4\n5.5\n");
  EXPECT_EQ(s.program().state.chart_state.count<state::gr_count>(), 3u);
  gui::Window* w = object_window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title(), "Graphics");
  int charts = 0;
  for (gui::Window* c : s.program().main_window()->children()) charts += c->title() == "Graphics";
  EXPECT_EQ(charts, 1);  // each value's window replaced the one before
  // N = 0 keeps every value and counts nothing.
  s.run("#draw(\"v\", 6.0, 0). #draw(\"v\", 1000000000.0, 0).");
  EXPECT_EQ(rec.obj, "3\n4\n5.5\n6\n1.0E+09\n");
  EXPECT_EQ(state::chart_value(s.program().state.chart_state, 5), 1e9);
  // A last line without its line feed is joined by the next value.
  rec.obj = "5";
  s.run("#draw(\"v\", 6.0, 0).");
  EXPECT_EQ(rec.obj, "56\n");

  // A record whose object is its text gets no numbers appended, and its
  // window stays; the call succeeds all the same.
  gui::Window* chart = object_window();
  rec.obj = "my notes\n";
  rec.type = "book";
  s.run("#draw(\"v\", 7.0, 3). #draw(\"clear\").");
  EXPECT_EQ(s.run_messages(), "\nSet cursor in front of the sentence.");
  EXPECT_EQ(rec.obj, "my notes\n");
  EXPECT_EQ(object_window(), chart);
}

}  // namespace
}  // namespace velmor
