// The timed wait of the built-ins (wait_t, wait) and the clock and event
// passes it runs on. (The trace's wait for its Trace bar is the engine's.)
//
// A wait never busy-loops: each pass lets the pending events through and
// then sleeps until the next event or the deadline. Events keep the windows,
// the buttons, timer ticks and peer messages alive while a rule waits.
#pragma once

#include <QElapsedTimer>
#include <cstdint>

#include "dialogue_loop/session_state.h"

namespace velmor::gui {
class Gui;
}

namespace velmor::builtins {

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
  explicit GuiPump(gui::Gui& gui);
  std::int64_t now_ms() override;
  void pass(std::int64_t max_ms) override;

 private:
  gui::Gui& gui_;
  QElapsedTimer clock_;
};

// wait_tim: waits the wait_t hundredths of the session; returns at once
// when no wait_t is set. wait_flag1 holds while it waits (the Command bar's
// Exit then only says "Please wait..."). The events are let through at
// least once; the wait ends at its deadline or as soon as break_flag is set
// (Break), which the run then acts on.
void wait_tim(dialogue::SessionFacts& session, WaitPump& pump);

}  // namespace velmor::builtins
