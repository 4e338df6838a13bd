// The members of the main_facts store that make, clear and read it, compiled
// once here (walking and writing it: main_facts_write.cpp).
#include "program_state/fact_stores.h"

namespace velmor {
VELMOR_FACT_STORE_LIFETIME(state::MainFacts)
VELMOR_FACT_STORE_READING(state::MainFacts)
}  // namespace velmor
