// The intersection tests. Every comparison is written as the tests define
// it and in their order; a comparison with a NaN (which only the centre of
// an ellipse or values far outside any drawing produce) never holds.
#include "graphics/intersect.h"

#include <cmath>

namespace velmor::graphics {

bool in_ellipse(double px, double py, const EllipseAxes& e) {
  const double dx = std::fabs(px - e.x0);
  const double dy = std::fabs(py - e.y0);
  const double d = std::sqrt(dx * dx + dy * dy);
  const double s = dy / d;
  const double c = dx / d;
  const double bx = e.rx * c;
  const double by = e.ry * s;
  // At the centre both quotients are 0 / 0: "not beyond" lets it count as
  // inside.
  return !(dx > bx) && !(dy > by);
}

int chk_restrict2(const LineEnds& a, const RectCorners& b) {
  const bool y_within = b.y0 < a.y0 && a.y0 < b.y1 && b.y0 < a.y1 && a.y1 < b.y1;
  const bool x_within = b.x0 < a.x0 && a.x0 < b.x1 && b.x0 < a.x1 && a.x1 < b.x1;
  if (b.x0 < a.x0 && a.x0 < b.x1 && b.y0 < a.y0 && a.y0 < b.y1) return 1;
  if (b.x0 < a.x1 && a.x1 < b.x1 && b.y0 < a.y1 && a.y1 < b.y1) return 2;
  if (a.x0 < a.x1 && a.x0 <= b.x0 && a.x1 >= b.x1 && y_within) return 3;
  if (a.x0 >= a.x1 && a.x1 <= b.x0 && a.x0 >= b.x1 && y_within) return 4;
  if (a.y0 < a.y1 && a.y0 <= b.y0 && a.y1 >= b.y1 && x_within) return 5;
  if (a.y0 >= a.y1 && a.y1 <= b.y0 && a.y0 >= b.y1 && x_within) return 6;
  return 0;
}

int chk_restrict3(const LineEnds& a, const EllipseAxes& b) {
  if (in_ellipse(a.x0, a.y0, b)) return 1;
  if (in_ellipse(a.x1, a.y1, b)) return 2;
  // The horizontal band (lowest to highest y) and the vertical band
  // (leftmost to rightmost x), both strict.
  const double ylo = b.y0 - b.ry, yhi = b.y0 + b.ry;
  const bool in_hband = ylo < a.y0 && a.y0 < yhi && ylo < a.y1 && a.y1 < yhi;
  const double xlo = b.x0 - b.rx, xhi = b.x0 + b.rx;
  const bool in_vband = xlo < a.x0 && a.x0 < xhi && xlo < a.x1 && a.x1 < xhi;
  if (a.x0 < b.x0 && b.x0 < a.x1 && in_hband) return 3;
  if (a.x1 <= b.x0 && b.x0 <= a.x0 && in_hband) return 4;
  if (a.y0 < b.y0 && b.y0 < a.y1 && in_vband) return 5;
  if (a.y1 <= b.y0 && b.y0 <= a.y0 && in_vband) return 6;
  return 0;
}

int chk_restrict6(const RectCorners& a, const EllipseAxes& b) {
  if (in_ellipse(a.x0, a.y0, b)) return 1;
  if (in_ellipse(a.x1, a.y0, b)) return 2;
  if (in_ellipse(a.x1, a.y1, b)) return 3;
  if (in_ellipse(a.x0, a.y1, b)) return 4;
  const double ylo = b.y0 - b.ry, yhi = b.y0 + b.ry;
  const bool across_vertical = a.x0 < b.x0 && b.x0 < a.x1;
  if (across_vertical && ylo < a.y0 && a.y0 < yhi) return 5;
  if (across_vertical && ylo < a.y1 && a.y1 < yhi) return 6;
  const double xlo = b.x0 - b.rx, xhi = b.x0 + b.rx;
  const bool across_horizontal = a.y0 < b.y0 && b.y0 < a.y1;
  if (across_horizontal && xlo < a.x0 && a.x0 < xhi) return 7;
  if (across_horizontal && xlo < a.x1 && a.x1 < xhi) return 8;
  return 0;
}

int chk_restrict4(const RectCorners& a, const RectCorners& b) {
  if (a.x0 >= b.x1) return 1;
  if (a.y0 >= b.y1) return 2;
  if (a.x1 <= b.x0) return 3;
  if (a.y1 <= b.y0) return 4;
  return 0;
}

}  // namespace velmor::graphics
