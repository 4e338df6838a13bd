// Reading text files with encoding detection, and atomic file replacement.
#include "platform_layer/core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace velmor::core {

namespace {

// Unicode code points of the Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are
// the contiguous Cyrillic letters U+0410..U+044F.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string errno_text() { return std::strerror(errno); }

// Passes `p` over the character it begins, ASCII or a well-formed UTF-8
// sequence ending by `end`; false when there is none.
bool valid_utf8_character(const unsigned char*& p, const unsigned char* end) {
  unsigned char c = *p;
  if (c < 0x80) {
    ++p;
    return true;
  }
  int len;
  char32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return false;
  }
  if (end - p < len) return false;
  for (int k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return false;
  p += len;
  return true;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  while (p < end) {
    // Plain ASCII, as nearly all of the program's own text is, is passed
    // over 32 bytes at a time; 32 bytes with others among them are judged
    // eight bytes or one character at a time up to their end.
    const unsigned char* stop = end;
    if (end - p >= 32) {
      std::uint64_t words[4];
      std::memcpy(words, p, sizeof words);
      if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) == 0) {
        p += 32;
        continue;
      }
      stop = p + 32;
    }
    while (p < stop) {
      std::uint64_t eight;
      if (stop - p >= 8 && (std::memcpy(&eight, p, 8), (eight & kHighBits) == 0)) {
        p += 8;
        continue;
      }
      if (!valid_utf8_character(p, end)) return false;
    }
  }
  return true;
}

std::size_t utf8_length(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string cp1251_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x80)
      out += ch;
    else if (c < 0xC0)
      append_utf8(out, kCp1251High[c - 0x80]);
    else
      append_utf8(out, 0x0410 + (c - 0xC0));
  }
  return out;
}

std::string latin1_to_utf8(std::string_view bytes) {
  // 0x80-0x9F as Windows-1252 has them; 0 where it has no character.
  constexpr char16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    append_utf8(out, c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] != 0 ? kHigh[c - 0x80] : c);
  }
  return out;
}

namespace {

// normalize_line_ends within `text` itself: what follows a line end moves
// down over the carriage returns dropped, and a text with none, as the
// program's own files are, is left untouched.
void normalize_line_ends_within(std::string& text) {
  const std::size_t cr = text.find('\r');
  if (cr == std::string::npos) return;
  // `to` never passes `from`, and meets it until a pair is dropped: the
  // stretch is moved, as the two may overlap.
  std::size_t to = cr;
  for (std::size_t from = cr; from < text.size();) {
    const std::size_t next = std::min(text.find('\r', from), text.size());
    std::char_traits<char>::move(text.data() + to, text.data() + from, next - from);
    to += next - from;
    if (next == text.size()) break;
    text[to++] = '\n';
    from = next + 1;
    if (from < text.size() && text[from] == '\n') ++from;
  }
  text.resize(to);
}

}  // namespace

std::string normalize_line_ends(std::string_view text) {
  std::string out(text);
  normalize_line_ends_within(out);
  return out;
}

std::string decode_text(std::string bytes) {
  if (is_valid_utf8(bytes)) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  } else {
    bytes = cp1251_to_utf8(bytes);
  }
  normalize_line_ends_within(bytes);
  return bytes;
}

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  if (ec) throw FileError("Cannot read \"" + path.string() + "\": " + ec.message());
  if (std::filesystem::is_directory(status))
    throw FileError("Cannot read \"" + path.string() + "\": it is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError("Cannot open \"" + path.string() + "\": " + errno_text());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw FileError("Cannot read \"" + path.string() + "\": " + errno_text());
  return decode_text(std::move(bytes));
}

void write_file_atomic(const std::filesystem::path& path, std::string_view content) {
  const std::string target = path.string();
  std::string tmp = target + ".XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) throw FileError("Cannot create a file beside \"" + target + "\": " + errno_text());

  auto fail = [&](const std::string& what) {
    std::string msg = what + " \"" + target + "\": " + errno_text();
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    throw FileError(msg);
  };

  // mkstemp creates the file private to its owner; give it the old file's
  // permission bits, or the usual ones of a new file.
  struct stat old_stat;
  mode_t mode;
  if (::stat(target.c_str(), &old_stat) == 0) {
    mode = old_stat.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) fail("Cannot write");

  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Cannot write");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) fail("Cannot write");
  int rc = ::close(fd);
  fd = -1;
  if (rc != 0) fail("Cannot write");
  if (::rename(tmp.c_str(), target.c_str()) != 0) fail("Cannot replace");
}

}  // namespace velmor::core
