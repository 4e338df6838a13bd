// The drawing that the draw built-in (#draw) asks for once it has read its
// call: the objects that are numbered per kind (the counter
// object_num(Kind, N) of chain "general", forgotten and remembered through
// the command goals forget and remember, with their lines), stored as an
// object fact of chain "draw_objects" and then drawn; and the motion,
// change, deletion and tests of stored objects. An operation that fails
// after it began leaves what it did and gives false.
//
// The built-in's one header of the graphics folder: it also brings the
// graphics window (its settings and the rolling chart), the colour and
// font-style names, and the arguments of a change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/change.h"
#include "graphics/colours.h"
#include "graphics/graphics.h"
#include "platform_layer/core/function_ref.h"

namespace velmor::kb {
class Engine;
}  // namespace velmor::kb
namespace velmor::gui {
class WaitPump;
}  // namespace velmor::gui
namespace velmor::core {
class OutputRouter;
}  // namespace velmor::core
namespace velmor::dialogue {
class SessionState;
}  // namespace velmor::dialogue

namespace velmor::graphics {

// What the drawing works with; every reference must outlive the Drawing.
struct DrawEnv {
  Graphics& graphics;
  // The proof that makes the call: its knowledge base holds the objects,
  // its command goals number them.
  kb::Engine& engine;
  // The current output: the lines of the forgets and the records.
  core::OutputRouter& out;
  // The session: the redraw switch (redraw_flag) of the redraws.
  const dialogue::SessionState& session;
  // The waits of the animation steps.
  gui::WaitPump& pump;
};

class Drawing {
 public:
  explicit Drawing(DrawEnv env) : env_(env) {}

  // dr_clear_obj: every fact of "draw_objects", every counter and every
  // polyline name forgotten, one forget (and its line) each; the open
  // polylines dropped, so that numbering starts again at 1.
  void clear_obj();

  // The objects drawn with the pen (dr_dot_p): its radius and colour are
  // stored before the coordinates.
  bool dot(double x, double y);
  bool line(double x0, double y0, double x1, double y1);
  // A point of the polyline `name`: the open polyline of that name takes
  // it, else a new one is numbered and its name remembered as
  // polyline(Name, Num).
  bool polyline(const std::string& name, double x, double y);
  // The end marker of the open polyline `name`; false when none is open.
  bool end_polyline(const std::string& name);
  // The rectangle (corners) and the ellipse (radii, then centre): the pen,
  // the fill colour, then the four numbers.
  bool rectangle(std::uint32_t fill, double x0, double y0, double x1, double y1);
  bool ellipse(std::uint32_t fill, double rx, double ry, double cx, double cy);
  // The polygon through the coordinate pairs of `coords`, one fact a
  // vertex. REQUIRES: a non-empty, even count.
  bool polygon(std::uint32_t fill, const std::vector<double>& coords);
  // The string at (x, y) and the text in the box, aligned by dr_txt_p: the
  // object is numbered first, then needs the window, whose text colours
  // are stored with it; `text` is read only then (it may raise the error
  // of an unbound value).
  bool string(FunctionRef<std::string()> text, double x, double y);
  bool text(FunctionRef<std::string()> text, double x0, double y0, double x1, double y1);

  // dr_move, dr_rotate (motion.h), dr_change1 (change.h), dr_delete1
  // (delete.h), chk_restrict and chk_link (collision.h) over the proof's
  // knowledge base.
  bool move(std::string_view kind, std::int32_t num, int steps, const std::vector<double>& numbers);
  bool rotate(std::string_view kind, std::int32_t num, int steps, const std::vector<double>& numbers);
  bool change(std::string_view kind, std::int32_t num, const std::vector<ChangeArg>& rest);
  bool erase(std::string_view kind, std::int32_t num);
  bool chk_restrict(std::optional<std::string_view> kind, std::int32_t num, double dx, double dy);
  bool chk_link(std::int32_t n1, std::int32_t n2, double dx, double dy);

 private:
  DrawEnv env_;
};

}  // namespace velmor::graphics
