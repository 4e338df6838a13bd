// The step counter, the step loop and the wait of the animations.
#include "graphics/animation.h"

#include <cmath>
#include <limits>

#include "platform_layer/core/runtime_error.h"

namespace velmor::graphics {

std::int32_t dr_wait_hundredths(double seconds) {
  const double h = std::round(seconds * 100.0);
  if (!(h >= std::numeric_limits<std::int32_t>::min() && h <= std::numeric_limits<std::int32_t>::max()))
    throw core::RuntimeError(core::kOutOfRangeCode, "The step time of the animation is out of range.");
  return static_cast<std::int32_t>(h);
}

void dr_wait(gui::WaitPump& pump, const dialogue::SessionFacts& session, double seconds) {
  const std::int32_t h = dr_wait_hundredths(seconds);
  gui::wait_for(pump, 10 * static_cast<std::int64_t>(h),
                [&] { return session.contains<dialogue::break_flag>(); });
}

namespace {

// Takes the counter away when the loop is left, by its end or by an error.
class CounterGuard {
 public:
  explicit CounterGuard(DrawingState& d) : d_(d) {}
  ~CounterGuard() { d_.remove_all<dr_move_n>(); }
  CounterGuard(const CounterGuard&) = delete;
  CounterGuard& operator=(const CounterGuard&) = delete;

 private:
  DrawingState& d_;
};

}  // namespace

void dr_animate(DrawingState& drawing, gui::WaitPump& pump, const dialogue::SessionFacts& session, int steps,
                double step_time, FunctionRef<void(int)> step) {
  drawing.replace(dr_move_n{steps});
  const CounterGuard done(drawing);
  for (;;) {
    dr_wait(pump, session, step_time);
    if (session.contains<dialogue::break_flag>()) throw core::RuntimeError::break_error();
    const auto counter = drawing.first<dr_move_n>();
    if (!counter) return;
    step(steps - counter->n);
    // dr_move_repeat: the counter taken out and put back one lower.
    const auto left = drawing.first<dr_move_n>();
    if (!left) return;
    drawing.remove_all<dr_move_n>();
    if (left->n - 1 <= 0) return;
    drawing.add(dr_move_n{left->n - 1});
  }
}

}  // namespace velmor::graphics
