// Deleting a drawing object: its facts forgotten from the knowledge base
// and the object erased from the drawing window by drawing it once more in
// white, the window's background. Nothing under the object is repainted.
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

namespace velmor::graphics {

class Graphics;
struct PolygonOutline;

// erase_obj: the object `kind` whose stored attributes (after Kind and
// Num) are `attributes` drawn once more in white: a dot, line, rectangle or
// ellipse with its own pen radius, outline and inside white; a string's or
// a text's glyphs in white, a text laid out with its stored alignment.
// Nothing under it is repainted. False for another kind (a polyline and a
// polygon are erased by their own operations), for attributes of other
// kinds, and when it cannot be drawn (no window). Whatever the result, the
// pen, the text alignment and the window's text colours are those from
// before the call.
bool erase_obj(Graphics& g, std::string_view kind, const grammar::sterml& attributes);
// The polygon `outline` drawn white, outline in its radius and inside;
// false when it cannot be drawn. The pen is set back.
bool erase_polygon(Graphics& g, const PolygonOutline& outline);

// dr_delete1: removes drawing object `kind` `num` (kinds compared byte for
// byte) and tells whether the whole deletion succeeded. Each forget is the
// knowledge-base command forget, writing a new line and "Deleted N." to
// `out`.
//
// "dot", "line", "rectangle", "ellipse", "string", "text": the first fact
// object(Kind, Num, ...) of chain "draw_objects" with the kind's number of
// attributes is forgotten (with every equal copy), then erased. False,
// with nothing forgotten or drawn, when there is none or its attributes
// have other kinds; false after the forget when the erase cannot be drawn
// (no window).
//
// "polyline": erased with its first point's radius (when that point is
// stored), its open current point dropped, then each point forgotten, its
// end marker deleted without a line and its name fact polyline(Name, Num)
// of chain "general" forgotten. Every step runs whatever the one before
// did; false only when there is no name fact.
//
// "polygon": each vertex forgotten, then the polygon through the vertices
// drawn white, outline in the first vertex's radius and inside. False
// when no vertex is stored, and after the forgets without a window.
//
// Any other kind fails with nothing changed. Whatever the result, the pen
// (dr_dot_p), the text alignment (dr_txt_p) and the window's text colours
// are those from before the call (the pen made the default when there was
// none). The object numbering is not touched.
bool dr_delete1(Graphics& g, kb::KnowledgeBase& kb, core::OutputRouter& out, std::string_view kind, std::int32_t num);

}  // namespace velmor::graphics
