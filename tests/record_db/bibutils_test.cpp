// Real-world records: a BibTeX corpus converted by Debian's bibutils to RIS
// and to EndNote-tagged text, imported with the settings and thesauri
// shipped in data/import/. Every record arrives, in order, with every tag
// line of the converted file as a field. Skipped where bibutils is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "program_state/text_utils.h"
#include "platform_layer/core/text_file.h"
#include "record_db/bib_corpus.h"
#include "record_db/import_fixture.h"

namespace velmor::record_db::testing {
namespace {

constexpr int kEntries = 240;
const std::filesystem::path kData = std::filesystem::path(VELMOR_SOURCE_DIR) / "data/import";

struct Format {
  const char* name;       // the data/import files
  const char* converter;  // the bibutils program that writes the format
};

using FieldMap = std::map<std::string, std::string>;

// The records of a converted file as its own lines say: each tag line's
// value under the tag's field, repeated tags joined by "; ".
std::vector<FieldMap> tagged_records(const std::string& text, bool ris, const st::FieldSynonyms& syn) {
  std::vector<FieldMap> out(1);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string tag, value;
    if (ris) {
      if (line.size() < 5 || line.substr(2, 3) != "  -") continue;
      tag = line.substr(0, 2);
      value = line.size() > 6 ? line.substr(6) : "";
    } else {
      if (line.empty()) {
        if (!out.back().empty()) out.emplace_back();
        continue;
      }
      tag = line.substr(1, 1);
      value = line.substr(3);
    }
    const std::string field = get_field_syn(syn, state::upper_lower_r(tag));
    if (field == "record") {
      out.emplace_back();
      continue;
    }
    std::string& v = out.back()[field];
    v = v.empty() ? value : v + "; " + value;
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

class BibutilsTest : public ImportTest, public ::testing::WithParamInterface<Format> {};

TEST_P(BibutilsTest, EveryRecordAndFieldArrives) {
  if (std::system("command -v bib2xml >/dev/null 2>&1") != 0) GTEST_SKIP() << "bibutils is not installed";
  const Format& f = GetParam();
  folder.write("corpus.bib", bib_corpus(kEntries));
  const std::filesystem::path out = folder / (std::string(f.name) + ".txt");
  const std::string command = "cd '" + folder.path().string() + "' && bib2xml -i utf8 corpus.bib 2>/dev/null | " +
                              f.converter + " -o utf8 2>/dev/null > '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);

  ASSERT_TRUE(cfg.consult(kData / (std::string(f.name) + ".cfg")).ok());
  main.replace(st::pnthr_name{(kData / (std::string(f.name) + ".thr")).string()});
  st::FieldSynonyms syn;
  ASSERT_TRUE(syn.consult(kData / (std::string(f.name) + ".thr")).ok());
  const std::vector<FieldMap> expected =
      tagged_records(*core::read_text_file(out), std::string(f.name) == "ris", syn);
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kEntries));

  const ImportSummary sum = import({out.string()});
  EXPECT_EQ(sum.stored, kEntries);
  EXPECT_EQ(sum.errors + sum.warnings + sum.duplicates, 0);
  const std::vector<Imported> got = records();
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    FieldMap fields;
    for (const Field& field : got[i].fields) fields[field.name] = field.value;
    EXPECT_EQ(fields, expected[i]) << "record " << i + 1;
    // Tied back to the BibTeX entry itself.
    const int n = static_cast<int>(i) + 1;
    EXPECT_EQ(fields["key"], "k" + std::to_string(n));
    EXPECT_EQ(fields["title"], bib_title(n));
    EXPECT_EQ(fields["authors"].substr(0, fields["authors"].find(';')), "Surname" + std::to_string(3 * n) + ", Given");
    EXPECT_EQ(got[i].text, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Bibutils, BibutilsTest,
                         ::testing::Values(Format{"ris", "xml2ris"}, Format{"endnote", "xml2end"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmor::record_db::testing
