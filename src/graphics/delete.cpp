// Deleting drawing objects: the facts forgotten, then the object erased by
// drawing it once more in white. The pen, the text alignment and the
// window's text colours that an erase changes are given back by scope
// guards on every path, so that a failed erase never leaves the next
// object to be stored and drawn in white.
#include "graphics/delete.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "graphics/access.h"
#include "graphics/collision.h"
#include "graphics/draw_facts.h"
#include "graphics/graphics.h"
#include "graphics/redraw.h"
#include "graphics/settings_guards.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/output.h"

namespace velmor::graphics {

using grammar::sterm;
using grammar::sterml;

namespace {

// The kinds stored as one fact an object.
constexpr std::string_view kSingle[] = {"dot", "line", "rectangle", "ellipse", "string", "text"};

// Forgets the parts one at a time, one line each, and returns the ones
// forgotten in order: a copy of a part forgotten before went with it.
std::vector<Fact> forget_each(kb::KnowledgeBase& kb, core::OutputRouter& out, std::vector<Fact> facts) {
  std::vector<Fact> forgotten;
  for (Fact& f : facts) {
    const bool gone = std::any_of(forgotten.begin(), forgotten.end(), [&](const Fact& g) { return g.head == f.head; });
    if (gone) continue;
    forget(kb, out, f.head);
    forgotten.push_back(std::move(f));
  }
  return forgotten;
}

bool delete_single(Graphics& g, kb::KnowledgeBase& kb, core::OutputRouter& out, std::string_view kind,
                   std::int32_t num) {
  const auto found = dr_move2(kb, kind, num, *object_attributes(kind));
  if (!found) return false;
  forget(kb, out, found->head);
  return erase_obj(g, kind, attributes_of(*found));
}

bool delete_polyline(Graphics& g, kb::KnowledgeBase& kb, core::OutputRouter& out, std::int32_t num) {
  std::vector<Fact> points = object_parts(kb, "polyline", num);
  const auto first = dr_move2(kb, "polyline", num, "rcrr");
  // Dropped before the erase: an open polyline's current point would be
  // joined to its first point by a line that is no part of it.
  g.open_polylines.remove_all<polyline>([&](const polyline& p) { return p.num == num; });
  if (first) {
    PenGuard keep(g);
    keep.erasing(real_at(first->args, 2));
    dr_polyline1(g, kb, kShiftMove, num, 0.0, 0.0, 0.0, 0);
  }
  forget_each(kb, out, std::move(points));
  kb::forget_stored(kb, pred_head("object", {sterm::s{"end_polyline"}, sterm::i{num}}));
  const auto name = take_polyline_name(kb, num);
  if (!name) return false;
  forget(kb, out, pred_head("polyline", {sterm::s{*name}, sterm::i{num}}));
  return true;
}

bool delete_polygon(Graphics& g, kb::KnowledgeBase& kb, core::OutputRouter& out, std::int32_t num) {
  const std::vector<Fact> vertices = forget_each(kb, out, object_parts(kb, "polygon", num));
  if (vertices.empty()) return false;
  g.drawing.remove_all<polygon>();
  for (const Fact& v : vertices) add_vertex(g.drawing, attributes_of(v));
  return erase_polygon(g, dr_restore_polygon(g.drawing));
}

}  // namespace

bool erase_obj(Graphics& g, std::string_view kind, const sterml& a) {
  const auto attributes = object_attributes(kind);
  if (std::find(std::begin(kSingle), std::end(kSingle), kind) == std::end(kSingle) || !has_kinds(a, *attributes))
    return false;
  if (kind == "string" || kind == "text") {
    gui::Canvas* canvas = g.drawing_canvas();
    if (canvas == nullptr) return false;
    const TextGuard keep(g, *canvas);
    canvas->setForeColor(gui::kWhite);
    const std::string& text = a[0].as<sterm::s>().text;
    if (kind == "string") return g.dr_string(text, real_at(a, 3), real_at(a, 4));
    g.drawing.replace(dr_txt_p{a[1].as<sterm::i>().value});
    return g.dr_text(text, real_at(a, 4), real_at(a, 5), real_at(a, 6), real_at(a, 7));
  }
  PenGuard keep(g);
  keep.erasing(real_at(a, 0));
  if (kind == "dot") return g.dr_dot(real_at(a, 2), real_at(a, 3));
  if (kind == "line") return g.dr_line(real_at(a, 2), real_at(a, 3), real_at(a, 4), real_at(a, 5));
  if (kind == "rectangle") return g.dr_rect(gui::kWhite, real_at(a, 3), real_at(a, 4), real_at(a, 5), real_at(a, 6));
  return g.dr_ell(gui::kWhite, real_at(a, 3), real_at(a, 4), real_at(a, 5), real_at(a, 6));
}

bool erase_polygon(Graphics& g, const PolygonOutline& outline) {
  PenGuard keep(g);
  keep.erasing(outline.radius);
  return g.dr_polygon(gui::kWhite, outline.coords);
}

bool dr_delete1(Graphics& g, kb::KnowledgeBase& kb, core::OutputRouter& out, std::string_view kind, std::int32_t num) {
  if (std::find(std::begin(kSingle), std::end(kSingle), kind) != std::end(kSingle))
    return delete_single(g, kb, out, kind, num);
  if (kind == "polyline") return delete_polyline(g, kb, out, num);
  if (kind == "polygon") return delete_polygon(g, kb, out, num);
  return false;
}

}  // namespace velmor::graphics
