// The graphics window and the drawing engine under the draw built-in: the
// window "Graphics" (the record's object window for the object kind
// "graphics"), the value chart of a record's numbers and the rolling chart
// fed value by value, the drawing scale, pens, colours, fonts and text
// alignment, the primitives (dot, line, rectangle, ellipse, string, text)
// and the polylines and polygons.
//
// Every drawing operation draws on the window that obj_flag names, looked
// up at each call: a window that is gone, or one that is no drawing window
// (an object editor), counts as none, and the operation then fails
// quietly. Operations that only read or set the drawing's facts need no
// window. Points are logical reals, x to the right and y upwards, mapped
// onto the window's pixels by the scale (dr_scale); a device coordinate
// rounds half away from zero, and one outside 32 bits raises
// core::RuntimeError kOutOfRangeCode.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/drawing_state.h"
#include "platform_layer/gui/canvas.h"
#include "platform_layer/gui/main_window.h"

namespace velmor::state {
class ProgramState;
}
namespace velmor::record_db {
class RecordStore;
}

namespace velmor::graphics {

struct GraphicsEnv {
  state::ProgramState& state;
  // The record whose object text the rolling chart feeds.
  record_db::RecordStore& records;
};

// A logical point on the device, before rounding.
struct DevicePoint {
  double x = 0;
  double y = 0;
};

class Graphics {
 public:
  explicit Graphics(GraphicsEnv env);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // ---- The graphics window ----
  // win_graph_Create: the window "Graphics" in `parent`, placed by
  // calc_graph_rect; it becomes the only obj_flag window, its rectangle is
  // remembered as "graphics" (commrect while the parent is maximised) and
  // the value chart of the chart points is drawn in it. The command window
  // then has the focus. Its close box closes it alone, as the record's
  // windows and destroy_obj do. A size change remembers its rectangle anew.
  gui::Window& win_graph_Create(gui::MainWindow& parent);
  // calc_graph_rect: the frame of a new graphics window in the parent's MDI
  // area: the remembered one when Remember windows is on (the commrect of
  // a maximised parent, the rect of another), else the left half of the
  // area as the object windows take it.
  gui::Rect calc_graph_rect(gui::MainWindow& parent);
  // The canvas of the drawing window (obj_flag); nullptr when there is
  // none.
  gui::Canvas* drawing_canvas();
  // Drawing windows by id: win_graph_Create adds its window; a test may add
  // a canvas of its own under the id of any window.
  gui::CanvasRegistry& canvases() { return canvases_; }

  // ---- The value chart ----
  // draw_graph: the chart of the chart points (state::ChartState) on
  // `canvas`: axes with ticks, the y ticks labelled, and a red polyline
  // through the points. Draws nothing without points or when no value is
  // above 0.
  void draw_graph(gui::Canvas& canvas);
  // create_obj for "graphics": the current record's object text (when it
  // has one) read into the chart points, then win_graph_Create in the main
  // window. False without a main window.
  bool create_graphics_obj();
  // destroy_obj: the obj_flag window destroyed and the fact removed.
  void destroy_obj();

  // ---- The rolling chart ----
  // draw_obj(Name, X, N): X written as a new line of the current record's
  // object text, the oldest line dropped once N values were counted since
  // the last clear (obj_n), and the chart shown anew in a new graphics
  // window unless the main window is minimised. Nothing without the
  // description editor (txt_flag), and nothing for a record whose object is
  // not chart data (a record with an object whose kind is not "graphics").
  void draw_obj(double x, int n);
  // draw_obj("clear"): the record's chart data and the counter cleared and
  // an empty chart window opened, with the same conditions.
  void draw_obj_clear();

  // ---- The scale ----
  // dr_set_scale: the logical window (x0, y0)-(x1, y1) mapped onto the
  // client area: mode 1 with one factor for both axes (the height's when
  // the area is not narrower than high), writing the logical window the
  // area shows; any other mode a factor per axis. Fails without a window,
  // and with its message for an empty logical window or client area; the
  // scale before stays.
  bool dr_set_scale(int mode, double x0, double y0, double x1, double y1);
  // get_dr_scale: the scale, made first as mode 1 over (0, 0)-(100, 100)
  // when there is none (which needs the window).
  std::optional<dr_scale> get_dr_scale();
  // dr_lp_to_dp: the device position of a logical point, unrounded.
  std::optional<DevicePoint> dr_lp_to_dp(double x, double y);
  // dr_relist_to_pntlist: one rounded device point a coordinate pair;
  // nullopt for an odd count (or without a scale).
  std::optional<std::vector<gui::Point>> dr_relist_to_pntlist(const std::vector<double>& coords);
  // dr_line_w: the pen width of a radius, round(r (|kx| + |ky|)), 0 made 1.
  std::optional<int> dr_line_w(double radius);

  // ---- Pens, text alignment, text colours and fonts ----
  // dr_set_dot: the pen (radius, the named colour); false for an unknown
  // colour, the pen unchanged.
  bool dr_set_dot(double radius, std::string_view colour);
  // get_dr_dot_p: the pen, made (0.0, black) when there is none.
  dr_dot_p get_dr_dot_p();
  // dr_set_text: the alignment of the named flag; false for another name.
  bool dr_set_text(std::string_view align);
  // get_dr_txt_p: the alignment, made 5 (left) when there is none.
  int get_dr_txt_p();
  // dr_set_string: the drawing window's text background ("" keeps it),
  // then its foreground. False without a window or for an unknown name; a
  // background set stays when the foreground name is unknown.
  bool dr_set_string(std::string_view back, std::string_view fore);
  // dr_set_font: the window's font at `size` points (0 keeps the size, a
  // negative size counts as its absolute value) with exactly the styles
  // given (flags 1 bold, 2 italic, 4 underline). False without a window.
  bool dr_set_font(int size, const std::vector<int>& styles);

  // ---- Primitives: each draws with the pen (dots, lines, outlines) and
  // the window's text colours and font (texts); false without a window or
  // a scale. ----
  bool dr_dot(double x, double y);
  bool dr_line(double x0, double y0, double x1, double y1);
  // (x0, y0) the lower left corner, (x1, y1) the upper right.
  bool dr_rect(std::uint32_t fill, double x0, double y0, double x1, double y1);
  // Radii before the centre.
  bool dr_ell(std::uint32_t fill, double rx, double ry, double x0, double y0);
  // The text from the left end of its baseline, on a transparent
  // background.
  bool dr_string(std::string_view text, double x, double y);
  // The text word-wrapped in the box from its top, aligned by dr_txt_p,
  // clipped, on a transparent background.
  bool dr_text(std::string_view text, double x0, double y0, double x1, double y1);

  // ---- Polylines and polygons ----
  // The number of the first open polyline named `name` (exact bytes).
  std::optional<int> open_polyline(std::string_view name) const;
  // dr_polyline: the next point of polyline `num`: a line from its last
  // point in the pen, or a dot when it has none yet (the pen then kept as
  // the polyline's). The point becomes its last point before it is drawn;
  // a continued polyline loses its last point when the line cannot be
  // drawn. False without a window.
  bool dr_polyline(std::string_view name, int num, double x, double y);
  // dr_end_polyline: every open polyline of the name closed.
  void dr_end_polyline(std::string_view name);
  // dr_polygon: the closed polygon through the coordinate pairs, outlined
  // in the pen, filled with `fill`. False for an odd count, for no point,
  // and without a window.
  bool dr_polygon(std::uint32_t fill, const std::vector<double>& coords);

  DrawingState drawing;
  OpenPolylines open_polylines;

 private:
  void write_line(std::string_view text);
  bool window_handler(gui::Window& win, const gui::Event& e);

  GraphicsEnv env_;
  gui::CanvasRegistry canvases_;
};

}  // namespace velmor::graphics
