// Access to the stored drawing for the operations that move, change,
// delete and redraw it: the clause heads of chain "draw_objects" in chain
// order, one object found by its kind and number, the name under which a
// polyline was drawn, and the vertex facts of drawing_state through which
// a polygon, stored as one fact a vertex, is drawn or erased in one call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/draw_facts.h"
#include "graphics/drawing_state.h"
#include "grammar/sterm.h"
#include "platform_layer/core/function_ref.h"

namespace velmor::graphics {

// The kinds of the attributes after Kind and Num of a stored object (as
// has_kinds spells them): "dot" rcrr, "line" rcrrrr, "rectangle" and
// "ellipse" rccrrrr, "string" sccrr, "text" siccrrrr, a "polyline" point
// rcrr, a "polygon" vertex rccrr, the "end_polyline" marker none. nullopt
// for any other kind (kinds compared byte for byte).
std::optional<std::string_view> object_attributes(std::string_view kind);

// The head object(Kind, Num, Attributes...) of a drawing object's fact.
grammar::sterm object_head(std::string_view kind, std::int32_t num, const grammar::sterml& attributes);
// The attributes of a found object fact: its arguments after Kind and Num.
grammar::sterml attributes_of(const Fact& object);

// dr_take_obj: the head of every clause of chain "draw_objects", in chain
// order, to `k`, until `k` returns true (then true). Chain steps are passed
// over. The pending window events are let through once, before the first
// clause; `k` must not change the knowledge base.
bool dr_take_obj(kb::KnowledgeBase& kb, FunctionRef<bool(const grammar::sterm& head)> k);

// dr_move2: the object `kind` `num` as the drawing finds it: the first
// fact object(Kind, Num, ...) of "draw_objects" with as many attributes as
// `attributes` has letters. nullopt when there is none, and when that
// fact's attributes are not of the kinds `attributes` spells (it then
// counts as not found; a later fact is not tried).
std::optional<Fact> dr_move2(kb::KnowledgeBase& kb, std::string_view kind, std::int32_t num,
                             std::string_view attributes);

// Every fact object(Kind, Num, ...) of "draw_objects" whose attributes
// have the kinds of `kind` (object_attributes), in chain order, copies
// included: the points of a polyline, the vertices of a polygon. Read
// whole before it returns, so the caller may change what it found.
std::vector<Fact> object_parts(kb::KnowledgeBase& kb, std::string_view kind, std::int32_t num);

// take_polyline_name: the name of polyline `num`, from the first fact
// polyline(Name, Num) of chain "general" with a text Name; nullopt when
// there is none.
std::optional<std::string> take_polyline_name(kb::KnowledgeBase& kb, std::int32_t num);

// dr_put_polygon1: a polygon1 fact with the pen and colours for each pair
// of `coords`, in order. False on an odd count, after adding the whole
// pairs before the odd one.
bool dr_put_polygon1(DrawingState& d, double radius, std::uint32_t color, std::uint32_t fill,
                     const std::vector<double>& coords);
// The polygon fact of a stored vertex's attributes (Radius, Color,
// FillColor, X, Y, as has_kinds "rccrr"), added to the gathered polygon.
void add_vertex(DrawingState& d, const grammar::sterml& vertex);
// dr_get_polygon1: the first polygon1 fact, removed; nullopt when there is
// none.
std::optional<polygon1> dr_get_polygon1(DrawingState& d);

// A polygon taken from the polygon facts: the first vertex's pen radius
// and colours, and the vertices as one flat list X1, Y1, X2, Y2, ...
struct PolygonOutline {
  double radius = 0.0;
  std::uint32_t color = 0xFFFFFF;
  std::uint32_t fill = 0xFFFFFF;
  std::vector<double> coords;
};
// dr_restore_polygon: every polygon fact removed and returned as one
// outline, in the order they were added; with none, radius 0.0, white and
// white, and no coordinates.
PolygonOutline dr_restore_polygon(DrawingState& d);

}  // namespace velmor::graphics
