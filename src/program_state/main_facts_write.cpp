// The members of the main_facts store that walk and write it, compiled once
// here.
#include "program_state/fact_stores.h"

namespace velmor {
VELMOR_FACT_STORE_WRITING(state::MainFacts)
}  // namespace velmor
