// The Settings switches.
#include "program_state/switches.h"

namespace velmor::state {

bool chk_interr_flag(const ScreenSettings& s) { return s.contains<interr_flag>(); }

}  // namespace velmor::state
