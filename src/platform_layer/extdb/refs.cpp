// Text form of references: "~" and upper-case hexadecimal digits.
#include <charconv>

#include "platform_layer/extdb/extdb.h"

namespace velmor::extdb {

std::string ref_to_text(Ref ref) {
  char buf[16] = {'~'};
  // No leading zeros and no terminator are written, so `end` alone marks the text's length.
  auto [end, ec] = std::to_chars(buf + 1, buf + sizeof buf, ref.value(), 16);
  (void)ec;  // a 32-bit number always fits
  for (char* p = buf + 1; p != end; ++p) {
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  }
  return std::string(buf, end);
}

// Accepts more than ref_to_text writes: "~1f" and "~001F" both read as "~1F" does.
std::optional<Ref> text_to_ref(std::string_view text) {
  // One to eight digits keep the shifts below within 32 bits.
  if (text.size() < 2 || text.size() > 9 || text[0] != '~') return std::nullopt;
  std::uint32_t v = 0;
  for (char ch : text.substr(1)) {
    int d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else return std::nullopt;
    // For "~1F", v goes 1, then 16 | 15 = 31.
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  return Ref(v);
}

}  // namespace velmor::extdb
