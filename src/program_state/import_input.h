// The import's input: the list of files to read.
#pragma once

#include <string>
#include <vector>

#include "program_state/fact_stores.h"

namespace velmor::state {

// Adds f_names(file) at the end for each file, in order.
void set_files(MainFacts& f, const std::vector<std::string>& files);

}  // namespace velmor::state
