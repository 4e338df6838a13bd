// The members of the session's fact store that walk and write it, compiled
// once here.
#include "dialogue_loop/session_state.h"

namespace velmor {
VELMOR_FACT_STORE_WRITING(dialogue::SessionFacts)
}  // namespace velmor
