// The import's input.
#include "program_state/import_input.h"

namespace velmor::state {

void set_files(MainFacts& f, const std::vector<std::string>& files) {
  for (const auto& file : files) f.add(f_names{file});
}

std::optional<std::string> readln1(const DbConfig& cfg, std::istream& in,
                                   FunctionRef<std::string(const std::string&)> conv_html) {
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (cfg.contains<inp_format>([](const inp_format& i) { return i.format == "html"; }))
    return conv_html(line);
  return line;
}

}  // namespace velmor::state
