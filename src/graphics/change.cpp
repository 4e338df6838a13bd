// Changing drawing objects: the new attributes stored in place, then the
// object erased and drawn anew.
#include "graphics/change.h"

#include <optional>
#include <utility>

#include "graphics/access.h"
#include "graphics/collision.h"
#include "graphics/colours.h"
#include "graphics/delete.h"
#include "graphics/graphics.h"
#include "graphics/redraw.h"
#include "graphics/settings_guards.h"
#include "knowledge_base/kb_store.h"

namespace velmor::graphics {

using grammar::sterm;
using grammar::sterml;

namespace {

// The parsed form of a change: colour names are already turned into values, kept in argument order
// (pen colour, then fill where there is one), and the coordinates are one flat list.
struct NewAttributes {
  double radius = 0;
  std::vector<std::uint32_t> colours;
  std::vector<double> coords;
};

// The rest of a change as Radius (a real), `colours` colour names and
// then numbers; nullopt at the first argument that is none of these.
std::optional<NewAttributes> read_rest(const std::vector<ChangeArg>& rest, std::size_t colours) {
  // This makes rest[0] to rest[colours] valid below; with two colours at least three arguments are
  // needed. The number of coordinates is left to the caller.
  if (rest.size() < 1 + colours) return std::nullopt;
  // The radius must be a real; an integer is refused here, although the coordinates accept both.
  const double* radius = std::get_if<double>(&rest[0]);
  if (radius == nullptr) return std::nullopt;
  NewAttributes out{*radius, {}, {}};
  for (std::size_t i = 1; i <= colours; ++i) {
    const std::string* name = std::get_if<std::string>(&rest[i]);
    // An argument that is not text and a name without a colour value both end in nullopt.
    const auto c = name ? colour_value(*name) : std::nullopt;
    if (!c) return std::nullopt;
    out.colours.push_back(*c);
  }
  for (std::size_t i = 1 + colours; i < rest.size(); ++i) {
    if (const double* x = std::get_if<double>(&rest[i]))
      out.coords.push_back(*x);
    else if (const std::int64_t* n = std::get_if<std::int64_t>(&rest[i]))
      out.coords.push_back(static_cast<double>(*n));
    else
      return std::nullopt;
  }
  return out;
}

sterm col(std::uint32_t c) { return sterm::col{static_cast<std::int64_t>(c)}; }

}  // namespace

bool dr_change1(const DrawingEnv& env, std::string_view kind, std::int32_t num, const std::vector<ChangeArg>& rest) {
  if (kind == "polygon") {
    // The coordinates go on unchecked, because dr_change2 itself refuses an odd count.
    const auto a = read_rest(rest, 2);
    return a && dr_change2(env, num, a->radius, a->colours[0], a->colours[1], a->coords);
  }
  const bool point_kind = kind == "dot" || kind == "line";
  if (!point_kind && kind != "rectangle" && kind != "ellipse") return false;
  // The dereference holds because each of the four kinds that get this far has a row in the
  // attribute table.
  const auto found = dr_move2(env.kb, kind, num, *object_attributes(kind));
  if (!found) return false;
  const auto a = read_rest(rest, point_kind ? 1 : 2);
  // Radius, colours and coordinates must add up to the stored attribute count: 1 + 1 + 2 = 4 for a
  // dot, 1 + 2 + 4 = 7 for a rectangle. All checks on the arguments are done before the store is
  // changed.
  if (!a || a->coords.size() != (kind == "dot" ? 2u : 4u)) return false;
  sterml new_attrs{sterm::r{a->radius}};
  for (std::uint32_t c : a->colours) new_attrs.push_back(col(c));
  for (double x : a->coords) new_attrs.push_back(sterm::r{x});
  if (!replace_fact(env.kb, kDrawObjects, *found, object_head(kind, num, new_attrs))) return false;
  const dr_dot_p pen = env.g.get_dr_dot_p();
  // `found` is still the fact as read before the replacement, so it supplies the old attributes
  // for the redraw.
  const sterml old_attrs = attributes_of(*found);
  // A dot or a line is redrawn alone, whatever redraw_flag says.
  if (point_kind) return redraw_obj1(env, kShiftMove, kind, num, old_attrs, new_attrs, pen.radius, pen.color);
  return redraw_obj(env, kShiftMove, kind, num, old_attrs, new_attrs, pen.radius, pen.color);
}

bool dr_change2(const DrawingEnv& env, std::int32_t num, double radius, std::uint32_t color, std::uint32_t fill,
                const std::vector<double>& coords) {
  Graphics& g = env.g;
  // Both kinds of work fact are cleared first, since dr_get_polygon1 and dr_restore_polygon take
  // whatever is there and leftovers would mix into this polygon.
  g.drawing.remove_all<polygon>();
  g.drawing.remove_all<polygon1>();
  // An odd count ends the change before any stored vertex is touched.
  if (!dr_put_polygon1(g.drawing, radius, color, fill, coords)) return false;
  // Paired by position: the k-th stored vertex takes the k-th new one.
  for (const Fact& vertex : object_parts(env.kb, "polygon", num)) {
    // Each pass uses up one new vertex, even if the replacement below fails, so the later pairs
    // stay aligned.
    const auto next = dr_get_polygon1(g.drawing);
    if (!next) break;
    const sterml replaced{sterm::r{radius}, col(color), col(fill), sterm::r{next->x}, sterm::r{next->y}};
    if (!replace_fact(env.kb, kDrawObjects, vertex, object_head("polygon", num, replaced))) continue;
    // The old vertex, not the new one, is gathered here, and only once its fact was replaced;
    // together these form the outline to erase.
    add_vertex(g.drawing, attributes_of(vertex));
  }
  PenGuard pen(g);
  const PolygonOutline old = dr_restore_polygon(g.drawing);
  // An empty outline means that no stored vertex was replaced, for instance because no polygon has
  // this number; nothing is then drawn.
  if (old.coords.empty() || !erase_polygon(g, old)) return false;
  // The new pen is set after the erasing and before the drawing, so that it applies to the new
  // outline.
  pen.set(radius, color);
  return g.dr_polygon(fill, coords);
}

}  // namespace velmor::graphics
