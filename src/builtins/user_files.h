// The user file of the built-ins: one file, named relative to the work
// folder and kept inside it, opened for appending.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform_layer/core/output.h"

namespace velmor::builtins {

// The file `name` names inside `work_folder`: nullopt for an empty or
// absolute name and for one that leads out of the folder, by ".." or by a
// symbolic link of the folder that points elsewhere. A dialogue text may
// come from the peer, so a name must not reach the user's other files.
std::optional<std::filesystem::path> resolve_user_file(const std::filesystem::path& work_folder,
                                                       std::string_view name);

// The one channel of the user file (rwfil).
class UserFile {
 public:
  // Opens `path` for appending (created when missing), closing the file
  // open before. Throws core::RuntimeError kFileErrorCode when it cannot be
  // opened; no file is open then.
  void open(const std::filesystem::path& path);
  // Closes the file; nothing when none is open.
  void close() { sink_.reset(); }
  bool is_open() const { return sink_ != nullptr; }
  // The open file as an output device. Throws core::RuntimeError
  // kFileErrorCode when none is open.
  core::OutputSink& sink();

 private:
  std::unique_ptr<core::FileSink> sink_;
};

}  // namespace velmor::builtins
