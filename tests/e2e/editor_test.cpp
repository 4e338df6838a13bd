// The editor windows as a user works with them: the separate editor's file
// commands, unsaved changes, file errors, search and the command window's
// script mask; and the Browse > Command semantics files.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_shell/command_ids.h"
#include "grammar/semantics.h"
#include "support/dialogue_harness.h"
#include "program_state/window_rects.h"
#include "support/recording_reaction.h"
#include "knowledge_base/kb_store.h"

namespace velmor {
namespace {

using testing::DialogueSession;

constexpr int kNew = 10074, kOpen = 10075, kSave = 10078, kSaveAs = 10079, kExitEditor = 10080;
constexpr int kSearch = 10088, kSearchAgain = 10089, kGoToLine = 10091;

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() : s(false) {
    s.menu(shell::kEditor);
    for (gui::Window* w : s.program().main_window()->children())
      if (w->title() == "Editor") editor = w;
  }
  void command(int id) { editor->send(gui::Event::menu(id)); }
  gui::TextEditor& ed() { return *editor->editor(); }
  std::string path(const char* name) { return (s.folder / name).string(); }

  DialogueSession s;
  gui::Window* editor = nullptr;
};

TEST_F(EditorTest, SaveOfAnUntitledTextAsksForANameAndConfirmsAnOverwrite) {
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(ed().text().empty());
  ed().insert("first text\n");
  s.dialogs.answerSaveFile(path("notes.txt"));
  command(kSave);
  EXPECT_EQ(s.folder.read("notes.txt"), "first text\n");
  EXPECT_EQ(s.dialogs.last().file.title, "Save As");
  EXPECT_EQ(s.dialogs.last().file.initial_name, "*.txt");
  EXPECT_FALSE(ed().modified());
  // Save again: the same file, no question.
  ed().insert("more ");
  command(kSave);
  EXPECT_EQ(s.folder.read("notes.txt"), "first text\nmore ");
  EXPECT_EQ(s.dialogs.asked().size(), 1u);

  // Save As onto another existing file asks; No keeps that file.
  s.folder.write("other.txt", "keep me");
  s.dialogs.answerSaveFile(path("other.txt"));
  s.dialogs.answerAsk(1);
  command(kSaveAs);
  EXPECT_EQ(s.folder.read("other.txt"), "keep me");
  s.dialogs.answerSaveFile(path("other.txt"));
  s.dialogs.answerAsk(0);
  command(kSaveAs);
  EXPECT_EQ(s.folder.read("other.txt"), "first text\nmore ");
  EXPECT_EQ(s.dialogs.pending(), 0u);
}

TEST_F(EditorTest, NewAndOpenOfferToSaveChangesAndNewIsUntitled) {
  ASSERT_NE(editor, nullptr);
  s.folder.write("a.txt", "text of a");
  s.dialogs.answerOpenFile(path("a.txt"));
  command(kOpen);
  EXPECT_EQ(ed().text(), "text of a");
  EXPECT_EQ(s.dialogs.last().file.title, "Open");
  EXPECT_EQ(s.dialogs.last().file.initial_name, "*.txt");

  // Changed: New asks; Cancel keeps everything.
  ed().insert("changed ");
  s.dialogs.answerAsk(2);
  command(kNew);
  EXPECT_EQ(ed().text(), "changed text of a");
  // Yes saves into a.txt, then empties the window as an untitled text.
  s.dialogs.answerAsk(0);
  command(kNew);
  EXPECT_EQ(s.folder.read("a.txt"), "changed text of a");
  EXPECT_EQ(ed().text(), "");
  // The untitled text's Save asks for a name: it never writes over a.txt.
  ed().insert("new text");
  s.dialogs.answerSaveFile("");  // cancelled
  command(kSave);
  EXPECT_EQ(s.folder.read("a.txt"), "changed text of a");
  EXPECT_EQ(s.dialogs.pending(), 0u);
}

TEST_F(EditorTest, FileErrorsGiveANoteAndChangeNothing) {
  ASSERT_NE(editor, nullptr);
  ed().insert("kept");
  s.dialogs.answerAsk(1);  // the unsaved text is offered first: not saved
  s.dialogs.answerOpenFile(path("missing.txt"));
  command(kOpen);
  EXPECT_EQ(s.dialogs.last().kind, gui::QuestionKind::Note);
  EXPECT_EQ(ed().text(), "kept");
  std::filesystem::create_directories(s.folder / "a_folder");
  s.dialogs.answerSaveFile(path("a_folder"));
  s.dialogs.answerAsk(0);  // it exists: replace it
  command(kSaveAs);
  EXPECT_EQ(s.dialogs.last().kind, gui::QuestionKind::Note);
  EXPECT_NE(s.dialogs.last().text.find("could not be written"), std::string::npos) << s.dialogs.last().text;
  EXPECT_TRUE(ed().modified());
}

TEST_F(EditorTest, SearchGoToAndExit) {
  ASSERT_NE(editor, nullptr);
  ed().insert("one two\nthree two\n");
  ed().setCaret(0);
  s.dialogs.answerString("two");
  command(kSearch);
  EXPECT_EQ(ed().selectionStart(), 4u);
  command(kSearchAgain);
  EXPECT_EQ(ed().selectionStart(), 14u);
  s.dialogs.answerString("2");
  command(kGoToLine);
  EXPECT_EQ(ed().caretLine(), 2);
  // Exit closes the separate editor; it asks about the unsaved text first.
  s.dialogs.answerAsk(1);  // No: do not save
  command(kExitEditor);
  for (gui::Window* w : s.program().main_window()->children()) EXPECT_NE(w->title(), "Editor");
  EXPECT_EQ(s.dialogs.pending(), 0u);
}

TEST(CommandWindow, OffersScriptsAndSkipsTheQuestionForItsOwnText) {
  DialogueSession s;
  s.folder.write("demo.scp", "Tom is a man.");
  gui::Window* cw = s.dialogue().command_window();
  s.command_editor().insert("typed sentences");
  s.dialogs.answerOpenFile((s.folder / "demo.scp").string());
  cw->send(gui::Event::menu(kOpen));
  EXPECT_EQ(s.dialogs.last().file.initial_name, "*.scp");
  EXPECT_EQ(s.command_editor().text(), "Tom is a man.");
}

TEST(SemanticsFiles, SaveAndLoadKeepTheFactsAndTheirOrder) {
  DialogueSession s(false);
  grammar::Semantics& sem = s.program().semantics;
  sem.clear();
  sem.add(grammar::eq0{"car", "automobile"});
  sem.add(grammar::is0{"dog", "animal"});
  sem.add(grammar::means{"big", "large"});
  sem.add(grammar::is0{"cat", "animal"});
  const std::string file = (s.folder / "mine.kbo").string();
  s.dialogs.answerSaveFile(file);
  s.menu(shell::kSaveSemantics);
  const std::string saved = sem.save_text();
  sem.clear();
  sem.add(grammar::is0{"stale", "fact"});
  s.dialogs.answerOpenFile(file);
  s.menu(shell::kLoadSemantics);
  EXPECT_EQ(sem.save_text(), saved);
  EXPECT_EQ(sem.count<grammar::is0>(), 2u);
}

TEST(SemanticsFiles, ABadFileOrCancelKeepsTheSemanticsAndAFailedSaveSaysSo) {
  DialogueSession s(false);
  grammar::Semantics& sem = s.program().semantics;
  const std::string before = sem.save_text();
  ASSERT_FALSE(before.empty());  // the starter sem.kbo
  s.folder.write("bad.kbo", "is0(\"dog\", \"animal\")\nnot a fact\n");
  s.dialogs.answerOpenFile((s.folder / "bad.kbo").string());
  s.menu(shell::kLoadSemantics);
  EXPECT_EQ(sem.save_text(), before);
  EXPECT_NE(s.dialogs.last().text.find("Can't read source file."), std::string::npos);
  EXPECT_NE(s.dialogs.last().text.find("line 2"), std::string::npos) << s.dialogs.last().text;
  s.dialogs.answerOpenFile("");
  s.menu(shell::kLoadSemantics);
  EXPECT_EQ(s.dialogs.last().text, " Can't read source file.");
  EXPECT_EQ(sem.save_text(), before);

  std::filesystem::create_directories(s.folder / "dir.kbo");
  s.dialogs.answerSaveFile((s.folder / "dir.kbo").string());
  s.menu(shell::kSaveSemantics);
  EXPECT_EQ(s.dialogs.last().kind, gui::QuestionKind::Error);
}

TEST(SemanticsFiles, ChangedSemanticsAreOfferedForSavingAtExit) {
  DialogueSession s(false);
  s.quit();  // unchanged: nothing is asked
  EXPECT_TRUE(s.dialogs.asked().empty());
  s.start();
  s.program().semantics.add(grammar::eq0{"hound", "dog"});
  s.dialogs.answerAsk(0);
  s.quit();
  EXPECT_NE(s.folder.read("sem.kbo").find("eq0(\"hound\",\"dog\")"), std::string::npos) << s.folder.read("sem.kbo");
  s.start();
  EXPECT_TRUE(s.program().semantics.contains<grammar::eq0>([](const grammar::eq0& f) { return f.first == "hound"; }));
}

// The knowledge base is not replaced or erased under a running dialogue.
TEST(KnowledgeBaseFiles, AreRefusedWhileADialogueRuns) {
  DialogueSession s;
  testing::RecordingReaction r;
  std::vector<std::string> said;
  r.step = [&](dialogue::Dialogue&, std::size_t i, const std::string&) {
    if (i != 0) return;
    for (int id : {shell::kLoadKb, shell::kEraseKb}) {
      s.menu(id);
      said.push_back(s.dialogs.last().text);
    }
  };
  s.dialogue().set_reaction(r);
  s.run("Tom is a man. Ann is a woman.");
  ASSERT_EQ(said.size(), 2u);
  for (const auto& text : said) EXPECT_EQ(text, "Please wait until the dialogue has stopped.");
  EXPECT_EQ(r.texts().size(), 2u);  // the run went on
  EXPECT_TRUE(s.program().kb.is_open());
}

}  // namespace
}  // namespace velmor

namespace velmor {
namespace {

// The empty object window: the record's object window while it lives, its
// remembered rectangle following its size, its menu commands the main
// window's.
TEST(ObjectWindowTest, RemembersItsPlaceAndPassesMenuCommandsOn) {
  testing::DialogueSession s(false);
  shell::Program& p = s.program();
  gui::MainWindow& main = *p.main_window();
  gui::Window& w = p.dialogue.win_object_Create(main);
  EXPECT_EQ(w.title(), "Object");
  ASSERT_TRUE(p.state.main_facts.first<state::obj_flag>());
  EXPECT_EQ(p.state.main_facts.first<state::obj_flag>()->win, w.id());
  auto kind = main.state() == gui::WindowState::Maximized ? state::RectKind::Command : state::RectKind::Normal;
  ASSERT_TRUE(state::get_rect(p.state.screen_settings, "object", kind));

  w.move({10, 10, 210, 160});
  w.send(gui::Event::size(200, 150));
  auto after = state::get_rect(p.state.screen_settings, "object", kind);
  ASSERT_TRUE(after);
  EXPECT_EQ(state::from_rct(after->r), w.outerRect());

  // A menu command reaching it is the main window's: Editor opens the editor.
  w.send(gui::Event::menu(shell::kEditor));
  bool editor = false;
  for (gui::Window* c : main.children()) editor = editor || c->title() == "Editor";
  EXPECT_TRUE(editor);

  w.destroy();
  EXPECT_FALSE(p.state.main_facts.contains<state::obj_flag>());
}

}  // namespace
}  // namespace velmor
