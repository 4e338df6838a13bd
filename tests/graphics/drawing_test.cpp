// The draw built-in typed in the command window and run with GO: what it
// stores in the knowledge base, what it writes, and the device operations
// it draws, on a recording canvas that stands for the graphics window
// (400 x 300 pixels, so that the default scale is 3 pixels a unit).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/builtins.h"
#include "dialogue_loop/session_state.h"
#include "graphics/graphics.h"
#include "grammar/sterm.h"
#include "program_state/chart.h"
#include "support/dialogue_harness.h"
#include "support/drawing_fixture.h"

namespace velmor {
namespace {

using gui::Point;
using gui::RecordingCanvas;
using Op = RecordingCanvas::Op;
using testing::DialogueSession;

using drawing_test::kCanvasId;
using drawing_test::kCannot;
using drawing_test::kEnd;
using Drawing = drawing_test::DrawingFixture;

std::string obj(const std::string& args) { return "c(\"pred\",[pred(\"object\",[" + args + "])])"; }

std::string lines(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += "\n" + std::string(p);
  return out + std::string(kEnd);
}

TEST_F(Drawing, DotsAreNumberedPerKindStoredAndDrawnAtTheDefaultScale) {
  auto ops = drawn("#draw(\"dot\", 10, 20).");
  // The first number of a kind is remembered; the first drawing makes the
  // default scale, mode 1 over (0, 0)-(100, 100), and writes its line.
  EXPECT_EQ(s.run_messages(), lines({"Accepted.", "(X0,Y0,X1,Y1) -> (0, 0, 133.3333333333, 100)"}));
  EXPECT_EQ(objects(), std::vector<std::string>{obj("s(\"dot\"),i(1),r(0),col(0),r(10),r(20)")});
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].op, Op::ellipse);
  EXPECT_EQ(ops[0].rect, (gui::Rect{30, 240, 30, 240}));  // radius 0: a point

  ops = drawn("#draw(\"set_dot\", \"red\", 1). #draw(\"dot\", 10, 20.0).");
  EXPECT_EQ(s.run_messages(), lines({"Deleted 1.", "Accepted."}));
  EXPECT_EQ(objects().back(), obj("s(\"dot\"),i(2),r(1),col(255),r(10),r(20)"));
  EXPECT_EQ(chain("general"), std::vector<std::string>{"c(\"pred\",[pred(\"object_num\",[s(\"dot\"),i(2)])])"});
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].rect, (gui::Rect{27, 237, 33, 243}));
  EXPECT_EQ(ops[0].state.pen, (gui::Pen{1, 0x0000FF}));  // a dot's outline is 1 pixel whatever its radius
  EXPECT_EQ(ops[0].state.brush, 0x0000FFu);
}

TEST_F(Drawing, LinesTakeTheirWidthFromThePenRadiusAndTheScale) {
  struct Case {
    std::string pen;  // the set_dot call before the line, or none
    std::string line;
    std::string stored;
    int width;
    Point from, to;
  };
  const Case cases[] = {
      {"", "0, 0, 10, 5", "r(0),col(0),r(0),r(0),r(10),r(5)", 1, {0, 300}, {30, 285}},
      {"\"blue\", 0.5", "0, 0.5, 10, 20", "r(0.5),col(16711680),r(0),r(0.5),r(10),r(20)", 3, {0, 299}, {30, 240}},
      {"\"green\", 0.1", "1, 1, 2, 2", "r(0.1),col(65280),r(1),r(1),r(2),r(2)", 1, {3, 297}, {6, 294}},
  };
  for (const Case& c : cases) {
    const std::string pen = c.pen.empty() ? "" : "#draw(\"set_dot\", " + c.pen + "). ";
    const auto ops = drawn(pen + "#draw(\"line\", " + c.line + ").");
    EXPECT_EQ(objects().back(), obj("s(\"line\"),i(" + std::to_string(objects().size()) + ")," + c.stored)) << c.line;
    ASSERT_EQ(ops.size(), 1u) << c.line;
    EXPECT_EQ(ops[0].op, Op::line);
    EXPECT_EQ(ops[0].points, (std::vector<Point>{c.from, c.to})) << c.line;
    EXPECT_EQ(ops[0].state.pen.width, c.width) << c.line;
  }
}

TEST_F(Drawing, CallsNoFormTakesFailQuietlyAndTakeNoNumber) {
  for (const std::string call : {"\"Clear\"", "\"clear\", 1", "\"set_dot\", \"red\", 1, 2", "\"dot\", 1, 2, 3",
                                 "\"dot\", \"a\", 2", "\"dot \", 1, 2", "\"line\", 1, 2, 3",
                                 "\"set_scale\", 1.0, 0, 0, 10, 10", "\"set_dot\", \"Red\", 2", "\"set_text\", \"centre\"",
                                 "\"move\", \"text\", 1, 4, 2, 8, -4", "\"delete\", \"dot\", 1"}) {
    canvas.entries.clear();
    s.run("#draw(" + call + ").");
    EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kEnd)) << call;
    EXPECT_TRUE(canvas.entries.empty()) << call;
  }
  EXPECT_TRUE(objects().empty());
  EXPECT_TRUE(chain("general").empty());
  EXPECT_FALSE(g().drawing.contains<graphics::dr_dot_p>());
  // A real and an integer after any text is a value for the rolling chart,
  // never a dot.
  s.run("#draw(\"dot\", 1.5, 2).");
  EXPECT_EQ(s.run_messages(), std::string(kEnd));
  EXPECT_TRUE(objects().empty());
}

TEST_F(Drawing, AnUnboundElementTakesTheFormsKindOrEndsTheSentence) {
  // Alone, a variable becomes the keyword "clear": the rolling chart's
  // window opens in place of the object window.
  s.program().state.main_facts.remove_all<state::obj_flag>();
  s.run("#draw(@K).");
  EXPECT_EQ(s.run_messages(), std::string(kEnd));
  const auto obj_window = s.program().state.main_facts.first<state::obj_flag>();
  ASSERT_TRUE(obj_window);
  EXPECT_EQ(s.gui().find(obj_window->win)->title(), "Graphics");
  attach();
  // A value the form must read stops the sentence with the error of a free
  // value (1040).
  for (const std::string call : {"@K, 1.5, 2", "\"dot\", @X, 2", "\"set_dot\", @C, 2"}) {
    const std::size_t asked = s.dialogs.asked().size();
    s.run("#draw(" + call + ").");
    ASSERT_EQ(s.dialogs.asked().size(), asked + 1) << call;
    EXPECT_EQ(s.dialogs.asked().back().kind, gui::QuestionKind::Error) << call;
    EXPECT_EQ(s.dialogs.asked().back().text, "Free variable in a built-in function.") << call;
  }
  EXPECT_TRUE(objects().empty());
}

TEST_F(Drawing, TheScaleIsSetByModeAndKeptWhenASettingIsRefused) {
  s.run("#draw(\"set_scale\", 2, 0, 0, 100, 100).");
  EXPECT_EQ(s.run_messages(), std::string(kEnd));  // mode 2 writes nothing
  auto sc = g().drawing.first<graphics::dr_scale>();
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->kx, 4.0);
  EXPECT_EQ(sc->ky, 3.0);
  EXPECT_EQ(sc->height, 300);

  canvas.resize({300, 400});  // narrower than high: the width's factor for both axes
  s.run("#draw(\"set_scale\", 1, 0, 100, 100, 0).");
  EXPECT_EQ(s.run_messages(), lines({"(X0,Y0,X1,Y1) -> (0, 100, 100, 233.3333333333)"}));
  sc = g().drawing.first<graphics::dr_scale>();
  EXPECT_EQ(sc->kx, 3.0);
  EXPECT_EQ(sc->ky, 3.0);
  EXPECT_EQ(sc->height, 400);

  canvas.resize({0, 0});
  s.run("#draw(\"set_scale\", 1, 5, 0, 5, 10).");  // only the first message, though there is no room either
  EXPECT_EQ(s.run_messages(),
            "\nError while setting scale for drawing. X0=X1 or Y0=Y1." + std::string(kCannot) + std::string(kEnd));
  s.run("#draw(\"set_scale\", 1, 0, 0, 5, 10).");
  EXPECT_EQ(s.run_messages(),
            "\nError while setting scale for drawing. No room in the window." + std::string(kCannot) + std::string(kEnd));
  EXPECT_EQ(g().drawing.first<graphics::dr_scale>()->height, 400);
}

TEST_F(Drawing, WithoutTheWindowObjectsAreStoredAndTheCallFails) {
  s.program().state.main_facts.remove_all<state::obj_flag>();
  s.run("#draw(\"dot\", 1, 2). #draw(\"set_scale\", 1, 0, 0, 10, 10). #draw(\"string\", \"a\", 1, 2).");
  // No scale line: without a window the default scale cannot be made.
  const std::string cannot(kCannot);
  EXPECT_EQ(s.run_messages(), "\nAccepted." + cannot + cannot + "\nAccepted." + cannot + std::string(kEnd));
  EXPECT_EQ(objects(), std::vector<std::string>{obj("s(\"dot\"),i(1),r(0),col(0),r(1),r(2)")});
  // The string took its number before it looked for the window.
  attach();
  s.run("#draw(\"string\", \"b\", 1, 2).");
  EXPECT_EQ(objects().back(), obj("s(\"string\"),i(2),s(\"b\"),col(0),col(16777215),r(1),r(2)"));
  // A window id whose canvas is gone counts as no window.
  g().canvases().remove(kCanvasId);
  s.run("#draw(\"set_dot\", \"red\", 2). #draw(\"set_string\", \"\", \"red\").");
  EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kEnd));
}

TEST_F(Drawing, SettingsOfTheWindowAndOfTheNextObjects) {
  s.run("#draw(\"set_string\", \"yellow\", \"blue\"). #draw(\"set_text\", \"right\", 1, \"x\"). "
        "#draw(\"string\", \"hi\", 10, 20). #draw(\"text\", \"a b\", 10, 10, 50, 30).");
  const auto texts = objects();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], obj("s(\"string\"),i(1),s(\"hi\"),col(16711680),col(65535),r(10),r(20)"));
  EXPECT_EQ(texts[1], obj("s(\"text\"),i(1),s(\"a b\"),i(8),col(16711680),col(65535),r(10),r(10),r(50),r(30)"));
  ASSERT_EQ(canvas.entries.size(), 2u);
  EXPECT_EQ(canvas.entries[0].points, (std::vector<Point>{Point{30, 240}}));
  EXPECT_TRUE(canvas.entries[0].state.transparent);  // no yellow behind the letters
  EXPECT_EQ(canvas.entries[1].rect, (gui::Rect{30, 210, 150, 270}));
  EXPECT_EQ(canvas.entries[1].align, gui::kAlignRight);

  // An unknown foreground leaves the background it set; "" keeps it.
  s.run("#draw(\"set_string\", \"red\", \"Blue\").");
  EXPECT_EQ(canvas.state().back, 0x0000FFu);
  EXPECT_EQ(canvas.state().fore, 0xFF0000u);
  s.run("#draw(\"set_string\", \"\", \"green\").");
  EXPECT_EQ(canvas.state().back, 0x0000FFu);
  EXPECT_EQ(canvas.state().fore, 0x00FF00u);

  s.run("#draw(\"set_font\", 14, \"bold\", \"underline\").");
  EXPECT_EQ(canvas.state().font.points, 14);
  EXPECT_TRUE(canvas.state().font.bold && canvas.state().font.underline && !canvas.state().font.italic);
  s.run("#draw(\"set_font\", 0).");  // the size stays, the styles go
  EXPECT_EQ(canvas.state().font.points, 14);
  EXPECT_FALSE(canvas.state().font.bold || canvas.state().font.underline);
  s.run("#draw(\"set_font\", 12, \"bold\", \"heavy\").");
  EXPECT_EQ(canvas.state().font.points, 14);

  s.run("#draw(\"redraw_on\"). #draw(\"redraw_on\").");
  EXPECT_EQ(s.dialogue().session().count<dialogue::redraw_flag>(), 1u);
  s.run("#draw(\"redraw_off\"). #draw(\"redraw_off\").");
  EXPECT_EQ(s.run_messages(), std::string(kEnd));
  EXPECT_FALSE(s.dialogue().session().contains<dialogue::redraw_flag>());
}

TEST_F(Drawing, ClearObjForgetsTheDrawingAndRestartsTheNumbering) {
  s.run("#draw(\"dot\", 1, 1). #draw(\"dot\", 2, 2). #draw(\"line\", 0, 0, 1, 1). #draw(\"polyline\", \"p\", 0, 0).");
  s.run("#draw(\"clear_obj\").");
  // Four objects, three counters and the polyline's name: a forget each.
  std::string deleted;
  for (int i = 0; i < 8; ++i) deleted += "\nDeleted 1.";
  EXPECT_EQ(s.run_messages(), deleted + std::string(kEnd));
  EXPECT_TRUE(objects().empty());
  EXPECT_TRUE(chain("general").empty());
  // The open polyline is closed with it: the next polyline is number 1 and
  // begins with a dot, never joined to the old one's point.
  const auto ops = drawn("#draw(\"polyline\", \"p\", 5, 5). #draw(\"dot\", 3, 3).");
  EXPECT_EQ(objects(), (std::vector<std::string>{obj("s(\"polyline\"),i(1),r(0),col(0),r(5),r(5)"),
                                                 obj("s(\"dot\"),i(1),r(0),col(0),r(3),r(3)")}));
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].op, Op::ellipse);
  s.run("#draw(\"clear_obj\"). #draw(\"clear_obj\").");
  EXPECT_EQ(s.run_messages(), "\nDeleted 1.\nDeleted 1.\nDeleted 1.\nDeleted 1.\nDeleted 1." + std::string(kEnd));
}

TEST_F(Drawing, RectanglesAndEllipsesAreOutlinedInThePenAndFilled) {
  auto ops = drawn("#draw(\"set_dot\", \"green\", 0.5). #draw(\"rectangle\", \"yellow\", 10, 10, 20, 30). "
                   "#draw(\"ellipse\", \"red\", 10, 5, 50, 50).");
  EXPECT_EQ(objects(),
            (std::vector<std::string>{
                obj("s(\"rectangle\"),i(1),r(0.5),col(65280),col(65535),r(10),r(10),r(20),r(30)"),
                obj("s(\"ellipse\"),i(1),r(0.5),col(65280),col(255),r(10),r(5),r(50),r(50)")}));  // radii first
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].op, Op::rect);
  EXPECT_EQ(ops[0].rect, (gui::Rect{30, 210, 60, 270}));
  EXPECT_EQ(ops[0].state.pen, (gui::Pen{3, 0x00FF00}));  // round(0.5 * (3 + 3))
  EXPECT_EQ(ops[0].state.brush, 0x00FFFFu);
  EXPECT_EQ(ops[1].op, Op::ellipse);
  EXPECT_EQ(ops[1].rect, (gui::Rect{120, 135, 180, 165}));
  EXPECT_EQ(ops[1].state.brush, 0x0000FFu);

  // An unknown fill or a wrong count is no rectangle: no number is taken.
  s.run("#draw(\"rectangle\", \"Red\", 1, 2, 3, 4). #draw(\"rectangle\", \"red\", 1, 2, 3). "
        "#draw(\"rectangle\", \"red\", 1, 2, 3, 4, 5). #draw(\"rectangle\", \"red\", 1, 2, 3, 4).");
  EXPECT_EQ(objects().back(), obj("s(\"rectangle\"),i(2),r(0.5),col(65280),col(255),r(1),r(2),r(3),r(4)"));
}

TEST_F(Drawing, APolygonNeedsWholeCoordinatePairs) {
  auto ops = drawn("#draw(\"polygon\", \"blue\", 0, 0, 10, 0, 5, 10).");
  EXPECT_EQ(objects(), (std::vector<std::string>{obj("s(\"polygon\"),i(1),r(0),col(0),col(16711680),r(0),r(0)"),
                                                 obj("s(\"polygon\"),i(1),r(0),col(0),col(16711680),r(10),r(0)"),
                                                 obj("s(\"polygon\"),i(1),r(0),col(0),col(16711680),r(5),r(10)")}));
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].op, Op::polygon);
  EXPECT_EQ(ops[0].points, (std::vector<Point>{{0, 300}, {30, 300}, {15, 270}}));
  EXPECT_EQ(ops[0].state.brush, 0xFF0000u);

  // An odd count or no coordinates fail before a number is taken or a
  // vertex stored.
  for (const std::string coords : {", 0, 0, 10, 0, 5", "", ", 1"}) {
    canvas.entries.clear();
    s.run("#draw(\"polygon\", \"blue\"" + coords + ").");
    EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kEnd)) << coords;
    EXPECT_TRUE(canvas.entries.empty());
  }
  EXPECT_EQ(objects().size(), 3u);
  s.run("#draw(\"polygon\", \"red\", 1, 1, 2, 2).");
  EXPECT_EQ(objects().back(), obj("s(\"polygon\"),i(2),r(0),col(0),col(255),r(2),r(2)"));
}

TEST_F(Drawing, PolylinesArePointsJoinedUnderTheirName) {
  auto ops = drawn("#draw(\"polyline\", \"A\", 0, 0). #draw(\"polyline\", \"B\", 50, 50). "
                   "#draw(\"set_dot\", \"red\", 1). #draw(\"polyline\", \"A\", 10, 0). "
                   "#draw(\"polyline\", \"B\", 60, 50). #draw(\"polyline\", \"A\", 10, 10). #draw(\"end_polyline\", \"A\").");
  EXPECT_EQ(objects(), (std::vector<std::string>{obj("s(\"polyline\"),i(1),r(0),col(0),r(0),r(0)"),
                                                 obj("s(\"polyline\"),i(2),r(0),col(0),r(50),r(50)"),
                                                 obj("s(\"polyline\"),i(1),r(1),col(255),r(10),r(0)"),
                                                 obj("s(\"polyline\"),i(2),r(1),col(255),r(60),r(50)"),
                                                 obj("s(\"polyline\"),i(1),r(1),col(255),r(10),r(10)"),
                                                 obj("s(\"end_polyline\"),i(1)")}));
  // A dot at each first point, then a line from the name's last point in
  // the pen of the moment.
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(ops[0].op, Op::ellipse);
  EXPECT_EQ(ops[1].op, Op::ellipse);
  EXPECT_EQ(ops[2].points, (std::vector<Point>{{0, 300}, {30, 300}}));
  EXPECT_EQ(ops[2].state.pen, (gui::Pen{6, 0x0000FF}));
  EXPECT_EQ(ops[3].points, (std::vector<Point>{{150, 150}, {180, 150}}));
  EXPECT_EQ(ops[4].points, (std::vector<Point>{{30, 300}, {30, 270}}));
  EXPECT_EQ(chain("general").back(), "c(\"pred\",[pred(\"polyline\",[s(\"B\"),i(2)])])");

  // An ended name has no open polyline to end; its next point begins
  // polyline 3 with a dot and a second name record.
  s.run("#draw(\"end_polyline\", \"A\"). #draw(\"end_polyline\", \"Z\").");
  EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kCannot) + std::string(kEnd));
  ops = drawn("#draw(\"polyline\", \"A\", 5, 5).");
  EXPECT_EQ(s.run_messages(), lines({"Deleted 1.", "Accepted.", "Accepted."}));
  EXPECT_EQ(objects().back(), obj("s(\"polyline\"),i(3),r(1),col(255),r(5),r(5)"));
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].op, Op::ellipse);
}

// The restriction and link tests typed as draw calls: a test that finds
// nothing, or has nothing to test, succeeds; one that finds a collision or
// a link fails, the collision recorded for the rules.
TEST_F(Drawing, TheRestrictionAndLinkTestsAnswerBySuccessOrFailure) {
  s.run("#draw(\"rectangle\", \"red\", 0, 0, 10, 10). #draw(\"rectangle\", \"red\", 20, 0, 30, 10). "
        "#draw(\"line\", 0, 0, 10, 10). #draw(\"line\", 5, 5, 40, 40).");
  const std::string drawn_vars = "draw_vars";
  struct Case {
    const char* call;
    bool succeeds;
  };
  const Case cases[] = {
      {"\"chk_restrict\", \"rectangle\", 1, 5, 0", true},
      {"\"chk_restrict\", \"rectangle\", 1, 10, 0", true},  // touching is apart
      {"\"chk_restrict\", \"dot\", 1, 0, 0", true},          // nothing to test
      {"\"chk_restrict\", \"line\", 99, 0, 0", true},
      {"\"chk_restrict\", \"rectangle\", 1", true},
      {"\"chk_restrict\", \"rectangle\", 1, 1, 2, 3", true},
      {"\"chk_link\", \"linear\", \"line\", 1, \"line\", 2, 20, 0", true},
      {"\"chk_link\", \"linear\", \"line\", 1, \"line\", 2", true},
      {"\"chk_link\", \"straight\", \"line\", 1, \"line\", 2, 0, 0", true},
      {"\"chk_link\", \"linear\", \"line\", 1, \"line\", 2, 0, 0", false},
      {"\"chk_link\", \"linear\", \"line\", 1, \"line\", 2, 1, 2.5", false},
  };
  for (const Case& c : cases) {
    s.run("#draw(" + std::string(c.call) + ").");
    EXPECT_EQ(s.run_messages(), (c.succeeds ? "" : std::string(kCannot)) + std::string(kEnd)) << c.call;
  }
  EXPECT_TRUE(chain(drawn_vars).empty());
  // Moved by 15, rectangle 1 would meet rectangle 2: the test fails and the
  // meeting is recorded, the tested object first.
  s.run("#draw(\"chk_restrict\", \"rectangle\", 1, 15, 0).");
  EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kEnd));
  EXPECT_EQ(chain(drawn_vars), std::vector<std::string>{
                                   "c(\"pred\",[pred(\"collision\",[s(\"rectangle\"),i(1),s(\"rectangle\"),i(2)])])"});
  // An unbound number is an error of the sentence.
  const std::size_t asked = s.dialogs.asked().size();
  s.run("#draw(\"chk_restrict\", \"rectangle\", @N, 15, 0).");
  ASSERT_EQ(s.dialogs.asked().size(), asked + 1);
  EXPECT_EQ(s.dialogs.asked().back().text, "Free variable in a built-in function.");
}

TEST_F(Drawing, TheValueChartOfARecordsNumbers) {
  state::put_graph(s.program().state.chart_state, "10\n20\n14\n");
  g().draw_graph(canvas);
  const auto& e = canvas.entries;
  // x axis, 7 ticks, y axis, 21 ticks with their labels, the polyline.
  ASSERT_EQ(e.size(), 1u + 7 + 1 + 2 * 21 + 1);
  EXPECT_EQ(e[0].points, (std::vector<Point>{{62, 275}, {369, 275}}));
  EXPECT_EQ(e[0].state.pen, (gui::Pen{1, 0}));
  EXPECT_EQ(e[1].points, (std::vector<Point>{{62, 275}, {62, 280}}));
  EXPECT_EQ(e[7].points, (std::vector<Point>{{369, 275}, {369, 280}}));
  EXPECT_EQ(e[8].points, (std::vector<Point>{{62, 275}, {62, 25}}));
  EXPECT_EQ(e[9].points, (std::vector<Point>{{62, 275}, {55, 275}}));
  EXPECT_EQ(e[10].op, Op::text);
  EXPECT_EQ(e[10].text, "0");
  EXPECT_EQ(e[10].points, (std::vector<Point>{{55 - 6, 275}}));  // the label ends at the tick's end
  EXPECT_EQ(e[50].text, "20");
  EXPECT_EQ(e[50].points, (std::vector<Point>{{55 - 12, 25}}));
  EXPECT_EQ(e.back().op, Op::polyline);
  EXPECT_EQ(e.back().points, (std::vector<Point>{{62, 150}, {164, 25}, {267, 100}}));
  EXPECT_EQ(e.back().state.pen, (gui::Pen{2, 0x0000FF}));

  struct Case {
    std::string data;
    std::string last_label;  // "" when nothing is drawn
    std::size_t points;
  };
  const Case cases[] = {
      {"1\n2\n", "1.9", 2},         // tick positions are added up: 2 is missed
      {"1\n", "1", 1},              // 0.9999999999999999
      {"1\r\n2\r\n", "1.9", 2},     // a carriage return ends a line as well
      {"0\n-3\n", "", 0},           // nothing above 0
      {" 7 \n7x\n8\n", "7", 1},     // the data ends at a line that is no number
      {"3\ninf\n4\n", "3", 1},       // nor are inf, nan and reals out of range numbers
      {"3\n1e999\n4\n", "3", 1},
      {"5\n-1e300\n", "5", 2},      // a point far outside stays a device point
  };
  for (const Case& c : cases) {
    canvas.entries.clear();
    state::put_graph(s.program().state.chart_state, c.data);
    g().draw_graph(canvas);
    if (c.last_label.empty()) {
      EXPECT_TRUE(canvas.entries.empty()) << c.data;
      continue;
    }
    std::string last;
    for (const auto& x : canvas.entries)
      if (x.op == Op::text) last = x.text;
    EXPECT_EQ(last, c.last_label) << c.data;
    ASSERT_EQ(canvas.entries.back().op, Op::polyline);
    EXPECT_EQ(canvas.entries.back().points.size(), c.points) << c.data;
  }
  EXPECT_EQ(canvas.entries.back().points.back().y, 1 << 30);
}

}  // namespace
}  // namespace velmor
