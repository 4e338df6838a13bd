// A BibTeX corpus made from a count: articles, books and conference papers
// with one to three authors, titles holding colons (and now and then
// Cyrillic), pages, keywords, publishers and editors. The same count always
// gives the same text.
#pragma once

#include <string>

namespace velmor::record_db::testing {

inline std::string bib_title(int i) {
  std::string t = "Study " + std::to_string(i) + " of restricted English: part " + std::to_string(i % 7);
  if (i % 50 == 0) t += " (Исследование " + std::to_string(i) + ")";
  return t;
}

inline std::string bib_corpus(int entries) {
  std::string out;
  for (int i = 1; i <= entries; ++i) {
    const std::string n = std::to_string(i);
    std::string authors;
    for (int a = 0; a <= i % 3; ++a) {
      if (a) authors += " and ";
      authors += "Surname" + std::to_string(i * 3 + a) + ", Given";
    }
    const int kind = i % 3;
    out += kind == 0 ? "@article{k" : kind == 1 ? "@book{k" : "@inproceedings{k";
    out += n + ",\n  author = {" + authors + "},\n  title = {" + bib_title(i) + "},\n  year = {" +
           std::to_string(1950 + i % 70) + "},\n";
    if (kind == 0) {
      out += "  journal = {Journal of Dialogue " + std::to_string(i % 13) + "},\n  volume = {" +
             std::to_string(i % 40) + "},\n  number = {" + std::to_string(i % 4 + 1) + "},\n  pages = {" + n +
             "--" + std::to_string(i + 9) + "},\n  keywords = {parsing, grammar " + std::to_string(i % 5) + "},\n";
    } else if (kind == 1) {
      out += "  publisher = {Press " + std::to_string(i % 11) + "},\n  address = {City " + std::to_string(i % 3) +
             "},\n  isbn = {978-0-" + n + "},\n";
    } else {
      out += "  booktitle = {Proceedings of Workshop " + std::to_string(i % 9) + "},\n  editor = {Editor" + n +
             ", Anne},\n  pages = {" + n + "--" + std::to_string(i + 4) + "},\n";
    }
    out += "}\n\n";
  }
  return out;
}

}  // namespace velmor::record_db::testing
