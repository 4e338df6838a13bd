// The file sink of the output router.
#include "platform_layer/core/output.h"

#include <cerrno>
#include <cstring>

#include "platform_layer/core/text_file.h"

namespace velmor::core {

namespace {

// Emptied first for kTruncate, then opened for appending in either mode, so
// that every write lands at the end of the file, also after another handle
// has appended to it meanwhile.
std::FILE* open_sink(const std::string& name, FileSink::Mode mode) {
  if (mode == FileSink::Mode::kTruncate) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return nullptr;
    std::fclose(f);
  }
  return std::fopen(name.c_str(), "ab");
}

}  // namespace

FileSink::FileSink(const std::filesystem::path& path, Mode mode)
    : name_(path.string()), file_(open_sink(name_, mode)) {
  if (!file_) throw FileError("Cannot open \"" + name_ + "\": " + std::strerror(errno));
}

FileSink::~FileSink() { std::fclose(file_); }

void FileSink::write(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
    throw FileError("Cannot write \"" + name_ + "\": " + std::strerror(errno));
}

}  // namespace velmor::core
