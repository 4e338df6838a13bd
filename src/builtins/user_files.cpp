// The user file of the built-ins.
#include "builtins/user_files.h"

#include <system_error>

#include "platform_layer/core/runtime_error.h"
#include "platform_layer/core/text_file.h"

namespace velmor::builtins {

namespace fs = std::filesystem;

std::optional<fs::path> resolve_user_file(const fs::path& work_folder, std::string_view name) {
  if (name.empty() || work_folder.empty()) return std::nullopt;
  const fs::path relative(name);
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
  std::error_code ec;
  // Both sides with their symbolic links resolved, so that a link inside
  // the folder that points out of it is seen for what it is.
  const fs::path folder = fs::weakly_canonical(work_folder, ec);
  if (ec) return std::nullopt;
  const fs::path full = fs::weakly_canonical(folder / relative, ec);
  if (ec) return std::nullopt;
  const fs::path inside = full.lexically_relative(folder);
  if (inside.empty() || inside == "." || *inside.begin() == "..") return std::nullopt;
  return full;
}

void UserFile::open(const fs::path& path) {
  sink_.reset();
  try {
    sink_ = std::make_unique<core::FileSink>(path, core::FileSink::Mode::kAppend);
  } catch (const core::FileError& e) {
    throw core::RuntimeError(core::kFileErrorCode, e.what());
  }
}

core::OutputSink& UserFile::sink() {
  if (!sink_) throw core::RuntimeError(core::kFileErrorCode, "No user file is open.");
  return *sink_;
}

}  // namespace velmor::builtins
