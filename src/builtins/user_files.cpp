// The user file of the built-ins.
#include "builtins/user_files.h"

#include "platform_layer/core/runtime_error.h"
#include "platform_layer/core/text_file.h"

namespace velmor::builtins {

namespace fs = std::filesystem;

void UserFile::open(const fs::path& path) {
  // The old sink is dropped before the new one is built, so after a failed open sink() throws
  // instead of returning the earlier file.
  sink_.reset();
  try {
    sink_ = std::make_unique<core::FileSink>(path, core::FileSink::Mode::kAppend, core::FileSink::Links::refuse);
  } catch (const core::FileError& e) {
    throw core::RuntimeError(core::kFileErrorCode, e.what());
  }
}

// The reference lasts only until the next open or close.
core::OutputSink& UserFile::sink() {
  if (!sink_) throw core::RuntimeError(core::kFileErrorCode, "No user file is open.");
  return *sink_;
}

}  // namespace velmor::builtins
