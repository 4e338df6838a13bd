// The intersection tests of the collision scan: whether a line, rectangle
// or ellipse meets another, on the coordinates alone, in the logical units
// in which the drawing stores them.
//
// Each meeting test is a fixed list of configurations tried in order: an
// endpoint or a corner inside the other object, or an edge that crosses
// the other object in one particular way. Objects that fit none of them do
// not meet as far as the test is concerned, even where their shapes
// overlap (a diagonal through a rectangle, a rectangle around an ellipse):
// rules are written against exactly these tests, so they are kept as they
// are. Nothing is checked or reordered: reversed corners, zero-length lines
// and zero or negative radii are compared as they stand.
#pragma once

namespace velmor::graphics {

// A line by its endpoints, as stored.
struct LineEnds {
  double x0, y0, x1, y1;
};

// A rectangle by its corners, as stored; the tests read (x0, y0) as the
// corner with the smaller coordinates and (x1, y1) as the larger one.
struct RectCorners {
  double x0, y0, x1, y1;
};

// An ellipse with axes along x and y: radii first, then the centre, as
// stored.
struct EllipseAxes {
  double rx, ry, x0, y0;
};

// Whether (px, py) counts as inside `e`: with dx = |px - x0|,
// dy = |py - y0| and d = sqrt(dx * dx + dy * dy), inside when
// dx <= rx * dx / d and dy <= ry * dy / d. On the lines through the
// centre this reaches rx (along x) and ry (along y); elsewhere it is the
// disc of radius min(rx, ry), not the ellipse. The centre itself counts as
// inside.
bool in_ellipse(double px, double py, const EllipseAxes& e);

// The meeting tests. Each gives the number (from 1) of the first of its
// configurations that holds, 0 when none does.
//
// chk_restrict2, line a against rectangle b: 1 and 2, the first or the
// second endpoint strictly inside; 3 and 4, the line spans the whole width
// left to right or right to left with both endpoints strictly within the
// height; 5 and 6, likewise upwards and downwards across the whole height.
int chk_restrict2(const LineEnds& a, const RectCorners& b);
// chk_restrict3, line a against ellipse b: 1 and 2, an endpoint inside by
// in_ellipse; 3 (strictly) and 4 (admitting equality), the line crosses the
// vertical through the centre with both endpoints strictly within the
// ellipse's horizontal band; 5 and 6, the same across the horizontal
// through the centre within its vertical band.
int chk_restrict3(const LineEnds& a, const EllipseAxes& b);
// chk_restrict6, rectangle a against ellipse b: 1 to 4, the corners
// (x0, y0), (x1, y0), (x1, y1), (x0, y1) inside by in_ellipse; 5 and 6, the
// bottom or top edge crosses the vertical axis within the horizontal band;
// 7 and 8, the left or right edge crosses the horizontal axis within the
// vertical band (all strict).
int chk_restrict6(const RectCorners& a, const EllipseAxes& b);
// chk_restrict4, the box separation test: the number of the first of a
// wholly to the right of b (1), above it (2), to its left (3), below it
// (4); boxes that only touch are apart. 0: they overlap.
int chk_restrict4(const RectCorners& a, const RectCorners& b);

}  // namespace velmor::graphics
