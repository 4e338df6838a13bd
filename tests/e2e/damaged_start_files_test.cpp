// Start-up over damaged files that the starter data can replace: a
// dictionary pair that does not open is moved aside for the starter
// dictionary when the user agrees, and a semantics file with unreadable
// lines is kept as "sem.kbo.bad" before it may be written back.
#include <gtest/gtest.h>

#include <string>

#include "dialogue_loop/dialogue.h"
#include "support/dialogue_harness.h"

namespace velmor {
namespace {

using testing::DialogueSession;

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

const std::string kGarbage = "not a dictionary at all";

TEST(DamagedStartFiles, ADamagedDictionaryIsReplacedByTheStarterOneWhenTheUserAgrees) {
  DialogueSession s;
  const std::string words = s.folder.read("fdic.dic");
  const std::string parts = s.folder.read("fdic.prt");
  s.quit();
  s.folder.write("fdic.dic", kGarbage);

  // Cancel: the files stay as they are, and the dictionary is not open.
  s.dialogs.answerAsk(1);
  s.start();
  ASSERT_EQ(s.dialogs.pending(), 0u);
  EXPECT_TRUE(has(s.dialogs.asked().back().text, "aside and copy the starter dictionary in their place?"))
      << s.dialogs.asked().back().text;
  EXPECT_TRUE(has(s.messages(), "The dictionary could not be opened")) << s.messages();
  EXPECT_EQ(s.folder.read("fdic.dic"), kGarbage);
  EXPECT_FALSE(s.folder.exists("fdic.dic.damaged"));
  s.quit();

  // OK: the damaged pair is kept aside, the starter pair takes its place,
  // and the words are known again.
  s.dialogs.answerAsk(0);
  s.start();
  EXPECT_EQ(s.folder.read("fdic.dic.damaged"), kGarbage);
  EXPECT_EQ(s.folder.read("fdic.prt.damaged"), parts);
  EXPECT_EQ(s.folder.read("fdic.dic"), words);
  EXPECT_TRUE(has(s.messages(), "The damaged dictionary was moved to " + (s.folder / "fdic.prt.damaged").string() +
                                    " and " + (s.folder / "fdic.dic.damaged").string() + "."))
      << s.messages();
  s.menu(10098);
  s.run("John is tall. Is John tall?");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\n Yes.\nSet cursor in front of the sentence.");
}

TEST(DamagedStartFiles, SemanticsWithUnreadableLinesAreKeptBeforeTheyAreRewritten) {
  DialogueSession s;
  s.quit();
  const std::string damaged = s.folder.read("sem.kbo") + "is0(\"dog\", (((\n";
  s.folder.write("sem.kbo", damaged);
  s.start();
  EXPECT_EQ(s.folder.read("sem.kbo.bad"), damaged);
  EXPECT_TRUE(has(s.messages(), "sem.kbo has unreadable lines: the file as it was is kept as " +
                                    (s.folder / "sem.kbo.bad").string() + "."))
      << s.messages();
  // New semantics, saved at the end when the user agrees, leave the copy.
  s.menu(10098);
  s.run("a cat is an animal!");
  s.dialogs.answerAsk(0);
  s.quit();
  EXPECT_EQ(s.folder.read("sem.kbo.bad"), damaged);
  EXPECT_FALSE(has(s.folder.read("sem.kbo"), "((("));
}

}  // namespace
}  // namespace velmor
