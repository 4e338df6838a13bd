// Cutting a text into lines (LF, CRLF or CR ends), private to the lexicon.
#pragma once

#include <string_view>

namespace velmor::lexicon {

// Calls f(line, line_no) for every line of `text`, numbered from 1.
template <class F>
void for_each_line(std::string_view text, F&& f) {
  int line_no = 0;
  while (!text.empty()) {
    std::size_t nl = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, nl);
    if (nl == std::string_view::npos) {
      text = {};
    } else {
      std::size_t skip = (text[nl] == '\r' && nl + 1 < text.size() && text[nl + 1] == '\n') ? 2 : 1;
      text.remove_prefix(nl + skip);
    }
    f(line, ++line_no);
  }
}

}  // namespace velmor::lexicon
