// The value chart: the chart points drawn as a line chart with both axes,
// their ticks and the y axis's labels, on its own scale (not the drawing's).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "graphics/graphics.h"
#include "platform_layer/core/numbers.h"
#include "program_state/chart.h"
#include "program_state/program_state.h"

namespace velmor::graphics {

namespace {

// Device coordinates of the chart stay within this bound, so that a point
// far outside the window is still drawn towards its direction.
inline constexpr double kChartClamp = 1073741824.0;  // 2^30
// No axis has more ticks than this (30 by its step rule); a counted bound
// for values whose step the rule cannot make small enough.
inline constexpr int kMaxTicks = 1000;

struct ChartScale {
  double x0, kx, y0, ky;
  int bottom;

  gui::Point to_device(double x, double y) const {
    auto clamp = [](double v) { return static_cast<int>(std::clamp(std::round(v), -kChartClamp, kChartClamp)); };
    return {clamp((x - x0) / kx), clamp(bottom + (y - y0) / ky)};
  }
};

// calc_ax_step over Max written as "%-e": the power of ten P of the
// exponent, times 0.1 for a mantissa below 3, 0.5 below 5, else 1.
double axis_step(double max) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, max, std::chars_format::scientific, 6);
  const std::string text(buf, r.ptr);
  const std::size_t e = text.find('e');
  const double mantissa = std::stod(text.substr(0, e));
  const double power = std::pow(10.0, std::stoi(text.substr(e + 1)));
  const double s = mantissa < 3.0 ? 0.1 : mantissa < 5.0 ? 0.5 : 1.0;
  return power * s;
}

}  // namespace

void Graphics::draw_graph(gui::Canvas& canvas) {
  double xmax = 0, ymax = 0;
  std::vector<double> values;
  env_.state.chart_state.for_each<state::gr_count>([&](const state::gr_count& p) {
    if (p.series != "1") return false;
    xmax += 1.0;
    if (p.value > ymax) ymax = p.value;
    values.push_back(p.value);
    return false;
  });
  if (values.empty() || !(xmax > 0.0 && ymax > 0.0)) return;
  const gui::Size size = canvas.size();
  if (size.width <= 0 || size.height <= 0) return;
  const double dx = 0.1 * xmax, dy = 0.1 * ymax;
  const ChartScale sc{-2 * dx, (xmax + 3 * dx) / size.width, -dy, -(ymax + 2 * dy) / size.height, size.height};

  canvas.setPen(1, gui::kBlack);
  // The x axis, its ticks going down and unlabelled; the y axis, its ticks
  // going left, labelled so that the label ends at the tick's end with its
  // baseline on the tick. Tick positions are added up step by step.
  canvas.line(sc.to_device(0, 0), sc.to_device(xmax, 0));
  const double xstep = axis_step(xmax), xtick = -0.02 * ymax;
  double pos = 0;
  for (int n = 0; pos <= xmax && n < kMaxTicks; ++n, pos += xstep)
    canvas.line(sc.to_device(pos, 0), sc.to_device(pos, xtick));
  canvas.line(sc.to_device(0, 0), sc.to_device(0, ymax));
  const double ystep = axis_step(ymax), ytick = -0.02 * xmax;
  pos = 0;
  for (int n = 0; pos <= ymax && n < kMaxTicks; ++n, pos += ystep) {
    const gui::Point end = sc.to_device(ytick, pos);
    canvas.line(sc.to_device(0, pos), end);
    const std::string label = core::format_real(pos);
    canvas.text({end.x - canvas.textWidth(label), end.y}, label);
  }

  std::vector<gui::Point> points;
  for (std::size_t k = 0; k < values.size(); ++k) points.push_back(sc.to_device(static_cast<double>(k), values[k]));
  canvas.setPen(2, 0x0000FF);
  canvas.polyline(points);
}

}  // namespace velmor::graphics
