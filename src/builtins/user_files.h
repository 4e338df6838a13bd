// The user file of the built-ins: one file, opened for appending (its name
// is kept inside the work folder by state::resolve_in_folder).
#pragma once

#include <filesystem>
#include <memory>

#include "platform_layer/core/output.h"

namespace velmor::builtins {

// The one channel of the user file (rwfil).
class UserFile {
 public:
  // Opens `path` (resolved, state::resolve_in_folder) for appending
  // (created when missing), closing the file open before; a symbolic link
  // at `path` is refused. Throws core::RuntimeError kFileErrorCode when it
  // cannot be opened; no file is open then.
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
