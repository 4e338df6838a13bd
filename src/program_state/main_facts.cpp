// The members of the main_facts store, compiled once here.
#include "program_state/fact_stores.h"

namespace velmor {
template class facts::FactStore<VELMOR_MAIN_FACTS_KINDS>;
}  // namespace velmor
