// The import's input: the list of files to read and their lines.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "platform_layer/core/function_ref.h"
#include "program_state/fact_stores.h"

namespace velmor::state {

// Adds f_names(file) at the end for each file, in order.
void set_files(MainFacts& f, const std::vector<std::string>& files);
// Reads the next line of `in` (without its line end); nothing at the end of
// the input. When the database's inp_format is "html" the line is given to
// `conv_html` (the import's conversion) and its result returned.
std::optional<std::string> readln1(const DbConfig& cfg, std::istream& in,
                                   FunctionRef<std::string(const std::string&)> conv_html);

}  // namespace velmor::state
