// The pump of the program's waits and the timed wait loop.
#include "platform_layer/gui/wait_pump.h"

#include <algorithm>
#include <limits>

#include "platform_layer/gui/gui.h"

namespace velmor::gui {

// Started here because elapsed() is only meaningful on a started timer.
GuiPump::GuiPump(Gui& gui) : gui_(gui) { clock_.start(); }

std::int64_t GuiPump::now_ms() { return clock_.elapsed(); }

void GuiPump::pass(std::int64_t max_ms) {
  // Negative lengths become 0 and huge ones the largest int, so the cast can't overflow.
  const auto bounded = std::clamp<std::int64_t>(max_ms, 0, std::numeric_limits<int>::max());
  gui_.waitForEvents(static_cast<int>(bounded));
}

void wait_for(WaitPump& pump, std::int64_t ms, FunctionRef<bool()> stop) {
  const std::int64_t deadline = pump.now_ms() + std::max<std::int64_t>(ms, 0);
  for (;;) {
    // The remaining time is recomputed each round, since events may end a pass early.
    pump.pass(deadline - pump.now_ms());
    if (stop() || pump.now_ms() >= deadline) return;
  }
}

}  // namespace velmor::gui
