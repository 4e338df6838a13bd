// The members of the db_config store, compiled once here.
#include "program_state/fact_stores.h"

namespace velmor {
template class facts::FactStore<VELMOR_DB_CONFIG_KINDS>;
}  // namespace velmor
