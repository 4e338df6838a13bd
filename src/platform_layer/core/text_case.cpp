// Case of letters in UTF-8 text: ASCII, Latin-1 and Cyrillic.
#include "platform_layer/core/text_case.h"

#include <cstdint>

namespace velmor::core {

namespace {

// Decodes the code point at s[i] (two-byte sequences only: the Latin-1 and
// Cyrillic ranges); anything else is returned as its first byte, size 1.
std::uint32_t decode(std::string_view s, std::size_t i, std::size_t& size) {
  auto b0 = static_cast<unsigned char>(s[i]);
  // The bound check comes before the read of s[i + 1], so a lead byte that ends the text falls
  // through to size 1. For D0 96 the result is (0x10 << 6) | 0x16 = 0x416.
  if ((b0 & 0xE0) == 0xC0 && i + 1 < s.size() &&
      (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
    size = 2;
    return ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
  }
  size = 1;
  return b0;
}

void encode2(std::string& out, std::uint32_t cp) {
  out += static_cast<char>(0xC0 | (cp >> 6));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

bool is_upper_cp(std::uint32_t cp) {
  // 0xD7 is the multiplication sign, which sits among the Latin-1 capitals but has no case.
  return (cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) ||
         (cp >= 0x400 && cp <= 0x42F);
}
bool is_lower_cp(std::uint32_t cp) {
  return (cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) ||
         (cp >= 0x430 && cp <= 0x45F);
}

std::uint32_t lower_cp(std::uint32_t cp) {
  if (!is_upper_cp(cp)) return cp;
  if (cp < 0x80 || cp < 0x100) return cp + 0x20;
  // U+0400..U+040F lie 0x50 below their small letters (0x401 to 0x451), the main alphabet 0x20
  // below (0x416 to 0x436).
  return cp < 0x410 ? cp + 0x50 : cp + 0x20;
}
std::uint32_t upper_cp(std::uint32_t cp) {
  if (!is_lower_cp(cp)) return cp;
  if (cp < 0x100) return cp - 0x20;
  return cp >= 0x450 ? cp - 0x50 : cp - 0x20;
}

template <class F>
void map_case(std::string_view s, F f, std::string& out) {
  // `s` must not view `out`, which is emptied before `s` is read.
  out.clear();
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t size = 1;
    std::uint32_t cp = decode(s, i, size);
    if (size == 1) {
      // Bytes of longer sequences arrive here singly and must pass unchanged: upper_cp would take
      // 0xE2 for a small letter and make it 0xC2.
      out += static_cast<char>(cp < 0x80 ? f(cp) : cp);
    } else {
      encode2(out, f(cp));
    }
    i += size;
  }
}

}  // namespace

std::string to_lower(std::string_view s) {
  std::string out;
  map_case(s, lower_cp, out);
  return out;
}
void to_lower_into(std::string_view s, std::string& out) { map_case(s, lower_cp, out); }
std::string to_upper(std::string_view s) {
  std::string out;
  map_case(s, upper_cp, out);
  return out;
}

bool starts_upper(std::string_view s) {
  // decode reads s[0] unchecked, so an empty text has to be answered first.
  if (s.empty()) return false;
  std::size_t size = 1;
  return is_upper_cp(decode(s, 0, size));
}

}  // namespace velmor::core
