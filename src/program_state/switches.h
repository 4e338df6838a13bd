// The Settings switches of screen_settings that other subsystems consult.
#pragma once

#include "program_state/fact_stores.h"

namespace velmor::state {

// Settings > Interrupts is on.
bool chk_interr_flag(const ScreenSettings& s);

}  // namespace velmor::state
