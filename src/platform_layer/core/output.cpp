// The file sink of the output router.
#include "platform_layer/core/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform_layer/core/text_file.h"

namespace velmor::core {

namespace {

// Opened for appending in either mode (kTruncate empties the file first),
// so that every write lands at the end of the file, also after another
// handle has appended to it meanwhile.
std::FILE* open_sink(const std::string& name, FileSink::Mode mode, FileSink::Links links) {
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
  if (mode == FileSink::Mode::kTruncate) flags |= O_TRUNC;
  if (links == FileSink::Links::refuse) flags |= O_NOFOLLOW;
  const int fd = ::open(name.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "ab");
  if (f == nullptr) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return f;
}

[[noreturn]] void cannot_write(const std::string& name) {
  throw FileError("Cannot write \"" + name + "\": " + std::strerror(errno));
}

}  // namespace

FileSink::FileSink(const std::filesystem::path& path, Mode mode, Links links, Flush flush)
    : name_(path.string()), file_(open_sink(name_, mode, links)), flush_(flush) {
  if (file_) return;
  const std::string why =
      errno == ELOOP && links == Links::refuse ? "it is a symbolic link" : std::string(std::strerror(errno));
  throw FileError("Cannot open \"" + name_ + "\": " + why);
}

FileSink::~FileSink() { std::fclose(file_); }

void FileSink::write(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) cannot_write(name_);
  if (flush_ == Flush::each_write) flush();
}

void FileSink::flush() {
  if (std::fflush(file_) != 0) cannot_write(name_);
}

}  // namespace velmor::core
