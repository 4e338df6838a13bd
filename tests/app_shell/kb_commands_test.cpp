// The knowledge base in the shell: opened at start-up and closed at the
// end, a damaged file moved aside for a fresh one, and the Erase, Load and
// Save knowledge base commands.
#include <fstream>
#include <iterator>

#include "app_shell/program_fixture.h"
#include "grammar/sentence_term.h"
#include "program_state/folders.h"
#include "platform_layer/facts/term_text.h"
#include "term_conversion/conversion.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/extdb/extdb.h"
#include "platform_layer/gui/gui.h"
#include "program_state/program_state.h"

namespace velmor::shell::testing {
namespace {

namespace fs = std::filesystem;

// One parsed sentence in term text, with cat as subject, "sees" (base form "see") as verb and dog
// as object. It must stay readable for facts::read_term and convertible to grammar::sent, because
// store() uses the result unchecked.
const char* const kCatSeesDog =
    "s(s(n(ml(0,ll(\"\",n(n,w(\"cat\",\"cat\",n([]),1),n),n)))),p(vp(ml(0,ll(\"\",vp(w(\"sees\","
    "\"see\",n([]),3),d(n(ml(0,ll(\"\",n(n,w(\"dog\",\"dog\",n([]),1),n),n)))),n,n,n),n)))),s(\"n\"))";

class KbCommands : public ProgramTest {
 protected:
  // Turns the text into a term, the term into a typed sentence and that into a clause of the open
  // knowledge base, bypassing the dialogue. The program must be started first. The tests call it
  // once and so expect clauses() to be 1.
  void store() {
    const auto x = grammar::from_facts<grammar::sent>(facts::read_term(kCatSeesDog));
    program().kb.insert_kb(1, "general", *conv::sent_list(*x), grammar::sterm::a{"true"});
  }
  // Counts by walking the knowledge base that is open at the moment, so after a load or a restart
  // the number speaks for the new file and not for the old one.
  int clauses() {
    int n = 0;
    program().kb.clause([&](const kb::Clause&) { return ++n, false; });
    return n;
  }
  std::string kb_file() { return (folder.path() / "inf.kbo").string(); }
  // Binary mode keeps line ends as they are on disk. A file that can't be opened gives an empty
  // string, so compare with a text that is not empty.
  static std::string bytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(KbCommands, OpenedAtStartUpAndKeptAcrossRuns) {
  start();
  EXPECT_EQ(program().kb.file(), kb_file());
  store();
  // The clause can reach the second run only through the file, since quit() ends the program that
  // held it.
  quit();
  start();
  EXPECT_EQ(clauses(), 1);
}

TEST_F(KbCommands, ADamagedFileIsMovedAsideOnlyWhenTheUserAgrees) {
  // The stream is a temporary: it is flushed and closed at the end of this statement, before
  // start() opens the file.
  std::ofstream(kb_file(), std::ios::binary) << "not a knowledge base";
  // The question comes up during start-up, so its answer is queued before start(). Button 1
  // declines: the file stays as it is and no knowledge base is open.
  dialogs.answerAsk(1);
  start();
  EXPECT_FALSE(program().kb.is_open());
  EXPECT_EQ(bytes(kb_file()), "not a knowledge base");
  quit();
  dialogs.answerAsk(0);
  start();
  EXPECT_TRUE(program().kb.is_open());
  // The suffix is added to the full name, so inf.kbo becomes inf.kbo.damaged, and a fresh, empty
  // file takes the old place.
  EXPECT_EQ(bytes(kb_file() + ".damaged"), "not a knowledge base");
  EXPECT_EQ(clauses(), 0);
  EXPECT_NE(messages().find("moved to " + kb_file() + ".damaged"), std::string::npos);
}

TEST_F(KbCommands, EraseAfterOk) {
  start();
  store();
  dialogs.answerAsk(1);
  // 10107 is the menu's Erase knowledge base. Button 1 leaves the clause, button 0 in the second
  // round removes it.
  menu(10107);
  EXPECT_EQ(clauses(), 1);
  dialogs.answerAsk(0);
  menu(10107);
  EXPECT_EQ(clauses(), 0);
  EXPECT_EQ(dialogs.asked().back().text, "Erase " + kb_file() + "?");
}

TEST_F(KbCommands, LoadOpensTheNewFileFirstAndSaveRefusesItsOwnFile) {
  start();
  store();
  const fs::path other_dir = folder.path() / "other";
  fs::create_directories(other_dir);
  const std::string bad = (other_dir / "bad.kbo").string();
  std::ofstream(bad, std::ios::binary) << "junk";
  dialogs.answerOpenFile(bad);
  dialogs.answerList(0);
  menu(10108);
  // The new file failed to open, and the old knowledge base is still there with its clause: it may
  // be given up only once the new one is open.
  EXPECT_EQ(program().kb.file(), kb_file());
  EXPECT_EQ(clauses(), 1);
  // rfind with position 0 matches only at the start, so this tests the beginning of the note and
  // leaves the rest of its text free.
  EXPECT_EQ(dialogs.asked().back().text.rfind(" Can't open the source file.", 0), 0u);
  // The load asked for the file, then for the work place, then showed the error, which puts the
  // file dialog third from the end.
  EXPECT_EQ(dialogs.asked().at(dialogs.asked().size() - 3).file.title, "Source file name");

  dialogs.answerSaveFile(kb_file());
  menu(10109);
  EXPECT_EQ(dialogs.asked().at(dialogs.asked().size() - 2).file.title, "Target directory and file");
  EXPECT_EQ(dialogs.asked().back().kind, gui::QuestionKind::Error);
  const std::string copy = (other_dir / "copy.kbo").string();
  dialogs.answerSaveFile(copy);
  menu(10109);

  dialogs.answerOpenFile(copy);
  // The second entry of the work place list loads the file into memory, as the check of place()
  // below shows; the work folder follows the file all the same.
  dialogs.answerList(1);
  menu(10108);
  EXPECT_EQ(program().kb.file(), copy);
  EXPECT_EQ(program().kb.place(), extdb::Place::in_memory);
  EXPECT_EQ(program().state.work_folder(), state::folder_text(other_dir));
  EXPECT_EQ(clauses(), 1);
}

// Closing the "Work place" list cancels the load: the open knowledge base
// and the work folder stay, and nothing is said.
TEST_F(KbCommands, ClosingTheWorkPlaceListCancelsTheLoad) {
  start();
  store();
  const fs::path other_dir = folder.path() / "other";
  fs::create_directories(other_dir);
  const std::string other = (other_dir / "other.kbo").string();
  const std::size_t asked = dialogs.asked().size();
  dialogs.answerOpenFile(other);
  dialogs.answerList(-1);
  menu(10108);
  EXPECT_EQ(program().kb.file(), kb_file());
  EXPECT_EQ(clauses(), 1);
  EXPECT_EQ(program().state.work_folder(), state::folder_text(folder.path()));
  EXPECT_EQ(dialogs.asked().size(), asked + 2);  // the file and the list, no note
  // The test never created this file, so finding it would mean that the load had begun before the
  // list was answered.
  EXPECT_FALSE(fs::exists(other));
}

// The open knowledge base's own file: loading it again and a simplified
// start whose script lies beside it leave it open, without a message.
TEST_F(KbCommands, OpeningTheOpenKnowledgeBaseAgainIsNoError) {
  folder.write("start.scp", "Tom is a man.");
  start();
  store();
  // Set during the first run, so that quit() saves it and the second start() finds it. The script
  // has to lie in the program's folder, beside inf.kbo, for the two to meet.
  program().state.screen_settings.replace(state::simpl_start{(folder.path() / "start.scp").string()});
  quit();
  start();
  EXPECT_EQ(program().kb.file(), kb_file());
  EXPECT_EQ(clauses(), 1);
  // No question is expected in either run; the loop names each one that came up, where a bare
  // count would not say which.
  for (const gui::Question& q : dialogs.asked()) ADD_FAILURE() << q.title << ": " << q.text;
  EXPECT_EQ(messages().find("The knowledge base"), std::string::npos) << messages();
  EXPECT_NE(messages().find("Use File\\Dialogue to start."), std::string::npos) << messages();

  dialogs.answerOpenFile(kb_file());
  dialogs.answerList(0);
  menu(10108);
  EXPECT_EQ(program().kb.file(), kb_file());
  EXPECT_EQ(clauses(), 1);
  EXPECT_EQ(dialogs.asked().back().kind, gui::QuestionKind::ListSelect);  // no note after it
}

}  // namespace
}  // namespace velmor::shell::testing
