// The members of the session's smaller stores, compiled once here (main_facts
// and db_config have files of their own).
#include "program_state/fact_stores.h"

namespace velmor {
template class facts::FactStore<VELMOR_SCREEN_SETTINGS_KINDS>;
template class facts::FactStore<VELMOR_NEXT_FLAGS_KINDS>;
template class facts::FactStore<VELMOR_HTML_SYMBOLS_KINDS>;
template class facts::FactStore<VELMOR_FIELD_SYNONYMS_KINDS>;
template class facts::FactStore<VELMOR_CHAR_PAIRS_KINDS>;
template class facts::FactStore<VELMOR_TEMPLATE_STORE_KINDS>;
}  // namespace velmor
