// The timed wait of wait_t.
#include "dialogue_loop/timed_wait.h"

namespace velmor::dialogue {

void wait_tim(SessionFacts& session, gui::WaitPump& pump) {
  const auto length = session.first<wait_t>();
  if (!length) return;
  session.add(wait_flag1{});
  gui::wait_for(pump, 10 * static_cast<std::int64_t>(length->hundredths),
                [&] { return session.contains<break_flag>(); });
  // A wait that began inside this one has ended before it: the inner wait's
  // end removes every flag, as the outer one's does.
  session.remove_all<wait_flag1>();
}

}  // namespace velmor::dialogue
