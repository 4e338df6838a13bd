// The members of the db_config store that make, clear and read it, compiled
// once here (walking and writing it: db_config_write.cpp).
#include "program_state/fact_stores.h"

namespace velmor {
VELMOR_FACT_STORE_LIFETIME(state::DbConfig)
VELMOR_FACT_STORE_READING(state::DbConfig)
}  // namespace velmor
