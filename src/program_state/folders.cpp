// The program, work and temporary folders.
#include "program_state/folders.h"

namespace velmor::state {

std::string get_exe_dir(const MainFacts& f) {
  auto d = f.first<exe_dir>();
  return d ? d->folder : std::string();
}

std::string get_tmp_dir(const MainFacts& f) { return get_exe_dir(f); }

std::string get_work_dir(const MainFacts& f) {
  auto d = f.first<work_dir>();
  return d ? d->folder : std::string();
}

std::string add_exe_path(const MainFacts& f, std::string_view name) {
  return get_exe_dir(f) + std::string(name);
}

std::string add_tmp_path(const MainFacts& f, std::string_view name) {
  return get_tmp_dir(f) + std::string(name);
}

std::string folder_text(const std::filesystem::path& folder) {
  std::string s = folder.string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

}  // namespace velmor::state
