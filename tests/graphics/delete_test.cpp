// The delete form of the draw built-in typed in the command window: what
// it forgets and writes, the white drawing that erases the object on a
// recording canvas (400 x 300 pixels under the scale (0, 0)-(100, 100),
// 4 pixels a unit across and 3 up), and the pen, text alignment and text
// colours it leaves as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics.h"
#include "grammar/sterm.h"
#include "support/drawing_fixture.h"

namespace velmor {
namespace {

using drawing_test::kCannot;
using drawing_test::kEnd;
using grammar::sterm;
using gui::kWhite;
using gui::Point;
using Op = gui::RecordingCanvas::Op;
// The pen (dr_dot_p) as radius and colour.
using DotPen = std::pair<double, std::uint32_t>;

// `n` lines "Deleted 1.", then the end of the run; `failed` with the
// failure's line before it.
std::string deleted(int n, bool failed = false) {
  // Each line brings its own leading newline, so `n` is the number of facts expected to be
  // reported as forgotten, not the number of delete calls: a polygon of four vertices needs
  // `deleted(4)`.
  std::string out;
  for (int i = 0; i < n; ++i) out += "\nDeleted 1.";
  if (failed) out += kCannot;
  return out + std::string(kEnd);
}

class Delete : public drawing_test::DrawingFixture {
 protected:
  // Runs before each test body. Mode 2 scales the axes separately: 400 / 100 = 4 and 300 / 100 =
  // 3, with y counted upwards, so (10, 10) lands on pixel (40, 270). Setting the scale here also
  // keeps the default scale, and the line it writes, out of the messages the tests compare.
  Delete() { s.run("#draw(\"set_scale\", 2, 0, 0, 100, 100)."); }
  // Only the fact that names the window goes. The canvas keeps its settings, so a test can call
  // `attach()` afterwards and look at what the calls made in between did to them.
  void detach() { s.program().state.main_facts.remove_all<state::obj_flag>(); }
  DotPen pen() {
    const auto p = g().get_dr_dot_p();
    return {p.radius, p.color};
  }
};

TEST_F(Delete, ADotIsForgottenErasedWithItsOwnRadiusAndItsNumberNotGivenAgain) {
  // The pen is changed after the dot so that the two radii can be told apart: the stored 2 gives a
  // disc reaching 8 pixels sideways and 6 up, the current 0.5 only about a quarter of that.
  s.run("#draw(\"set_dot\", \"red\", 2). #draw(\"dot\", 10, 20). #draw(\"set_dot\", \"blue\", 0.5).");
  // Taken by value, because later drawing changes the recorded entries.
  const auto drawn_dot = canvas.entries.back();
  auto ops = drawn("#draw(\"delete\", \"dot\", 1).");
  EXPECT_EQ(s.run_messages(), deleted(1));
  EXPECT_TRUE(objects().empty());
  // The same disc again, outline and inside white, not the current pen's.
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].op, Op::ellipse);
  EXPECT_EQ(ops[0].rect, drawn_dot.rect);
  EXPECT_EQ(ops[0].state.pen, (gui::Pen{1, kWhite}));
  EXPECT_EQ(ops[0].state.brush, kWhite);
  // Colours hold blue in the high byte and red in the low one, so 0xFF0000 is blue, stored in
  // facts as col(16711680).
  EXPECT_EQ(pen(), (DotPen{0.5, 0xFF0000}));

  // Gone: the same call fails and writes nothing.
  ops = drawn("#draw(\"delete\", \"dot\", 1).");
  EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kEnd));
  EXPECT_TRUE(ops.empty());

  // The counter stays: the next dot is number 2; elements after the number
  // are not read.
  s.run("#draw(\"dot\", 1, 1).");
  EXPECT_EQ(objects(), std::vector<std::string>{"c(\"pred\",[pred(\"object\",[s(\"dot\"),i(2),r(0.5),col(16711680),"
                                                "r(1),r(1)])])"});
  s.run("#draw(\"delete\", \"dot\", 2, 10, \"x\").");
  EXPECT_EQ(s.run_messages(), deleted(1));
  EXPECT_TRUE(objects().empty());
}

TEST_F(Delete, CallsNamingNoDeletableObjectFailAndChangeNothing) {
  // Leaves a dot 1, a polyline 1 with its end marker and a polygon 1 in the store, so the calls
  // below fail for their form or number and not because the store is empty.
  s.run("#draw(\"dot\", 1, 1). #draw(\"polyline\", \"p\", 0, 0). #draw(\"end_polyline\", \"p\"). "
        "#draw(\"polygon\", \"red\", 0, 0, 1, 1).");
  const auto before = objects();
  // The counters and polyline names live in this chain, apart from the objects, so it is compared
  // too.
  const auto general = chain("general");
  // The kind must match in case and the number must be an integer: 1.0 and "1" are refused.
  // 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits and would then delete the
  // existing dot.
  for (const std::string call : {"\"end_polyline\", 1", "\"Dot\", 1", "\"circle\", 1", "\"dot\", 1.0", "\"dot\", \"1\"",
                                 "1, \"dot\"", "\"dot\"", "\"polygon\", 5", "\"line\", 1", "\"dot\", 4294967297"}) {
    const auto ops = drawn("#draw(\"delete\", " + call + ").");
    EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kEnd)) << call;
    EXPECT_TRUE(ops.empty()) << call;
    EXPECT_EQ(objects(), before) << call;
    EXPECT_EQ(chain("general"), general) << call;
  }
  // A stored object whose attributes have other kinds is not found.
  store("line", 7, {sterm::i{0}, sterm::i{0}, sterm::r{0}, sterm::r{0}, sterm::r{1}, sterm::r{1}});
  // Kind and number both match, but radius and colour are stored as integers where a line has a
  // real and a colour. The object therefore stays, which the count of one more than before
  // confirms.
  s.run("#draw(\"delete\", \"line\", 7).");
  EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kEnd));
  EXPECT_EQ(objects().size(), before.size() + 1);
}

TEST_F(Delete, AnUnboundKindOrNumberEndsTheSentence) {
  s.run("#draw(\"dot\", 1, 1).");
  for (const std::string call : {"@K, 1, 2", "\"dot\", @N"}) {
    // Questions pile up over the loop, so each call is measured against the count just before it.
    // The ASSERT below also guards `back()` against an empty list.
    const std::size_t asked = s.dialogs.asked().size();
    s.run("#draw(\"delete\", " + call + ").");
    ASSERT_EQ(s.dialogs.asked().size(), asked + 1) << call;
    EXPECT_EQ(s.dialogs.asked().back().text, "Free variable in a built-in function.") << call;
  }
  EXPECT_EQ(objects().size(), 1u);
}

TEST_F(Delete, LinesRectanglesAndEllipsesAreDrawnAgainInWhiteWithTheirOwnRadius) {
  struct Case {
    std::string draw;  // drawn with the pen ("green", 1): lines and outlines 7 pixels wide
    std::string kind;
    Op op;
  };
  // Line width is the radius times the sum of both factors, rounded: 1 * (4 + 3) = 7.
  const Case cases[] = {
      {"\"line\", 0, 0, 10, 10", "line", Op::line},
      {"\"rectangle\", \"red\", 10, 10, 20, 20", "rectangle", Op::rect},
      {"\"ellipse\", \"red\", 5, 5, 50, 50", "ellipse", Op::ellipse},
  };
  for (const Case& c : cases) {
    s.run("#draw(\"set_dot\", \"green\", 1). #draw(" + c.draw + "). #draw(\"set_dot\", \"black\", 0).");
    const auto original = canvas.entries.back();
    const auto ops = drawn("#draw(\"delete\", \"" + c.kind + "\", 1).");
    EXPECT_EQ(s.run_messages(), deleted(1)) << c.kind;
    ASSERT_EQ(ops.size(), 1u) << c.kind;
    EXPECT_EQ(ops[0].op, c.op) << c.kind;
    EXPECT_EQ(ops[0].points, original.points) << c.kind;
    EXPECT_EQ(ops[0].rect, original.rect) << c.kind;
    EXPECT_EQ(ops[0].state.pen, (gui::Pen{7, kWhite})) << c.kind;
    if (c.op != Op::line) {
      EXPECT_EQ(ops[0].state.brush, kWhite) << c.kind;  // the inside too
    }
    EXPECT_EQ(pen(), (DotPen{0.0, 0})) << c.kind;
  }
  EXPECT_TRUE(objects().empty());
}

TEST_F(Delete, TextsAreOverpaintedInWhiteWithTheirStoredAlignmentAndTheSettingsComeBack) {
  // `set_string` takes the background first, then the foreground. Alignment and colours are
  // changed again after drawing, so that stored and current settings differ when the erase runs.
  s.run("#draw(\"set_string\", \"yellow\", \"blue\"). #draw(\"set_text\", \"center\"). "
        "#draw(\"string\", \"hi\", 10, 20). #draw(\"text\", \"a b\", 10, 10, 50, 30). "
        "#draw(\"set_text\", \"right\"). #draw(\"set_string\", \"grey\", \"red\").");
  const auto string_drawn = canvas.entries[canvas.entries.size() - 2];
  const auto text_drawn = canvas.entries.back();
  auto ops = drawn("#draw(\"delete\", \"text\", 1). #draw(\"delete\", \"string\", 1).");
  // Both calls belong to one run, so the end text comes once, after the second line.
  EXPECT_EQ(s.run_messages(), "\nDeleted 1." + deleted(1));
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].op, Op::text_in_rect);
  EXPECT_EQ(ops[0].rect, text_drawn.rect);
  EXPECT_EQ(ops[0].align, gui::kAlignCenter);  // as it was drawn, not the current right
  EXPECT_EQ(ops[0].state.fore, kWhite);
  // Only the letters are painted over; no background box is filled behind them.
  EXPECT_TRUE(ops[0].state.transparent);
  EXPECT_EQ(ops[1].op, Op::text);
  EXPECT_EQ(ops[1].points, string_drawn.points);
  EXPECT_EQ(ops[1].text, "hi");
  EXPECT_EQ(ops[1].state.fore, kWhite);
  EXPECT_EQ(canvas.state().fore, 0x0000FFu);
  EXPECT_EQ(canvas.state().back, 0x808080u);
  EXPECT_EQ(g().get_dr_txt_p(), gui::kAlignRight);

  // The next text is stored and drawn in the caller's colours.
  s.run("#draw(\"text\", \"c\", 0, 10, 10, 0).");
  // i(8) is the right alignment, col(255) the red foreground and col(8421504) the grey background,
  // 0x808080. White or centre here would mean that the erase had leaked its own settings. The
  // number is 2 although text 1 is gone.
  EXPECT_EQ(objects().back(), "c(\"pred\",[pred(\"object\",[s(\"text\"),i(2),s(\"c\"),i(8),col(255),col(8421504),"
                              "r(0),r(10),r(10),r(0)])])");
}

TEST_F(Delete, AnEraseEndedByAnErrorGivesThePenAndTheTextSettingsBack) {
  s.run("#draw(\"set_dot\", \"blue\", 1). #draw(\"set_string\", \"yellow\", \"red\"). "
        "#draw(\"set_text\", \"right\").");
  // Stored far beyond the device's range: the erase ends the sentence.
  store("dot", 1, {sterm::r{3}, sterm::col{0}, sterm::r{1e12}, sterm::r{1e12}});
  // At 4 pixels a unit, 1e12 becomes 4e12, far more than 32 bits hold. The stored alignment 2
  // differs from the current right alignment, 8, so a setting not given back would show.
  store("text", 1,
        {sterm::s{"t"}, sterm::i{2}, sterm::col{0}, sterm::col{0}, sterm::r{0}, sterm::r{1e12}, sterm::r{1e12},
         sterm::r{0}});
  for (const std::string kind : {"dot", "text"}) {
    const std::size_t asked = s.dialogs.asked().size();
    s.run("#draw(\"delete\", \"" + kind + "\", 1).");
    EXPECT_EQ(s.dialogs.asked().size(), asked + 1) << kind;
    EXPECT_EQ(pen(), (DotPen{1.0, 0xFF0000})) << kind;
    EXPECT_EQ(canvas.state().fore, 0x0000FFu) << kind;
    EXPECT_EQ(canvas.state().back, 0x00FFFFu) << kind;
    EXPECT_EQ(g().get_dr_txt_p(), gui::kAlignRight) << kind;
  }
  // Forgetting comes before drawing, so the objects are gone even though both erases ended in an
  // error.
  EXPECT_TRUE(objects().empty());
}

TEST_F(Delete, AClosedPolylineGoesWithItsPointsEndMarkerAndNameAndItsNameIsFreeAgain) {
  // The points get different pens on purpose: radius 1 for the first, 2 for the others.
  s.run("#draw(\"set_dot\", \"red\", 1). #draw(\"polyline\", \"p\", 0, 0). #draw(\"set_dot\", \"blue\", 2). "
        "#draw(\"polyline\", \"p\", 10, 0). #draw(\"polyline\", \"p\", 10, 10). #draw(\"end_polyline\", \"p\"). "
        "#draw(\"set_dot\", \"green\", 0).");
  // Three points and the end marker, each a fact of its own.
  ASSERT_EQ(objects().size(), 4u);
  auto ops = drawn("#draw(\"delete\", \"polyline\", 1).");
  EXPECT_EQ(s.run_messages(), deleted(4));
  EXPECT_TRUE(objects().empty());
  // The counter survives at 1, which is why the polyline begun below under the same name gets
  // number 2.
  EXPECT_EQ(chain("general"),
            std::vector<std::string>{"c(\"pred\",[pred(\"object_num\",[s(\"polyline\"),i(1)])])"});
  // Every point again, joined in order, in white with the first point's
  // radius.
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].op, Op::ellipse);
  // The first point (0, 0) is pixel (0, 300); radius 1 reaches 4 pixels sideways and 3 up and
  // down.
  EXPECT_EQ(ops[0].rect, (gui::Rect{-4, 297, 4, 303}));
  EXPECT_EQ(ops[0].state.brush, kWhite);
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(ops[i].op, Op::line);
    // Width 7 comes from the first point's radius 1; the radius 2 stored with the later points
    // would give 14.
    EXPECT_EQ(ops[i].state.pen, (gui::Pen{7, kWhite}));
  }
  EXPECT_EQ(ops[1].points, (std::vector<Point>{{0, 300}, {40, 300}}));
  EXPECT_EQ(ops[2].points, (std::vector<Point>{{40, 300}, {40, 270}}));
  EXPECT_EQ(pen(), (DotPen{0.0, 0x00FF00}));

  s.run("#draw(\"polyline\", \"p\", 5, 5).");
  EXPECT_EQ(objects(), std::vector<std::string>{"c(\"pred\",[pred(\"object\",[s(\"polyline\"),i(2),r(0),col(65280),"
                                                "r(5),r(5)])])"});
}

TEST_F(Delete, AnOpenPolylineLosesItsCurrentPointAndIsNotClosedByTheErase) {
  s.run("#draw(\"polyline\", \"q\", 0, 0). #draw(\"polyline\", \"q\", 10, 0). #draw(\"polyline\", \"q\", 10, 10).");
  const auto ops = drawn("#draw(\"delete\", \"polyline\", 1).");
  EXPECT_EQ(s.run_messages(), deleted(4));
  // A dot and two lines: nothing from the last point back to the first.
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].op, Op::ellipse);
  EXPECT_EQ(ops[1].points, (std::vector<Point>{{0, 300}, {40, 300}}));
  EXPECT_EQ(ops[2].points, (std::vector<Point>{{40, 300}, {40, 270}}));
  // The current point of an open polyline is kept in `open_polylines`, apart from the stored
  // facts. If it outlived the delete, the next "q" would be joined to a point that no longer
  // exists.
  EXPECT_FALSE(g().open_polyline("q"));
  EXPECT_FALSE(g().open_polylines.first<graphics::polyline>());
  s.run("#draw(\"polyline\", \"q\", 1, 1).");
  EXPECT_EQ(g().open_polyline("q"), 2);
}

TEST_F(Delete, APolygonIsForgottenVertexByVertexAndFilledWhite) {
  s.run("#draw(\"set_dot\", \"red\", 1). #draw(\"polygon\", \"blue\", 0, 0, 10, 0, 10, 10, 0, 10). "
        "#draw(\"set_dot\", \"blue\", 0.5).");
  const auto original = canvas.entries.back();
  const auto ops = drawn("#draw(\"delete\", \"polygon\", 1).");
  // Each vertex is a separate fact and is reported separately, yet the erase is a single polygon
  // operation.
  EXPECT_EQ(s.run_messages(), deleted(4));
  EXPECT_TRUE(objects().empty());
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].op, Op::polygon);
  EXPECT_EQ(ops[0].points, original.points);
  EXPECT_EQ(ops[0].state.pen, (gui::Pen{7, kWhite}));
  EXPECT_EQ(ops[0].state.brush, kWhite);
  EXPECT_EQ(pen(), (DotPen{0.5, 0xFF0000}));
}

TEST_F(Delete, WithoutTheWindowTheObjectIsForgottenAndTheSettingsStay) {
  s.run("#draw(\"set_dot\", \"red\", 2). #draw(\"dot\", 1, 1). #draw(\"polygon\", \"red\", 0, 0, 1, 1, 2, 0). "
        "#draw(\"set_string\", \"yellow\", \"blue\"). #draw(\"text\", \"t\", 0, 10, 10, 0). "
        "#draw(\"polyline\", \"p\", 0, 0). #draw(\"polyline\", \"p\", 5, 5). #draw(\"set_dot\", \"blue\", 1).");
  // A copy from before the window is detached, to compare with once it is attached again.
  const gui::CanvasState window = canvas.state();
  detach();
  s.run("#draw(\"delete\", \"dot\", 1).");
  // The object is forgotten first and the missing window noticed afterwards, so the call reports
  // the deletion and still fails.
  EXPECT_EQ(s.run_messages(), deleted(1, true));
  s.run("#draw(\"delete\", \"polygon\", 1).");
  // One line for each of the three vertices, then the failure.
  EXPECT_EQ(s.run_messages(), deleted(3, true));
  s.run("#draw(\"delete\", \"text\", 1).");
  EXPECT_EQ(s.run_messages(), deleted(1, true));
  // A polyline is removed completely and the call succeeds.
  s.run("#draw(\"delete\", \"polyline\", 1).");
  EXPECT_EQ(s.run_messages(), deleted(3));
  EXPECT_TRUE(objects().empty());
  EXPECT_FALSE(g().open_polyline("p"));

  // The failed erases gave the pen back: the next dot is stored blue.
  EXPECT_EQ(pen(), (DotPen{1.0, 0xFF0000}));
  EXPECT_EQ(g().get_dr_txt_p(), gui::kAlignLeft);
  attach();
  EXPECT_EQ(canvas.state().fore, window.fore);
  EXPECT_EQ(canvas.state().back, window.back);
  // Stored with radius 1 and blue, so the pen really is the caller's, and with number 2, because
  // the delete did not turn the counter back.
  s.run("#draw(\"dot\", 3, 3).");
  EXPECT_EQ(objects(), std::vector<std::string>{"c(\"pred\",[pred(\"object\",[s(\"dot\"),i(2),r(1),col(16711680),"
                                                "r(3),r(3)])])"});
}

}  // namespace
}  // namespace velmor
