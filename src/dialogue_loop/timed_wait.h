// The timed wait of wait_t (the built-ins' wait, the modelling loop, the
// pauses of a told chain), on the program's wait pump
// (platform_layer/gui/wait_pump.h). (The trace's wait for its Trace bar is
// the engine's.)
#pragma once

#include "dialogue_loop/session_state.h"
#include "platform_layer/gui/wait_pump.h"

namespace velmor::dialogue {

// wait_tim: waits the wait_t hundredths of the session; returns at once
// when no wait_t is set. wait_flag1 holds while it waits (the Command bar's
// Exit then only says "Please wait..."). The events are let through at
// least once; the wait ends at its deadline or as soon as break_flag is set
// (Break), which the run then acts on.
void wait_tim(SessionFacts& session, gui::WaitPump& pump);

}  // namespace velmor::dialogue
