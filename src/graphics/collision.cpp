// The motion and collision records, the collision scan over chain
// "draw_objects" and the link test.
#include "graphics/collision.h"

#include <algorithm>
#include <array>
#include <vector>

#include "graphics/access.h"
#include "graphics/draw_facts.h"
#include "graphics/intersect.h"

namespace velmor::graphics {

using grammar::sterm;
using grammar::sterml;

namespace {

constexpr std::string_view kShiftKinds = "isirrr";
constexpr std::string_view kCollisionKinds = "sisi";

// ---- The drawing objects that the tests take ----------------------------------------

// A kind of object that the tests know, with the kinds of its attributes
// after Kind and Num; the last four are its coordinates (an ellipse: RX,
// RY, X0, Y0).
struct Kind {
  std::string_view name;
  std::string_view attributes;
};
constexpr Kind kLine{"line", "rcrrrr"};
constexpr Kind kRectangle{"rectangle", "rccrrrr"};
constexpr Kind kEllipse{"ellipse", "rccrrrr"};
constexpr std::array<const Kind*, 3> kTested{&kLine, &kRectangle, &kEllipse};

const Kind* kind_named(std::string_view name) {
  for (const Kind* k : kTested)
    if (k->name == name) return k;
  return nullptr;
}

struct Shape {
  const Kind* kind;
  std::int32_t num;
  std::array<double, 4> v;

  LineEnds line() const { return {v[0], v[1], v[2], v[3]}; }
  RectCorners rect() const { return {v[0], v[1], v[2], v[3]}; }
  EllipseAxes ellipse() const { return {v[0], v[1], v[2], v[3]}; }
};

// The shape of object(Kind, Num, attributes...) when its attributes have
// the kinds of `kind`.
std::optional<Shape> shape_of(const Kind& kind, std::int32_t num, const sterml& args) {
  if (args.size() != kind.attributes.size() + 2) return std::nullopt;
  const sterml attributes(args.begin() + 2, args.end());
  if (!has_kinds(attributes, kind.attributes)) return std::nullopt;
  Shape s{&kind, num, {}};
  for (std::size_t i = 0; i < 4; ++i) s.v[i] = attributes[attributes.size() - 4 + i].as<sterm::r>().value;
  return s;
}

// The shape of stored line `num`; nullopt when there is none or its
// attributes have other kinds.
std::optional<Shape> stored_line(kb::KnowledgeBase& kb, std::int32_t num) {
  const auto fact = dr_move2(kb, kLine.name, num, kLine.attributes);
  return fact ? shape_of(kLine, num, fact->args) : std::nullopt;
}

// The object of a head of chain "draw_objects", when it is one of the
// kinds the tests know, with its attributes of that kind's kinds.
std::optional<Shape> stored_shape(const sterm& head) {
  const sterm::pred* p = pred_call(head, "object");
  if (p == nullptr || p->args.size() < 2) return std::nullopt;
  const auto* kind = p->args[0].get_if<sterm::s>();
  const auto* num = p->args[1].get_if<sterm::i>();
  if (kind == nullptr || num == nullptr) return std::nullopt;
  const Kind* k = kind_named(kind->text);
  return k ? shape_of(*k, num->value, p->args) : std::nullopt;
}

Shape moved(Shape s, double dx, double dy) {
  if (s.kind == &kEllipse) {
    s.v[2] += dx;
    s.v[3] += dy;
  } else {
    s.v[0] += dx;
    s.v[1] += dy;
    s.v[2] += dx;
    s.v[3] += dy;
  }
  return s;
}

// A meeting as the test that found it names it: its order and its pair of
// objects in the test's own order (line, then rectangle, then ellipse).
struct Meeting {
  int order;
  Shape a, b;
};

// Whether the moved tested object `t` meets the stored object `m`, by the
// test of their pair of kinds.
std::optional<Meeting> meeting(const Shape& t, const Shape& m) {
  const Kind* tk = t.kind;
  const Kind* mk = m.kind;
  if (tk == &kLine && mk == &kRectangle && chk_restrict2(t.line(), m.rect())) return Meeting{2, t, m};
  if (tk == &kRectangle && mk == &kLine && chk_restrict2(m.line(), t.rect())) return Meeting{1, m, t};
  if (tk == &kLine && mk == &kEllipse && chk_restrict3(t.line(), m.ellipse())) return Meeting{2, t, m};
  if (tk == &kEllipse && mk == &kLine && chk_restrict3(m.line(), t.ellipse())) return Meeting{1, m, t};
  // A rectangle never meets itself.
  if (tk == &kRectangle && mk == &kRectangle && m.num != t.num && chk_restrict4(t.rect(), m.rect()) == 0)
    return Meeting{2, t, m};
  if (tk == &kRectangle && mk == &kEllipse && chk_restrict6(t.rect(), m.ellipse())) return Meeting{2, t, m};
  if (tk == &kEllipse && mk == &kRectangle && chk_restrict6(m.rect(), t.ellipse())) return Meeting{1, m, t};
  return std::nullopt;
}

}  // namespace

// ---- Records --------------------------------------------------------------------------

void remember_dr_shift(kb::KnowledgeBase& kb, const DrawShift& s) {
  const sterm head = pred_head("draw_shift", {sterm::i{s.shift_type}, sterm::s{s.type}, sterm::i{s.num},
                                              sterm::r{s.x}, sterm::r{s.y}, sterm::r{s.dang}});
  const auto found = first_fact(kb, kDrawVars, "draw_shift", [](const sterml& args) { return args.size() == 6; });
  // A record that is no longer that fact of its chain is not overwritten: a
  // new one is stored instead.
  if (found && replace_fact(kb, kDrawVars, *found, head)) return;
  kb.insert_kb(1, kDrawVars, head, kTrue);
}

bool del_dr_shift(kb::KnowledgeBase& kb, core::OutputRouter& out) {
  const auto found =
      first_fact(kb, kDrawVars, "draw_shift", [](const sterml& args) { return has_kinds(args, kShiftKinds); });
  if (!found) return false;
  forget(kb, out, found->head);
  return true;
}

bool rem_collision(kb::KnowledgeBase& kb, core::OutputRouter& out, int order, std::string_view type_a,
                   std::int32_t num_a, std::string_view type_b, std::int32_t num_b) {
  if (order != 1 && order != 2) return false;
  if (order == 1) {
    std::swap(type_a, type_b);
    std::swap(num_a, num_b);
  }
  clear_collision(kb, out);
  kb.insert_kb(1, kDrawVars,
               pred_head("collision", {sterm::s{std::string(type_a)}, sterm::i{num_a},
                                       sterm::s{std::string(type_b)}, sterm::i{num_b}}),
               kTrue);
  return true;
}

void clear_collision(kb::KnowledgeBase& kb, core::OutputRouter& out) {
  // Gathered first, forgotten after the walk. A forget deletes every fact
  // equal to the one it is given, so each record is forgotten once, as a
  // walk that passes over deleted facts would.
  std::vector<sterm> records;
  kb.clause(kDrawVars, [&](const kb::Clause& c) {
    const sterm::pred* p = pred_call(c.head, "collision");
    if (p != nullptr && is_true(c.body) && has_kinds(p->args, kCollisionKinds) &&
        std::find(records.begin(), records.end(), c.head) == records.end())
      records.push_back(c.head);
    return false;
  });
  for (const sterm& r : records) forget(kb, out, r);
}

// ---- Tests ------------------------------------------------------------------------------

bool chk_restrict(kb::KnowledgeBase& kb, core::OutputRouter& out, std::optional<std::string_view> kind,
                  std::int32_t num, double dx, double dy) {
  std::optional<Shape> object;
  for (const Kind* k : kTested) {
    if (kind && *kind != k->name) continue;
    if (const auto fact = dr_move2(kb, k->name, num, k->attributes)) {
      object = shape_of(*k, num, fact->args);
      break;
    }
  }
  // Not stored, or stored with attributes of other kinds: nothing to test.
  if (!object) return true;
  const Shape tested = moved(*object, dx, dy);
  std::optional<Meeting> met;
  kb.clause(kDrawObjects, [&](const kb::Clause& c) {
    if (const auto stored = stored_shape(c.head)) met = meeting(tested, *stored);
    return met.has_value();
  });
  if (!met) return true;
  rem_collision(kb, out, met->order, met->a.kind->name, met->a.num, met->b.kind->name, met->b.num);
  return false;
}

bool chk_link(kb::KnowledgeBase& kb, std::int32_t n1, std::int32_t n2, double dx, double dy) {
  const auto a = stored_line(kb, n1);
  if (!a) return true;
  const auto b = stored_line(kb, n2);
  if (!b) return true;
  const LineEnds bounds = a->line();
  const double x = b->line().x0 + dx;
  const double y = b->line().y0 + dy;
  return bounds.x0 > x || x > bounds.x1 || bounds.y0 > y || y > bounds.y1;
}

}  // namespace velmor::graphics
