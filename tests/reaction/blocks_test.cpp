// Block commands across sentences and runs: what a chapter records with its
// keys, nested chapters, the recording modes in the help line and at the
// Command bar's creation, searches left pending at the end of a text, and
// text positions that belong to another text.
#include "platform_layer/gui/main_window.h"
#include "reaction/reaction_fixture.h"

namespace velmor {
namespace {

using testing::chain_shape;
using testing::DialogueSession;

std::vector<std::string> tree_keys(DialogueSession& s, const std::string& tree) {
  extdb::Database& db = s.program().kb.db();
  extdb::Cursor c = db.new_cursor(db.open_tree(tree));
  std::vector<std::string> keys;
  for (bool ok = db.key_first(c); ok; ok = db.key_next(c)) keys.push_back(db.key_current(c)->key);
  return keys;
}

// Orders, statements and questions get a key each in the chapter's tree;
// calls and links to chapters none. Nothing recorded is carried out.
TEST(Chapters, RecordedSentencesAndTheirKeys) {
  DialogueSession s;
  s.run(
      "start block: \"chapter\"; \"a\"; go home.\n"
      "Ann is kind! Is Ann kind? #wait(1). John is happy if John is rich.\n"
      "start block: \"chapter\"; \"b\"; Bob is old.\n"
      "end block: \"chapter\"; \"b\".\n"
      "Go away.\n"
      "end block: \"chapter\"; \"a\".\n");
  EXPECT_EQ(s.run_messages(), "\nSet cursor in front of the sentence.");
  EXPECT_EQ(chain_shape(s, "a"), "scssss");
  EXPECT_EQ(tree_keys(s, "a_w"), std::vector<std::string>(4, "         1"));
  EXPECT_EQ(chain_shape(s, "b"), "c");
  EXPECT_EQ(chain_shape(s, "general"), "");
  // The statement typed with "!" is stored with mood "n".
  const auto first = s.program().kb.element(*s.program().kb.chain_next(*s.program().kb.chain_first("a")));
  ASSERT_TRUE(first.clause);
  EXPECT_NE(grammar::to_text(first.clause->head).find("c(\"st\",[a(\"n\")])"), std::string::npos);
}

// The help line shows what records; a new Command bar ends the recording,
// and sentences are carried out again.
TEST(Chapters, RecordingShowsInTheHelpLineAndEndsWithTheCommandBar) {
  struct Case {
    const char* start;
    const char* help;
    const char* chain;
  };
  const Case cases[] = {
      {"start block: \"chapter\"; \"a\"; Ann is kind.", "Recording chapter \"a\"", "a"},
      {"block: \"compile to\" \"p\". Ann is kind.", "Compiling to \"p\"", "p"},
  };
  for (const Case& c : cases) {
    DialogueSession s;
    gui::MainWindow& main = *s.program().main_window();
    s.run(c.start);
    EXPECT_EQ(main.helpText(), c.help);
    s.dialogue().command_bar()->destroy();
    s.menu(10098);
    EXPECT_EQ(main.helpText(), "");
    s.run("Bob is old.");
    EXPECT_EQ(s.run_messages(), "\nAccepted.\nSet cursor in front of the sentence.") << c.start;
    EXPECT_EQ(chain_shape(s, c.chain), "c") << c.start;
    EXPECT_EQ(chain_shape(s, "general"), "c") << c.start;
  }
}

// A call whose definition never comes is reported at the end of the text,
// and the next run does not skip its sentences.
TEST(Subroutines, ADefinitionNeverFoundIsReported) {
  DialogueSession s;
  s.run("call: \"nowhere\". Bob is old.");
  EXPECT_EQ(s.run_messages(), "\nSet cursor in front of the sentence.\nSubroutine not found: nowhere.");
  EXPECT_EQ(chain_shape(s, "general"), "");
  s.run("Bob is old.");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\nSet cursor in front of the sentence.");
}

// The place of a definition is kept for later runs of the same text, and
// dropped when the text changed: the call then searches the new text.
TEST(Subroutines, DefinitionPlacesBelongToTheirText) {
  const std::string def = "block: \"subroutine\" \"s\". write: cats are one. end block: \"subroutine\" \"s\". ";
  DialogueSession s;
  s.run(def + "Bob is old.", 0);
  // Only the call, from the caret: the place recorded in the same text.
  const std::string text = def + "call: \"s\". end block: \"subroutine\" \"none\".";
  s.run(text, 0);
  s.run(text, def.size());
  EXPECT_EQ(s.run_messages(), "\n cats are one.\n No reaction for this sentence.");
  // Another text of the same length or not: the old offset means nothing.
  const std::string other = "write: cats are two. " + def + "call: \"s\". end block: \"subroutine\" \"none\".";
  s.run(other, other.find("call:"));
  EXPECT_EQ(s.run_messages(), "\n cats are one.\n No reaction for this sentence.");
}

}  // namespace
}  // namespace velmor
