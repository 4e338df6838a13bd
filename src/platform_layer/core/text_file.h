// Text files: reading as UTF-8 (with the Windows-1251 fallback) and writing
// a file atomically.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmor::core {

// A file that cannot be read or written. what() names the file and says what
// went wrong.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The number of characters of UTF-8 `text`: its bytes that begin one.
std::size_t utf8_length(std::string_view text);

// Converts Windows-1251 bytes to UTF-8. The one byte the code page leaves
// undefined (0x98) becomes U+0098.
std::string cp1251_to_utf8(std::string_view bytes);

// Converts Latin-1 (ISO 8859-1) bytes to UTF-8; the bytes 0x80-0x9F, control
// codes there, are the characters Windows-1252 gives them (quotation marks,
// dashes, the euro sign) where it gives one.
std::string latin1_to_utf8(std::string_view bytes);

// Line ends CR LF and CR become LF.
std::string normalize_line_ends(std::string_view text);

// The text of a file's bytes as the program holds it: UTF-8 when the bytes
// are valid UTF-8 (a leading byte-order mark is dropped), otherwise the bytes
// read as Windows-1251; line ends CRLF and CR become LF. Valid UTF-8 is
// decoded within the bytes given, with no copy.
std::string decode_text(std::string bytes);

// Reads the whole file at `path` and decodes it with decode_text.
// Returns std::nullopt when no file exists at `path`; throws FileError when
// it exists but cannot be read (a folder, no permission, an I/O error).
std::optional<std::string> read_text_file(const std::filesystem::path& path);

// Replaces the file at `path` by `content`, byte for byte: the content is
// written to a new file in the same folder, synced, and renamed over `path`.
// After a successful call the file holds exactly `content`; when the call
// throws FileError the old file (if any) is left as it was and no temporary
// file remains. A replaced file keeps its permission bits.
void write_file_atomic(const std::filesystem::path& path, std::string_view content);

}  // namespace velmor::core
