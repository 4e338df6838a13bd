// Moving and rotating stored drawing objects, as animations of a number of
// steps spread over a time.
//
// The object is the first fact object(s Kind, i Num, ...) of chain
// "draw_objects" with its kind's number of attributes; one whose
// attributes have other kinds is not moved. It is found by walking the
// chain, and rewritten in place at the reference the walk gave, only while
// that term is still the fact found. The stored object holds its final
// place before the first step is drawn; a polyline (one fact a point, all
// of one number) keeps its points while it is animated, and each point is
// stored at its final place after the last step, in chain order.
//
// Each step waits (animation.h), then redraws the object from its old
// position to its new one (redraw_obj: the object alone, or the whole
// window while redraw_flag is set), and, when that was drawn, records the
// step as the motion record draw_shift (collision.h): (1, Kind, Num,
// DX / N, DY / N, 0.0) for a move, (2, Kind, Num, CX, CY, angle of one
// step) for a rotation. Step positions are computed afresh from the stored
// ones at every step, never added up. No collision test is made (that is
// chk_restrict's).
//
// Angles are radians with pi taken as 3.14159, as the drawings that users
// made were computed with it: a turn by 0 degrees moves a point left of
// the centre by some millionths, and 360 degrees does not quite close.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "graphics/redraw.h"
#include "grammar/sterm.h"
#include "platform_layer/gui/wait_pump.h"

namespace velmor::graphics {

// dr_move: moves stored object `kind` `num` by (DX, DY) in `steps` steps
// over Time seconds; `numbers` must be exactly Time, DX, DY. Kinds: "dot",
// "line", "polyline", "rectangle", "ellipse", "string" (kinds compared
// byte for byte); a line's or a rectangle's second point follows the
// first point's actual displacement, an ellipse keeps its radii, a string
// its text and colours. Each step is redrawn by redraw_obj (shift type 1),
// its waits run on `pump`. False, nothing changed, for any other kind or
// count of numbers. True once the move has run, and at once, without a
// wait, when the object is not stored (or has attributes of other kinds).
// Raises core::RuntimeError kOutOfRangeCode for a step time whose
// hundredths do not fit 32 bits (at the first wait, the object already
// stored at its final place), and the break error when Break ends a
// step's wait. REQUIRES: steps >= 1 (to_natural_num).
bool dr_move(const DrawingEnv& env, gui::WaitPump& pump, std::string_view kind, std::int32_t num, int steps,
             const std::vector<double>& numbers);

// dr_rotate: turns stored object `kind` `num` about (CX, CY) by Angle
// degrees (positive from the x axis towards the y axis) in `steps` steps
// over Time seconds; `numbers` must be exactly Time, CX, CY, Angle. Kinds:
// "dot", "line" (both ends), "polyline" (every point, each keeping its own
// radius and colour). Each step is redrawn by redraw_obj (shift type 2);
// the first one erases the object at its stored points. Results and
// errors as dr_move's.
bool dr_rotate(const DrawingEnv& env, gui::WaitPump& pump, std::string_view kind, std::int32_t num, int steps,
               const std::vector<double>& numbers);

// ---- The arithmetic ----

// The final place of a moved object: its attributes (after Kind and Num)
// with the point moved by (dx, dy), and a line's or rectangle's second
// point by the first point's actual displacement, X1 + ((X0 + dx) - X0).
// nullopt for a kind that does not move or attributes of other kinds.
std::optional<grammar::sterml> move_final_place(std::string_view kind, const grammar::sterml& attributes, double dx,
                                                double dy);

// The angle of a rotation in radians: degrees x 2.0 x 3.14159 / 360.0.
double rotation_angle(double degrees);

}  // namespace velmor::graphics
