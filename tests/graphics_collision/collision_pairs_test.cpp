// The restriction test over every pair of kinds it tests: which object it
// names first, and the kinds and objects it passes over.
#include "drawing_fixture.h"

namespace velmor::graphics::testing {
namespace {

using Scan = DrawingTest;

struct PairCase {
  const char* name;
  void (*store)(Scan&);
  const char* kind;
  std::int32_t num;
  double dx, dy;
  const char* record;  // nullptr: they do not meet
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class Pairs : public Scan, public ::testing::WithParamInterface<PairCase> {};

TEST_P(Pairs, TheTestedObjectIsNamedFirst) {
  const PairCase& c = GetParam();
  c.store(*this);
  EXPECT_EQ(chk_restrict(kb, out, c.kind, c.num, c.dx, c.dy), c.record == nullptr);
  EXPECT_EQ(records(), c.record ? Texts{c.record} : Texts{});
}

// Line 2 from (-15, 5) to (-5, 5) ends inside rectangle 1 once moved by
// (10, 0); line 2 from (-5, 5) to (5, 5) ends inside ellipse 1 (radii 4
// and 2 about (12, 5)) once moved by (10, 0). Each pair is tested from
// either side.
void line_and_rectangle(Scan& t) {
  t.rectangle(1, 0, 0, 10, 10);
  t.line(2, -15, 5, -5, 5);
}
void line_and_ellipse(Scan& t) {
  t.ellipse(1, 4, 2, 12, 5);
  t.line(2, -5, 5, 5, 5);
}
// Rectangle 3 from (0, 0) to (10, 10) and ellipse 4 of radii 4 and 2 about
// (14, 5): the rectangle's right edge reaches into it once moved by (5, 0).
void rectangle_and_ellipse(Scan& t) {
  t.rectangle(3, 0, 0, 10, 10);
  t.ellipse(4, 4, 2, 14, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Scan, Pairs,
    ::testing::Values(
        PairCase{"LineMeetsRectangle", line_and_rectangle, "line", 2, 10, 0, "collision(\"line\",2,\"rectangle\",1)"},
        PairCase{"RectangleMeetsLine", line_and_rectangle, "rectangle", 1, -10, 0,
                 "collision(\"rectangle\",1,\"line\",2)"},
        PairCase{"LineMissesRectangle", line_and_rectangle, "line", 2, 3, 0, nullptr},
        PairCase{"LineMeetsEllipse", line_and_ellipse, "line", 2, 10, 0, "collision(\"line\",2,\"ellipse\",1)"},
        PairCase{"EllipseMeetsLine", line_and_ellipse, "ellipse", 1, -10, 0, "collision(\"ellipse\",1,\"line\",2)"},
        PairCase{"RectangleMeetsEllipse", rectangle_and_ellipse, "rectangle", 3, 5, 0,
                 "collision(\"rectangle\",3,\"ellipse\",4)"},
        PairCase{"EllipseMeetsRectangle", rectangle_and_ellipse, "ellipse", 4, -5, 0,
                 "collision(\"ellipse\",4,\"rectangle\",3)"},
        // An ellipse moves by its centre; its radii stay: moved by (10, 0)
        // it holds (11, 5), and neither (-11, 5) nor (20, 5).
        PairCase{"EllipseMovesByItsCentre",
                 [](Scan& t) {
                   t.ellipse(1, 2, 2, 0, 5);
                   t.line(1, 11, 5, 11, 5);
                 },
                 "ellipse", 1, 10, 0, "collision(\"ellipse\",1,\"line\",1)"},
        PairCase{"EllipseKeepsItsRadii",
                 [](Scan& t) {
                   t.ellipse(1, 2, 2, 0, 5);
                   t.line(1, -11, 5, -11, 5);
                   t.line(2, 20, 5, 20, 5);
                 },
                 "ellipse", 1, 10, 0, nullptr},
        // The pen plays no part: only the line's ends count.
        PairCase{"ThePenRadiusIsNoPartOfTheLine",
                 [](Scan& t) {
                   t.rectangle(1, 0, 0, 10, 10);
                   t.line(1, -5, 11, 15, 11, 5);
                 },
                 "line", 1, 0, 0, nullptr},
        // Pairs without a test never meet.
        PairCase{"TwoLinesCrossing",
                 [](Scan& t) {
                   t.line(1, 0, 0, 10, 10);
                   t.line(2, 0, 10, 10, 0);
                 },
                 "line", 1, 0, 0, nullptr},
        PairCase{"TwoEllipsesOverlapping",
                 [](Scan& t) {
                   t.ellipse(1, 5, 5, 0, 0);
                   t.ellipse(2, 5, 5, 1, 1);
                 },
                 "ellipse", 1, 0, 0, nullptr},
        PairCase{"ALineOverOtherObjects",
                 [](Scan& t) {
                   t.line(1, -50, 5, 50, 5);
                   t.object({s("dot"), i(1), r(3), col(0), r(0), r(5)});
                   t.object({s("polyline"), i(1), r(3), col(0), r(0), r(5)});
                   t.object({s("polygon"), i(1), r(3), col(0), col(0), r(0), r(5)});
                   t.object({s("string"), i(1), s("hi"), col(0), col(0), r(0), r(5)});
                   t.object({s("text"), i(1), s("hi"), i(5), col(0), col(0), r(-10), r(0), r(10), r(10)});
                   t.object({s("end_polyline"), i(1)});
                 },
                 "line", 1, 0, 0, nullptr},
        // Objects stored with attributes of other kinds take part in no
        // test, whether tested or met.
        PairCase{"ATestedObjectOfOtherKinds",
                 [](Scan& t) {
                   t.rectangle(1, 0, 0, 10, 10);
                   t.object({s("line"), i(1), r(0), col(0), i(5), i(5), i(6), i(6)});
                 },
                 "line", 1, 0, 0, nullptr},
        PairCase{"AMetObjectOfOtherKinds",
                 [](Scan& t) {
                   t.object({s("rectangle"), i(1), r(0), col(0), col(0), i(0), i(0), i(10), i(10)});
                   t.line(1, 5, 5, 6, 6);
                 },
                 "line", 1, 0, 0, nullptr},
        // Kinds that are not tested, and objects that are not stored.
        PairCase{"ADotIsNotTested",
                 [](Scan& t) {
                   t.rectangle(1, 0, 0, 10, 10);
                   t.object({s("dot"), i(1), r(3), col(0), r(5), r(5)});
                 },
                 "dot", 1, 0, 0, nullptr},
        PairCase{"NoSuchRectangle", [](Scan& t) { t.rectangle(1, 0, 0, 10, 10); }, "rectangle", 2, 0, 0,
                 nullptr},
        PairCase{"KindsAreCaseSensitive", line_and_rectangle, "Line", 2, 10, 0, nullptr}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmor::graphics::testing
