// The import's input.
#include "program_state/import_input.h"

namespace velmor::state {

void set_files(MainFacts& f, const std::vector<std::string>& files) {
  for (const auto& file : files) f.add(f_names{file});
}

}  // namespace velmor::state
