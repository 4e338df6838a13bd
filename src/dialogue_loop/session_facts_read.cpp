// The members of the session's fact store that read facts into it, compiled
// once here.
#include "dialogue_loop/session_state.h"

namespace velmor {
VELMOR_FACT_STORE_READING(dialogue::SessionFacts)
}  // namespace velmor
