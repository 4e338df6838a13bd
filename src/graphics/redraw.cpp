// Redrawing stored drawing objects: the erase-and-draw of one object and
// the full redraw of the window from chain "draw_objects".
#include "graphics/redraw.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "dialogue_loop/session_state.h"
#include "graphics/access.h"
#include "graphics/collision.h"
#include "graphics/delete.h"
#include "graphics/graphics.h"
#include "graphics/settings_guards.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/angles.h"
#include "platform_layer/core/output.h"

namespace velmor::graphics {

using grammar::sterm;
using grammar::sterml;

namespace {

bool is_pen_kind(std::string_view kind) {
  return kind == "dot" || kind == "line" || kind == "rectangle" || kind == "ellipse";
}

// The geometry of a dot, line, rectangle or ellipse with attributes of its
// kinds, drawn with the current pen (an area filled with its own fill).
bool draw_shape(Graphics& g, std::string_view kind, const sterml& a) {
  if (kind == "dot") return g.dr_dot(real_at(a, 2), real_at(a, 3));
  if (kind == "line") return g.dr_line(real_at(a, 2), real_at(a, 3), real_at(a, 4), real_at(a, 5));
  if (kind == "rectangle") return g.dr_rect(colour_at(a, 2), real_at(a, 3), real_at(a, 4), real_at(a, 5), real_at(a, 6));
  return g.dr_ell(colour_at(a, 2), real_at(a, 3), real_at(a, 4), real_at(a, 5), real_at(a, 6));
}

// The polyline forms of redraw_obj1: the stored points erased with the
// old radius at the old displacement or turn, then drawn with the new pen
// at the new one.
bool redraw_polyline(const DrawingEnv& env, int shift_type, std::int32_t num, const sterml& old_attrs,
                     const sterml& new_attrs, dr_dot_p pen) {
  Graphics& g = env.g;
  if (shift_type == kShiftRotate) {
    if (!has_kinds(old_attrs, "rcrrri") || !has_kinds(new_attrs, "rcrrr")) return false;
    const double cx = real_at(old_attrs, 2), cy = real_at(old_attrs, 3);
    if (cx != real_at(new_attrs, 2) || cy != real_at(new_attrs, 3)) return false;
    const std::int32_t step = old_attrs[5].as<sterm::i>().value;
    PenGuard keep(g, pen);
    keep.erasing(real_at(old_attrs, 0));
    dr_polyline1(g, env.kb, kShiftRotate, num, cx, cy, real_at(old_attrs, 4), step);
    keep.set(real_at(new_attrs, 0), colour_at(new_attrs, 1));
    // Step K + 1, of which only whether it is 0 counts.
    dr_polyline1(g, env.kb, kShiftRotate, num, cx, cy, real_at(new_attrs, 4), step == -1 ? 0 : 1);
    return true;
  }
  if (!has_kinds(old_attrs, "rcrr") || !has_kinds(new_attrs, "rcrr")) return false;
  PenGuard keep(g, pen);
  keep.erasing(real_at(old_attrs, 0));
  dr_polyline1(g, env.kb, shift_type, num, real_at(old_attrs, 2), real_at(old_attrs, 3), 0.0, 1);
  keep.set(real_at(new_attrs, 0), colour_at(new_attrs, 1));
  dr_polyline1(g, env.kb, shift_type, num, real_at(new_attrs, 2), real_at(new_attrs, 3), 0.0, 1);
  return true;
}

// The string form of redraw_obj1: the old text overpainted in white, the
// new one written in its own colours, which the window keeps; a failure
// leaves the colours as they were.
bool redraw_string(Graphics& g, const sterml& old_attrs, const sterml& new_attrs) {
  if (!has_kinds(old_attrs, "sccrr") || !has_kinds(new_attrs, "sccrr")) return false;
  gui::Canvas* canvas = g.drawing_canvas();
  if (canvas == nullptr) return false;
  TextGuard keep(g, *canvas);
  if (!erase_obj(g, "string", old_attrs)) return false;
  canvas->setForeColor(colour_at(new_attrs, 1));
  canvas->setBackColor(colour_at(new_attrs, 2));
  if (!g.dr_string(new_attrs[0].as<sterm::s>().text, real_at(new_attrs, 3), real_at(new_attrs, 4))) return false;
  keep.keep_colours();
  return true;
}

// ---- The full redraw ----

// The polygon gathered in the polygon facts, drawn with its first
// vertex's pen; the gathering ends.
void draw_gathered(Graphics& g) {
  g.drawing.remove_all<skip_polygon>();
  const PolygonOutline p = dr_restore_polygon(g.drawing);
  g.drawing.replace(dr_dot_p{p.radius, p.color});
  g.dr_polygon(p.fill, p.coords);
}

// The attributes of `head` when it is a vertex of polygon `polygon_num`.
std::optional<sterml> vertex_of(const sterm& head, int polygon_num) {
  const sterm::pred* p = pred_call(head, "object");
  if (p == nullptr || p->args.size() != 7 || p->args[0] != sterm{sterm::s{"polygon"}} ||
      p->args[1] != sterm{sterm::i{polygon_num}})
    return std::nullopt;
  sterml a(p->args.begin() + 2, p->args.end());
  if (!has_kinds(a, "rccrr")) return std::nullopt;
  return a;
}

// clear_polyline_arglist: a polyline point's attributes under a move, as
// a displacement of zero.
sterml clear_polyline_arglist(int shift_type, std::string_view kind, const sterml& a) {
  if (shift_type != kShiftMove || kind != "polyline" || !has_kinds(a, "rcrr")) return a;
  return {a[0], a[1], sterm::r{0.0}, sterm::r{0.0}};
}

// The point of polyline `num` drawn in a full redraw: the pen set, the
// point joined to the polyline's last one under its name.
bool redraw_point(const DrawingEnv& env, std::int32_t num, const sterml& a, double x, double y) {
  env.g.drawing.replace(dr_dot_p{real_at(a, 0), colour_at(a, 1)});
  const auto name = take_polyline_name(env.kb, num);
  return name && env.g.dr_polyline(*name, num, x, y);
}

// redraw_obj3: one object `kind` `num` of a full redraw drawn with the
// attributes `a`; `stored` are its attributes in the knowledge base, of
// which the polyline rows take the point. `moving`: the object being
// redrawn (a with its new attributes). False when no row takes it or its
// drawing fails.
bool redraw_obj3(const DrawingEnv& env, bool moving, int shift_type, std::string_view kind, std::int32_t num,
                 const sterml& stored, const sterml& a) {
  Graphics& g = env.g;
  if (is_pen_kind(kind)) {
    if (!has_kinds(a, *object_attributes(kind))) return false;
    g.drawing.replace(dr_dot_p{real_at(a, 0), colour_at(a, 1)});
    return draw_shape(g, kind, a);
  }
  if (kind == "polyline") {
    if (!has_kinds(stored, "rcrr")) return false;
    const double x = real_at(stored, 2), y = real_at(stored, 3);
    if (shift_type == kShiftMove && has_kinds(a, "rcrr")) return redraw_point(env, num, a, x + real_at(a, 2), y + real_at(a, 3));
    if (moving && shift_type == kShiftRotate && has_kinds(a, "rcrrr")) {
      const LogicalPoint p = turned_point(x, y, real_at(a, 2), real_at(a, 3), real_at(a, 4));
      return redraw_point(env, num, a, p.x, p.y);
    }
    if (a.size() >= 2 && a[0].is<sterm::r>() && a[1].is<sterm::col>()) return redraw_point(env, num, a, x, y);
    return false;
  }
  if (kind == "end_polyline") {
    if (!a.empty()) return false;
    const auto open = g.open_polylines.first<polyline>([&](const polyline& p) { return p.num == num; });
    if (!open) return false;
    g.dr_end_polyline(open->line_name);
    return true;
  }
  if (kind == "polygon") {
    if (!has_kinds(a, "rccrr")) return false;
    g.drawing.remove_all<polygon>();
    add_vertex(g.drawing, a);
    g.drawing.replace(skip_polygon{num});
    return true;
  }
  if (kind == "string" || kind == "text") {
    const bool is_string = kind == "string";
    if (!has_kinds(a, is_string ? "sccrr" : "siccrrrr")) return false;
    if (!is_string) g.drawing.replace(dr_txt_p{a[1].as<sterm::i>().value});
    gui::Canvas* canvas = g.drawing_canvas();
    if (canvas == nullptr) return false;
    const std::size_t c = is_string ? 1 : 2;
    canvas->setForeColor(colour_at(a, c));
    canvas->setBackColor(colour_at(a, c + 1));
    const std::string& text = a[0].as<sterm::s>().text;
    if (is_string) return g.dr_string(text, real_at(a, 3), real_at(a, 4));
    return g.dr_text(text, real_at(a, 4), real_at(a, 5), real_at(a, 6), real_at(a, 7));
  }
  return false;
}

// redraw_obj2: one clause head of "draw_objects" in a full redraw. A
// vertex of the polygon being gathered is added to it; any other clause
// first draws that polygon. Object `kind` `num` is drawn with
// `new_attrs`, or as stored when those do not draw; every other object as
// stored (a polyline point under a move at a displacement of zero).
void redraw_obj2(const DrawingEnv& env, int shift_type, std::string_view kind, std::int32_t num,
                 const sterml& new_attrs, const sterm& head) {
  Graphics& g = env.g;
  if (const auto gathering = g.drawing.first<skip_polygon>()) {
    if (const auto vertex = vertex_of(head, gathering->num)) {
      add_vertex(g.drawing, *vertex);
      return;
    }
    draw_gathered(g);
  }
  const sterm::pred* p = pred_call(head, "object");
  if (p == nullptr || p->args.size() < 2) return;
  const auto* k = p->args[0].get_if<sterm::s>();
  const auto* n = p->args[1].get_if<sterm::i>();
  if (k == nullptr || n == nullptr) return;
  const sterml stored(p->args.begin() + 2, p->args.end());
  if (k->text == kind && n->value == num && redraw_obj3(env, true, shift_type, k->text, num, stored, new_attrs))
    return;
  redraw_obj3(env, false, shift_type, k->text, n->value, stored, clear_polyline_arglist(shift_type, k->text, stored));
}

// The full redraw of redraw_obj (see redraw.h). Leftover polygon facts of
// a redraw that an error ended are dropped first.
bool redraw_all(const DrawingEnv& env, int shift_type, std::string_view kind, std::int32_t num,
                const sterml& new_attrs) {
  Graphics& g = env.g;
  g.drawing.remove_all<skip_polygon>();
  g.drawing.remove_all<polygon>();
  // Read first: drawing a polyline point reads the knowledge base, and a
  // read lets window events through.
  std::vector<sterm> heads;
  dr_take_obj(env.kb, [&](const sterm& head) {
    heads.push_back(head);
    return false;
  });
  bool drawn = false;
  if (gui::Canvas* canvas = g.drawing_canvas()) {
    const PenGuard pen(g);
    const TextGuard text(g, *canvas);
    canvas->clear(gui::kWhite);
    for (const sterm& head : heads) redraw_obj2(env, shift_type, kind, num, new_attrs, head);
    if (g.drawing.contains<skip_polygon>()) draw_gathered(g);
    drawn = true;
  }
  g.open_polylines.remove_all<polyline>();
  del_dr_shift(env.kb, env.out);
  return drawn;
}

}  // namespace

bool redraw_obj(const DrawingEnv& env, int shift_type, std::string_view kind, std::int32_t num,
                const sterml& old_attrs, const sterml& new_attrs, double pen_radius, std::uint32_t pen_color) {
  if (!env.session.contains<dialogue::redraw_flag>() &&
      redraw_obj1(env, shift_type, kind, num, old_attrs, new_attrs, pen_radius, pen_color))
    return true;
  return redraw_all(env, shift_type, kind, num, new_attrs);
}

bool redraw_obj1(const DrawingEnv& env, int shift_type, std::string_view kind, std::int32_t num,
                 const sterml& old_attrs, const sterml& new_attrs, double pen_radius, std::uint32_t pen_color) {
  Graphics& g = env.g;
  const dr_dot_p pen{pen_radius, pen_color};
  if (kind == "polyline") return redraw_polyline(env, shift_type, num, old_attrs, new_attrs, pen);
  if (kind == "string") return redraw_string(g, old_attrs, new_attrs);
  if (!is_pen_kind(kind)) return false;
  const std::string_view attributes = *object_attributes(kind);
  if (!has_kinds(old_attrs, attributes) || !has_kinds(new_attrs, attributes)) return false;
  PenGuard keep(g, pen);
  if (!erase_obj(g, kind, old_attrs)) return false;
  keep.set(real_at(new_attrs, 0), colour_at(new_attrs, 1));
  return draw_shape(g, kind, new_attrs);
}

void dr_polyline1(Graphics& g, kb::KnowledgeBase& kb, int mode, std::int32_t num, double a, double b, double angle,
                  int step) {
  if (mode == kShiftMove || mode == kShiftRotate) {
    for (const Fact& point : object_parts(kb, "polyline", num)) {
      const sterml at = attributes_of(point);
      const double x = real_at(at, 2), y = real_at(at, 3);
      const LogicalPoint p = mode == kShiftMove ? LogicalPoint{x + a, y + b}
                             : step == 0        ? LogicalPoint{x, y}
                                                : turned_point(x, y, a, b, angle);
      g.dr_polyline("", num, p.x, p.y);
    }
  }
  g.open_polylines.remove_all<polyline>([&](const polyline& p) { return p.num == num; });
}

LogicalPoint turned_point(double x, double y, double cx, double cy, double angle) {
  const double dx = x - cx, dy = y - cy;
  const double turn = core::calc_ang(dx, dy) + angle;
  const double d = std::sqrt(dx * dx + dy * dy);
  return {d * std::cos(turn) + cx, d * std::sin(turn) + cy};
}

}  // namespace velmor::graphics
