// The intersection tests, configuration by configuration: which one holds
// for each case, and the overlaps that they miss and must go on missing.
#include <gtest/gtest.h>

#include <ostream>

#include "graphics/intersect.h"

namespace velmor::graphics {

std::ostream& operator<<(std::ostream& o, const LineEnds& l) {
  return o << "line (" << l.x0 << ", " << l.y0 << ")-(" << l.x1 << ", " << l.y1 << ")";
}
std::ostream& operator<<(std::ostream& o, const RectCorners& r) {
  return o << "rectangle (" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << ")";
}

namespace {

struct PointCase {
  double x, y;
  bool inside;
};

TEST(InEllipse, AxesReachTheRadiiAndElsewhereTheSmallerRadius) {
  const EllipseAxes wide{20, 10, 0, 0};
  for (const PointCase& c : {
           PointCase{20, 0, true}, {20.000001, 0, false}, {-20, 0, true},  // along x up to RX
           {0, 10, true}, {0, -10.000001, false},                           // along y up to RY
           {6, 6, true},                                                    // distance 8.49
           {12, 3, false},  // within the drawn ellipse, but farther than RY from the centre
           {0, 0, true},    // the centre itself
       })
    EXPECT_EQ(in_ellipse(c.x, c.y, wide), c.inside) << c.x << ", " << c.y;
  const EllipseAxes circle{10, 10, 0, 0};
  EXPECT_TRUE(in_ellipse(7, 7, circle));   // distance 9.90
  EXPECT_FALSE(in_ellipse(8, 8, circle));  // distance 11.31
  // Measured from the centre where it stands.
  EXPECT_TRUE(in_ellipse(106, 56, {20, 10, 100, 50}));
  EXPECT_FALSE(in_ellipse(6, 6, {20, 10, 100, 50}));
}

struct LineRectCase {
  LineEnds line;
  int clause;  // 0: they do not meet
};

TEST(LineRectangle, EachConfigurationAndTheOverlapsItMisses) {
  const RectCorners rect{0, 0, 10, 10};
  for (const LineRectCase& c : {
           LineRectCase{{5, 5, 20, 20}, 1},  // first endpoint inside
           {{20, 20, 5, 5}, 2},              // second endpoint inside
           {{3, 3, 3, 3}, 1},                // a line of no length inside
           {{-5, 5, 15, 5}, 3},              // across, left to right
           {{0, 5, 10, 5}, 3},               // ending exactly on the left and right edges
           {{15, 5, -5, 5}, 4},              // across, right to left
           {{5, -5, 5, 15}, 5},              // across, upwards
           {{5, 15, 5, -5}, 6},              // across, downwards
           {{-5, -5, 15, 15}, 0},            // a diagonal through it
           {{-5, 5, 5, 15}, 0},              // across the top left corner
           {{-5, 0, 15, 0}, 0},              // lying on the bottom edge
           {{-5, 10, 15, 10}, 0},            // lying on the top edge
           {{10, 5, 20, 5}, 0},              // starting on the right edge
           {{0, 3, 0, 3}, 0},                // a point on the left edge
       })
    EXPECT_EQ(chk_restrict2(c.line, rect), c.clause) << c.line;
  // The corners are taken as stored: reversed, the rectangle holds no
  // point at all.
  EXPECT_EQ(chk_restrict2({5, 5, 5, 5}, {10, 10, 0, 0}), 0);
}

struct LineEllipseCase {
  LineEnds line;
  EllipseAxes ellipse;
  int clause;
};

TEST(LineEllipse, EachConfigurationAndTheOverlapsItMisses) {
  const EllipseAxes e{20, 10, 0, 0};
  for (const LineEllipseCase& c : {
           LineEllipseCase{{5, 5, 100, 100}, e, 1},  // first endpoint inside
           {{100, 100, 5, 5}, e, 2},                 // second endpoint inside
           {{-30, 0, 30, 0}, e, 3},                  // across the vertical axis, left to right
           {{-30, 9.99, 30, 9.99}, e, 3},            // just inside the band
           {{30, 0, -30, 0}, e, 4},                  // right to left
           {{0, -30, 0, 30}, e, 5},                  // across the horizontal axis, upwards
           {{0, 30, 0, -30}, e, 6},                  // downwards
           {{-30, -30, 30, 30}, e, 0},               // a diagonal through the centre
           {{-30, 10, 30, 10}, e, 0},                // touching the top: the band is strict
           {{-30, 0, 30, 0}, {20, 0, 0, 0}, 0},      // no height: the band is empty
           {{-30, 50, 30, 50}, {20, 10, 0, 50}, 3},  // the band where the ellipse stands
       })
    EXPECT_EQ(chk_restrict3(c.line, c.ellipse), c.clause) << c.line;
}

struct RectEllipseCase {
  RectCorners rect;
  int clause;
};

TEST(RectangleEllipse, EachConfigurationAndTheOverlapsItMisses) {
  const EllipseAxes e{20, 10, 0, 0};
  for (const RectEllipseCase& c : {
           RectEllipseCase{{-2, -2, 2, 2}, 1},  // inside the ellipse: corner (x0, y0)
           {{-50, -2, 2, 50}, 2},               // corner (x1, y0)
           {{-50, -50, 2, 2}, 3},               // corner (x1, y1)
           {{-2, -50, 50, 2}, 4},               // corner (x0, y1)
           {{-12, 8, 12, 50}, 5},               // bottom edge across the vertical axis in the band
           {{-12, -50, 12, -8}, 6},             // top edge
           {{15, -50, 50, 50}, 7},              // left edge across the horizontal axis
           {{-50, -50, -15, 50}, 8},            // right edge
           {{-100, -100, 100, 100}, 0},         // around the whole ellipse
           {{12, 8, -12, 50}, 0},               // the rectangle of 5 with its x corners reversed
           {{-12, 10, 12, 50}, 0},              // bottom edge on the top of the band
       })
    EXPECT_EQ(chk_restrict6(c.rect, e), c.clause) << c.rect;
}

TEST(BoxSeparation, TouchingBoxesAreApartOverlappingOnesAreNot) {
  const RectCorners a{0, 0, 10, 10};
  for (const RectEllipseCase& c : {
           RectEllipseCase{{-20, 0, 0, 10}, 1},  // a to the right of b, sharing an edge
           {{0, -20, 10, 0}, 2},                 // a above b
           {{10, 0, 20, 10}, 3},                 // a to the left of b
           {{10, 10, 20, 20}, 3},                // touching at a corner
           {{0, 20, 10, 30}, 4},                 // a below b
           {{9.5, 9.5, 20, 20}, 0},              // overlapping a little
           {{2, 2, 3, 3}, 0},                    // inside a
           {{-5, -5, 20, 20}, 0},                // around a
       })
    EXPECT_EQ(chk_restrict4(a, c.rect), c.clause) << c.rect;
}

}  // namespace
}  // namespace velmor::graphics
