// The file sink of the output router.
#include "platform_layer/core/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform_layer/core/text_file.h"

// Headers older than the flag (Linux 6.9) lack its name; its value is the
// kernel's.
#ifndef RWF_NOAPPEND
#define RWF_NOAPPEND 0x00000020
#endif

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

// The file's last change of its text, in nanoseconds.
long long changed_at(const struct stat& st) {
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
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
  if (held_size_ == 0) {
    if (emptying_) empty_then_send({});
    return;
  }
  // What cannot be sent is dropped, as a C stream drops it.
  const std::size_t size = std::exchange(held_size_, 0);
  send(std::string_view(held_.get(), size));
}

void FileSink::send(std::string_view text) {
  if (emptying_) {
    empty_then_send(text);
    return;
  }
  write_whole(text, nullptr);
}

ssize_t FileSink::write_at(std::string_view text, off_t at) {
  iovec piece{const_cast<char*>(text.data()), text.size()};
  if (!lift_append_) {
    const ssize_t n = ::pwritev2(fd_, &piece, 1, at, RWF_NOAPPEND);
    if (n >= 0 || (errno != EOPNOTSUPP && errno != EINVAL)) return n;
    lift_append_ = true;  // a kernel before 6.9
  }
  // Its flags are asked once: no one else changes them.
  if (status_flags_ < 0) status_flags_ = ::fcntl(fd_, F_GETFL);
  const int flags = status_flags_;
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_APPEND) != 0) return -1;
  const ssize_t n = ::pwrite(fd_, text.data(), text.size(), at);
  const int error = errno;
  ::fcntl(fd_, F_SETFL, flags);
  errno = error;
  return n;
}

void FileSink::write_whole(std::string_view text, off_t* at) {
  while (!text.empty()) {
    const ssize_t n = at ? write_at(text, *at) : ::write(fd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      cannot_write(name_);
    }
    text.remove_prefix(static_cast<std::size_t>(n));
    if (at) *at += n;
  }
}

void FileSink::empty_then_send(std::string_view text) {
  emptying_ = false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) cannot_write(name_);
  if (st.st_size < emptied_size_ || (st.st_size == emptied_size_ && changed_at(st) != emptied_change_)) {
    // Another handle emptied or rewrote the file since: its text is what
    // the emptied file would hold now, and this sink's goes after it.
    send(text);
    return;
  }
  // Text other handles appended since, which an emptied file would hold
  // before this sink's.
  std::string others;
  if (st.st_size > emptied_size_) {
    others = read_from(static_cast<std::size_t>(emptied_size_));
    others += text;
    text = others;
  }
  off_t at = 0;
  try {
    write_whole(text, &at);
  } catch (const FileError&) {
    // The old bytes past those written go, as an emptied file's would.
    (void)::ftruncate(fd_, at);
    throw;
  }
  if (st.st_size > at && ::ftruncate(fd_, at) != 0) cannot_write(name_);
}

bool FileSink::still_at(const std::filesystem::path& path) const {
  struct stat st {};
  // The file stays open, so no other file can have its number meanwhile.
  return mode_ != 0 && ::lstat(path.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_ &&
         st.st_mode == mode_;
}

void FileSink::truncate() {
  flush();
  // A file this sink cannot read back is emptied at once: what other
  // handles append meanwhile could not be kept.
  struct stat st {};
  if (!readable_ || ::fstat(fd_, &st) != 0) {
    if (::ftruncate(fd_, 0) != 0) cannot_write(name_);
    return;
  }
  emptying_ = true;
  emptied_size_ = st.st_size;
  emptied_change_ = changed_at(st);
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
