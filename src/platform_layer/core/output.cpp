// The file sink of the output router.
#include "platform_layer/core/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform_layer/core/text_file.h"

namespace velmor::core {

namespace {

// Opened for appending in either mode (kTruncate empties the file first),
// so that every write lands at the end of the file, also after another
// handle has appended to it meanwhile. `readable` tells whether the file
// could be opened for reading too.
std::FILE* open_sink(const std::string& name, FileSink::Mode mode, FileSink::Links links, FileSink::Reading reading,
                     bool& readable) {
  int flags = O_CREAT | O_APPEND | O_CLOEXEC;
  if (mode == FileSink::Mode::kTruncate) flags |= O_TRUNC;
  if (links == FileSink::Links::refuse) flags |= O_NOFOLLOW;
  int fd = -1;
  if (reading == FileSink::Reading::where_allowed) {
    fd = ::open(name.c_str(), flags | O_RDWR, 0666);
    readable = fd >= 0;
  }
  if (fd < 0) fd = ::open(name.c_str(), flags | O_WRONLY, 0666);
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

[[noreturn]] void cannot_read(const std::string& name) {
  throw FileError("Cannot read \"" + name + "\": " + std::strerror(errno));
}

}  // namespace

FileSink::FileSink(const std::filesystem::path& path, Mode mode, Links links, Flush flush, Reading reading)
    : name_(path.string()), file_(open_sink(name_, mode, links, reading, readable_)), flush_(flush) {
  if (file_) {
    struct stat st {};
    if (::fstat(::fileno(file_), &st) == 0) {
      device_ = st.st_dev;
      inode_ = st.st_ino;
      mode_ = st.st_mode;
    }
    return;
  }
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

bool FileSink::still_at(const std::filesystem::path& path) const {
  struct stat st {};
  // The file stays open, so no other file can have its number meanwhile.
  return mode_ != 0 && ::lstat(path.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_ &&
         st.st_mode == mode_;
}

void FileSink::truncate() {
  flush();
  if (::ftruncate(::fileno(file_), 0) != 0) cannot_write(name_);
}

std::size_t FileSink::size() {
  flush();
  struct stat st {};
  if (::fstat(::fileno(file_), &st) != 0) cannot_read(name_);
  return static_cast<std::size_t>(st.st_size);
}

std::string FileSink::read_from(std::size_t offset) {
  const std::size_t end = size();
  std::string bytes(end > offset ? end - offset : 0, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(::fileno(file_), bytes.data() + got, bytes.size() - got,
                              static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) cannot_read(name_);
    if (n == 0) break;  // cut short meanwhile
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace velmor::core
