// The restriction test over the stored drawing: in which order it meets
// the objects and what it records (the pairs it tests are in
// collision_pairs_test.cpp); and the link test.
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
