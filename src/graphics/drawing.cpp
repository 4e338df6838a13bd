// The drawing: scale, pens, text settings, the primitives, polylines and
// polygons, on the drawing window's canvas.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "graphics/colours.h"
#include "graphics/graphics.h"
#include "platform_layer/core/numbers.h"
#include "platform_layer/core/runtime_error.h"
#include "program_state/program_state.h"

namespace velmor::graphics {

namespace {

// A device coordinate: rounded half away from zero; one outside 32 bits
// (or not a number) ends the sentence.
int device(double v) {
  // The range test runs on the rounded value, so 2147483647.4 still fits as 2147483647, while
  // 2147483647.5 rounds up and is refused. Halves move away from zero: 2.5 gives 3 and -2.5 gives
  // -3.
  const double r = std::round(v);
  // Written as a negated "inside" test because every comparison with NaN is false: NaN thus takes
  // the error path and never reaches the cast, where its conversion to int would be undefined.
  if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
    throw core::RuntimeError(core::kOutOfRangeCode, "A drawing coordinate is out of range.");
  return static_cast<int>(r);
}

gui::Point device(const DevicePoint& p) { return {device(p.x), device(p.y)}; }

// The rectangle of two corners taken as lower left and upper right with y
// upwards: left and bottom from the first, right and top from the second.
gui::Rect box(const DevicePoint& lower_left, const DevicePoint& upper_right) {
  // Device y grows downwards, so the upper corner supplies the top. The corners are not sorted: if
  // the first lies right of the second, left comes out greater than right.
  return {device(lower_left.x), device(upper_right.y), device(upper_right.x), device(lower_left.y)};
}

}  // namespace

// ---- The scale ----

bool Graphics::dr_set_scale(int mode, double x0, double y0, double x1, double y1) {
  gui::Canvas* canvas = drawing_canvas();
  if (canvas == nullptr) return false;
  const gui::Size size = canvas->size();
  const double w = size.width, h = size.height;
  const double dx = x1 - x0, dy = y1 - y0;
  // Tested before anything is stored, since both differences are divisors below.
  if (dx == 0.0 || dy == 0.0) {
    write_line("Error while setting scale for drawing. X0=X1 or Y0=Y1.");
    return false;
  }
  // A zero side would give a zero factor, and the message of mode 1 divides by the factors.
  if (size.width == 0 || size.height == 0) {
    write_line("Error while setting scale for drawing. No room in the window.");
    return false;
  }
  double kx = w / dx, ky = h / dy;
  if (mode == 1) {
    // With a client area 400 wide and 200 high and the logical window (0,0)-(100,100), w < h is
    // false, so both factors are 200/100 = 2. The area then shows (0,0)-(200,100), which is what
    // the line written next reports.
    kx = ky = w < h ? w / dx : h / dy;
    write_line("(X0,Y0,X1,Y1) -> (" + core::format_real_fixed(x0) + ", " + core::format_real_fixed(y0) + ", " +
               core::format_real_fixed(x0 + w / kx) + ", " + core::format_real_fixed(y0 + h / ky) + ")");
  }
  // The height is stored with the factors, so later conversions don't look at the window again;
  // after a size change the old mapping holds until the scale is set anew.
  drawing.replace(dr_scale{x0, y0, size.height, kx, ky});
  return true;
}

std::optional<dr_scale> Graphics::get_dr_scale() {
  // A stored scale is returned without asking for a window. Conversions can therefore succeed when
  // the window is gone, which is why each primitive also checks the canvas itself.
  if (auto s = drawing.first<dr_scale>()) return s;
  if (!dr_set_scale(1, 0.0, 0.0, 100.0, 100.0)) return std::nullopt;
  return drawing.first<dr_scale>();
}

std::optional<DevicePoint> Graphics::dr_lp_to_dp(double x, double y) {
  const auto s = get_dr_scale();
  if (!s) return std::nullopt;
  // The y axis is flipped here. With height 200, origin (0,0) and both factors 2, the point
  // (50,100) becomes (100,0) at the top edge, and (50,0) becomes (100,200) at the bottom.
  return DevicePoint{(x - s->x0) * s->kx, s->height - (y - s->y0) * s->ky};
}

std::optional<std::vector<gui::Point>> Graphics::dr_relist_to_pntlist(const std::vector<double>& coords) {
  if (coords.size() % 2 != 0) return std::nullopt;
  std::vector<gui::Point> points;
  // An empty list skips the loop and gives an empty vector, not nullopt; dr_polygon refuses that
  // case itself.
  for (std::size_t i = 0; i < coords.size(); i += 2) {
    const auto p = dr_lp_to_dp(coords[i], coords[i + 1]);
    if (!p) return std::nullopt;
    points.push_back(device(*p));
  }
  return points;
}

std::optional<int> Graphics::dr_line_w(double radius) {
  const auto s = get_dr_scale();
  if (!s) return std::nullopt;
  // The sum of both factors makes the width a diameter in pixels: radius 0.5 with both factors 2
  // gives 0.5 * 4 = 2. The absolute values matter because a factor is negative when the logical
  // window runs backwards.
  const int n = device(radius * (std::fabs(s->kx) + std::fabs(s->ky)));
  return n == 0 ? 1 : n;
}

// ---- Pens, text settings, fonts ----

bool Graphics::dr_set_dot(double radius, std::string_view colour) {
  const auto c = colour_value(colour);
  if (!c) return false;
  drawing.replace(dr_dot_p{radius, *c});
  return true;
}

dr_dot_p Graphics::get_dr_dot_p() {
  if (auto p = drawing.first<dr_dot_p>()) return *p;
  drawing.replace(dr_dot_p{0.0, 0});
  return dr_dot_p{0.0, 0};
}

bool Graphics::dr_set_text(std::string_view align) {
  const auto flag = align_flag(align);
  if (!flag) return false;
  drawing.replace(dr_txt_p{*flag});
  return true;
}

int Graphics::get_dr_txt_p() {
  if (auto t = drawing.first<dr_txt_p>()) return t->align;
  drawing.replace(dr_txt_p{gui::kAlignLeft});
  return gui::kAlignLeft;
}

bool Graphics::dr_set_string(std::string_view back, std::string_view fore) {
  gui::Canvas* canvas = drawing_canvas();
  if (canvas == nullptr) return false;
  if (!back.empty()) {
    const auto b = colour_value(back);
    if (!b) return false;
    canvas->setBackColor(*b);
  }
  const auto f = colour_value(fore);
  if (!f) return false;
  canvas->setForeColor(*f);
  return true;
}

bool Graphics::dr_set_font(int size, const std::vector<int>& styles) {
  gui::Canvas* canvas = drawing_canvas();
  if (canvas == nullptr) return false;
  // Starts from the canvas's current font, so whatever is not assigned below carries over.
  gui::Font font = canvas->state().font;
  if (size != 0) font.points = std::abs(size);
  // Each flag must be its own list element; the values are not read as a bit mask, so a single 3
  // sets neither bold nor italic.
  auto has = [&](int flag) { return std::find(styles.begin(), styles.end(), flag) != styles.end(); };
  font.bold = has(1);
  font.italic = has(2);
  font.underline = has(4);
  canvas->setFont(font);
  return true;
}

// ---- Primitives: points converted (which may make the default scale)
// before the window is taken ----

bool Graphics::dr_dot(double x, double y) {
  const dr_dot_p pen = get_dr_dot_p();
  // Upper left corner of the bounding box: the radius is added to y because logical y points up.
  // Radius 1 at (50,50), with height 200 and factors 2, gives (98,98)-(102,102).
  const auto a = dr_lp_to_dp(x - pen.radius, y + pen.radius);
  const auto b = a ? dr_lp_to_dp(x + pen.radius, y - pen.radius) : std::nullopt;
  gui::Canvas* canvas = drawing_canvas();
  // b is only computed when a exists, so testing b covers both.
  if (!b || canvas == nullptr) return false;
  canvas->setPen(1, pen.color);
  canvas->setBrush(pen.color);
  canvas->ellipse({device(a->x), device(a->y), device(b->x), device(b->y)});
  return true;
}

bool Graphics::dr_line(double x0, double y0, double x1, double y1) {
  const dr_dot_p pen = get_dr_dot_p();
  const auto w = dr_line_w(pen.radius);
  const auto p0 = w ? dr_lp_to_dp(x0, y0) : std::nullopt;
  const auto p1 = p0 ? dr_lp_to_dp(x1, y1) : std::nullopt;
  gui::Canvas* canvas = drawing_canvas();
  if (!p1 || canvas == nullptr) return false;
  // Both ends are rounded before the pen is set, so an out-of-range coordinate raises with the
  // canvas still unchanged.
  const gui::Point from = device(*p0), to = device(*p1);
  canvas->setPen(*w, pen.color);
  canvas->line(from, to);
  return true;
}

bool Graphics::dr_rect(std::uint32_t fill, double x0, double y0, double x1, double y1) {
  const dr_dot_p pen = get_dr_dot_p();
  const auto w = dr_line_w(pen.radius);
  const auto p0 = w ? dr_lp_to_dp(x0, y0) : std::nullopt;
  const auto p1 = p0 ? dr_lp_to_dp(x1, y1) : std::nullopt;
  if (!p1) return false;
  // Rounded before the window is looked up: an out-of-range corner raises even when there is no
  // window.
  const gui::Rect r = box(*p0, *p1);
  gui::Canvas* canvas = drawing_canvas();
  if (canvas == nullptr) return false;
  canvas->setPen(*w, pen.color);
  canvas->setBrush(fill);
  canvas->rect(r);
  return true;
}

bool Graphics::dr_ell(std::uint32_t fill, double rx, double ry, double x0, double y0) {
  const dr_dot_p pen = get_dr_dot_p();
  const auto w = dr_line_w(pen.radius);
  const auto a = w ? dr_lp_to_dp(x0 - rx, y0 + ry) : std::nullopt;
  const auto b = a ? dr_lp_to_dp(x0 + rx, y0 - ry) : std::nullopt;
  gui::Canvas* canvas = drawing_canvas();
  if (!b || canvas == nullptr) return false;
  canvas->setPen(*w, pen.color);
  canvas->setBrush(fill);
  canvas->ellipse({device(a->x), device(a->y), device(b->x), device(b->y)});
  return true;
}

bool Graphics::dr_string(std::string_view text, double x, double y) {
  const auto p = dr_lp_to_dp(x, y);
  gui::Canvas* canvas = drawing_canvas();
  if (!p || canvas == nullptr) return false;
  canvas->setTransparent(true);
  canvas->text(device(*p), text);
  return true;
}

bool Graphics::dr_text(std::string_view text, double x0, double y0, double x1, double y1) {
  const auto p0 = dr_lp_to_dp(x0, y0);
  const auto p1 = p0 ? dr_lp_to_dp(x1, y1) : std::nullopt;
  if (!p1) return false;
  const gui::Rect r = box(*p0, *p1);
  const int align = get_dr_txt_p();
  gui::Canvas* canvas = drawing_canvas();
  if (canvas == nullptr) return false;
  canvas->setTransparent(true);
  canvas->textInRect(r, text, align);
  return true;
}

// ---- Polylines and polygons ----

std::optional<int> Graphics::open_polyline(std::string_view name) const {
  const auto p = open_polylines.first<polyline>([&](const polyline& f) { return f.line_name == name; });
  if (!p) return std::nullopt;
  return p->num;
}

bool Graphics::dr_polyline(std::string_view name, int num, double x, double y) {
  // Looked up by number, not by name; the name passed in is simply stored with the new point.
  const auto last = open_polylines.first<polyline>([&](const polyline& f) { return f.num == num; });
  if (last) {
    // The old point goes first and is put back only after the line succeeds. `last` is a copy, so
    // its values remain usable. If dr_line fails, the next call for this number finds nothing and
    // starts again with a dot.
    open_polylines.remove_first<polyline>([&](const polyline& f) { return f.num == num; });
    if (!dr_line(last->x, last->y, x, y)) return false;
    // The radius and colour of the first point are carried along; the line itself was drawn with
    // the current pen.
    open_polylines.add(polyline{std::string(name), num, last->radius, last->color, x, y});
    return true;
  }
  const dr_dot_p pen = get_dr_dot_p();
  // Added before the dot is drawn, so the polyline is open even if dr_dot fails, and the next
  // point continues from here.
  open_polylines.add(polyline{std::string(name), num, pen.radius, pen.color, x, y});
  return dr_dot(x, y);
}

void Graphics::dr_end_polyline(std::string_view name) {
  open_polylines.remove_all<polyline>([&](const polyline& f) { return f.line_name == name; });
}

bool Graphics::dr_polygon(std::uint32_t fill, const std::vector<double>& coords) {
  const dr_dot_p pen = get_dr_dot_p();
  const auto w = dr_line_w(pen.radius);
  if (!w || coords.empty()) return false;
  // Rounds every vertex before the canvas is touched, so one bad coordinate leaves no partial
  // polygon.
  const auto points = dr_relist_to_pntlist(coords);
  gui::Canvas* canvas = drawing_canvas();
  if (!points || canvas == nullptr) return false;
  canvas->setPen(*w, pen.color);
  canvas->setBrush(fill);
  canvas->polygon(*points);
  return true;
}

}  // namespace velmor::graphics
