// The frozen samples of every stored format (samples/, written once by
// make_samples.cpp): the knowledge base, three record databases with their
// settings and templates, and a dictionary pair. Each is opened as the
// program opens it and must read back to what its listing beside it says,
// so that a renamed term alternative or fact kind, or a changed codec, key
// or layout, fails here instead of silently changing what old files mean.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_shell/command_ids.h"
#include "app_shell/temp_folder.h"
#include "platform_layer/core/text_file.h"
#include "stored_formats/listings.h"
#include "support/dialogue_harness.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

fs::path samples() { return fs::path(VELMOR_SOURCE_DIR) / "tests/stored_formats/samples"; }

std::string listing_of(const std::string& sample) {
  const auto text = core::read_text_file(samples() / (sample + ".txt"));
  EXPECT_TRUE(text.has_value()) << sample;
  return text.value_or("");
}

// Copies of the sample files `names` in a fresh folder: opening a file may
// write to it, and the checked-in samples stay as they were made.
class Copies {
 public:
  explicit Copies(const std::vector<std::string>& names) {
    for (const std::string& n : names) fs::copy_file(samples() / n, folder.path() / n);
  }
  fs::path operator/(const std::string& name) const { return folder.path() / name; }
  shell::testing::TempFolder folder;
};

TEST(StoredFormats, TheKnowledgeBaseReadsBackToItsTerms) {
  const Copies c({"inf.kbo"});
  EXPECT_EQ(database_listing(c / "inf.kbo") + "clauses\n" + knowledge_listing(c / "inf.kbo"),
            listing_of("inf.kbo"));
}

TEST(StoredFormats, TheRecordDatabasesReadBackToTheirRecordsSettingsAndTemplates) {
  for (const std::string db : {"layout1.dba", "layout2.dba", "reflists.dba"}) {
    const Copies c({db, db + ".cfg", db + ".tml"});
    EXPECT_EQ(database_listing(c / db) + "records\n" + record_listing(c / db), listing_of(db)) << db;
  }
}

TEST(StoredFormats, TheDictionaryReadsBackToItsEntriesAndReadings) {
  const Copies c({"fdic.dic", "fdic.prt", "alphab.dic"});
  EXPECT_EQ(database_listing(c / "fdic.prt") + database_listing(c / "fdic.dic") + "entries\n" +
                dictionary_listing(c.folder.path(), kSampleWords),
            listing_of("fdic.dic"));
}

// The old knowledge base in use: its facts found through the word index,
// its rule proved, its compiled chain run.
TEST(StoredFormats, TheKnowledgeBaseAnswersAsItDidWhenItWasWritten) {
  DialogueSession s;
  s.quit();
  fs::copy_file(samples() / "inf.kbo", s.folder.path() / "inf.kbo", fs::copy_options::overwrite_existing);
  s.start();
  s.menu(shell::kIndexing);
  s.menu(10098);  // File > Dialogue
  s.run("Is John tall? Is Mary tall? Is Ann happy? Is John happy? How many books did John buy? run: \"greeting\".");
  EXPECT_EQ(s.run_messages(), "\n Yes.\n No.\n No.\n Yes.\n JOHN is old.\nSet cursor in front of the sentence.");
  EXPECT_EQ(s.answer_file(), " JOHN bought 5 books.\n");
}

}  // namespace
}  // namespace velmor::testing
