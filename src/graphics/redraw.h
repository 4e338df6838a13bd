// Redrawing stored drawing objects, for the operations that move, rotate
// and change them: one object erased (drawn once more, as it is on the
// screen, in white with its own pen radius) and drawn anew, or, while the
// session holds redraw_flag, the whole window cleared to white and every
// object of chain "draw_objects" drawn again in chain order.
//
// Attribute lists (`old_attrs` as the object is on the screen, `new_attrs`
// as it is to be drawn) are generic terms in the layout of the stored
// object after Kind and Num (reals r, colours col, texts s, integers i):
//   "dot"        r Radius, col Color, r X, r Y
//   "line"       r Radius, col Color, r X0, r Y0, r X1, r Y1
//   "rectangle"  r Radius, col Color, col Fill, r X0, r Y0, r X1, r Y1
//   "ellipse"    r Radius, col Color, col Fill, r RX, r RY, r X0, r Y0
//   "string"     s Text, col FColor, col BColor, r X, r Y
//   "polyline"   shift type 2: old r Radius, col Color, r CX, r CY,
//                r Angle, i K and new the same without K: every stored
//                point turned about (CX, CY) by Angle radians (at step
//                K = 0 the stored points themselves);
//                any other shift type: r Radius, col Color, r DX, r DY,
//                every stored point displaced by (DX, DY).
// The pen given (PenRadius, PenColor) is the caller's, read before its
// motion or change began.
#pragma once

#include <cstdint>
#include <string_view>

#include "grammar/sterm.h"

namespace velmor::kb {
class KnowledgeBase;
}
namespace velmor::core {
class OutputRouter;
}
namespace velmor::dialogue {
class SessionState;
}

namespace velmor::graphics {

class Graphics;

// What a redraw works on: the drawing, the knowledge base holding it, the
// current output (the "Deleted N." line of the motion record a full
// redraw forgets) and the session whose redraw_flag chooses the full
// redraw.
struct DrawingEnv {
  Graphics& g;
  kb::KnowledgeBase& kb;
  core::OutputRouter& out;
  const dialogue::SessionState& session;
};

// Shift types: a move (a change redraws as one), a rotation.
inline constexpr int kShiftMove = 1;
inline constexpr int kShiftRotate = 2;

// redraw_obj: without redraw_flag, redraw_obj1; while the flag is set, or
// when redraw_obj1 fails, the full redraw: the window cleared to white,
// every clause of "draw_objects" drawn in chain order with its own pen,
// colours and alignment (object `kind` `num` with `new_attrs` in place of
// its stored attributes, a polygon's vertices gathered and drawn as one
// polygon before the clause after them, polyline points joined per
// polyline and ended by their end markers; a clause of another shape
// passed over), then every open polyline closed and the motion record
// forgotten (del_dr_shift, with its line when there is one). The full
// redraw succeeds when it could draw (there is a drawing window), whether
// or not there was a motion record, and gives back the pen, the text
// alignment and the window's text colours it found.
bool redraw_obj(const DrawingEnv& env, int shift_type, std::string_view kind, std::int32_t num,
                const grammar::sterml& old_attrs, const grammar::sterml& new_attrs, double pen_radius,
                std::uint32_t pen_color);

// redraw_obj1: object `kind` `num` erased as `old_attrs` has it, in white
// with its radius (a rectangle's or an ellipse's inside white too, a
// string's text written white), then drawn with `new_attrs`, its own pen
// and colours; a string leaves the window's text colours at new_attrs'.
// Nothing else is touched. A polyline's points are read from the
// knowledge base (dr_polyline1), and a rotated one's centre must be the
// same in both lists. False for another kind ("polygon", "text", ...),
// for lists of other shapes, and when the drawing fails (no window; a
// polyline draws nothing then and succeeds). On every path the pen is
// (pen_radius, pen_color) afterwards, and a failed string keeps the text
// colours it found.
bool redraw_obj1(const DrawingEnv& env, int shift_type, std::string_view kind, std::int32_t num,
                 const grammar::sterml& old_attrs, const grammar::sterml& new_attrs, double pen_radius,
                 std::uint32_t pen_color);

// dr_polyline1: every stored point of polyline `num` (object("polyline",
// Num, r, col, r X, r Y) of "draw_objects", in chain order) drawn again
// with the current pen and joined in order, from the last point of the
// polyline when it is still open: mode 1 displaced by (a, b); mode 2
// turned about (a, b) by `angle` radians, or as stored at `step` 0. Then
// polyline `num` is no longer open. Another mode draws nothing. Points
// that cannot be drawn (no window) are passed over.
void dr_polyline1(Graphics& g, kb::KnowledgeBase& kb, int mode, std::int32_t num, double a, double b, double angle,
                  int step);

// A logical point.
struct LogicalPoint {
  double x = 0;
  double y = 0;
};
// (x, y) turned about (cx, cy) by `angle` radians: its direction by
// calc_ang and its distance from the centre, the angle added.
LogicalPoint turned_point(double x, double y, double cx, double cy, double angle);

}  // namespace velmor::graphics
