// The drawing's records of what it has just done, and the restriction and
// link tests of a step of a stored object.
//
// Records. Two kinds of fact in knowledge-base chain "draw_vars", stored as
// every predicate-call fact is, c(c("pred", [pred(Name, Args)]), a("true")),
// so that the user's rules read them as the calls draw_shift(...) and
// collision(...):
//   draw_shift(i ShiftType, s Type, i Num, r X, r Y, r DAng)
//     the last animation step: ShiftType 1, a move by (X, Y) a step, DAng
//     0.0; ShiftType 2, a rotation about (X, Y) by DAng radians a step.
//   collision(s Type1, i Num1, s Type2, i Num2)
//     the last meeting a restriction test found: the tested object first,
//     the stored object it would meet second.
// The drawing keeps at most one of each: the motion record is replaced in
// place, and every collision record is forgotten before a new one is
// stored. The records are looked up in chain "draw_vars" itself, so only a
// fact stored there is ever replaced or forgotten for them.
//
// Tests. The drawing objects are the facts object(s Kind, i Num, ...) of
// chain "draw_objects" in their stored layouts (line: Radius, Color, X0,
// Y0, X1, Y1; rectangle: Radius, Color, FColor, X0, Y0, X1, Y1; ellipse:
// Radius, Color, FColor, RX, RY, X0, Y0; reals r, colours col). An object
// is the first fact of that chain with its kind, number and number of
// attributes; one whose attributes have other kinds takes part in no test.
//
// Every forget here is the knowledge-base command forget: it deletes every
// stored fact equal to the record and writes a new line and "Deleted N."
// to `out`. No retrieval is held across a change of the knowledge base.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "knowledge_base/kb_store.h"
#include "platform_layer/core/output.h"

namespace velmor::graphics {

inline constexpr std::string_view kDrawObjects = "draw_objects";
inline constexpr std::string_view kDrawVars = "draw_vars";

// The six fields of the motion record.
struct DrawShift {
  int shift_type = 1;
  std::string type;
  std::int32_t num = 0;
  double x = 0, y = 0, dang = 0;
};

// remember_dr_shift: makes the motion record hold `shift`. The first
// draw_shift fact of six fields in "draw_vars", whatever their kinds, is
// replaced in place (it keeps its place in the chain); without one the
// record is appended to "draw_vars". Writes nothing.
void remember_dr_shift(kb::KnowledgeBase& kb, const DrawShift& shift);
// del_dr_shift: forgets the first motion record whose fields have the
// record's kinds, writing its "Deleted N." line. False, with nothing
// changed or written, when there is none.
bool del_dr_shift(kb::KnowledgeBase& kb, core::OutputRouter& out);

// rem_collision: forgets every collision record (clear_collision) and
// appends collision(TypeA, NumA, TypeB, NumB) for `order` 2, or
// collision(TypeB, NumB, TypeA, NumA) for `order` 1. False, with nothing
// changed, for any other order.
bool rem_collision(kb::KnowledgeBase& kb, core::OutputRouter& out, int order, std::string_view type_a,
                   std::int32_t num_a, std::string_view type_b, std::int32_t num_b);
// clear_collision: forgets every collision record of the stored kinds, one
// "Deleted N." line each; a collision fact with fields of other kinds stays.
void clear_collision(kb::KnowledgeBase& kb, core::OutputRouter& out);

// chk_restrict: whether the stored line, rectangle or ellipse `kind` `num`,
// moved by (dx, dy), would meet no other object. True when it meets none,
// and when there is nothing to test: `kind` is none of the three, no such
// object is stored, or its attributes have other kinds. False when it
// meets one: the first met in chain order of "draw_objects" is then
// recorded as collision(kind, num, Type2, Num2) (rem_collision). Tested
// pairs: line and rectangle, line and ellipse, rectangle and ellipse, each
// either way round, and rectangle and rectangle of another number; no
// other pair meets. An ellipse moves by its centre, its radii stay. Nothing
// is drawn and no object changes. nullopt `kind` (an unbound kind in the
// call) takes the first of "line", "rectangle", "ellipse" of which object
// `num` is stored with attributes of its kinds.
bool chk_restrict(kb::KnowledgeBase& kb, core::OutputRouter& out, std::optional<std::string_view> kind,
                  std::int32_t num, double dx, double dy);

// chk_link: false exactly when the first point of stored line `n2`, moved
// by (dx, dy), lies within the bounds of stored line `n1` taken in their
// stored order, borders included: X0 <= x <= X1 and Y0 <= y <= Y1 of line
// `n1` (so a line `n1` stored right to left or top to bottom bounds no
// point). True otherwise, and when either line is not stored or has
// attributes of other kinds. Changes and writes nothing.
bool chk_link(kb::KnowledgeBase& kb, std::int32_t n1, std::int32_t n2, double dx, double dy);

}  // namespace velmor::graphics
