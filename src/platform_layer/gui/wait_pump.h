// The clock and the event passes of the program's timed waits (the
// built-ins' wait and the drawing's animation steps), and the one timed
// wait loop they share.
//
// A wait never busy-loops: each pass lets the pending events through and
// then sleeps until the next event or the deadline. Events keep the windows,
// the buttons, timer ticks and peer messages alive while a rule waits.
#pragma once

#include <QElapsedTimer>
#include <cstdint>

#include "platform_layer/core/function_ref.h"

namespace velmor::gui {

class Gui;

// The clock and the event passes of a wait.
class WaitPump {
 public:
  virtual ~WaitPump() = default;
  // Milliseconds of a monotonic 64-bit clock: never goes back, never wraps.
  virtual std::int64_t now_ms() = 0;
  // Lets the pending events through; when none is pending sleeps until one
  // arrives or `max_ms` have passed.
  virtual void pass(std::int64_t max_ms) = 0;
};

// The program's pump: the GUI layer's events and a steady clock.
class GuiPump : public WaitPump {
 public:
  explicit GuiPump(Gui& gui);
  std::int64_t now_ms() override;
  void pass(std::int64_t max_ms) override;

 private:
  Gui& gui_;
  QElapsedTimer clock_;
};

// Waits `ms` milliseconds of the pump's clock. The events are let through
// at least once, also for a length of 0 or less; after each pass the wait
// ends when the deadline is reached or `stop()` gives true (Break).
void wait_for(WaitPump& pump, std::int64_t ms, FunctionRef<bool()> stop);

}  // namespace velmor::gui
