// Tests of word lookup in both directions and of the dictionary's life
// cycle, against the fixture dictionary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixture.h"
#include "program_state/tree_registry.h"

namespace velmor::lexicon {
namespace {

using testing::FixtureTest;
using testing::TempDir;
using testing::build_fixture;

const Part kBe = Part::verb(kBeAnomalies);
Part unknown() { return Part::simple(PartKind::unknown); }

class DdicTest : public FixtureTest {};

TEST_F(DdicTest, ReadingsInTheirOrder) {
  const std::vector<std::pair<std::string, std::vector<Reading>>> cases = {
      {"walk", {{"walk", Part::verb(), 1}}},
      {"walked", {{"walk", Part::verb(), 2}, {"walk", Part::verb(), 4}}},
      {"walking", {{"walk", Part::verb(), 3}}},
      // Base readings in stored order; plural before third person.
      {"work", {{"work", Part::noun(), 1}, {"work", Part::verb(), 1}}},
      {"works", {{"work", Part::noun(), 2}, {"work", Part::verb(), 5}}},
      {"was", {{"be", kBe, 2}, {"be", kBe, 8}}},
      {"is", {{"be", kBe, 5}}},
      {"ran", {{"run", Part::verb({258, 260, 512}), 2}}},
      // "run" as base and as the stored participle 2.
      {"run", {{"run", Part::verb({258, 260, 512}), 1}, {"run", Part::verb({258, 260, 512}), 4}}},
      {"running", {{"run", Part::verb({258, 260, 512}), 3}}},
      {"runned", {{"runned", unknown(), 0}}},
      {"children", {{"child", Part::noun({258}), 2}}},
      {"childs", {{"childs", unknown(), 0}}},
      {"better", {{"good", Part::adjective({258, 259}), 2}}},
      {"best", {{"good", Part::adjective({258, 259}), 3}}},
      {"earlier", {{"early", Part::adverb({258, 259}), 2}, {"early", Part::adjective(), 2}}},
      {"dreamt", {{"dream", Part::verb({258}), 2}}},
      {"dreamed", {{"dream", Part::verb({258}), 4}}},
      {"stopped", {{"stop", Part::verb({512}), 2}, {"stop", Part::verb({512}), 4}}},
      {"stoped", {{"stoped", unknown(), 0}}},
      {"bigger", {{"big", Part::adjective({512}), 2}}},
      {"biggest", {{"big", Part::adjective({512}), 3}}},
      {"quickly", {{"quickly", Part::adverb(), 1}}},
      {"quicklier", {{"quicklier", unknown(), 0}}},
      {"faster", {{"fast", Part::adverb(), 2}}},
      {"cities", {{"city", Part::noun(), 2}}},
      // The modal "can" has the base as its form 5 as well.
      {"can", {{"can", Part::verb({3, 4, 258, 261}), 1}, {"can", Part::verb({3, 4, 258, 261}), 5}}},
      {"would", {{"will", Part::verb({3, 4, 258, 261}), 2}}},
      {"that", {{"that", Part::pronoun("demo"), 1}, {"that", Part::pronoun("rel"), 1},
                {"that", Part::simple(PartKind::c), 1}}},
      // Keys are compared byte for byte; nothing is stripped.
      {"Walked", {{"Walked", unknown(), 0}}},
      {"123", {{"123", unknown(), 0}}},
      {"dog's", {{"dog's", unknown(), 0}}},
      {"", {{"", unknown(), 0}}},
  };
  for (const auto& [word, want] : cases) EXPECT_EQ(dic.readings(word), want) << word;
}

TEST_F(DdicTest, FormflagTellsWhetherTheDictionaryGaveAReading) {
  dic.readings("walked");
  EXPECT_TRUE(dic.formflag());
  dic.readings("zzz");
  EXPECT_FALSE(dic.formflag());
  dic.readings("");
  EXPECT_FALSE(dic.formflag());
}

TEST_F(DdicTest, StopsAtTheAcceptedReading) {
  int n = 0;
  EXPECT_TRUE(dic.ddic("was", [&](const Reading&) { return ++n == 1; }));
  EXPECT_EQ(n, 1);
}

TEST_F(DdicTest, SecondDirectionListsTheFormsOfAnExactPart) {
  std::vector<std::pair<std::string, int>> got;
  auto collect = [&](const std::string& w, int no) {
    got.emplace_back(w, no);
    return false;
  };
  dic.ddic_forms("be", kBe, collect);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                     {"be", 1}, {"was", 2}, {"being", 3}, {"been", 4}, {"is", 5},
                     {"am", 6}, {"are", 7}, {"was", 8}, {"were", 9}}));
  got.clear();
  EXPECT_FALSE(dic.ddic_forms("be", Part::verb(), collect));
  EXPECT_TRUE(got.empty());
  dic.ddic_forms("do", Part::verb({258, 260}), collect);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                     {"do", 1}, {"did", 2}, {"doing", 3}, {"done", 4}, {"does", 5}}));
  got.clear();
  dic.ddic_forms("zork", unknown(), collect);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"zork", 0}}));
  got.clear();
  dic.ddic_forms("", unknown(), collect);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"", 0}}));
}

TEST_F(DdicTest, CheckWordWantsTheWholePart) {
  EXPECT_EQ(dic.check_word("stopped", Part::verb({512})), (Reading{"stop", Part::verb({512}), 2}));
  EXPECT_EQ(dic.check_word("stopped", Part::verb()), std::nullopt);
  EXPECT_EQ(dic.check_word("who", Part::pronoun("rel")), (Reading{"who", Part::pronoun("rel"), 1}));
}

TEST_F(DdicTest, EveryStoredFormReadsBack) {
  EXPECT_EQ(round_trip_problems(dic), std::vector<std::string>{});
}

TEST_F(DdicTest, PartsAreSharedAndFixedVerbsExact) {
  // Equal parts share one term: walk, love, study, play and like are all v([]).
  EXPECT_EQ(dic.stored_parts("be"), std::vector<Part>{kBe});
  EXPECT_EQ(dic.stored_parts("have"), std::vector<Part>{Part::verb({258, 260, 261})});
  EXPECT_EQ(dic.stored_parts("must"), std::vector<Part>{Part::verb({2, 3, 4, 261})});
  EXPECT_EQ(dic.stored_parts("go"), std::vector<Part>{Part::verb({258, 260})});
}

TEST(DictionaryLifecycleTest, WithoutADictionaryEveryWordIsUnknown) {
  extdb::Registry reg;
  Dictionary dic(reg);
  EXPECT_EQ(dic.readings("walk"), (std::vector<Reading>{{"walk", unknown(), 0}}));
  EXPECT_EQ(dic.get_dic_dir(), (DicDir{"", Place::in_memory}));
}

TEST(DictionaryLifecycleTest, BeginEndAndTheRecordedPlace) {
  testing::TempDir dir;
  testing::build_fixture(dir.path());
  extdb::Registry reg;
  Dictionary dic(reg);
  dic.begin_dic(dir.path());
  EXPECT_EQ(dic.get_dic_dir().place, Place::in_file);
  EXPECT_EQ(dic.get_dic_dir().folder, dir.path().string() + "/");
  EXPECT_TRUE(reg.memory_exists("fdic.prt"));
  EXPECT_EQ(dic.letters().vowel("a"), 1);
  dic.end_dic();
  EXPECT_FALSE(reg.memory_exists("fdic.prt"));
  EXPECT_FALSE(reg.memory_exists("fdic.dic"));
  EXPECT_EQ(dic.letters().consonant("b"), 0);
  EXPECT_EQ(dic.readings("walk"), (std::vector<Reading>{{"walk", unknown(), 0}}));
}

TEST(DictionaryLifecycleTest, MissingFilesAreErrorsAndLeaveNothingOpen) {
  testing::TempDir dir;
  extdb::Registry reg;
  Dictionary dic(reg);
  EXPECT_THROW(dic.begin_dic(dir.path()), std::runtime_error);  // no alphab.dic
  testing::build_fixture(dir.path());
  std::filesystem::remove(dir.path() / "fdic.dic");
  EXPECT_THROW(dic.begin_dic(dir.path()), std::runtime_error);
  EXPECT_FALSE(dic.is_open());
  EXPECT_FALSE(reg.is_open(kPartsSelector));
  EXPECT_FALSE(reg.memory_exists("fdic.prt"));
}

// A pair whose files are not what they should be is refused at start-up
// with a message naming the file, and leaves nothing open; before, a parts
// file replaced by a copy of the word file opened and every lookup threw.
TEST(DictionaryLifecycleTest, APairWithAFileOfTheWrongKindIsRefusedAtStartUp) {
  testing::TempDir good;
  testing::build_fixture(good.path());
  struct Case {
    const char* what;
    const char* parts_from;  // the file copied as fdic.prt
    const char* words_from;  // the file copied as fdic.dic
    const char* message;
  };
  const Case cases[] = {
      {"parts file is a copy of the word file", "fdic.dic", "fdic.dic", "fdic.prt\" is not the parts file"},
      {"word file is a copy of the parts file", "fdic.prt", "fdic.prt", "fdic.dic\" is not the word file"},
      {"the two swapped", "fdic.dic", "fdic.prt", "fdic.prt\" is not the parts file"},
      {"a part that is no part", "junk.prt", "fdic.dic", "holds a term that is no part"},
  };
  {
    extdb::Registry reg;
    reg.create("x", Place::in_file, (good.path() / "junk.prt").string())
        .chain_append("parts", facts::Term::str("not a part"));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    std::filesystem::copy_file(good.path() / "alphab.dic", dir.path() / "alphab.dic");
    std::filesystem::copy_file(good.path() / c.parts_from, dir.path() / "fdic.prt");
    std::filesystem::copy_file(good.path() / c.words_from, dir.path() / "fdic.dic");
    extdb::Registry reg;
    Dictionary dic(reg);
    try {
      dic.begin_dic(dir.path());
      ADD_FAILURE() << "opened";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(dic.is_open());
    EXPECT_FALSE(reg.is_open(kPartsSelector));
    EXPECT_FALSE(reg.memory_exists("fdic.prt"));
    // The check before a load tells the kinds of file apart too (the terms
    // are decoded when the loaded pair is opened).
    if (std::string(c.parts_from) != "junk.prt") {
      EXPECT_THROW(Dictionary::check_pair(reg, dir.path() / "fdic.dic"), std::exception);
    }
  }
}

TEST(DictionaryLifecycleTest, AnAddedWordIsWrittenBackWhenTheMemoryCopyCloses) {
  testing::TempDir dir;
  testing::build_fixture(dir.path());
  {
    extdb::Registry reg;
    Dictionary dic(reg);
    dic.begin_dic(dir.path());
    dic.add_word("blog", Part::noun(), {});
    dic.add_word("swim", Part::verb({258, 260, 512}), {{2, "swam"}, {4, "swum"}});
    dic.end_dic();
  }
  extdb::Registry reg;
  Dictionary dic(reg);
  dic.begin_dic(dir.path());
  EXPECT_EQ(dic.readings("blogs"), (std::vector<Reading>{{"blog", Part::noun(), 2}}));
  EXPECT_EQ(dic.readings("swum"), (std::vector<Reading>{{"swim", Part::verb({258, 260, 512}), 4}}));
  EXPECT_EQ(dic.readings("swimming"),
            (std::vector<Reading>{{"swim", Part::verb({258, 260, 512}), 3}}));
  EXPECT_EQ(round_trip_problems(dic), std::vector<std::string>{});
}

TEST(DictionaryLifecycleTest, AnUnchangedCopyLeavesTheFilesAlone) {
  testing::TempDir dir;
  testing::build_fixture(dir.path());
  // Writing back replaces the file by a new one: its inode would change.
  auto inode = [&] {
    struct stat st {};
    ::stat((dir.path() / "fdic.dic").c_str(), &st);
    return st.st_ino;
  };
  auto before = inode();
  extdb::Registry reg;
  Dictionary dic(reg);
  dic.begin_dic(dir.path());
  dic.readings("walked");
  dic.end_dic();
  EXPECT_EQ(inode(), before);
}

TEST(DictionaryLifecycleTest, PartsFileOfAWordFile) {
  EXPECT_EQ(Dictionary::parts_file_of("/x/words.dic"), "/x/words.prt");
  EXPECT_EQ(Dictionary::parts_file_of("words.DIC"), "words.prt");
}

// The dictionary registers its word file's three trees by name, once each,
// and a loaded pair replaces the registrations.
TEST(DictionaryTrees, OpeningAPairRegistersItsTrees) {
  TempDir dir;
  build_fixture(dir.path());
  extdb::Registry registry;
  state::MainFacts facts;
  Dictionary dic{registry, facts};
  auto handles = [&] {
    std::vector<std::uint32_t> ids;
    for (const char* name : {"ndic", "andic1", "andic2", "names"}) {
      auto tree = state::get_bt_sel(facts, "tdba", name);
      EXPECT_TRUE(tree) << name;
      ids.push_back(tree ? tree->id : 0);
    }
    return ids;
  };
  dic.begin_dic(dir.path());
  const auto first = handles();
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[1], first[2]);
  dic.load(dir.path() / "fdic.dic", Place::in_memory, "");
  EXPECT_NE(handles(), first);
  EXPECT_EQ(facts.count<state::bt_sel>(), 4u);
  EXPECT_FALSE(state::get_bt_sel(facts, "bib", "ndic"));
  dic.end_dic();
}

// The names list: built from "name" lines beside the words, read apart from
// them (a name has no reading, a word is no name), given once, kept in the
// files, and made in a word file from before the list when the first name
// is added.
TEST(NamesList, BuiltBesideTheWordsAndKeptInTheFiles) {
  TempDir dir;
  const auto source = dir.path() / "names.src";
  {
    std::ofstream(source) << *core::read_text_file(testing::fixture_source()) << "\nwork\tname\nzoe\tname\n";
  }
  build_fixture(dir.path(), source);
  extdb::Registry registry;
  Dictionary dic{registry};
  dic.begin_dic(dir.path());
  EXPECT_TRUE(dic.is_name("work"));
  EXPECT_TRUE(dic.is_name("zoe"));
  EXPECT_FALSE(dic.is_name("walk"));
  EXPECT_FALSE(dic.is_name("Zoe"));  // the list is looked up in lower case
  EXPECT_EQ(dic.readings("work"), (std::vector<Reading>{{"work", Part::noun(), 1}, {"work", Part::verb(), 1}}));
  EXPECT_EQ(dic.readings("zoe"), (std::vector<Reading>{{"zoe", unknown(), 0}}));
  EXPECT_FALSE(dic.add_name("work"));
  EXPECT_TRUE(dic.add_name("walk"));
  dic.end_dic();  // the memory copy goes back to its files
  dic.begin_dic(dir.path());
  EXPECT_TRUE(dic.is_name("walk"));
  EXPECT_EQ(dic.readings("walk"), (std::vector<Reading>{{"walk", Part::verb(), 1}}));
  dic.end_dic();

  // A name given twice is a fault of the source.
  {
    std::ofstream(source) << "zoe\tname\nzoe\tname\n";
  }
  EXPECT_THROW(build_dictionary_files({source}, testing::shipped_letters(), dir.path()), SourceError);
}

TEST(NamesList, AWordFileWithoutTheListOpensAndGetsIt) {
  TempDir dir;
  build_fixture(dir.path());
  {
    extdb::Registry registry;
    extdb::Database& words = registry.open("old", Place::in_file, (dir.path() / kWordsFile).string());
    ASSERT_TRUE(words.delete_tree("names"));
    registry.close("old");
  }
  extdb::Registry registry;
  Dictionary::check_pair(registry, dir.path() / kWordsFile);
  Dictionary dic{registry};
  dic.begin_dic(dir.path());
  EXPECT_FALSE(dic.is_name("walk"));
  EXPECT_EQ(dic.readings("walk").front().base, "walk");
  EXPECT_TRUE(dic.add_name("walk"));
  EXPECT_TRUE(dic.is_name("walk"));
  dic.end_dic();
  dic.begin_dic(dir.path());
  EXPECT_TRUE(dic.is_name("walk"));
  EXPECT_FALSE(dic.is_name("run"));
  dic.end_dic();
}

// The names of another word file taken into one without the list: the
// user's words stay, a name there already is not taken twice, the other
// file is read without being opened (its bytes stay as they were), and one
// that cannot be read changes nothing.
TEST(NamesList, NamesAreTakenFromAnotherWordFileIntoOneWithout) {
  TempDir shipped, work;
  const auto source = shipped.path() / "names.src";
  {
    std::ofstream(source) << *core::read_text_file(testing::fixture_source()) << "\nbob\tname\nzoe\tname\n";
  }
  build_fixture(shipped.path(), source);
  build_fixture(work.path());
  {
    extdb::Registry registry;
    extdb::Database& words = registry.open("old", Place::in_file, (work.path() / kWordsFile).string());
    ASSERT_TRUE(words.delete_tree("names"));
    registry.close("old");
  }
  const auto starter = shipped.path() / kWordsFile;
  const auto bytes = [&] {
    std::ifstream in(starter, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes();
  extdb::Registry registry;
  Dictionary dic{registry};
  dic.begin_dic(work.path());
  ASSERT_FALSE(dic.has_names_list());
  EXPECT_THROW(dic.take_names(shipped.path() / "missing.dic"), core::FileError);
  EXPECT_FALSE(dic.has_names_list());
  dic.add_word("glorp", Part::verb(), {});
  EXPECT_EQ(dic.take_names(starter), 2u);
  EXPECT_TRUE(dic.has_names_list());
  EXPECT_EQ(dic.take_names(starter), 0u);
  EXPECT_EQ(bytes(), before);
  dic.end_dic();
  dic.begin_dic(work.path());
  EXPECT_TRUE(dic.is_name("bob"));
  EXPECT_TRUE(dic.is_name("zoe"));
  EXPECT_FALSE(dic.is_name("walk"));
  EXPECT_EQ(dic.readings("glorp"), (std::vector<Reading>{{"glorp", Part::verb(), 1}}));
  EXPECT_EQ(dic.readings("walk").front().base, "walk");
  dic.end_dic();
}

}  // namespace
}  // namespace velmor::lexicon
