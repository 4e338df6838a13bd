// The program, work and temporary folders.
#include "program_state/folders.h"

#include <system_error>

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

std::optional<std::filesystem::path> resolve_in_folder(const std::filesystem::path& folder, std::string_view name) {
  namespace fs = std::filesystem;
  if (name.empty() || folder.empty()) return std::nullopt;
  const fs::path relative(name);
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
  std::error_code ec;
  // Both sides with their symbolic links resolved, so that a link inside
  // the folder that points out of it is seen for what it is.
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return std::nullopt;
  const fs::path full = fs::weakly_canonical(base / relative, ec);
  if (ec) return std::nullopt;
  const fs::path inside = full.lexically_relative(base);
  if (inside.empty() || inside == "." || *inside.begin() == "..") return std::nullopt;
  return full;
}

}  // namespace velmor::state
