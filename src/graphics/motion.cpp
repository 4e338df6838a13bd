// Moving and rotating stored drawing objects: the lookup of the object,
// its final place stored in place, the animation's steps with their
// positions computed from the stored ones, and the motion record.
#include "graphics/motion.h"

#include <string>
#include <utility>

#include "graphics/access.h"
#include "graphics/animation.h"
#include "graphics/collision.h"
#include "graphics/draw_facts.h"
#include "graphics/graphics.h"
#include "platform_layer/core/angles.h"

namespace velmor::graphics {

using grammar::sterm;
using grammar::sterml;

double rotation_angle(double degrees) { return degrees * 2.0 * core::kPi5 / 360.0; }

namespace {

// A kind that moves: the kinds of its attributes after Kind and Num (as
// has_kinds spells them) and the places of its points' x among them, each
// y after its x; -1 for a kind of one point.
struct Movable {
  std::string_view name;
  std::string_view kinds;
  int first;
  int second;
};
constexpr Movable kMovable[] = {{"dot", "rcrr", 2, -1},
                                {"line", "rcrrrr", 2, 4},
                                {"rectangle", "rccrrrr", 3, 5},
                                {"ellipse", "rccrrrr", 5, -1},
                                {"string", "sccrr", 3, -1}};
// One point of a polyline: Radius, Color, X, Y.
constexpr std::string_view kPolyline = "polyline";
constexpr std::string_view kPointKinds = "rcrr";

const Movable* movable(std::string_view kind) {
  for (const Movable& m : kMovable)
    if (m.name == kind) return &m;
  return nullptr;
}

double real(const sterml& a, int i) { return real_at(a, static_cast<std::size_t>(i)); }
void set_real(sterml& a, int i, double v) { a[static_cast<std::size_t>(i)] = sterm::r{v}; }

// Every point of `m` moved by (ox, oy).
sterml shifted(const Movable& m, sterml a, double ox, double oy) {
  for (int x : {m.first, m.second}) {
    if (x < 0) continue;
    set_real(a, x, real(a, x) + ox);
    set_real(a, x + 1, real(a, x + 1) + oy);
  }
  return a;
}

// Every point of `m` turned about (cx, cy) by `angle`.
sterml turned(const Movable& m, sterml a, double cx, double cy, double angle) {
  for (int x : {m.first, m.second}) {
    if (x < 0) continue;
    const LogicalPoint p = turned_point(real(a, x), real(a, x + 1), cx, cy, angle);
    set_real(a, x, p.x);
    set_real(a, x + 1, p.y);
  }
  return a;
}

// Each point of polyline `num` stored at `place` of its stored (x, y), in
// chain order, each in place.
template <class Place>
void store_points(kb::KnowledgeBase& kb, std::int32_t num, Place place) {
  for (const Fact& p : object_parts(kb, kPolyline, num)) {
    sterml a = attributes_of(p);
    const LogicalPoint q = place(real(a, 2), real(a, 3));
    set_real(a, 2, q.x);
    set_real(a, 3, q.y);
    replace_fact(kb, kDrawObjects, p, object_head(kPolyline, num, a));
  }
}

// One step: the redraw from `old` to `now`, and when it was drawn the
// motion record.
void step(const DrawingEnv& env, int shift_type, std::string_view kind, std::int32_t num, const sterml& old,
          const sterml& now, const dr_dot_p& pen, const DrawShift& record) {
  if (redraw_obj(env, shift_type, kind, num, old, now, pen.radius, pen.color)) remember_dr_shift(env.kb, record);
}

}  // namespace

std::optional<sterml> move_final_place(std::string_view kind, const sterml& attributes, double dx, double dy) {
  const Movable* m = movable(kind);
  if (m == nullptr || !has_kinds(attributes, m->kinds)) return std::nullopt;
  sterml a = attributes;
  const double x0 = real(a, m->first), y0 = real(a, m->first + 1);
  const double x = x0 + dx, y = y0 + dy;
  set_real(a, m->first, x);
  set_real(a, m->first + 1, y);
  if (m->second >= 0) {
    set_real(a, m->second, real(a, m->second) + (x - x0));
    set_real(a, m->second + 1, real(a, m->second + 1) + (y - y0));
  }
  return a;
}

bool dr_move(const DrawingEnv& env, gui::WaitPump& pump, std::string_view kind, std::int32_t num, int steps,
             const std::vector<double>& numbers) {
  const Movable* m = movable(kind);
  if (numbers.size() != 3 || (m == nullptr && kind != kPolyline)) return false;
  const double big_dx = numbers[1], big_dy = numbers[2];
  const double step_time = numbers[0] / steps, dx = big_dx / steps, dy = big_dy / steps;
  const DrawShift record{kShiftMove, std::string(kind), num, dx, dy, 0.0};
  if (m == nullptr) {
    // A polyline: animated by the offset of all its points from their
    // stored places, where they stay until the last step.
    if (const auto first = dr_move2(env.kb, kPolyline, num, kPointKinds)) {
      const sterml a = attributes_of(*first);
      const dr_dot_p pen = env.g.get_dr_dot_p();
      dr_animate(env.g.drawing, pump, env.session, steps, step_time, [&](int k) {
        const sterml old{a[0], a[1], sterm::r{k * dx}, sterm::r{k * dy}};
        const sterml now{a[0], a[1], sterm::r{(k + 1) * dx}, sterm::r{(k + 1) * dy}};
        step(env, kShiftMove, kind, num, old, now, pen, record);
      });
    }
    store_points(env.kb, num, [&](double x, double y) { return LogicalPoint{x + big_dx, y + big_dy}; });
    return true;
  }
  const auto found = dr_move2(env.kb, kind, num, m->kinds);
  if (!found) return true;
  const sterml a = attributes_of(*found);
  replace_fact(env.kb, kDrawObjects, *found, object_head(kind, num, *move_final_place(kind, a, big_dx, big_dy)));
  const dr_dot_p pen = env.g.get_dr_dot_p();
  dr_animate(env.g.drawing, pump, env.session, steps, step_time, [&](int k) {
    step(env, kShiftMove, kind, num, shifted(*m, a, k * dx, k * dy), shifted(*m, a, (k + 1) * dx, (k + 1) * dy),
         pen, record);
  });
  return true;
}

bool dr_rotate(const DrawingEnv& env, gui::WaitPump& pump, std::string_view kind, std::int32_t num, int steps,
               const std::vector<double>& numbers) {
  const Movable* m = kind == "dot" || kind == "line" ? movable(kind) : nullptr;
  if (numbers.size() != 4 || (m == nullptr && kind != kPolyline)) return false;
  const double cx = numbers[1], cy = numbers[2], angle = rotation_angle(numbers[3]);
  const double step_time = numbers[0] / steps, step_angle = angle / steps;
  const DrawShift record{kShiftRotate, std::string(kind), num, cx, cy, step_angle};
  if (m == nullptr) {
    if (const auto first = dr_move2(env.kb, kPolyline, num, kPointKinds)) {
      const sterml a = attributes_of(*first);
      const dr_dot_p pen = env.g.get_dr_dot_p();
      dr_animate(env.g.drawing, pump, env.session, steps, step_time, [&](int k) {
        const sterml old{a[0], a[1], sterm::r{cx}, sterm::r{cy}, sterm::r{k * step_angle}, sterm::i{k}};
        const sterml now{a[0], a[1], sterm::r{cx}, sterm::r{cy}, sterm::r{(k + 1) * step_angle}};
        step(env, kShiftRotate, kind, num, old, now, pen, record);
      });
    }
    store_points(env.kb, num, [&](double x, double y) { return turned_point(x, y, cx, cy, angle); });
    return true;
  }
  const auto found = dr_move2(env.kb, kind, num, m->kinds);
  if (!found) return true;
  const sterml a = attributes_of(*found);
  replace_fact(env.kb, kDrawObjects, *found, object_head(kind, num, turned(*m, a, cx, cy, angle)));
  const dr_dot_p pen = env.g.get_dr_dot_p();
  dr_animate(env.g.drawing, pump, env.session, steps, step_time, [&](int k) {
    // chk_first_redraw1/2: the first step erases the object as it is
    // stored, not at a position computed back from the angle.
    const sterml old = k == 0 ? a : turned(*m, a, cx, cy, k * step_angle);
    step(env, kShiftRotate, kind, num, old, turned(*m, a, cx, cy, (k + 1) * step_angle), pen, record);
  });
  return true;
}

}  // namespace velmor::graphics
