// Tests of the dictionary menu commands, answered by scripted questions.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "fixture.h"
#include "lexicon/dic_menu.h"

namespace velmor::lexicon {
namespace {

// The tests compare the whole note with this text, leading space included.
constexpr const char* kCantLoad = " Can't load dictionary! Restart program, please.";

// Test fixture for the menu commands that show word forms and load or save a dictionary. Answers
// are queued on q before a command runs, and the fixture dictionary dic is the one in use at the
// start. A second pair in its own folder lets a test tell which dictionary is in use after a load:
// "walk" is known only to the first and "zebra" only to the second.
class DicMenuTest : public testing::FixtureTest {
 protected:
  void SetUp() override {
    FixtureTest::SetUp();
    out.set_current(sink);
  }
  // A second dictionary "words.dic"/"words.prt" in its own folder, holding
  // the word "zebra" that the fixture lacks.
  std::string other_dictionary() {
    std::filesystem::path src = other.path() / "other.src";
    // The temporary stream is closed at the end of this statement, so the source is complete on
    // disk before the build reads it.
    std::ofstream(src) << "zebra\tn\nbe\tv\t2=was 3=being 4=been 5=is 6=am 7=are 8=was 9=were\n";
    BuildOptions no_fixed;
    // The source has "be" but neither "do" nor "have", which the fixed-entry check would report as
    // problems.
    no_fixed.require_fixed_entries = false;
    BuildResult r = build_dictionary_files({src}, testing::shipped_letters(), other.path(), no_fixed);
    EXPECT_TRUE(r.problems.empty());
    // The builder writes fdic.dic and fdic.prt. Under other names, a load works only if it follows
    // the chosen file and finds the parts file beside it.
    std::filesystem::rename(other.path() / "fdic.dic", other.path() / "words.dic");
    std::filesystem::rename(other.path() / "fdic.prt", other.path() / "words.prt");
    return (other.path() / "words.dic").string();
  }
  bool fixture_works() { return dic.readings("walked").front().base == "walk"; }
  // A file dialog over "*.dic" with the one filter ("dic", "*.dic").
  void expect_dic_request(const gui::Question& x, const std::string& title,
                          const std::string& folder) {
    EXPECT_EQ(x.file.title, title);
    EXPECT_EQ(x.file.initial_name, "*.dic");
    // A failed assertion leaves only this helper, before filters[0] is read; the calling test goes
    // on.
    ASSERT_EQ(x.file.filters.size(), 1u);
    EXPECT_EQ(x.file.filters[0].name, "dic");
    EXPECT_EQ(x.file.filters[0].pattern, "*.dic");
    EXPECT_EQ(x.file.folder, folder);
  }

  testing::TempDir other;
  gui::ScriptedQuestions q;
  core::StringSink sink;
  core::OutputRouter out;
};

TEST_F(DicMenuTest, ShowWordFormsListsEachBaseAndPartOnceInWordsAUserReads) {
  q.answerString("works");
  // The empty string ends the loop, but is first looked up like a word, which gives the closing
  // "not in the dictionary".
  q.answerString("");
  show_forms(dic, q, out);
  EXPECT_EQ(sink.text(),
            "\n\nwork  noun"
            "\n1  work  singular"
            "\n2  works  plural"
            "\n\nwork  verb"
            "\n1  work  infinitive"
            "\n2  worked  past"
            "\n3  working  present participle"
            "\n4  worked  past participle"
            "\n5  works  third person singular"
            "\n\n  not in the dictionary");
  EXPECT_EQ(q.asked().at(0).text, "Input word or empty string to exit: ");
  // Cleared so that position 0 below is the start of the second call's output.
  sink.clear();
  q.answerString("walked");  // past and participle 2: one (base, part)
  q.answerString("");
  show_forms(dic, q, out);
  EXPECT_EQ(sink.text().find("\n\nwalk  verb"), 0u);
  // Searching from position 1 skips the block at 0, so a hit would mean that "walk" was listed
  // twice, once for form 2 and once for form 4.
  EXPECT_EQ(sink.text().find("\n\nwalk", 1), std::string::npos);
}

// Cancel (and Escape, which cancels) closes the box at once, after the
// words shown before it.
TEST_F(DicMenuTest, ShowWordFormsEndsOnCancel) {
  q.answerString("works");
  q.answerString(std::nullopt);
  show_forms(dic, q, out);
  EXPECT_EQ(q.pending(), 0u);
  EXPECT_EQ(q.asked().size(), 2u);
  EXPECT_EQ(sink.text().find("\n\nwork  noun"), 0u);
  EXPECT_EQ(sink.text().find("not in the dictionary"), std::string::npos);
}

TEST_F(DicMenuTest, AFailedLoadKeepsTheOldDictionary) {
  std::string words = other_dictionary();
  std::ofstream(other.path() / "bad.dic") << "not a database";
  std::ofstream(other.path() / "bad.prt") << "not a database";
  struct Case {
    const char* what;
    std::function<void()> script;
    bool said;  // a cancelled dialog says nothing
  };
  // The scripts only queue answers when called in the loop, so each case starts with an empty
  // queue. The cases go one step further each time, from the first file dialog to the writing of
  // the working files.
  const std::vector<Case> cases = {
      {"file dialog cancelled", [&] { q.answerOpenFile(""); }, false},
      {"no such pair", [&] { q.answerOpenFile((other.path() / "none.dic").string()); }, true},
      {"not a dictionary", [&] { q.answerOpenFile((other.path() / "bad.dic").string()); }, true},
      {"work place list closed", [&] {
         q.answerOpenFile(words);
         q.answerList(-1);
       }, false},
      {"temporary file cancelled", [&] {
         q.answerOpenFile(words);
         q.answerList(0);
         q.answerOpenFile("");
       }, false},
      {"temporary folder not writable", [&] {
         q.answerOpenFile(words);
         q.answerList(0);
         // Folders cannot be created under /proc, so the copy fails even when the tests run with
         // full rights.
         q.answerOpenFile("/proc/none/x.dic");
       }, true},
  };
  for (const Case& c : cases) {
    // The record of questions grows over all cases, so the search for the note starts where this
    // case began.
    const std::size_t before = q.asked().size();
    c.script();
    EXPECT_FALSE(load_dictionary(dic, q)) << c.what;
    bool said = false;
    for (std::size_t i = before; i < q.asked().size(); ++i)
      said |= q.asked()[i].kind == gui::QuestionKind::Note && q.asked()[i].text == kCantLoad;
    EXPECT_EQ(said, c.said) << c.what;
    EXPECT_EQ(q.pending(), 0u) << c.what;
    EXPECT_TRUE(dic.is_open()) << c.what;
    EXPECT_TRUE(fixture_works()) << c.what;
    // The fixture pair was opened from files, so a place of in_memory would show that a failed
    // load had already changed the state.
    EXPECT_EQ(dic.get_dic_dir().place, Place::in_file) << c.what;
  }
}

TEST_F(DicMenuTest, LoadIntoMemory) {
  std::string words = other_dictionary();
  q.answerOpenFile(words);
  // Index 1 is Memory. With this choice no temporary file is asked for, so two answers are enough.
  q.answerList(1);
  ASSERT_TRUE(load_dictionary(dic, q));
  EXPECT_EQ(q.asked()[1].title, "Work place");
  EXPECT_EQ(q.asked()[1].items, (std::vector<std::string>{"File", "Memory"}));
  EXPECT_EQ(q.asked()[1].preselected, 0);
  expect_dic_request(q.asked()[0], "", "");
  EXPECT_EQ(dic.readings("zebras").front(), (Reading{"zebra", Part::noun(), 2}));
  // A load replaces the dictionary and does not merge: the fixture's own word is gone.
  EXPECT_EQ(dic.readings("walk").front().part.kind, PartKind::unknown);
  EXPECT_EQ(dic.get_dic_dir().place, Place::in_memory);
}

TEST_F(DicMenuTest, LoadIntoFilesOfTheTemporaryFolder) {
  std::string words = other_dictionary();
  testing::TempDir work;
  q.answerOpenFile(words);
  q.answerList(0);
  // Only the folder of this answer is used. The working files get their fixed names there, not
  // "copy".
  q.answerOpenFile((work.path() / "copy.dic").string());
  ASSERT_TRUE(load_dictionary(dic, q));
  // The temporary file is asked from the folder of the working dictionary.
  expect_dic_request(q.asked()[2], "Temporary file", dir.path().string() + "/");
  EXPECT_TRUE(std::filesystem::exists(work.path() / "fdic.prt"));
  EXPECT_TRUE(std::filesystem::exists(work.path() / "fdic.dic"));
  EXPECT_EQ(dic.get_dic_dir(), (DicDir{work.path().string() + "/", Place::in_file}));
  // Additions go straight into the working files.
  dic.add_word("okapi", Part::noun(), {});
  // Closed before the second registry opens the same files.
  dic.end_dic();
  extdb::Registry reg2;
  Dictionary again(reg2);
  // begin_dic needs the alphabet file too, and the load puts only the word and parts files into
  // the folder.
  std::filesystem::copy_file(dir.path() / "alphab.dic", work.path() / "alphab.dic");
  again.begin_dic(work.path());
  EXPECT_EQ(again.readings("okapis").front(), (Reading{"okapi", Part::noun(), 2}));
  EXPECT_EQ(again.readings("zebra").front().base, "zebra");
}

TEST_F(DicMenuTest, SaveWritesAnIndependentPair) {
  testing::TempDir target;
  q.answerSaveFile((target.path() / "saved.dic").string());
  save_dictionary(dic, q);
  EXPECT_EQ(q.asked()[0].kind, gui::QuestionKind::SaveFile);
  expect_dic_request(q.asked()[0], "Target directory and file", "");
  EXPECT_TRUE(std::filesystem::exists(target.path() / "saved.prt"));
  EXPECT_TRUE(fixture_works());
  // An empty path stands for Cancel.
  q.answerSaveFile("");  // Cancel changes nothing
  save_dictionary(dic, q);
  // The saved pair loads as a dictionary of its own.
  q.answerOpenFile((target.path() / "saved.dic").string());
  // Loaded into memory, so no temporary file has to be scripted.
  q.answerList(1);
  ASSERT_TRUE(load_dictionary(dic, q));
  EXPECT_TRUE(fixture_works());
}

TEST(SmallServices, MinGivesTheSecondOnATie) {
  EXPECT_EQ(lexicon::min(1.0, 2.0), 1.0);
  EXPECT_EQ(lexicon::min(3.0, 2.0), 2.0);
  // 0.0 and -0.0 compare equal, so only the sign bit shows which argument came back.
  EXPECT_TRUE(std::signbit(lexicon::min(0.0, -0.0)));  // equal: the second
}

// Yes goes on, No and a closed list stop, Save writes the combination to
// the answer file and goes on, with the output back where it was.
TEST(SmallServices, CombinationChoices) {
  core::StringSink screen, answers;
  core::OutputRouter out(screen);
  const std::vector<std::string> comb{"John likes Mary.", "Mary likes John."};
  // True means stop. Choice 1 goes on, while 2 and the closed list, 0, stop; a number outside the
  // list, such as 7, goes on as well.
  EXPECT_FALSE(ync_act(1, comb, 2.5, out, answers));
  EXPECT_TRUE(ync_act(2, comb, 2.5, out, answers));
  EXPECT_TRUE(ync_act(0, comb, 2.5, out, answers));
  EXPECT_FALSE(ync_act(7, comb, 2.5, out, answers));
  // Checked before choice 3, so the text found afterwards comes from that call alone.
  EXPECT_EQ(answers.text(), "");
  EXPECT_FALSE(ync_act(3, comb, 2.5, out, answers));
  EXPECT_EQ(answers.text(), "\nJohn likes Mary.\nMary likes John.\n        Rest: 2.5\n******************");
  out.write("next");
  // The exact match shows two things: the output is back on the screen, and nothing of the saved
  // combination was written there.
  EXPECT_EQ(screen.text(), "next");
}

}  // namespace
}  // namespace velmor::lexicon
