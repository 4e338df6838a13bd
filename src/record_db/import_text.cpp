// The bytes of an import file made into the text the import reads: a file
// that is not text is refused, and the encoding is judged from the whole
// file, so that one bad sequence does not turn every record into mojibake.
#include <cstdint>
#include <cstring>

#include "platform_layer/core/text_file.h"
#include "record_db/import_run.h"

namespace velmor::record_db::import_detail {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (no
// overlong forms, no surrogates, nothing above U+10FFFF), 0 when the bytes
// there are none.
std::size_t utf8_sequence(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  std::size_t len;
  char32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, cp = c & 0x07;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

// Bytes that no text file holds: NUL and the control codes other than tab,
// the line ends, form feed, vertical tab, escape and the end-of-file mark.
bool binary_byte(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A && c != 0x1B;
}

}  // namespace

ImportText decode_import_text(std::string_view bytes) {
  ImportText out;
  // Counted without a branch a byte: the whole file is looked at.
  std::size_t control = 0;
  bool nul = false;
  for (char c : bytes) {
    nul |= c == '\0';
    control += binary_byte(static_cast<unsigned char>(c));
  }
  if (nul) return out;  // text = false
  // A few stray control codes are kept; a file made of them is not text.
  if (control * 20 > bytes.size()) return out;
  out.text_file = true;

  const bool bom = bytes.starts_with("\xEF\xBB\xBF");
  if (bom) bytes.remove_prefix(3);
  // Well-formed multi-byte sequences against bytes that form none: a file
  // written in UTF-8 holds far more of the first, an 8-bit file almost none.
  std::size_t valid = 0, invalid = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      // ASCII is passed over eight bytes at a time.
      for (++i; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, bytes.data() + i, 8);
        if (eight & 0x8080808080808080u) break;
      }
      continue;
    }
    if (const std::size_t n = utf8_sequence(bytes.substr(i))) {
      ++valid;
      i += n;
    } else {
      ++invalid;
      ++i;
    }
  }

  if (invalid == 0 || bom || valid >= invalid) {
    out.encoding = "UTF-8";
    if (invalid == 0) {
      out.text = bytes.find('\r') == std::string_view::npos ? std::string(bytes) : core::normalize_line_ends(bytes);
      return out;
    }
    // Each byte that begins no sequence becomes U+FFFD; its line is noted.
    std::string text;
    text.reserve(bytes.size());
    std::size_t line = 1;
    for (std::size_t i = 0; i < bytes.size();) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c < 0x80) {
        text += bytes[i++];
        if (c == '\n' || (c == '\r' && (i >= bytes.size() || bytes[i] != '\n'))) ++line;
        continue;
      }
      if (const std::size_t n = utf8_sequence(bytes.substr(i))) {
        text.append(bytes.substr(i, n));
        i += n;
        continue;
      }
      text += "\xEF\xBF\xBD";
      ++i;
      if (out.invalid_lines.empty() || out.invalid_lines.back() != line) out.invalid_lines.push_back(line);
    }
    out.text = core::normalize_line_ends(text);
    return out;
  }

  // An 8-bit file. Cyrillic words are runs of letters above 0x7F; in Latin-1
  // text such a letter stands mostly alone among ASCII letters ("M\xFCller").
  std::size_t runs = 0, high = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) continue;
    ++high;
    if (i == 0 || static_cast<unsigned char>(bytes[i - 1]) < 0x80) ++runs;
  }
  if (high >= 2 * runs) {
    out.encoding = "Windows-1251";
    out.text = core::normalize_line_ends(core::cp1251_to_utf8(bytes));
  } else {
    out.encoding = "Latin-1 (ISO 8859-1)";
    out.text = core::normalize_line_ends(core::latin1_to_utf8(bytes));
  }
  return out;
}

}  // namespace velmor::record_db::import_detail
