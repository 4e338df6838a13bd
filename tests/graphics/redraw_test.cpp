// Redrawing stored drawing objects on a recording canvas (400 x 300 pixels
// under the scale (0, 0)-(100, 100), 4 pixels a unit across and 3 up, y
// downwards from 300): the erase-and-draw of one object, and the full
// redraw of the window from chain "draw_objects" while redraw_flag is set,
// with the settings it gives back and the motion record it forgets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dialogue_loop/session_state.h"
#include "graphics/collision.h"
#include "graphics/graphics.h"
#include "graphics/redraw.h"
#include "grammar/sterm.h"
#include "platform_layer/core/output.h"
#include "support/drawing_fixture.h"

namespace velmor {
namespace {

using grammar::sterm;
using grammar::sterml;
using gui::kWhite;
using gui::Pen;
using gui::Point;
using gui::Rect;
using Op = gui::RecordingCanvas::Op;
using Entry = gui::RecordingCanvas::Entry;
using DotPen = std::pair<double, std::uint32_t>;

constexpr std::uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;
constexpr std::uint32_t kGrey = 0x808080;

sterm R(double v) { return sterm::r{v}; }
sterm C(std::uint32_t c) { return sterm::col{c}; }
sterm S(std::string t) { return sterm::s{std::move(t)}; }
sterm I(std::int32_t n) { return sterm::i{n}; }

// The device point of a logical one, rounded half away from zero.
Point device(double x, double y) {
  return {static_cast<int>(std::lround(4 * x)), static_cast<int>(std::lround(300 - 3 * y))};
}

class Redraw : public drawing_test::DrawingFixture {
 protected:
  Redraw() { s.run("#draw(\"set_scale\", 2, 0, 0, 100, 100)."); }
  graphics::DrawingEnv env() { return {g(), s.program().kb, out, s.dialogue().session()}; }
  void redraw_on() { s.dialogue().session().replace(dialogue::redraw_flag{}); }
  DotPen pen() {
    const auto p = g().get_dr_dot_p();
    return {p.radius, p.color};
  }
  // redraw_obj with the pen as it stands, the entries it drew.
  std::vector<Entry> redraw(int shift, const std::string& kind, int num, const sterml& old_attrs,
                            const sterml& new_attrs, bool expect = true) {
    canvas.entries.clear();
    const auto p = g().get_dr_dot_p();
    EXPECT_EQ(graphics::redraw_obj(env(), shift, kind, num, old_attrs, new_attrs, p.radius, p.color), expect)
        << kind;
    return canvas.entries;
  }
  void remember_shift() { graphics::remember_dr_shift(s.program().kb, {1, "dot", 1, 1.0, 1.0, 0.0}); }

  core::StringSink said;
  core::OutputRouter out{said};
};

TEST_F(Redraw, OneObjectIsErasedInWhiteWithItsOldRadiusAndDrawnWithItsNewPen) {
  struct Case {
    std::string kind;
    sterml old_attrs, new_attrs;
    Op op;
    Pen erase_pen, draw_pen;
    Rect erase_rect, draw_rect;              // rect and ellipse entries
    std::vector<Point> erase_line, draw_line;  // line entries
    std::uint32_t fill;                        // the new brush of areas and dots
  };
  const Case cases[] = {
      {"dot", {R(1), C(kRed), R(10), R(20)}, {R(2), C(kGreen), R(20), R(30)}, Op::ellipse, {1, kWhite}, {1, kGreen},
       {36, 237, 44, 243}, {72, 204, 88, 216}, {}, {}, kGreen},
      {"line", {R(1), C(kRed), R(0), R(0), R(10), R(10)}, {R(0), C(kBlue), R(10), R(0), R(20), R(10)}, Op::line,
       {7, kWhite}, {1, kBlue}, {}, {}, {{0, 300}, {40, 270}}, {{40, 300}, {80, 270}}, 0},
      {"rectangle", {R(1), C(kRed), C(kYellow), R(10), R(10), R(20), R(20)},
       {R(0), C(0), C(kGreen), R(0), R(0), R(10), R(10)}, Op::rect, {7, kWhite}, {1, 0}, {40, 240, 80, 270},
       {0, 270, 40, 300}, {}, {}, kGreen},
      // Radii first: the old ellipse is wide, the new one tall.
      {"ellipse", {R(1), C(kRed), C(kYellow), R(10), R(5), R(50), R(50)},
       {R(0.5), C(kRed), C(kBlue), R(5), R(10), R(50), R(50)}, Op::ellipse, {7, kWhite}, {4, kRed},
       {160, 135, 240, 165}, {180, 120, 220, 180}, {}, {}, kBlue},
  };
  // A line across the window stays as it was: nothing but the object is
  // drawn.
  s.run("#draw(\"line\", 0, 50, 100, 50). #draw(\"set_dot\", \"grey\", 3).");
  for (const Case& c : cases) {
    const auto ops = redraw(graphics::kShiftMove, c.kind, 1, c.old_attrs, c.new_attrs);
    ASSERT_EQ(ops.size(), 2u) << c.kind;
    EXPECT_EQ(ops[0].op, c.op) << c.kind;
    EXPECT_EQ(ops[1].op, c.op) << c.kind;
    EXPECT_EQ(ops[0].state.pen, c.erase_pen) << c.kind;
    EXPECT_EQ(ops[1].state.pen, c.draw_pen) << c.kind;
    if (c.op == Op::line) {
      EXPECT_EQ(ops[0].points, c.erase_line) << c.kind;
      EXPECT_EQ(ops[1].points, c.draw_line) << c.kind;
    } else {
      EXPECT_EQ(ops[0].rect, c.erase_rect) << c.kind;
      EXPECT_EQ(ops[1].rect, c.draw_rect) << c.kind;
      EXPECT_EQ(ops[0].state.brush, kWhite) << c.kind;  // the inside too
      EXPECT_EQ(ops[1].state.brush, c.fill) << c.kind;
    }
    // The caller's pen comes back; no motion record is touched.
    EXPECT_EQ(pen(), (DotPen{3.0, kGrey})) << c.kind;
  }
  EXPECT_EQ(said.text(), "");
}

TEST_F(Redraw, AStringIsOverpaintedInWhiteAndWrittenInItsNewColoursWhichStay) {
  s.run("#draw(\"set_string\", \"yellow\", \"blue\"). #draw(\"string\", \"hi\", 10, 20).");
  const auto ops = redraw(graphics::kShiftMove, "string", 1, {S("hi"), C(kBlue), C(kYellow), R(10), R(20)},
                          {S("hi"), C(kRed), C(kGrey), R(30), R(40)});
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].op, Op::text);
  EXPECT_EQ(ops[0].points, std::vector<Point>{device(10, 20)});
  EXPECT_EQ(ops[0].state.fore, kWhite);
  EXPECT_EQ(ops[1].points, std::vector<Point>{device(30, 40)});
  EXPECT_EQ(ops[1].state.fore, kRed);
  EXPECT_EQ(ops[1].state.back, kGrey);
  EXPECT_EQ(canvas.state().fore, kRed);
  EXPECT_EQ(canvas.state().back, kGrey);
}

class RedrawPolyline : public Redraw {
 protected:
  // Polyline 1 through (0, 0), (10, 0), (10, 10), drawn with the pen
  // (1, red) and ended; then the pen (0, black).
  RedrawPolyline() {
    s.run("#draw(\"set_dot\", \"red\", 1). #draw(\"polyline\", \"p\", 0, 0). #draw(\"polyline\", \"p\", 10, 0). "
          "#draw(\"polyline\", \"p\", 10, 10). #draw(\"end_polyline\", \"p\"). #draw(\"set_dot\", \"black\", 0).");
  }
  // The points a polyline's entries pass through: the dot's centre, then
  // each line's end, with the pen of each.
  static std::vector<std::pair<Point, Pen>> path(const std::vector<Entry>& ops) {
    std::vector<std::pair<Point, Pen>> out;
    for (const Entry& e : ops) {
      if (e.op == Op::ellipse) out.push_back({{(e.rect.left + e.rect.right) / 2, (e.rect.top + e.rect.bottom) / 2},
                                              Pen{1, e.state.brush}});
      if (e.op == Op::line) out.push_back({e.points[1], e.state.pen});
    }
    return out;
  }
  static std::vector<std::pair<Point, Pen>> through(std::vector<std::pair<double, double>> points, Pen dot,
                                                    Pen line) {
    std::vector<std::pair<Point, Pen>> out;
    for (std::size_t i = 0; i < points.size(); ++i)
      out.push_back({device(points[i].first, points[i].second), i == 0 ? dot : line});
    return out;
  }
};

TEST_F(RedrawPolyline, AMovedPolylineIsErasedAtItsOldDisplacementAndDrawnAtItsNew) {
  const auto ops = redraw(graphics::kShiftMove, "polyline", 1, {R(1), C(kRed), R(0), R(0)},
                          {R(1), C(kGreen), R(5), R(5)});
  auto erased = through({{0, 0}, {10, 0}, {10, 10}}, {1, kWhite}, {7, kWhite});
  const auto drawn_again = through({{5, 5}, {15, 5}, {15, 15}}, {1, kGreen}, {7, kGreen});
  erased.insert(erased.end(), drawn_again.begin(), drawn_again.end());
  EXPECT_EQ(path(ops), erased);
  EXPECT_EQ(ops.size(), 6u);
  EXPECT_EQ(pen(), (DotPen{0.0, 0}));
  EXPECT_FALSE(g().open_polylines.first<graphics::polyline>());
}

TEST_F(RedrawPolyline, ARotatedPolylineIsErasedAsStoredAtTheFirstStepAndTurnedAfter) {
  const auto turned = [](double angle) {
    std::vector<std::pair<double, double>> out;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}) {
      const auto p = graphics::turned_point(x, y, 0, 0, angle);
      out.push_back({p.x, p.y});
    }
    return out;
  };
  // Step 0: the stored points themselves, then turned by the new angle.
  auto ops = redraw(graphics::kShiftRotate, "polyline", 1, {R(1), C(kRed), R(0), R(0), R(0.5), I(0)},
                    {R(1), C(kRed), R(0), R(0), R(0.5)});
  auto expected = through({{0, 0}, {10, 0}, {10, 10}}, {1, kWhite}, {7, kWhite});
  auto after = through(turned(0.5), {1, kRed}, {7, kRed});
  expected.insert(expected.end(), after.begin(), after.end());
  EXPECT_EQ(path(ops), expected);

  // A later step erases the points turned by the old angle.
  ops = redraw(graphics::kShiftRotate, "polyline", 1, {R(1), C(kRed), R(0), R(0), R(0.5), I(1)},
               {R(1), C(kRed), R(0), R(0), R(1.0)});
  expected = through(turned(0.5), {1, kWhite}, {7, kWhite});
  after = through(turned(1.0), {1, kRed}, {7, kRed});
  expected.insert(expected.end(), after.begin(), after.end());
  EXPECT_EQ(path(ops), expected);
}

TEST_F(Redraw, ListsThatNoSingleRedrawTakesFailItAndDrawNothing) {
  s.run("#draw(\"set_dot\", \"blue\", 2).");
  struct Case {
    int shift;
    std::string kind;
    sterml old_attrs, new_attrs;
  };
  const Case cases[] = {
      {1, "polygon", {R(1), C(0), C(0), R(1), R(1)}, {R(1), C(0), C(0), R(2), R(2)}},
      {1, "text", {S("t"), I(5), C(0), C(0), R(0), R(0), R(1), R(1)}, {S("t"), I(5), C(0), C(0), R(0), R(0), R(2), R(2)}},
      {1, "Dot", {R(1), C(0), R(1), R(1)}, {R(1), C(0), R(2), R(2)}},
      {1, "dot", {I(1), C(0), R(1), R(1)}, {R(1), C(0), R(2), R(2)}},          // an integer radius
      {1, "dot", {R(1), C(0), R(1), R(1)}, {R(1), C(0), R(2)}},                // a coordinate short
      {1, "line", {R(1), C(0), R(0), R(0), R(1), R(1)}, {R(1), C(0), R(0), R(0), R(1), S("x")}},
      {1, "rectangle", {R(1), C(0), R(0), R(0), R(0), R(1), R(1)}, {R(1), C(0), C(0), R(0), R(0), R(1), R(1)}},
      {2, "polyline", {R(1), C(0), R(0), R(0)}, {R(1), C(0), R(1), R(1)}},      // move lists under a rotation
      {2, "polyline", {R(1), C(0), R(0), R(0), R(1), I(0)}, {R(1), C(0), R(0), R(1), R(2)}},  // another centre
      {1, "string", {S("a"), C(0), C(0), R(1), R(1)}, {S("a"), C(0), R(0), R(2), R(2)}},
  };
  for (const Case& c : cases) {
    canvas.entries.clear();
    EXPECT_FALSE(graphics::redraw_obj1(env(), c.shift, c.kind, 1, c.old_attrs, c.new_attrs, 2.0, kBlue)) << c.kind;
    EXPECT_TRUE(canvas.entries.empty()) << c.kind;
    EXPECT_EQ(pen(), (DotPen{2.0, kBlue})) << c.kind;
  }
  // redraw_obj then redraws the whole window.
  const auto ops = redraw(1, "text", 1, cases[1].old_attrs, cases[1].new_attrs);
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops[0].op, Op::clear);
}

TEST_F(Redraw, WithRedrawOnTheWholeWindowIsDrawnAgainInChainOrderTheObjectWithItsNewPlace) {
  s.run("#draw(\"set_dot\", \"red\", 1). #draw(\"line\", 0, 50, 100, 50). #draw(\"set_dot\", \"blue\", 2). "
        "#draw(\"dot\", 10, 50). #draw(\"set_dot\", \"green\", 0). #draw(\"rectangle\", \"yellow\", 60, 60, 70, 70).");
  redraw_on();
  // The dot moves to (20, 50): the store already holds whatever it holds;
  // the redraw takes the new place from the list.
  const auto ops = redraw(graphics::kShiftMove, "dot", 1, {R(2), C(kBlue), R(10), R(50)},
                          {R(2), C(kBlue), R(20), R(50)});
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].op, Op::clear);
  EXPECT_EQ(ops[0].colour, kWhite);
  // The line whole again, with its own pen.
  EXPECT_EQ(ops[1].op, Op::line);
  EXPECT_EQ(ops[1].points, (std::vector<Point>{device(0, 50), device(100, 50)}));
  EXPECT_EQ(ops[1].state.pen, (Pen{7, kRed}));
  EXPECT_EQ(ops[2].op, Op::ellipse);
  EXPECT_EQ(ops[2].rect, (Rect{72, 144, 88, 156}));
  EXPECT_EQ(ops[2].state.brush, kBlue);
  EXPECT_EQ(ops[3].op, Op::rect);
  EXPECT_EQ(ops[3].state.brush, kYellow);
  EXPECT_EQ(ops[3].state.pen, (Pen{1, kGreen}));
}

TEST_F(Redraw, AFullRedrawGivesBackThePenAlignmentAndTextColoursAndSucceedsWithoutAMotionRecord) {
  s.run("#draw(\"set_dot\", \"red\", 1). #draw(\"dot\", 5, 5). #draw(\"set_text\", \"center\"). "
        "#draw(\"set_string\", \"yellow\", \"blue\"). #draw(\"text\", \"t\", 10, 30, 50, 10). "
        "#draw(\"set_dot\", \"grey\", 0.5). #draw(\"set_text\", \"right\"). #draw(\"set_string\", \"grey\", \"red\").");
  redraw_on();
  const sterml dot{R(1), C(kRed), R(5), R(5)};
  const auto ops = redraw(graphics::kShiftMove, "dot", 1, dot, dot);
  ASSERT_EQ(ops.size(), 3u);
  // The text drawn in its own alignment and colours...
  EXPECT_EQ(ops[2].op, Op::text_in_rect);
  EXPECT_EQ(ops[2].align, gui::kAlignCenter);
  EXPECT_EQ(ops[2].state.fore, kBlue);
  EXPECT_EQ(ops[2].state.back, kYellow);
  // ...and every setting as the user left it.
  EXPECT_EQ(pen(), (DotPen{0.5, kGrey}));
  EXPECT_EQ(g().get_dr_txt_p(), gui::kAlignRight);
  EXPECT_EQ(canvas.state().fore, kRed);
  EXPECT_EQ(canvas.state().back, kGrey);
  // No motion record to forget: nothing written, and the redraw succeeded.
  EXPECT_EQ(said.text(), "");

  // With one, it is forgotten with its line.
  remember_shift();
  redraw(graphics::kShiftMove, "dot", 1, dot, dot);
  EXPECT_EQ(said.text(), "\nDeleted 1.");
  EXPECT_TRUE(chain("draw_vars").empty());
}

TEST_F(Redraw, PolygonsAreGatheredVertexByVertexAndDrawnBeforeTheClauseAfterThem) {
  s.run("#draw(\"set_dot\", \"red\", 1). #draw(\"polygon\", \"blue\", 0, 0, 10, 0, 10, 10). "
        "#draw(\"polygon\", \"green\", 20, 20, 30, 20, 30, 30, 20, 30). #draw(\"dot\", 50, 50). "
        "#draw(\"set_dot\", \"black\", 0). #draw(\"polygon\", \"yellow\", 60, 60, 70, 60, 70, 70).");
  redraw_on();
  const sterml dot{R(1), C(kRed), R(50), R(50)};
  const auto ops = redraw(graphics::kShiftMove, "dot", 1, dot, dot);
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(ops[1].op, Op::polygon);
  EXPECT_EQ(ops[1].points, (std::vector<Point>{device(0, 0), device(10, 0), device(10, 10)}));
  EXPECT_EQ(ops[1].state.brush, kBlue);
  EXPECT_EQ(ops[1].state.pen, (Pen{7, kRed}));
  EXPECT_EQ(ops[2].op, Op::polygon);
  EXPECT_EQ(ops[2].points.size(), 4u);
  EXPECT_EQ(ops[2].state.brush, kGreen);
  EXPECT_EQ(ops[3].op, Op::ellipse);
  // The last clauses of the chain: drawn after everything else.
  EXPECT_EQ(ops[4].op, Op::polygon);
  EXPECT_EQ(ops[4].points, (std::vector<Point>{device(60, 60), device(70, 60), device(70, 70)}));
  EXPECT_EQ(ops[4].state.pen, (Pen{1, 0}));
  EXPECT_FALSE(g().drawing.contains<graphics::polygon>());
  EXPECT_FALSE(g().drawing.contains<graphics::skip_polygon>());
}

TEST_F(RedrawPolyline, AFullRedrawJoinsEachPolylinesPointsMovesTheOneRedrawnAndClosesThemAll) {
  // Polyline 2 is still open when the redraw begins: its first point is
  // joined to its last one.
  s.run("#draw(\"polyline\", \"q\", 50, 50). #draw(\"polyline\", \"q\", 60, 50).");
  redraw_on();
  const auto ops = redraw(graphics::kShiftMove, "polyline", 1, {R(1), C(kRed), R(0), R(0)},
                          {R(1), C(kGreen), R(5), R(5)});
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops[0].op, Op::clear);
  const std::vector<Entry> rest(ops.begin() + 1, ops.end());
  auto expected = through({{5, 5}, {15, 5}, {15, 15}}, {1, kGreen}, {7, kGreen});
  expected.push_back({device(50, 50), Pen{1, 0}});
  expected.push_back({device(60, 50), Pen{1, 0}});
  EXPECT_EQ(path(rest), expected);
  ASSERT_EQ(rest.size(), 5u);
  EXPECT_EQ(rest[3].op, Op::line);  // from the open polyline's last point
  EXPECT_EQ(rest[3].points, (std::vector<Point>{device(60, 50), device(50, 50)}));
  EXPECT_FALSE(g().open_polylines.first<graphics::polyline>());
  EXPECT_FALSE(g().open_polyline("q"));
}

TEST_F(Redraw, WithoutTheWindowAFullRedrawFailsAndLeavesThePen) {
  s.run("#draw(\"set_dot\", \"red\", 1). #draw(\"dot\", 5, 5). #draw(\"polyline\", \"p\", 1, 1). "
        "#draw(\"set_dot\", \"blue\", 2).");
  remember_shift();
  s.program().state.main_facts.remove_all<state::obj_flag>();
  const sterml dot{R(1), C(kRed), R(5), R(5)};
  // Without redraw_flag the erase fails first, then the full redraw.
  redraw(graphics::kShiftMove, "dot", 1, dot, dot, false);
  EXPECT_TRUE(canvas.entries.empty());
  EXPECT_EQ(pen(), (DotPen{2.0, kBlue}));
  EXPECT_FALSE(g().open_polyline("p"));
  // The motion record is forgotten all the same.
  EXPECT_EQ(said.text(), "\nDeleted 1.");
}

TEST_F(Redraw, AnEmptyDrawingIsRedrawnAsAWhiteWindow) {
  redraw_on();
  const sterml dot{R(1), C(kRed), R(5), R(5)};
  const auto ops = redraw(graphics::kShiftMove, "dot", 1, dot, dot);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].op, Op::clear);
  EXPECT_EQ(ops[0].colour, kWhite);
}

}  // namespace
}  // namespace velmor
