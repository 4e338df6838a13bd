// A small bibliography as a user of a reference manager brings it: the
// BibTeX file tests/record_db/bibliography/corpus.bib (30 entries of every
// kind, several authors, repeated URLs, theses, names in Latin, Cyrillic,
// Greek, CJK and Hangul letters), converted once by Debian's bibutils 7.2
// to RIS ("bib2xml -i utf8 corpus.bib | xml2ris -o utf8 > corpus.ris") and
// to EndNote-tagged text (the same with xml2end, corpus.enw); both files
// are checked in beside it. The fixture reads the BibTeX entries and
// imports a converted file with the settings shipped in data/import/.
#pragma once

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "platform_layer/core/text_file.h"
#include "program_state/record_names.h"
#include "record_db/import_fixture.h"

namespace velmor::record_db::testing {

inline const std::filesystem::path kBibliography =
    std::filesystem::path(VELMOR_SOURCE_DIR) / "tests/record_db/bibliography";
inline const std::filesystem::path kShippedImport = std::filesystem::path(VELMOR_SOURCE_DIR) / "data/import";

// One BibTeX entry: its kind ("article"), its key and its fields in the
// order written; a field may be written more than once (url).
struct BibEntry {
  std::string kind, key;
  std::vector<std::pair<std::string, std::string>> fields;

  std::vector<std::string> all(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& [n, v] : fields)
      if (n == name) out.push_back(v);
    return out;
  }
  std::string one(const std::string& name) const {
    auto v = all(name);
    return v.empty() ? std::string() : v.front();
  }
};

// The entries of a BibTeX text: "@kind{key," then "name = {value}" or
// "name = word" items separated by commas, up to the closing brace.
inline std::vector<BibEntry> read_bibtex(const std::string& text) {
  std::vector<BibEntry> out;
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  while ((i = text.find('@', i)) != std::string::npos) {
    BibEntry e;
    const std::size_t open = text.find('{', i);
    e.kind = text.substr(i + 1, open - i - 1);
    const std::size_t comma = text.find(',', open);
    e.key = text.substr(open + 1, comma - open - 1);
    i = comma + 1;
    for (;;) {
      skip_blanks();
      if (text[i] == '}') {
        ++i;
        break;
      }
      const std::size_t eq = text.find('=', i);
      std::string name = text.substr(i, eq - i);
      while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
      i = eq + 1;
      skip_blanks();
      std::string value;
      if (text[i] == '{') {
        int depth = 0;
        for (; i < text.size(); ++i) {
          if (text[i] == '{' && depth++ == 0) continue;
          if (text[i] == '}' && --depth == 0) break;
          value += text[i];
        }
        ++i;
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '}' && !std::isspace(static_cast<unsigned char>(text[i])))
          value += text[i++];
      }
      e.fields.emplace_back(name, value);
      skip_blanks();
      if (text[i] == ',') ++i;
    }
    out.push_back(std::move(e));
  }
  return out;
}

inline std::vector<BibEntry> corpus_entries() {
  return read_bibtex(core::read_text_file(kBibliography / "corpus.bib").value());
}

// A stored record's fields by name: the values of each name in field order.
using FieldValues = std::map<std::string, std::vector<std::string>>;

inline FieldValues by_name(const std::vector<Field>& fields) {
  FieldValues out;
  for (const Field& f : fields) out[f.name].push_back(f.value);
  return out;
}

class BibliographyTest : public ImportTest {
 protected:
  // Imports the converted corpus file `file` ("corpus.ris") with the
  // shipped settings `format` ("ris" or "endnote").
  ImportSummary import_corpus(const std::string& format, const std::string& file) {
    EXPECT_TRUE(cfg.consult(kShippedImport / (format + ".cfg")).ok());
    main.replace(st::pnthr_name{(kShippedImport / (format + ".thr")).string()});
    return import({(kBibliography / file).string()});
  }

  // Every stored record's fields by name, and the BibTeX key of each.
  std::vector<FieldValues> stored() {
    std::vector<FieldValues> out;
    for (const Imported& r : records()) out.push_back(by_name(r.fields));
    return out;
  }

  // The keys of the records that the mark run of a template with `type`
  // and `fields` marks, in mark order.
  std::vector<std::string> marked_by(const std::vector<Field>& fields, const std::string& type = "") {
    store().open_db();
    store().clear_sel();
    st::set_w_mode(main, "mark");
    store().current.clear();
    store().current.type = type;
    store().current.values = fields;
    store().proc_templ([](Ref) {});
    return marked_keys();
  }
  std::vector<std::string> marked_keys() {
    std::vector<std::string> out;
    OpenDb open(store());
    for (const extdb::KeyRef& k : keys("sorting")) {
      store().read_value(k.ref);
      out.push_back(store().current.get_val("key"));
    }
    return out;
  }
};

}  // namespace velmor::record_db::testing
