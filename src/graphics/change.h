// Changing a stored drawing object in one go: its pen radius, colours and
// coordinates replaced in its fact (in place: it keeps its reference and
// its place in chain "draw_objects") and the window showing the change at
// once, without animation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmor::graphics {

struct DrawingEnv;

// One argument after Kind and Num as the call gave it: a real, an integer,
// a text, or anything else.
using ChangeArg = std::variant<std::monostate, double, std::int64_t, std::string>;

// dr_change1: object `kind` `num` given the attributes of `rest`:
//   "dot", "line"               real Radius, text Color, then 2 (dot) or 4
//                               (line) numbers
//   "rectangle", "ellipse"      real Radius, text Color, text Fill, then 4
//                               numbers (an ellipse's radii before its
//                               centre)
//   "polygon"                   real Radius, text Color, text Fill, then
//                               the vertices as coordinate pairs
// Colours are named as str_color names them; a number is an integer or a
// real. The object is found as dr_move2 finds it (a polygon by its stored
// vertices), stored with its new attributes, then drawn: a dot or a line
// erased and drawn anew by redraw_obj1, a rectangle or an ellipse by
// redraw_obj (the whole window while redraw_flag is set). A polygon's k-th
// stored vertex takes the k-th point given (vertices beyond the points
// keep theirs, points beyond the vertices are drawn but not stored); the
// old outline of the replaced vertices is drawn over in white and the
// polygon drawn through all the points given.
//
// False, with nothing stored or drawn, for another kind, an object not
// stored (or stored with attributes of other kinds), a Radius that is no
// real, a colour that is no text or no known name, a coordinate that is
// no number, a wrong count (a polygon: none, or an odd count). False after
// storing when the drawing fails (no window). The pen afterwards is the
// one before the call.
bool dr_change1(const DrawingEnv& env, std::string_view kind, std::int32_t num, const std::vector<ChangeArg>& rest);

// dr_change2: the polygon change of dr_change1 with its arguments read.
bool dr_change2(const DrawingEnv& env, std::int32_t num, double radius, std::uint32_t color, std::uint32_t fill,
                const std::vector<double>& coords);

}  // namespace velmor::graphics
