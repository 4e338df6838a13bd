// The animation steps of moving and rotating drawing objects: the step
// counter dr_move_n, the step loop that drives it, and the wait before
// each step.
//
// The waits run on the program's wait pump: events are let through while
// an object moves, so menu commands, timer ticks (the user's ehandler
// rules) and peer texts are handled between steps, and may start another
// animation. There is one step counter for the program: an animation
// started inside another's wait takes the counter over and runs to its
// end, after which the interrupted animation draws no further step.
#pragma once

#include <cstdint>

#include "dialogue_loop/session_state.h"
#include "graphics/drawing_state.h"
#include "platform_layer/core/function_ref.h"
#include "platform_layer/gui/wait_pump.h"

namespace velmor::graphics {

// The hundredths of a second of a step time: seconds x 100 rounded half
// away from zero (0.125 gives 13, -0.125 gives -13, 0.004 gives 0).
// Raises core::RuntimeError kOutOfRangeCode outside the signed 32 bits (and
// for a value that is not a number).
std::int32_t dr_wait_hundredths(double seconds);

// dr_wait: waits `seconds`, rounded to hundredths, on the pump's clock. The
// events are let through at least once; a length of 0 hundredths or less
// ends after that one pass. Break (break_flag) ends the wait at once.
// Raises as dr_wait_hundredths before anything is let through.
void dr_wait(gui::WaitPump& pump, const dialogue::SessionFacts& session, double seconds);

// The step loop of an animation of `steps` steps (at least 1), each after
// one dr_wait of `step_time`: the counter dr_move_n is set to `steps`, and
// after each wait the step index k = steps - counter (0, 1, ..., steps - 1)
// is given to `step`, which draws and publishes the step. The counter then
// counts down; the loop ends after the step at counter 1, and also as soon
// as the counter is gone (another animation took it over during a wait or
// a step). A wait ended by Break ends the loop with
// core::RuntimeError::break_error(), the interrupted step not drawn. No
// counter is left when the loop is over, however it ends.
void dr_animate(DrawingState& drawing, gui::WaitPump& pump, const dialogue::SessionFacts& session, int steps,
                double step_time, FunctionRef<void(int)> step);

}  // namespace velmor::graphics
