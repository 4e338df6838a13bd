// The drawing's own facts: the scale, the pen, the text alignment and the
// polygon work facts and the animation step counter of drawing_state, and
// the open polylines' last points of open_polylines. Neither store is
// saved; both are empty at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform_layer/facts/fact_kinds.h"
#include "platform_layer/facts/fact_store.h"

namespace velmor::graphics {

// The mapping of logical points onto the drawing window: the logical
// (x0, y0) lies at the device point (0, height), and a logical unit is kx
// pixels across and ky pixels up. `height` is the client height when the
// scale was set. At most one.
struct dr_scale {
  static constexpr std::string_view name = "dr_scale";
  double x0{};
  double y0{};
  int height{};
  double kx{};
  double ky{};
  static constexpr auto fields() {
    return facts::Fields<&dr_scale::x0, &dr_scale::y0, &dr_scale::height, &dr_scale::kx, &dr_scale::ky>{};
  }
};
// The pen of the objects drawn next: the radius of dots (and through the
// scale the width of lines and outlines) and the colour. At most one.
VELMOR_FACT2(dr_dot_p, double, radius, std::uint32_t, color);
// The alignment of texts drawn next in their boxes: 2 centre, 5 left, 8
// right. At most one.
VELMOR_FACT1(dr_txt_p, int, align);
// One vertex of a polygon held so that the polygon is drawn or erased in
// one call: the outline's pen radius, the outline and fill colours and the
// vertex. polygon holds the vertices being gathered (or replaced, or
// deleted), in the order added; polygon1 the new vertices of a polygon
// change waiting to be paired with the stored ones.
VELMOR_FACT5(polygon, double, radius, std::uint32_t, color, std::uint32_t, fill, double, x, double, y);
VELMOR_FACT5(polygon1, double, radius, std::uint32_t, color, std::uint32_t, fill, double, x, double, y);
// The number of the polygon whose vertices a full redraw is gathering. At
// most one.
VELMOR_FACT1(skip_polygon, int, num);
// The steps still to go of the running animation, the current one
// included. One for every animation of the program: an animation started
// inside another's wait takes it over. Only while an animation runs.
VELMOR_FACT1(dr_move_n, int, n);
using DrawingState = facts::FactStore<dr_scale, dr_dot_p, dr_txt_p, polygon, polygon1, skip_polygon, dr_move_n>;

// One open polyline: its name, number, the pen at its first point and its
// last point. The fact is what keeps a polyline open.
struct polyline {
  static constexpr std::string_view name = "polyline";
  std::string line_name;
  int num{};
  double radius{};
  std::uint32_t color{};
  double x{};
  double y{};
  static constexpr auto fields() {
    return facts::Fields<&polyline::line_name, &polyline::num, &polyline::radius, &polyline::color, &polyline::x,
                         &polyline::y>{};
  }
};
using OpenPolylines = facts::FactStore<polyline>;

}  // namespace velmor::graphics
