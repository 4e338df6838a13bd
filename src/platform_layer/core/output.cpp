// The file sink of the output router.
#include "platform_layer/core/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform_layer/core/text_file.h"

namespace velmor::core {

namespace {

// Opened for appending in either mode (kTruncate empties the file first),
// so that every write lands at the end of the file, also after another
// handle has appended to it meanwhile. `readable` tells whether the file
// could be opened for reading too. -1 when it cannot be opened.
int open_sink(const std::string& name, FileSink::Mode mode, FileSink::Links links, FileSink::Reading reading,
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
  return fd;
}

// The largest buffer, as a C stream takes it (BUFSIZ), for a file whose
// block is larger or unknown.
constexpr std::size_t kLargestBuffer = 8192;

[[noreturn]] void cannot_write(const std::string& name) {
  throw FileError("Cannot write \"" + name + "\": " + std::strerror(errno));
}

[[noreturn]] void cannot_read(const std::string& name) {
  throw FileError("Cannot read \"" + name + "\": " + std::strerror(errno));
}

}  // namespace

FileSink::FileSink(const std::filesystem::path& path, Mode mode, Links links, Flush flush, Reading reading)
    : name_(path.string()), fd_(open_sink(name_, mode, links, reading, readable_)), flush_(flush) {
  if (fd_ >= 0) {
    block_ = kLargestBuffer;
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
      device_ = st.st_dev;
      inode_ = st.st_ino;
      mode_ = st.st_mode;
      if (st.st_blksize > 0 && static_cast<std::size_t>(st.st_blksize) < kLargestBuffer)
        block_ = static_cast<std::size_t>(st.st_blksize);
    }
    return;
  }
  const std::string why =
      errno == ELOOP && links == Links::refuse ? "it is a symbolic link" : std::string(std::strerror(errno));
  throw FileError("Cannot open \"" + name_ + "\": " + why);
}

FileSink::~FileSink() {
  try {
    flush();
  } catch (...) {
    // Not reported: the caller flushes first where it must know.
  }
  ::close(fd_);
}

void FileSink::write(std::string_view text) {
  if (!held_) held_ = std::make_unique_for_overwrite<char[]>(block_);
  // The text fills the room left; when more is left, the full buffer is
  // sent, then the whole blocks of the rest (all of it for a block too
  // small to keep whole), and what remains is held.
  const std::size_t fits = std::min(text.size(), block_ - held_size_);
  if (fits > 0) std::memcpy(held_.get() + held_size_, text.data(), fits);
  held_size_ += fits;
  text.remove_prefix(fits);
  if (!text.empty()) {
    flush();
    const std::size_t whole = block_ >= 128 ? text.size() - text.size() % block_ : text.size();
    if (whole > 0) send(text.substr(0, whole));
    text.remove_prefix(whole);
    if (!text.empty()) std::memcpy(held_.get(), text.data(), text.size());
    held_size_ = text.size();
  }
  if (flush_ == Flush::each_write) flush();
}

void FileSink::flush() {
  if (held_size_ == 0) return;
  // What cannot be sent is dropped, as a C stream drops it.
  const std::size_t size = std::exchange(held_size_, 0);
  send(std::string_view(held_.get(), size));
}

void FileSink::send(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      cannot_write(name_);
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool FileSink::still_at(const std::filesystem::path& path) const {
  struct stat st {};
  // The file stays open, so no other file can have its number meanwhile.
  return mode_ != 0 && ::lstat(path.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_ &&
         st.st_mode == mode_;
}

void FileSink::truncate() {
  flush();
  if (::ftruncate(fd_, 0) != 0) cannot_write(name_);
}

std::size_t FileSink::size() {
  flush();
  struct stat st {};
  if (::fstat(fd_, &st) != 0) cannot_read(name_);
  return static_cast<std::size_t>(st.st_size);
}

std::string FileSink::read_from(std::size_t offset) {
  const std::size_t end = size();
  std::string bytes(end > offset ? end - offset : 0, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd_, bytes.data() + got, bytes.size() - got,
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
