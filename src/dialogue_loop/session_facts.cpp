// The members of the session's fact store, compiled once here.
#include "dialogue_loop/session_state.h"

namespace velmor {
template class facts::FactStore<VELMOR_SESSION_FACTS_KINDS>;
}  // namespace velmor
