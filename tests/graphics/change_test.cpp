// The change form of the draw built-in typed in the command window: the
// stored fact it rewrites in place, the erase and draw it records on a
// recording canvas (400 x 300 pixels under the scale (0, 0)-(100, 100), 4
// pixels a unit across and 3 up), the calls that fail with nothing
// changed, and the redraw mode, the polygons and the missing window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dialogue_loop/session_state.h"
#include "graphics/access.h"
#include "graphics/graphics.h"
#include "grammar/sterm.h"
#include "support/drawing_fixture.h"

namespace velmor {
namespace {

using drawing_test::kCannot;
using drawing_test::kEnd;
using grammar::sterm;
using gui::kWhite;
using gui::Pen;
using gui::Point;
using gui::Rect;
using Op = gui::RecordingCanvas::Op;
using DotPen = std::pair<double, std::uint32_t>;

std::string obj(const std::string& args) { return "c(\"pred\",[pred(\"object\",[" + args + "])])"; }
const std::string kFailed = std::string(kCannot) + std::string(kEnd);

Point device(int x, int y) { return {4 * x, 300 - 3 * y}; }

class Change : public drawing_test::DrawingFixture {
 protected:
  Change() { s.run("#draw(\"set_scale\", 2, 0, 0, 100, 100)."); }
  DotPen pen() {
    const auto p = g().get_dr_dot_p();
    return {p.radius, p.color};
  }
};

TEST_F(Change, EachKindIsStoredInPlaceErasedWithItsOldRadiusAndDrawnWithItsNewAttributes) {
  struct Case {
    std::string draw;    // drawn with the pen (1, blue)
    std::string change;  // the arguments after "change"
    std::string stored;  // the object's fact afterwards
    Op op;
    Rect old_box, new_box;                   // dot, rectangle, ellipse
    std::vector<Point> old_line, new_line;  // line
    Pen new_pen;
    std::uint32_t new_brush;
  };
  const Case cases[] = {
      {"\"dot\", 10, 20", "\"dot\", 1, 2.0, \"red\", 30, 40", "s(\"dot\"),i(1),r(2),col(255),r(30),r(40)",
       Op::ellipse, {36, 237, 44, 243}, {112, 174, 128, 186}, {}, {}, {1, 0x0000FF}, 0x0000FF},
      {"\"line\", 0, 0, 10, 10", "\"line\", 1, 0.0, \"green\", 10, 0, 20, 10.5",
       "s(\"line\"),i(1),r(0),col(65280),r(10),r(0),r(20),r(10.5)", Op::line, {}, {}, {device(0, 0), device(10, 10)},
       {device(10, 0), {80, 269}}, {1, 0x00FF00}, 0},
      {"\"rectangle\", \"red\", 10, 10, 20, 20", "\"rectangle\", 1, 0.5, \"black\", \"yellow\", 0, 0, 10, 10",
       "s(\"rectangle\"),i(1),r(0.5),col(0),col(65535),r(0),r(0),r(10),r(10)", Op::rect, {40, 240, 80, 270},
       {0, 270, 40, 300}, {}, {}, {4, 0}, 0x00FFFF},
      // The radii before the centre.
      {"\"ellipse\", \"red\", 10, 5, 50, 50", "\"ellipse\", 1, 1.0, \"black\", \"yellow\", 20, 10, 50, 50",
       "s(\"ellipse\"),i(1),r(1),col(0),col(65535),r(20),r(10),r(50),r(50)", Op::ellipse, {160, 135, 240, 165},
       {120, 120, 280, 180}, {}, {}, {7, 0}, 0x00FFFF},
  };
  for (const Case& c : cases) {
    s.run("#draw(\"clear_obj\"). #draw(\"set_dot\", \"blue\", 1). #draw(\"string\", \"s\", 90, 90). #draw(" + c.draw +
          "). #draw(\"set_dot\", \"grey\", 3).");
    const auto before = objects();
    const auto ops = drawn("#draw(\"change\", " + c.change + ").");
    EXPECT_EQ(s.run_messages(), kEnd) << c.change;
    // In place: the object keeps its place after the string drawn before
    // it.
    ASSERT_EQ(objects().size(), 2u) << c.change;
    EXPECT_EQ(objects()[0], before[0]) << c.change;
    EXPECT_EQ(objects()[1], obj(c.stored)) << c.change;
    ASSERT_EQ(ops.size(), 2u) << c.change;
    EXPECT_EQ(ops[0].op, c.op) << c.change;
    EXPECT_EQ(ops[1].op, c.op) << c.change;
    EXPECT_EQ(ops[0].state.pen.colour, kWhite) << c.change;
    EXPECT_EQ(ops[1].state.pen, c.new_pen) << c.change;
    if (c.op == Op::line) {
      EXPECT_EQ(ops[0].state.pen.width, 7) << c.change;
      EXPECT_EQ(ops[0].points, c.old_line) << c.change;
      EXPECT_EQ(ops[1].points, c.new_line) << c.change;
    } else {
      EXPECT_EQ(ops[0].rect, c.old_box) << c.change;
      EXPECT_EQ(ops[1].rect, c.new_box) << c.change;
      EXPECT_EQ(ops[0].state.brush, kWhite) << c.change;
      EXPECT_EQ(ops[1].state.brush, c.new_brush) << c.change;
    }
    EXPECT_EQ(pen(), (DotPen{3.0, 0x808080})) << c.change;
  }
}

TEST_F(Change, CallsThatDoNotFitFailWithNothingStoredOrDrawn) {
  s.run("#draw(\"dot\", 1, 1). #draw(\"line\", 0, 0, 1, 1). #draw(\"rectangle\", \"red\", 0, 0, 1, 1). "
        "#draw(\"polygon\", \"red\", 0, 0, 1, 0, 1, 1, 0, 1). #draw(\"polyline\", \"p\", 0, 0). "
        "#draw(\"string\", \"s\", 5, 5). #draw(\"set_dot\", \"grey\", 3).");
  const auto before = objects();
  for (const std::string call : {
           "\"dot\", 1, 2, \"red\", 3, 4",                        // an integer radius
           "\"dot\", 1, 2.0, \"Red\", 3, 4",                      // colour names are exact
           "\"dot\", 1, 2.0, 255, 3, 4",                          // a colour that is no name
           "\"dot\", 1, 2.0, \"red\", 3",                         // too few coordinates
           "\"dot\", 1, 2.0, \"red\", 3, 4, 5",                   // too many
           "\"line\", 1, 2.0, \"red\", 3, 4, \"5\", 6",           // a coordinate that is no number
           "\"dot\", 2, 2.0, \"red\", 3, 4",                      // not stored
           "\"dot\", 1.0, 2.0, \"red\", 3, 4",                    // a real number
           "\"dot\", 4294967297, 2.0, \"red\", 3, 4",             // beyond the numbering
           "\"Dot\", 1, 2.0, \"red\", 3, 4",
           "\"rectangle\", 1, 2.0, \"red\", 3, 4, 5, 6",          // without its fill
           "\"rectangle\", 1, 2.0, \"red\", \"blue\", 3, 4, 5",
           "\"polyline\", 1, 2.0, \"red\", 3, 4",
           "\"string\", 1, 2.0, \"red\", 3, 4",
           "\"polygon\", 1, 2.0, \"red\", \"blue\", 1, 2, 3",     // an odd count
           "\"polygon\", 1, 2.0, \"red\", \"blue\"",              // no point
           "\"polygon\", 2, 2.0, \"red\", \"blue\", 1, 2, 3, 4",  // not stored
           "\"polygon\", 1, 2, \"red\", \"blue\", 1, 2, 3, 4",
           "\"dot\"",
       }) {
    const auto ops = drawn("#draw(\"change\", " + call + ").");
    EXPECT_EQ(s.run_messages(), kFailed) << call;
    EXPECT_TRUE(ops.empty()) << call;
    EXPECT_EQ(objects(), before) << call;
  }
  EXPECT_EQ(pen(), (DotPen{3.0, 0x808080}));

  // An unbound argument ends the sentence.
  for (const std::string call : {"\"dot\", 1, @R, \"red\", 3, 4", "\"dot\", @N, 2.0, \"red\", 3, 4"}) {
    const std::size_t asked = s.dialogs.asked().size();
    s.run("#draw(\"change\", " + call + ").");
    ASSERT_EQ(s.dialogs.asked().size(), asked + 1) << call;
    EXPECT_EQ(s.dialogs.asked().back().text, "Free variable in a built-in function.") << call;
  }
  EXPECT_EQ(objects(), before);
}

TEST_F(Change, OnlyTheObjectFactOfTheDrawingIsRewritten) {
  // An object fact the user stored in another chain is not the drawing's.
  s.program().kb.insert_kb(1, "general",
                           graphics::object_head("dot", 1, {sterm::r{0}, sterm::col{0}, sterm::r{0}, sterm::r{0}}),
                           graphics::kTrue);
  s.run("#draw(\"dot\", 10, 10). #draw(\"change\", \"dot\", 1, 1.0, \"red\", 20, 20).");
  EXPECT_EQ(s.run_messages(), std::string("\nAccepted.").append(kEnd));
  EXPECT_EQ(objects(), std::vector<std::string>{obj("s(\"dot\"),i(1),r(1),col(255),r(20),r(20)")});
  const auto general = chain("general");
  EXPECT_EQ(general.front(), obj("s(\"dot\"),i(1),r(0),col(0),r(0),r(0)"));
}

TEST_F(Change, WithRedrawOnDotsAndLinesAreRedrawnAloneAndAreasRedrawTheWindow) {
  s.run("#draw(\"line\", 0, 50, 100, 50). #draw(\"dot\", 10, 50). #draw(\"rectangle\", \"red\", 60, 60, 70, 70). "
        "#draw(\"redraw_on\").");
  auto ops = drawn("#draw(\"change\", \"dot\", 1, 1.0, \"red\", 20, 50).");
  EXPECT_EQ(s.run_messages(), kEnd);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].state.brush, kWhite);

  // No motion record is there to forget: the change succeeds all the same.
  ops = drawn("#draw(\"change\", \"rectangle\", 1, 0.0, \"black\", \"green\", 60, 60, 80, 80).");
  EXPECT_EQ(s.run_messages(), kEnd);
  EXPECT_EQ(objects().back(), obj("s(\"rectangle\"),i(1),r(0),col(0),col(65280),r(60),r(60),r(80),r(80)"));
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].op, Op::clear);
  EXPECT_EQ(ops[1].op, Op::line);  // the line whole again
  EXPECT_EQ(ops[2].op, Op::ellipse);
  EXPECT_EQ(ops[2].rect, (Rect{76, 147, 84, 153}));  // the dot as changed
  EXPECT_EQ(ops[3].op, Op::rect);
  EXPECT_EQ(ops[3].rect, (Rect{240, 60, 320, 120}));
  EXPECT_EQ(ops[3].state.brush, 0x00FF00u);
}

TEST_F(Change, APolygonsVerticesArePairedWithThePointsGivenByPosition) {
  s.run("#draw(\"set_dot\", \"red\", 1). #draw(\"polygon\", \"blue\", 0, 0, 10, 0, 10, 10, 0, 10). "
        "#draw(\"dot\", 50, 50). #draw(\"set_dot\", \"grey\", 3).");
  const std::string dot = objects().back();
  const auto vertex = [](int x, int y, const std::string& pen = "r(2),col(0),col(65280)") {
    return obj("s(\"polygon\"),i(1)," + pen + ",r(" + std::to_string(x) + "),r(" + std::to_string(y) + ")");
  };

  // Six points for four vertices: the first four stored, all six drawn.
  auto ops = drawn("#draw(\"change\", \"polygon\", 1, 2.0, \"black\", \"green\", 20, 20, 30, 20, 30, 30, 20, 30, "
                   "25, 35, 15, 25).");
  EXPECT_EQ(s.run_messages(), kEnd);
  EXPECT_EQ(objects(), (std::vector<std::string>{vertex(20, 20), vertex(30, 20), vertex(30, 30), vertex(20, 30),
                                                 dot}));
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].op, Op::polygon);
  EXPECT_EQ(ops[0].points, (std::vector<Point>{device(0, 0), device(10, 0), device(10, 10), device(0, 10)}));
  EXPECT_EQ(ops[0].state.pen, (Pen{7, kWhite}));
  EXPECT_EQ(ops[0].state.brush, kWhite);
  EXPECT_EQ(ops[1].points.size(), 6u);
  EXPECT_EQ(ops[1].state.pen, (Pen{14, 0}));
  EXPECT_EQ(ops[1].state.brush, 0x00FF00u);
  EXPECT_EQ(pen(), (DotPen{3.0, 0x808080}));

  // Two points: the first two vertices replaced and their old outline
  // whitened, the other two kept.
  ops = drawn("#draw(\"change\", \"polygon\", 1, 1.0, \"red\", \"yellow\", 40, 40, 50, 40).");
  EXPECT_EQ(s.run_messages(), kEnd);
  const std::string changed = "r(1),col(255),col(65535)";
  EXPECT_EQ(objects(), (std::vector<std::string>{vertex(40, 40, changed), vertex(50, 40, changed), vertex(30, 30),
                                                 vertex(20, 30), dot}));
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].points, (std::vector<Point>{device(20, 20), device(30, 20)}));
  EXPECT_EQ(ops[0].state.pen, (Pen{14, kWhite}));
  EXPECT_EQ(ops[1].points, (std::vector<Point>{device(40, 40), device(50, 40)}));
  EXPECT_EQ(ops[1].state.brush, 0x00FFFFu);
}

TEST_F(Change, WithoutTheWindowTheChangeIsStoredAndFailsAndThePenStays) {
  s.run("#draw(\"set_dot\", \"red\", 2). #draw(\"dot\", 1, 1). #draw(\"rectangle\", \"red\", 0, 0, 1, 1). "
        "#draw(\"polygon\", \"red\", 0, 0, 1, 0, 1, 1). #draw(\"set_dot\", \"blue\", 1).");
  s.program().state.main_facts.remove_all<state::obj_flag>();
  for (const std::string call : {"\"dot\", 1, 3.0, \"green\", 5, 5",
                                 "\"rectangle\", 1, 3.0, \"green\", \"green\", 5, 5, 6, 6",
                                 "\"polygon\", 1, 3.0, \"green\", \"green\", 5, 5, 6, 6, 5, 6"}) {
    s.run("#draw(\"change\", " + call + ").");
    EXPECT_EQ(s.run_messages(), kFailed) << call;
    EXPECT_EQ(pen(), (DotPen{1.0, 0xFF0000})) << call;
  }
  const auto stored = objects();
  EXPECT_EQ(stored[0], obj("s(\"dot\"),i(1),r(3),col(65280),r(5),r(5)"));
  EXPECT_EQ(stored[1], obj("s(\"rectangle\"),i(1),r(3),col(65280),col(65280),r(5),r(5),r(6),r(6)"));
  EXPECT_EQ(stored[2], obj("s(\"polygon\"),i(1),r(3),col(65280),col(65280),r(5),r(5)"));
  // The next dot is stored in the caller's pen.
  attach();
  s.run("#draw(\"dot\", 7, 7).");
  EXPECT_EQ(objects().back(), obj("s(\"dot\"),i(2),r(1),col(16711680),r(7),r(7)"));
}

}  // namespace
}  // namespace velmor
