// The restriction test over the stored drawing: which pairs it tests, in
// which order it meets them, what it records; and the link test.
#include <functional>

#include "drawing_fixture.h"

namespace velmor::graphics::testing {
namespace {

using Scan = DrawingTest;

TEST_F(Scan, TwoRectanglesMeetWhenTheyOverlapNotWhenTheyTouch) {
  rectangle(1, 0, 0, 10, 10);
  rectangle(2, 20, 0, 30, 10);
  const Texts objects = facts(kDrawObjects);
  EXPECT_TRUE(chk_restrict(kb, out, "rectangle", 1, 5, 0));
  EXPECT_EQ(records(), Texts{});
  EXPECT_FALSE(chk_restrict(kb, out, "rectangle", 1, 15, 0));
  EXPECT_EQ(records(), (Texts{"collision(\"rectangle\",1,\"rectangle\",2)"}));
  // Touching is apart; a test that meets nothing keeps the last record.
  EXPECT_TRUE(chk_restrict(kb, out, "rectangle", 1, 10, 0));
  EXPECT_EQ(records(), (Texts{"collision(\"rectangle\",1,\"rectangle\",2)"}));
  // The objects stay where they are stored.
  EXPECT_EQ(facts(kDrawObjects), objects);
  EXPECT_EQ(written(), "");
}

TEST_F(Scan, ARectangleNeverMeetsItself) {
  rectangle(1, 0, 0, 10, 10);
  EXPECT_TRUE(chk_restrict(kb, out, "rectangle", 1, 0, 0));
  EXPECT_EQ(records(), Texts{});
}

struct PairCase {
  const char* name;
  std::function<void(Scan&)> store;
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

TEST_F(Scan, TheFirstObjectMetInChainOrderIsRecorded) {
  // Moved by (0, 5) line 1 meets both rectangle 4 and ellipse 1.
  rectangle(4, 0, 0, 10, 10);
  ellipse(1, 20, 10, 5, 10);
  line(1, -5, 0, 15, 0);
  EXPECT_FALSE(chk_restrict(kb, out, "line", 1, 0, 5));
  EXPECT_EQ(records(), (Texts{"collision(\"line\",1,\"rectangle\",4)"}));
  // Stored the other way round, the ellipse is met first.
  kb.erase_kb();
  ellipse(1, 20, 10, 5, 10);
  rectangle(4, 0, 0, 10, 10);
  line(1, -5, 0, 15, 0);
  EXPECT_FALSE(chk_restrict(kb, out, "line", 1, 0, 5));
  EXPECT_EQ(records(), (Texts{"collision(\"line\",1,\"ellipse\",1)"}));
}

TEST_F(Scan, ANewCollisionForgetsTheOldOne) {
  rectangle(1, 0, 0, 10, 10);
  line(1, -5, 5, 5, 5);
  line(2, 20, 5, 30, 5);
  EXPECT_FALSE(chk_restrict(kb, out, "line", 1, 0, 0));
  EXPECT_EQ(written(), "");
  EXPECT_FALSE(chk_restrict(kb, out, "line", 2, -15, 0));
  EXPECT_EQ(written(), "\nDeleted 1.");
  EXPECT_EQ(records(), (Texts{"collision(\"line\",2,\"rectangle\",1)"}));
}

TEST_F(Scan, AnUnboundKindTakesTheFirstKindStoredUnderTheNumber) {
  rectangle(1, 0, 0, 10, 10);
  rectangle(2, 5, 0, 15, 10);
  EXPECT_FALSE(chk_restrict(kb, out, std::nullopt, 1, 0, 0));
  EXPECT_EQ(records(), (Texts{"collision(\"rectangle\",1,\"rectangle\",2)"}));
  // A line of that number comes before the rectangle.
  line(1, 100, 100, 101, 101);
  EXPECT_TRUE(chk_restrict(kb, out, std::nullopt, 1, 0, 0));
}

TEST_F(Scan, AnUnboundKindPassesOverAnObjectStoredWithAttributesOfOtherKinds) {
  object({s("line"), i(1), i(0), col(0), r(0), r(0), r(1), r(1)});
  rectangle(1, 0, 0, 10, 10);
  rectangle(2, 5, 0, 15, 10);
  EXPECT_FALSE(chk_restrict(kb, out, std::nullopt, 1, 0, 0));
  EXPECT_EQ(records(), (Texts{"collision(\"rectangle\",1,\"rectangle\",2)"}));
}

struct LinkCase {
  LineEnds first;  // line 1
  double x, y;     // where line 2 starts
  double dx, dy;
  bool linked;
};

TEST_F(Scan, TheLinkTestComparesWithTheFirstLineAsStored) {
  for (const LinkCase& c : {
           LinkCase{{0, 0, 10, 10}, 5, 5, 0, 0, true},
           {{0, 0, 10, 10}, 5, 5, 20, 0, false},
           {{0, 0, 10, 10}, 2, 3, 1, 1, true},
           {{0, 0, 10, 10}, 5, 5, 5, 5, true},    // onto the corner: borders count
           {{0, 0, 10, 10}, 5, 5, 0, 5.5, false},  // above it
           {{10, 10, 0, 0}, 5, 5, 0, 0, false},   // line 1 stored reversed bounds nothing
           {{10, 0, 0, 10}, 5, 5, 0, 0, false},
       }) {
    kb.erase_kb();
    line(1, c.first.x0, c.first.y0, c.first.x1, c.first.y1);
    line(2, c.x, c.y, c.x + 50, c.y + 50);
    EXPECT_EQ(chk_link(kb, 1, 2, c.dx, c.dy), !c.linked)
        << "(" << c.x << ", " << c.y << ") + (" << c.dx << ", " << c.dy << ")";
  }
  EXPECT_EQ(records(), Texts{});
  EXPECT_EQ(written(), "");
}

TEST_F(Scan, TheLinkTestPassesWhenALineIsMissing) {
  line(1, 0, 0, 10, 10);
  line(2, 5, 5, 6, 6);
  EXPECT_FALSE(chk_link(kb, 1, 2, 0, 0));
  EXPECT_TRUE(chk_link(kb, 1, 3, 0, 0));
  EXPECT_TRUE(chk_link(kb, 3, 2, 0, 0));
  // A line stored by hand with integer ends is no line for the test.
  object({s("line"), i(4), r(0), col(0), i(0), i(0), i(10), i(10)});
  EXPECT_TRUE(chk_link(kb, 4, 2, 0, 0));
}

}  // namespace
}  // namespace velmor::graphics::testing
