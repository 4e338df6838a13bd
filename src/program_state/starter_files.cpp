// Finds the shipped data and copies missing starter files beside the program.
#include "program_state/starter_files.h"

#include <system_error>

namespace velmor::state {

namespace fs = std::filesystem;

// Locates the shipped data and fills gaps in the program folder from it. The file system queries
// report through an error_code, so a folder that cannot be examined counts as absent. is_installed
// tests the same "data" and "../share/velmor" places as find_data_dir, so a change to one layout
// has to reach both.
std::optional<fs::path> find_data_dir(const fs::path& exe_folder, const fs::path& built_in) {
  std::error_code ec;
  for (const fs::path& p : {exe_folder / "data", exe_folder / ".." / "share" / "velmor", built_in}) {
    if (!p.empty() && fs::is_directory(p, ec)) return fs::weakly_canonical(p, ec);
  }
  return std::nullopt;
}

bool is_installed(const fs::path& exe_folder) {
  std::error_code ec;
  return !fs::is_directory(exe_folder / "data", ec) && fs::is_directory(exe_folder / ".." / "share" / "velmor", ec);
}

std::optional<fs::path> installed_work_folder(const char* velmor_work, const char* home) {
  // The null test must precede the dereference; a variable that is set but empty counts as unset.
  if (velmor_work != nullptr && *velmor_work != '\0') return fs::path(velmor_work);
  if (home != nullptr && *home != '\0') return fs::path(home) / "velmor-work";
  return std::nullopt;
}

bool provide_starter_file(const fs::path& program_dir, const std::optional<fs::path>& data_dir,
                          std::string_view name) {
  std::error_code ec;
  const fs::path target = program_dir / fs::path(name);
  // Tested before data_dir, so a file already in place succeeds even without shipped data.
  if (fs::exists(target, ec)) return true;
  if (!data_dir) return false;
  const fs::path source = *data_dir / fs::path(name);
  if (!fs::is_regular_file(source, ec)) return false;
  // A failure here is not tested on its own: copy_file sets ec afresh and fails when the folder is
  // missing.
  fs::create_directories(target.parent_path(), ec);
  // copy_file with skip_existing: a file that appeared meanwhile is kept.
  fs::copy_file(source, target, fs::copy_options::skip_existing, ec);
  return !ec && fs::exists(target, ec);
}

}  // namespace velmor::state
