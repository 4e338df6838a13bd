// The direction angle that the numeric built-ins and the drawing's
// rotations share, with pi taken as 3.14159: the drawings stored by users
// were made with it.
#pragma once

#include <cmath>

namespace velmor::core {

inline constexpr double kPi5 = 3.14159;

// The direction of the vector (dx, dy) in radians, between -pi/2 and
// 3 pi/2: (0, 0) gives 1.570795, (-1, -1) 3.9269881...; a dx below 1e-100
// counts as 0.
inline double calc_ang(double dx, double dy) {
  if (std::fabs(dx) < 1e-100) dx = 0.0;
  if (dx == 0.0) return dy >= 0 ? kPi5 / 2 : kPi5 * 1.5;
  if (dy == 0.0) return dx >= 0 ? 0.0 : kPi5;
  if (dx < 0) return std::atan(dy / dx) + kPi5;
  return std::atan(dy / dx);
}

}  // namespace velmor::core
