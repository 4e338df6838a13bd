// A record store ready for imports: the thesaurus and entity stores, the
// import environment, and the records read back from the database.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "record_db/fixture.h"
#include "record_db/import.h"

namespace velmor::record_db::testing {

// The import corpus: a folder a case (tests/record_db/import_corpus/).
inline const std::filesystem::path kCorpus =
    std::filesystem::path(VELMOR_SOURCE_DIR) / "tests/record_db/import_corpus";

// A stored record as the tests compare it: its fields in order and its text.
struct Imported {
  std::vector<Field> fields;
  std::string text;
  friend bool operator==(const Imported&, const Imported&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Imported& r) {
  os << "[";
  for (const Field& f : r.fields) os << f.name << "=\"" << f.value << "\" ";
  return os << "] text=\"" << r.text << "\"";
}

class ImportTest : public StoreTest {
 protected:
  ImportEnv& env() { return env_; }

  // Runs the Import command's work over `files` with the log in the folder.
  ImportSummary import(const std::vector<std::string>& files) {
    return import_files(env_, files, folder / "pexa.log");
  }

  // Every stored record in chain order, with its type checked.
  std::vector<Imported> records() {
    std::vector<Imported> out;
    OpenDb open(store());
    for (Ref r : chain("general")) {
      store().read_value(r);
      EXPECT_EQ(store().current.get_type(), "text");
      out.push_back({store().current.values, store().current.get_obj()});
    }
    return out;
  }

  std::string log() {
    std::string text = folder.read("pexa.log");
    std::erase(text, '\r');
    return text;
  }

  st::FieldSynonyms field_syn;
  st::HtmlSymbols html_symb;

 private:
  ImportEnv env_{store(), cfg, main, field_syn, html_symb, {}};
};

}  // namespace velmor::record_db::testing
