// Tests that lookup, which reads the dictionary's in-process index, gives
// what the databases hold: after words are added (whether or not the words
// were looked up before) and after a load that fails.
#include <gtest/gtest.h>

#include <fstream>

#include "fixture.h"

namespace velmor::lexicon {
namespace {

using testing::FixtureTest;

// Words whose readings the additions below change, and a few they leave.
const std::vector<std::string> kWords = {
    "walk", "walks", "walked", "john", "johns", "johned", "blog", "blogs", "went",
    "wend",  "swim",  "swam",   "swum", "swimming", "work", "works", "worker",
    "that",  "be",    "was",    "city", "cities",
};

std::vector<std::vector<Reading>> readings_of(Dictionary& dic) {
  std::vector<std::vector<Reading>> out;
  for (const std::string& w : kWords) out.push_back(dic.readings(w));
  return out;
}

// Adds words that share keys and part terms with stored ones: a second part
// for stored bases (its term stored before or after theirs), a new base, a
// second record under a stored irregular form, and a verb with records.
void add_words(Dictionary& dic) {
  dic.add_word("walk", Part::noun(), {});
  dic.add_word("john", Part::verb(), {});
  dic.add_word("blog", Part::noun(), {});
  dic.add_word("wend", Part::verb({258}), {{2, "went"}});
  dic.add_word("swim", Part::verb({258, 260, 512}), {{2, "swam"}, {4, "swum"}});
  dic.add_word("work", Part::adjective(), {});
}

// The readings of kWords in a dictionary freshly started on `folder`.
std::vector<std::vector<Reading>> fresh_readings(const std::filesystem::path& folder) {
  extdb::Registry reg;
  Dictionary fresh(reg);
  fresh.begin_dic(folder);
  return readings_of(fresh);
}

class LookupIndexTest : public FixtureTest {};

TEST(LookupIndexAddTest, LookupAfterAddingGivesWhatAFreshOpenGives) {
  // Once with the words looked up before they are added (what lookup holds
  // for them must give way), once without.
  for (bool looked_up_before : {true, false}) {
    SCOPED_TRACE(looked_up_before ? "looked up before" : "not looked up before");
    testing::TempDir dir, saved;
    testing::build_fixture(dir.path());
    testing::build_fixture(saved.path());
    extdb::Registry reg;
    Dictionary dic(reg);
    dic.begin_dic(dir.path());
    const auto before = readings_of(dic);
    if (!looked_up_before) {
      dic.end_dic();
      dic.begin_dic(dir.path());
    }
    const Part go = dic.stored_parts("go").at(0);
    add_words(dic);
    const auto after = readings_of(dic);
    dic.save_as(saved.path() / "fdic.dic");
    EXPECT_EQ(after, fresh_readings(saved.path()));
    EXPECT_NE(after, before);
    // Spot checks that the additions are there, in the stored order.
    EXPECT_EQ(dic.readings("blogs"), (std::vector<Reading>{{"blog", Part::noun(), 2}}));
    EXPECT_EQ(dic.readings("went"),
              (std::vector<Reading>{{"go", go, 2}, {"wend", Part::verb({258}), 2}}));
    EXPECT_EQ(dic.readings("swum"),
              (std::vector<Reading>{{"swim", Part::verb({258, 260, 512}), 4}}));
    EXPECT_EQ(dic.stored_parts("walk"), (std::vector<Part>{Part::verb(), Part::noun()}));
    EXPECT_EQ(round_trip_problems(dic), std::vector<std::string>{});
  }
}

TEST_F(LookupIndexTest, AFailedLoadKeepsWhatLookupGives) {
  dic.add_word("blog", Part::noun(), {});
  const auto before = readings_of(dic);
  ASSERT_EQ(dic.readings("blogs"), (std::vector<Reading>{{"blog", Part::noun(), 2}}));

  testing::TempDir other;
  std::ofstream(other.path() / "bad.dic") << "not a database";
  std::ofstream(other.path() / "bad.prt") << "not a database";
  // A database pair without the trees: the fixture's parts file twice.
  std::filesystem::copy_file(dir.path() / "fdic.prt", other.path() / "notrees.dic");
  std::filesystem::copy_file(dir.path() / "fdic.prt", other.path() / "notrees.prt");
  struct Case {
    const char* what;
    std::filesystem::path file;
    Place place;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"no such pair", other.path() / "none.dic", Place::in_memory, ""},
      {"not a database", other.path() / "bad.dic", Place::in_memory, ""},
      {"no trees", other.path() / "notrees.dic", Place::in_memory, ""},
      {"folder not writable", dir.path() / "fdic.dic", Place::in_file, "/proc/none/"},
  };
  for (const Case& c : cases) {
    EXPECT_ANY_THROW(dic.load(c.file, c.place, c.folder)) << c.what;
    ASSERT_TRUE(dic.is_open()) << c.what;
    EXPECT_EQ(readings_of(dic), before) << c.what;
  }
  // The dictionary still takes words, and keeps those added before.
  dic.add_word("vlog", Part::noun(), {});
  EXPECT_EQ(dic.readings("vlogs"), (std::vector<Reading>{{"vlog", Part::noun(), 2}}));
  dic.end_dic();
  dic.begin_dic(dir.path());
  EXPECT_EQ(dic.readings("blogs"), (std::vector<Reading>{{"blog", Part::noun(), 2}}));
  EXPECT_EQ(dic.readings("vlogs"), (std::vector<Reading>{{"vlog", Part::noun(), 2}}));
}

TEST_F(LookupIndexTest, LookupAfterLoadingReadsTheNewPair) {
  readings_of(dic);  // looked up in the working pair first
  // Another pair: the fixture with the words added, saved as words.dic.
  testing::TempDir other, copy;
  testing::build_fixture(copy.path());
  extdb::Registry reg;
  Dictionary changed(reg);
  changed.begin_dic(copy.path());
  add_words(changed);
  changed.save_as(other.path() / "words.dic");
  const auto want = readings_of(changed);
  ASSERT_NE(want, readings_of(dic));
  std::filesystem::create_directories(other.path() / "work");
  for (Place place : {Place::in_memory, Place::in_file}) {
    dic.load(other.path() / "words.dic", place, (other.path() / "work").string());
    EXPECT_EQ(readings_of(dic), want) << (place == Place::in_memory ? "memory" : "files");
  }
}

}  // namespace
}  // namespace velmor::lexicon
