// Reading a semantics file ("sem.kbo") into the semantics store.
#pragma once

#include <filesystem>

#include "grammar/semantics.h"
#include "platform_layer/facts/fact_store.h"

namespace velmor::shell {

// Adds the facts of the facts file `path` to `sem`, in file order: is0,
// eq0 and means with two texts, is and eq with two terms in the sterm text
// form. A line that is not one of these is skipped and reported; a missing
// file gives missing = true.
facts::ConsultResult consult_semantics(grammar::Semantics& sem, const std::filesystem::path& path);

}  // namespace velmor::shell
