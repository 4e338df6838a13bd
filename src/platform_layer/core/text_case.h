// Case of letters in UTF-8 text: ASCII, Latin-1 and Cyrillic letters; the
// one case conversion of the program.
#pragma once

#include <string>
#include <string_view>

namespace velmor::core {

std::string to_lower(std::string_view s);
// out := to_lower(s), reusing out's storage (a search lower-cases every
// record's texts).
void to_lower_into(std::string_view s, std::string& out);
std::string to_upper(std::string_view s);
// The first character of `s` is an upper-case letter.
bool starts_upper(std::string_view s);

}  // namespace velmor::core
