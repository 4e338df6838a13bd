// The file sink of the output router.
#include "platform_layer/core/output.h"

#include <cerrno>
#include <cstring>

#include "platform_layer/core/text_file.h"

namespace velmor::core {

FileSink::FileSink(const std::filesystem::path& path, Mode mode)
    : name_(path.string()), file_(std::fopen(name_.c_str(), mode == Mode::kAppend ? "ab" : "wb")) {
  if (!file_) throw FileError("Cannot open \"" + name_ + "\": " + std::strerror(errno));
}

FileSink::~FileSink() { std::fclose(file_); }

void FileSink::write(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
    throw FileError("Cannot write \"" + name_ + "\": " + std::strerror(errno));
}

}  // namespace velmor::core
