// Access to the stored drawing and the polygon work facts.
#include "graphics/access.h"

#include <utility>

#include "graphics/collision.h"
#include "knowledge_base/kb_store.h"

namespace velmor::graphics {

using grammar::sterm;
using grammar::sterml;

namespace {

// One row ties a kind to the letters of its attributes, one letter for each argument after Kind
// and Num.
struct KindAttributes {
  std::string_view kind;
  std::string_view attributes;
};
constexpr KindAttributes kKinds[] = {
    {"dot", "rcrr"},        {"line", "rcrrrr"},  {"rectangle", "rccrrrr"}, {"ellipse", "rccrrrr"},
    {"string", "sccrr"},    {"text", "siccrrrr"}, {"polyline", "rcrr"},     {"polygon", "rccrr"},
    {"end_polyline", ""},
};

}  // namespace

std::optional<std::string_view> object_attributes(std::string_view kind) {
  for (const KindAttributes& k : kKinds)
    if (k.kind == kind) return k.attributes;
  return std::nullopt;
}

sterm object_head(std::string_view kind, std::int32_t num, const sterml& attributes) {
  sterml args{sterm::s{std::string(kind)}, sterm::i{num}};
  args.insert(args.end(), attributes.begin(), attributes.end());
  return pred_head("object", std::move(args));
}

sterml attributes_of(const Fact& object) {
  // An object with fewer than two arguments gives an empty list, because begin() + 2 would
  // otherwise pass the end.
  return object.args.size() < 2 ? sterml{} : sterml(object.args.begin() + 2, object.args.end());
}

bool dr_take_obj(kb::KnowledgeBase& kb, FunctionRef<bool(const sterm& head)> k) {
  return kb.clause(kDrawObjects, [&](const kb::Clause& c) { return k(c.head); });
}

std::optional<Fact> dr_move2(kb::KnowledgeBase& kb, std::string_view kind, std::int32_t num,
                             std::string_view attributes) {
  const sterm name = sterm::s{std::string(kind)};
  const sterm number = sterm::i{num};
  // The search tests the argument count but not the kinds. A "line" with "rcrrrr" must have 6 + 2
  // = 8 arguments, and the first such fact settles the result even if its kinds then fail.
  auto found = first_fact(kb, kDrawObjects, "object", [&](const sterml& args) {
    return args.size() == attributes.size() + 2 && args[0] == name && args[1] == number;
  });
  if (!found || !has_kinds(attributes_of(*found), attributes)) return std::nullopt;
  return found;
}

std::vector<Fact> object_parts(kb::KnowledgeBase& kb, std::string_view kind, std::int32_t num) {
  std::vector<Fact> out;
  const auto attributes = object_attributes(kind);
  if (!attributes) return out;
  const sterm name = sterm::s{std::string(kind)};
  const sterm number = sterm::i{num};
  each_fact(
      kb, kDrawObjects, "object",
      [&](const sterml& args) {
        // The size test must come first, since it makes args[0], args[1] and begin() + 2 valid.
        // Here the kinds are part of the filter, so a fact with wrong kinds is passed over and the
        // search goes on, unlike in dr_move2.
        return args.size() == attributes->size() + 2 && args[0] == name && args[1] == number &&
               has_kinds(sterml(args.begin() + 2, args.end()), *attributes);
      },
      [&](Fact f) {
        out.push_back(std::move(f));
        // False keeps the walk going, so that every match is collected.
        return false;
      });
  return out;
}

std::optional<std::string> take_polyline_name(kb::KnowledgeBase& kb, std::int32_t num) {
  const auto found = first_fact(kb, "general", "polyline", [&](const sterml& args) {
    // The kinds are tested before the number is read, so as<sterm::i> is applied only to an
    // integer.
    return has_kinds(args, "si") && args[1].as<sterm::i>().value == num;
  });
  if (!found) return std::nullopt;
  return found->args[0].as<sterm::s>().text;
}

bool dr_put_polygon1(DrawingState& d, double radius, std::uint32_t color, std::uint32_t fill,
                     const std::vector<double>& coords) {
  std::size_t i = 0;
  // Writing i + 1 < size, not i < size - 1, keeps an empty list from wrapping the unsigned size.
  // Five numbers add the pairs at 0 and 2 and stop with i = 4, which is not 5, so the result is
  // false; an empty list gives true.
  for (; i + 1 < coords.size(); i += 2) d.add(polygon1{radius, color, fill, coords[i], coords[i + 1]});
  return i == coords.size();
}

void add_vertex(DrawingState& d, const sterml& v) {
  d.add(polygon{real_at(v, 0), colour_at(v, 1), colour_at(v, 2), real_at(v, 3), real_at(v, 4)});
}

std::optional<polygon1> dr_get_polygon1(DrawingState& d) {
  auto first = d.first<polygon1>();
  if (first) d.remove_first<polygon1>();
  return first;
}

PolygonOutline dr_restore_polygon(DrawingState& d) {
  PolygonOutline out;
  bool first = true;
  d.for_each<polygon>([&](const polygon& v) {
    // Only the first vertex sets the pen radius and colours; those of later vertices are ignored.
    if (first) {
      out.radius = v.radius;
      out.color = v.color;
      out.fill = v.fill;
      first = false;
    }
    out.coords.push_back(v.x);
    out.coords.push_back(v.y);
    return false;
  });
  // The facts are removed after the walk, not inside it, so the list does not change while it is
  // being read.
  d.remove_all<polygon>();
  return out;
}

}  // namespace velmor::graphics
