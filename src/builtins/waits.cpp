// The waits of the built-ins.
#include "builtins/waits.h"

#include <algorithm>
#include <limits>

#include "platform_layer/gui/gui.h"

namespace velmor::builtins {

using namespace dialogue;

GuiPump::GuiPump(gui::Gui& gui) : gui_(gui) { clock_.start(); }

std::int64_t GuiPump::now_ms() { return clock_.elapsed(); }

void GuiPump::pass(std::int64_t max_ms) {
  const auto bounded = std::clamp<std::int64_t>(max_ms, 0, std::numeric_limits<int>::max());
  gui_.waitForEvents(static_cast<int>(bounded));
}

void wait_tim(SessionFacts& session, WaitPump& pump) {
  const auto length = session.first<wait_t>();
  if (!length) return;
  session.add(wait_flag1{});
  const std::int64_t deadline = pump.now_ms() + 10 * static_cast<std::int64_t>(length->hundredths);
  for (;;) {
    pump.pass(deadline - pump.now_ms());
    if (session.contains<break_flag>() || pump.now_ms() >= deadline) break;
  }
  // A wait that began inside this one has ended before it: the inner wait's
  // end removes every flag, as the outer one's does.
  session.remove_all<wait_flag1>();
}

}  // namespace velmor::builtins
