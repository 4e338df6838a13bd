// The members of the session's fact store that make and clear it, compiled
// once here (reading and writing it: session_facts_read.cpp and
// session_facts_write.cpp, so that no one file compiles them all).
#include "dialogue_loop/session_state.h"

namespace velmor {
VELMOR_FACT_STORE_LIFETIME(dialogue::SessionFacts)
}  // namespace velmor
