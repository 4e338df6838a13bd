// The move and rotate forms of the draw built-in typed in the command
// window, over a counted fake clock: what is stored and when, the waits
// before the steps, the steps drawn on a recording canvas (400 x 300
// pixels under the scale (0, 0)-(100, 100): a logical (x, y) at the pixel
// (4x, 300 - 3y)), the motion record, and the animation that another
// animation or Break ends; and the arithmetic of the final places and of
// turns with pi taken as 3.14159.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/collision.h"
#include "graphics/access.h"
#include "graphics/draw_facts.h"
#include "graphics/drawing_state.h"
#include "graphics/motion.h"
#include "graphics/redraw.h"
#include "grammar/sterm.h"
#include "builtins/builtins.h"
#include "dialogue_loop/dialogue.h"
#include "support/drawing_fixture.h"
#include "support/fake_pump.h"

namespace velmor {
namespace {

using drawing_test::kCannot;
using drawing_test::kEnd;
using grammar::sterm;
using grammar::sterml;
using gui::kWhite;
using gui::Point;
using Op = gui::RecordingCanvas::Op;

sterm r(double x) { return sterm::r{x}; }
sterm col(std::int64_t c) { return sterm::col{c}; }

// The text of the fact Name(Args...) as a chain lists it.
std::string fact(const std::string& name, sterml args) { return grammar::to_text(graphics::pred_head(name, args)); }
std::string object(const std::string& kind, int num, sterml attributes) {
  sterml args{sterm::s{kind}, sterm::i{num}};
  args.insert(args.end(), attributes.begin(), attributes.end());
  return fact("object", args);
}
std::string shift(int type, const std::string& kind, int num, double x, double y, double dang) {
  return fact("draw_shift", {sterm::i{type}, sterm::s{kind}, sterm::i{num}, r(x), r(y), r(dang)});
}

class Motion : public drawing_test::DrawingFixture {
 protected:
  Motion() {
    s.dialogue().use_pump(&pump);
    s.run("#draw(\"set_scale\", 2, 0, 0, 100, 100).");
  }
  ~Motion() override { s.dialogue().use_pump(nullptr); }
  graphics::DrawingEnv env() { return {g(), s.program().kb, s.program().state.output, s.dialogue().session()}; }
  // The attributes of stored object `kind` `num`.
  sterml stored(const std::string& kind, int num) {
    const auto f = graphics::dr_move2(s.program().kb, kind, num, *graphics::object_attributes(kind));
    return f ? sterml(f->args.begin() + 2, f->args.end()) : sterml{};
  }
  static double real(const sterml& a, std::size_t i) { return a.at(i).as<sterm::r>().value; }

  testing::FakePump pump;
};

TEST_F(Motion, ALineIsStoredAtItsFinalPlaceAtOnceAndDrawnStepByStep) {
  s.run("#draw(\"line\", 0, 0, 10, 5).");
  std::vector<std::string> at_first_wait;
  pump.on_pass = [&](int n) {
    if (n == 1) at_first_wait = objects();
  };
  const auto ops = drawn("#draw(\"move\", \"line\", 1, 2, 1, 3, -2).");
  EXPECT_EQ(s.run_messages(), std::string(kEnd));
  const std::string final = object("line", 1, {r(0), col(0), r(3), r(-2), r(13), r(3)});
  EXPECT_EQ(at_first_wait, std::vector<std::string>{final});
  EXPECT_EQ(objects(), std::vector<std::string>{final});
  EXPECT_EQ(pump.asked, (std::vector<std::int64_t>{500, 500}));
  // Each step erases the line where it was and draws it one step on:
  // (1.5, -1)-(11.5, 4), then (3, -2)-(13, 3).
  struct Drawn {
    Point from, to;
    gui::Colour colour;
  };
  const Drawn want[] = {{{0, 300}, {40, 285}, kWhite},
                        {{6, 303}, {46, 288}, 0},
                        {{6, 303}, {46, 288}, kWhite},
                        {{12, 306}, {52, 291}, 0}};
  ASSERT_EQ(ops.size(), std::size(want));
  for (std::size_t i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(ops[i].op, Op::line) << i;
    EXPECT_EQ(ops[i].points, (std::vector<Point>{want[i].from, want[i].to})) << i;
    EXPECT_EQ(ops[i].state.pen, (gui::Pen{1, want[i].colour})) << i;
  }
  EXPECT_EQ(chain("draw_vars"), std::vector<std::string>{shift(1, "line", 1, 1.5, -1.0, 0.0)});
}

TEST_F(Motion, ADotPublishesTheStepOfEachOfItsStepsInOneRecord) {
  s.run("#draw(\"set_dot\", \"red\", 1). #draw(\"dot\", 10, 20). #draw(\"set_dot\", \"blue\", 0.5).");
  std::vector<std::vector<std::string>> records;
  pump.on_pass = [&](int) { records.push_back(chain("draw_vars")); };
  const auto ops = drawn("#draw(\"move\", \"dot\", 1, 4, 2, 8, -4).");
  EXPECT_EQ(objects(), std::vector<std::string>{object("dot", 1, {r(1), col(0x0000FF), r(18), r(16)})});
  EXPECT_EQ(pump.asked, (std::vector<std::int64_t>{500, 500, 500, 500}));
  const std::string record = shift(1, "dot", 1, 2.0, -1.0, 0.0);
  EXPECT_EQ(records, (std::vector<std::vector<std::string>>{{}, {record}, {record}, {record}}));
  EXPECT_EQ(chain("draw_vars"), std::vector<std::string>{record});
  // Drawn in its own pen at (12, 19), (14, 18), (16, 17), (18, 16); the
  // caller's pen is kept.
  ASSERT_EQ(ops.size(), 8u);
  EXPECT_EQ(ops[1].rect, (gui::Rect{44, 240, 52, 246}));
  EXPECT_EQ(ops[1].state.brush, 0x0000FFu);
  EXPECT_EQ(ops[7].rect, (gui::Rect{68, 249, 76, 255}));
  EXPECT_EQ(ops[6].state.brush, kWhite);
  const auto pen = g().get_dr_dot_p();
  EXPECT_EQ(pen.radius, 0.5);
  EXPECT_EQ(pen.color, 0xFF0000u);
}

TEST_F(Motion, UnderRedrawOnEachStepDrawsTheWholeWindowAndIsRecorded) {
  s.run("#draw(\"line\", 0, 0, 10, 5). #draw(\"dot\", 10, 20). #draw(\"redraw_on\").");
  const auto ops = drawn("#draw(\"move\", \"dot\", 1, 2, 1, 8, -4).");
  // The first step finds no motion record to forget, the second forgets
  // the first step's.
  EXPECT_EQ(s.run_messages(), "\nDeleted 1." + std::string(kEnd));
  EXPECT_EQ(chain("draw_vars"), std::vector<std::string>{shift(1, "dot", 1, 4.0, -2.0, 0.0)});
  // Each step: the window cleared, the line, the dot at (14, 18), then at
  // (18, 16).
  ASSERT_EQ(ops.size(), 6u);
  const Op want[] = {Op::clear, Op::line, Op::ellipse, Op::clear, Op::line, Op::ellipse};
  for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(ops[i].op, want[i]) << i;
  EXPECT_EQ(ops[2].rect, (gui::Rect{56, 246, 56, 246}));
  EXPECT_EQ(ops[5].rect, (gui::Rect{72, 252, 72, 252}));
}

TEST_F(Motion, CallsAreCheckedAndAnObjectNotStoredMovesNothingWithoutWaiting) {
  s.run("#draw(\"dot\", 10, 20). #draw(\"polygon\", \"red\", 0, 0, 1, 1, 1, 0). #draw(\"text\", \"t\", 0, 0, 9, 9).");
  // An object of the kind's number of attributes but of other kinds.
  store("line", 5, {sterm::i{0}, col(0), r(0), r(0), r(1), r(1)});
  const auto before = objects();
  struct Case {
    std::string call;
    bool fails;
    std::vector<std::int64_t> waits;
    std::size_t drawn;
  };
  const Case cases[] = {
      // Steps below 1: one step after one wait of the whole time.
      {"\"move\", \"dot\", 1, 0, 1, 0, 0", false, {1000}, 2},
      {"\"move\", \"dot\", 1, -3, 1, 0, 0", false, {1000}, 2},
      // A step time of 0.004 s is no wait, 0.005 s one hundredth.
      {"\"move\", \"dot\", 1, 2, 0.008, 0, 0", false, {0, 0}, 4},
      {"\"move\", \"dot\", 1, 2, 0.01, 0, 0", false, {10, 10}, 4},
      {"\"rotate\", \"dot\", 1, 1, 0, 10, 20, 90", false, {0}, 2},
      // Not stored: done at once.
      {"\"move\", \"dot\", 7, 2, 1, 1, 1", false, {}, 0},
      {"\"move\", \"dot\", 0, 2, 1, 1, 1", false, {}, 0},
      {"\"move\", \"line\", 5, 2, 1, 1, 1", false, {}, 0},
      {"\"move\", \"polyline\", 3, 2, 1, 1, 1", false, {}, 0},
      {"\"rotate\", \"line\", 2, 2, 1, 0, 0, 90", false, {}, 0},
      // Kinds that do not take the motion, and argument lists of other
      // shapes.
      {"\"move\", \"polygon\", 1, 2, 1, 1, 1", true, {}, 0},
      {"\"move\", \"text\", 1, 2, 1, 1, 1", true, {}, 0},
      {"\"move\", \"Dot\", 1, 2, 1, 1, 1", true, {}, 0},
      {"\"rotate\", \"rectangle\", 1, 2, 1, 0, 0, 90", true, {}, 0},
      {"\"rotate\", \"string\", 1, 2, 1, 0, 0, 90", true, {}, 0},
      {"\"move\", \"dot\", 1, 2.0, 1, 1, 1", true, {}, 0},
      {"\"move\", \"dot\", 1.0, 2, 1, 1, 1", true, {}, 0},
      {"\"move\", \"dot\", 1, 2, 1, 1", true, {}, 0},
      {"\"move\", \"dot\", 1, 2, 1, 1, 1, 1", true, {}, 0},
      {"\"move\", \"dot\", 1, 2, 1, \"a\", 1", true, {}, 0},
      {"\"rotate\", \"dot\", 1, 2, 1, 0, 0", true, {}, 0},
  };
  for (const Case& c : cases) {
    pump.asked.clear();
    const auto ops = drawn("#draw(" + c.call + ").");
    EXPECT_EQ(s.run_messages(), (c.fails ? std::string(kCannot) : "") + std::string(kEnd)) << c.call;
    EXPECT_EQ(pump.asked, c.waits) << c.call;
    EXPECT_EQ(ops.size(), c.drawn) << c.call;
    EXPECT_EQ(objects(), before) << c.call;
  }
  // A value the form must read ends the sentence.
  const std::size_t asked = s.dialogs.asked().size();
  s.run("#draw(\"move\", \"dot\", 1, 2, @T, 1, 1).");
  ASSERT_EQ(s.dialogs.asked().size(), asked + 1);
  EXPECT_EQ(s.dialogs.asked().back().text, "Free variable in a built-in function.");
  EXPECT_EQ(objects(), before);
  // A step time beyond 32 bits of hundredths ends the sentence at the first
  // wait, the object already at its final place.
  pump.asked.clear();
  s.run("#draw(\"move\", \"dot\", 1, 1, 3e7, 5, 5).");
  ASSERT_EQ(s.dialogs.asked().size(), asked + 2);
  EXPECT_EQ(s.dialogs.asked().back().text, "The step time of the animation is out of range.");
  EXPECT_TRUE(pump.asked.empty());
  EXPECT_EQ(objects().front(), object("dot", 1, {r(0), col(0), r(15), r(25)}));
}

TEST_F(Motion, OnlyTheDrawingsOwnFactIsRewritten) {
  // A fact of the same form in another chain is not the drawing's object.
  store("dot", 1, {r(0), col(0), r(50), r(50)}, "general");
  s.run("#draw(\"dot\", 10, 20).");
  const auto general = chain("general");
  s.run("#draw(\"move\", \"dot\", 1, 1, 0, 5, 5).");
  EXPECT_EQ(chain("general"), general);
  EXPECT_EQ(objects(), std::vector<std::string>{object("dot", 1, {r(0), col(0), r(15), r(25)})});
}

TEST_F(Motion, APolylineKeepsItsPointsWhileItMovesOrTurnsAndStoresThemAfterTheLastStep) {
  s.run("#draw(\"set_dot\", \"red\", 1). #draw(\"polyline\", \"p\", 10, 0). #draw(\"set_dot\", \"blue\", 2). "
        "#draw(\"polyline\", \"p\", 10, 10). #draw(\"polyline\", \"p\", 0, 10). #draw(\"end_polyline\", \"p\").");
  const std::string end = object("end_polyline", 1, {});
  std::vector<std::string> before = objects();
  std::vector<std::vector<std::string>> during;
  pump.on_pass = [&](int) { during.push_back(objects()); };
  s.run("#draw(\"move\", \"polyline\", 1, 2, 1, 4, 6).");
  EXPECT_EQ(during, (std::vector<std::vector<std::string>>{before, before}));
  const std::vector<std::string> moved{object("polyline", 1, {r(1), col(0x0000FF), r(14), r(6)}),
                                       object("polyline", 1, {r(2), col(0xFF0000), r(14), r(16)}),
                                       object("polyline", 1, {r(2), col(0xFF0000), r(4), r(16)}), end};
  EXPECT_EQ(objects(), moved);
  EXPECT_EQ(chain("draw_vars"), std::vector<std::string>{shift(1, "polyline", 1, 2.0, 3.0, 0.0)});

  during.clear();
  s.run("#draw(\"rotate\", \"polyline\", 1, 3, 0, 4, 6, 90).");
  EXPECT_EQ(during, (std::vector<std::vector<std::string>>{moved, moved, moved}));
  const double angle = graphics::rotation_angle(90);
  // Each point at its own turn by the whole angle, with its own pen.
  const auto at = [&](double x, double y) { return graphics::turned_point(x, y, 4, 6, angle); };
  std::vector<std::string> turned;
  for (const auto& [pen, x, y] : {std::tuple{0, 14.0, 6.0}, std::tuple{1, 14.0, 16.0}, std::tuple{1, 4.0, 16.0}}) {
    const auto p = at(x, y);
    turned.push_back(object("polyline", 1, {r(pen == 0 ? 1 : 2), col(pen == 0 ? 0x0000FF : 0xFF0000), r(p.x), r(p.y)}));
  }
  turned.push_back(end);
  EXPECT_EQ(objects(), turned);
  EXPECT_EQ(chain("draw_vars"), std::vector<std::string>{shift(2, "polyline", 1, 4, 6, angle / 3)});
}

TEST_F(Motion, ADotTurnsAboutACentreWithTheFiveDigitPi) {
  s.run("#draw(\"dot\", 10, 0).");
  const auto original = canvas.entries.back();
  const auto ops = drawn("#draw(\"rotate\", \"dot\", 1, 2, 1, 0, 0, 90).");
  EXPECT_EQ(s.run_messages(), std::string(kEnd));
  const sterml a = stored("dot", 1);
  ASSERT_EQ(a.size(), 4u);
  EXPECT_NEAR(real(a, 2), 0.0000132679, 1e-10);
  EXPECT_NEAR(real(a, 3), 9.9999999999912, 1e-12);
  EXPECT_NE(real(a, 3), 10.0);
  const auto record = graphics::first_fact(s.program().kb, "draw_vars", "draw_shift",
                                           [](const sterml& args) { return graphics::has_kinds(args, "isirrr"); });
  ASSERT_TRUE(record);
  EXPECT_EQ(record->args[0], sterm{sterm::i{2}});
  EXPECT_EQ(record->args[1], sterm{sterm::s{"dot"}});
  EXPECT_EQ(real(record->args, 3), 0.0);
  EXPECT_EQ(real(record->args, 4), 0.0);
  EXPECT_DOUBLE_EQ(real(record->args, 5), 0.7853975);
  // The first erase covers the dot where it is stored; the last step draws
  // it at about (0, 10), the pixel (0, 270).
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].rect, original.rect);
  EXPECT_EQ(ops[0].state.brush, kWhite);
  EXPECT_EQ(ops[3].rect, (gui::Rect{0, 270, 0, 270}));
}

TEST_F(Motion, AnAnimationStartedInAStepsWaitEndsTheMoveThatWasWaiting) {
  s.run("#draw(\"dot\", 10, 20). #draw(\"line\", 0, 0, 10, 0).");
  bool nested = false;
  pump.on_pass = [&](int) {
    if (nested) return;
    nested = true;
    EXPECT_TRUE(graphics::dr_move(env(), pump, "line", 1, 2, {0.2, 0, 10}));
  };
  const auto ops = drawn("#draw(\"move\", \"dot\", 1, 4, 2, 8, -4).");
  EXPECT_EQ(s.run_messages(), std::string(kEnd));
  EXPECT_EQ(pump.asked.size(), 3u);  // the dot's first wait and the line's two
  // The dot is stored where it goes, but none of its steps is drawn.
  EXPECT_EQ(objects(), (std::vector<std::string>{object("dot", 1, {r(0), col(0), r(18), r(16)}),
                                                 object("line", 1, {r(0), col(0), r(0), r(10), r(10), r(10)})}));
  ASSERT_EQ(ops.size(), 4u);
  for (const auto& op : ops) EXPECT_EQ(op.op, Op::line);
  EXPECT_EQ(chain("draw_vars"), std::vector<std::string>{shift(1, "line", 1, 0.0, 5.0, 0.0)});
  EXPECT_FALSE(g().drawing.contains<graphics::dr_move_n>());
}

TEST_F(Motion, BreakEndsAStepsWaitAndTheSentence) {
  s.run("#draw(\"line\", 0, 0, 10, 5).");
  pump.event_gap = 10;
  pump.on_pass = [&](int n) {
    if (n == 2) s.dialogue().request_break();
  };
  const auto ops = drawn("#draw(\"move\", \"line\", 1, 4, 60, 8, 4). #draw(\"dot\", 1, 1).");
  EXPECT_EQ(pump.asked, (std::vector<std::int64_t>{15000, 14990}));
  EXPECT_TRUE(ops.empty());
  EXPECT_EQ(s.run_messages().find(kCannot), std::string::npos);
  // The line was stored at its final place before its first step; the run
  // stopped before the next sentence.
  EXPECT_EQ(objects(), std::vector<std::string>{object("line", 1, {r(0), col(0), r(8), r(4), r(18), r(9)})});
  EXPECT_TRUE(chain("draw_vars").empty());
  EXPECT_FALSE(g().drawing.contains<graphics::dr_move_n>());
}

// ---- The arithmetic ----

TEST(MotionArithmetic, TheFinalPlaceMovesEachKindsPointsAndTheSecondByTheFirstsDisplacement) {
  struct Case {
    std::string kind;
    sterml attributes;
    double dx, dy;
    sterml want;
  };
  const Case cases[] = {
      {"dot", {r(1), col(2), r(10), r(20)}, 8, -4, {r(1), col(2), r(18), r(16)}},
      {"line", {r(0), col(0), r(0), r(0), r(10), r(5)}, 3, -2, {r(0), col(0), r(3), r(-2), r(13), r(3)}},
      // The second point follows what the first actually moved: 1e16 + 1
      // is 1e16, so the second point stays too.
      {"line", {r(0), col(0), r(1e16), r(0), r(0), r(0)}, 1, 0, {r(0), col(0), r(1e16), r(0), r(0), r(0)}},
      {"rectangle", {r(0), col(0), col(9), r(0), r(0), r(10), r(10)}, 5, 5, {r(0), col(0), col(9), r(5), r(5), r(15), r(15)}},
      // An ellipse keeps its radii, a string its text and colours.
      {"ellipse", {r(0), col(0), col(9), r(10), r(5), r(50), r(50)}, -5, 1, {r(0), col(0), col(9), r(10), r(5), r(45), r(51)}},
      {"string", {sterm::s{"hi"}, col(1), col(2), r(3), r(4)}, 1, 1, {sterm::s{"hi"}, col(1), col(2), r(4), r(5)}},
  };
  for (const Case& c : cases) EXPECT_EQ(graphics::move_final_place(c.kind, c.attributes, c.dx, c.dy), c.want) << c.kind;
  EXPECT_FALSE(graphics::move_final_place("polygon", {r(0), col(0), col(0), r(0), r(0)}, 1, 1));
  EXPECT_FALSE(graphics::move_final_place("dot", {sterm::i{0}, col(0), r(0), r(0)}, 1, 1));
}

TEST(MotionArithmetic, TurnsKeepTheFiveDigitPiAndItsSmallErrors) {
  EXPECT_EQ(graphics::rotation_angle(90), 1.570795);
  struct Case {
    double x, y, cx, cy, degrees;
    double want_x, want_y, tolerance_x, tolerance_y;
  };
  const Case cases[] = {
      {10, 0, 0, 0, 90, 0.0000132679, 9.9999999999912, 1e-10, 1e-13},
      // A full turn falls short of its start.
      {10, 0, 0, 0, 360, 9.99999999986, -0.0000531, 1e-11, 1e-7},
      // No turn at all moves a point left of the centre...
      {-10, 0, 0, 0, 0, -9.99999999996, 0.0000265, 1e-11, 1e-7},
      // ...but neither one on the right nor the centre itself.
      {10, 0, 0, 0, 0, 10, 0, 0, 0},
      {3, 4, 3, 4, 45, 3, 4, 0, 0},
  };
  for (const Case& c : cases) {
    const auto p = graphics::turned_point(c.x, c.y, c.cx, c.cy, graphics::rotation_angle(c.degrees));
    EXPECT_NEAR(p.x, c.want_x, c.tolerance_x) << c.x << "," << c.y << " by " << c.degrees;
    EXPECT_NEAR(p.y, c.want_y, c.tolerance_y) << c.x << "," << c.y << " by " << c.degrees;
  }
}

}  // namespace
}  // namespace velmor
