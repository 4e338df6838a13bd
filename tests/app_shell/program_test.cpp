// Start-up, shutdown and the settings files of the program instance.
#include "app_shell/program.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app_shell/command_ids.h"
#include "app_shell/program_fixture.h"
#include "platform_layer/gui/gui.h"
#include "program_state/folders.h"
#include "program_state/program_state.h"
#include "program_state/record_names.h"
#include "program_state/window_rects.h"

namespace velmor::shell {
namespace {

using testing::ProgramTest;
using namespace state;

// Menu items that carry a tick. On a new folder, and when screen.cfg cannot be read, each of them
// must start unticked.
const int kSwitchItems[] = {kSimplifiedStart, kIndexing, kRememberWindows, kEnableFileIo, kInterrupts,
                            kSendUnpacked,    kSendPacked, kSendNullTerminated};

TEST_F(ProgramTest, FirstStartPlacesTheWindowAndSetsNoSwitch) {
  Program& p = start();
  EXPECT_EQ(win().title(), "Velmor demo");
  for (int id : kSwitchItems) EXPECT_FALSE(win().menuChecked(id)) << id;
  ASSERT_NE(win().messageWindow(), nullptr);
  EXPECT_EQ(win().messageWindow()->byteLimit(), kMessageBytes);

  // The main window covers 2%..98% of the width, 5%..75% of the height of
  // the maximised client area.
  auto screen = get_rect(p.state.screen_settings, "screen", RectKind::Normal);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->win, win().id());
  // The right and bottom of c serve as width and height. For a client area of 1000 by 800 the
  // frame should be 20, 40, 980, 600, each within 2 pixels to allow for rounding.
  const gui::Rect c = win().clientFromOuter(from_rct(screen->r));
  const gui::Rect outer = win().outerRect();
  EXPECT_NEAR(outer.left, std::lround(0.02 * c.right), 2);
  EXPECT_NEAR(outer.top, std::lround(0.05 * c.bottom), 2);
  EXPECT_NEAR(outer.right, std::lround(0.98 * c.right), 2);
  EXPECT_NEAR(outer.bottom, std::lround(0.75 * c.bottom), 2);
  // An empty c would make all four expected values 0, and a frame of no size would pass the checks
  // above.
  EXPECT_GT(outer.width(), 0);
  auto task = get_rect(p.state.screen_settings, "task", RectKind::Normal);
  ASSERT_TRUE(task);
  EXPECT_EQ(from_rct(task->r), win().clientRect());

  // One toolbar and one help-line entry, with this session's bars.
  EXPECT_EQ(p.state.screen_settings.count<rect>(), 4u);
  EXPECT_EQ(get_rect(p.state.screen_settings, "toolbar", RectKind::Normal)->win, win().toolbarId());
  EXPECT_EQ(get_rect(p.state.screen_settings, "help", RectKind::Normal)->win, win().helpLineId());

  // This local hides the fixture's member of the same name, which is why the folder object is
  // reached through this-> here and below.
  const std::string folder = folder_text(this->folder.path());
  EXPECT_EQ(p.state.exe_folder(), folder);
  EXPECT_EQ(p.state.work_folder(), folder);
  // The name is appended without a separator, so the folder text must already end in one.
  EXPECT_EQ(add_exe_path(p.state.main_facts, "screen.cfg"), folder + "screen.cfg");
  EXPECT_TRUE(this->folder.exists("import.cfg"));  // the starter file was copied
  EXPECT_GT(p.state.html_symb.count<html_symb>(), 0u);
}

// One round trip through screen.cfg: quit() writes the settings, and the second start() reads them
// in the same folder.
TEST_F(ProgramTest, SwitchesAndRememberedWindowsSurviveARestart) {
  Program& p = start();
  menu(kIndexing);
  menu(kRememberWindows);
  menu(kInterrupts);
  menu(kInterrupts);  // twice: back to off
  // Of these two send modes the later choice wins: packed comes after null-terminated, so only
  // packed is ticked after the restart.
  menu(kSendNullTerminated);
  menu(kSendPacked);
  // Two window entries of different kinds. The command window's is saved as a commrect fact, so it
  // is not among the rects counted at the end.
  put_rect1(p.state.screen_settings, RectKind::Normal, "editor", 77, rct{10, 20, 300, 400});
  put_rect1(p.state.screen_settings, RectKind::Command, "command", 78, rct{1, 2, 3, 4});
  quit();

  // The four session entries name windows of the run that has ended, and each start() makes its
  // own. They must not reach the file, while the editor's entry must.
  const std::string cfg = folder.read("screen.cfg");
  for (const char* session : {"\"screen\"", "\"task\"", "\"toolbar\"", "\"help\""})
    EXPECT_EQ(cfg.find(session), std::string::npos) << session << " in\n" << cfg;
  EXPECT_NE(cfg.find("editor"), std::string::npos) << cfg;

  Program& q = start();
  EXPECT_TRUE(win().menuChecked(kIndexing));
  EXPECT_TRUE(win().menuChecked(kRememberWindows));
  EXPECT_FALSE(win().menuChecked(kInterrupts));
  EXPECT_TRUE(win().menuChecked(kSendPacked));
  EXPECT_FALSE(win().menuChecked(kSendNullTerminated));
  EXPECT_FALSE(q.state.screen_settings.contains<send_nullterminated_flag>());
  auto editor = get_rect(q.state.screen_settings, "editor", RectKind::Normal);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->r.right, 300);
  EXPECT_TRUE(get_rect(q.state.screen_settings, "command", RectKind::Command));
  EXPECT_EQ(q.state.screen_settings.count<rect>(), 5u);  // editor and this session's four
}

TEST_F(ProgramTest, DamagedScreenCfgIsReportedAndTheRestIsRead) {
  folder.write("screen.cfg", "indexing_flag\nrect(\"editor\",1,rct(1,2\nsrv1_flag\nno_such_fact\n");
  Program& p = start();
  EXPECT_TRUE(win().menuChecked(kIndexing));
  EXPECT_TRUE(win().menuChecked(kEnableFileIo));
  EXPECT_FALSE(get_rect(p.state.screen_settings, "editor", RectKind::Normal));
  const std::string m = messages();
  EXPECT_NE(m.find("screen.cfg, line 2"), std::string::npos) << m;
  EXPECT_NE(m.find("screen.cfg, line 4"), std::string::npos) << m;
}

TEST_F(ProgramTest, ScreenCfgWithUnreadableLinesIsKeptBeforeItIsRewritten) {
  const std::string damaged = "indexing_flag\n\x01\x02 garbage (((\nno_such_fact\n";
  folder.write("screen.cfg", damaged);
  start();
  // Checked before quit(): the copy has to exist by the end of the start, because the exit
  // rewrites screen.cfg and the damaged text would be gone.
  EXPECT_EQ(folder.read("screen.cfg.bad"), damaged);
  EXPECT_NE(messages().find("screen.cfg has unreadable lines: the file as it was is kept as " +
                            (folder / "screen.cfg.bad").string() + "."),
            std::string::npos)
      << messages();
  quit();
  // The rewrite keeps what was read; the copy keeps everything.
  EXPECT_EQ(folder.read("screen.cfg"), "indexing_flag\n");
  EXPECT_EQ(folder.read("screen.cfg.bad"), damaged);

  // A whole file makes no copy and leaves an older one alone.
  folder.write("screen.cfg.bad", "older");
  // screen.cfg now holds just the line written by the quit() above, so this start finds nothing
  // unreadable and the planted text must stay.
  start();
  quit();
  EXPECT_EQ(folder.read("screen.cfg.bad"), "older");
}

TEST_F(ProgramTest, UnreadableScreenCfgNeverStopsTheStart) {
  std::filesystem::create_directories(folder / "screen.cfg");  // a folder where the file should be
  // start() must return in spite of the failed read, with a message naming the file and with the
  // switches off.
  start();
  EXPECT_NE(messages().find("screen.cfg"), std::string::npos);
  for (int id : kSwitchItems) EXPECT_FALSE(win().menuChecked(id));
  quit();  // saving over a folder fails with a message, and the program still ends
  // dialogs belongs to the fixture and not to the program, so the questions asked during the exit
  // can still be looked at here.
  EXPECT_EQ(dialogs.last().kind, gui::QuestionKind::Error);
}

TEST_F(ProgramTest, ShutdownWithoutDatabaseWritesTheDefaultTemplates) {
  start();
  quit();
  EXPECT_TRUE(folder.exists("pexa.dba.tml"));
  EXPECT_NE(folder.read("pexa.dba.tml").find("template(tmpl("), std::string::npos) << folder.read("pexa.dba.tml");
  EXPECT_TRUE(folder.exists("screen.cfg"));
}

TEST(SettingsFiles, ScreenCfgKeepsItsOrderWhateverTheOrderOfChanges) {
  // Read in reverse order, written back in the file's own order.
  ScreenSettings s;
  // The ten facts stand in exactly the reverse of the expected order. All three send flags are
  // given together: reading the text keeps each of them, unlike choosing null-terminated and then
  // packed in the menu.
  const auto r = s.consult_text(
      "interr_flag\nsend_nullterminated_flag\nsend_packed_flag\nsend_unpacked_flag\nindexing_flag\n"
      "simpl_start(\"/s/run.scp\")\nsrv1_flag\nremember_win_flag\nrect(\"editor\",7,rct(1,2,3,4))\n"
      "commrect(\"command\",8,rct(5,6,7,8))\n",
      "screen.cfg");
  ASSERT_TRUE(r.errors.empty()) << r.errors.front().message();
  EXPECT_EQ(s.save_text(),
            "commrect(\"command\",8,rct(5,6,7,8))\nrect(\"editor\",7,rct(1,2,3,4))\nremember_win_flag\n"
            "srv1_flag\nsimpl_start(\"/s/run.scp\")\nindexing_flag\nsend_unpacked_flag\nsend_packed_flag\n"
            "send_nullterminated_flag\ninterr_flag\n");
}

TEST(SettingsFiles, DatabaseCfgHoldsItsFortySevenKindsInTheirOrder) {
  // One fact of each kind with the arguments the file has, in file order.
  const std::vector<std::string> facts = {
      "repfield(\"date\")", "repfld1(\"nofldname\",\"title\")", "repfld2(\"fldsep\",\", \",\"author\")",
      "impfield(\"AU\")", "skipfield(\"XX\")", "cutfield(\"ER\")", "multifield(1,\"AU\")",
      "mf(1,\"a\",\"b\")", "prop_type(\"author\",\"list\")", "comparison(\"interval\",\"\",\"year\")",
      "conversion(\"a\",\"b\")", "conv_date_par(1,2,3,4,5,6,7,\"d\")", "has_dic(\"author\")",
      "dic_case(\"author\",\"low\")", "ident(\"title\")", "inftype_objtype(\"book\",\"text\")",
      "imp_chk_double_flag", "imp_out_log_flag", "imp_nonstop_flag", "imp_sepflds_flag", "imp_vsl_flag",
      "imp_emplin_flag", "imp_sepfilrec_flag", "imp_addtxtsep_flag", "imp_addtotxt(\"t\")",
      "imp_fldnst_val(\"%\")", "imp_fldnstn_val(\"%%\")", "rep_fldnamsep_val(\": \")",
      "rep_rechead_val(\"[\",\"]\")", "rep_recsep_val(\"--\")", "rep_showined_flag", "db_format(2)",
      "skiplines(3)", "header(\"H\")", "header_type(\"a\",\"b\")", "header_action(\"a\",\"b\")",
      "header_cut(\"c\",4)", "footer(\"F\")", "listsep(\"//\")", "addfield(\"source\",\"web\")",
      "inp_format(\"html\")", "reject_color(\"red\")", "html_skip_empty_lines", "html_skip_spaces",
      "exp_conv(\"x\")", "mf_action(1,\"a\",\"b\",\"c\")", "link(\"author\",\"p.dba\",\"names\",\"up\")"};
  // Checks the list above, so that an entry dropped from it cannot go unnoticed: both texts below
  // are built from it and would still agree.
  ASSERT_EQ(facts.size(), 47u);
  std::string file, reversed;
  for (const auto& f : facts) file += f + "\n";
  for (auto it = facts.rbegin(); it != facts.rend(); ++it) reversed += *it + "\n";
  DbConfig cfg;
  const auto r = cfg.consult_text(reversed, "lib.cfg");
  ASSERT_TRUE(r.errors.empty()) << r.errors.front().message();
  // With one fact of each kind, the saved order can come only from the kinds and not from the
  // order of reading. Equality also shows that arguments are written back as read, such as the ",
  // " in repfld2.
  EXPECT_EQ(cfg.save_text(), file);
}

TEST_F(ProgramTest, EditorFontIsKeptInPexabinCfg) {
  Program& p = start();
  EXPECT_EQ(p.recall_edit_font(), Program::default_edit_font());
  EXPECT_TRUE(folder.exists("pexabin.cfg"));
  const auto font = facts::Term::compound("font", {facts::Term::integer(1), facts::Term::list({}), facts::Term::integer(14)});
  p.remember_edit_font(font);
  EXPECT_EQ(p.recall_edit_font(), font);
}

TEST_F(ProgramTest, SimplifiedStartMakesTheScriptFolderTheWorkFolder) {
  std::filesystem::create_directories(folder / "s");
  folder.write("s/run.scp", "Hello.");
  Program& p = start();
  // The scripted answer is queued before the command that asks for it, since the dialog is already
  // over when menu() returns.
  dialogs.answerOpenFile((folder / "s/run.scp").string());
  menu(kSimplifiedStart);
  EXPECT_TRUE(win().menuChecked(kSimplifiedStart));
  EXPECT_EQ(dialogs.last().file.title, "Script file");
  EXPECT_EQ(p.state.work_folder(), folder_text(folder.path()));  // takes effect at the next start
  quit();

  Program& q = start();
  EXPECT_TRUE(win().menuChecked(kSimplifiedStart));
  // Only the work folder follows the script. The program folder stays where it was, and screen.cfg
  // is still read and saved there.
  EXPECT_EQ(q.state.work_folder(), folder_text(folder / "s"));
  EXPECT_EQ(q.state.exe_folder(), folder_text(folder.path()));
  EXPECT_NE(messages().find(" Use File\\Dialogue to start."), std::string::npos);
  menu(kShowDirectories);  // the knowledge base in use is the one beside the script
  EXPECT_NE(messages().find(" Knowledge base: " + folder_text(folder / "s") + "inf.kbo"), std::string::npos)
      << messages();
  const std::size_t asked = dialogs.asked().size();
  menu(kSimplifiedStart);  // switches it off without a dialog
  EXPECT_FALSE(win().menuChecked(kSimplifiedStart));
  EXPECT_EQ(dialogs.asked().size(), asked);
  quit();
  EXPECT_TRUE(folder.exists("screen.cfg"));  // settings stay in the program folder
}

TEST_F(ProgramTest, ScriptWithoutFullPathLiesInTheProgramFolder) {
  // A hand-written "screen.cfg" may name the script relative to the folder
  // the program starts in; the process's own folder is somewhere else.
  std::filesystem::create_directories(folder / "s");
  folder.write("screen.cfg", "simpl_start(\"./s/run.scp\")\n");
  // If the test ran with the temporary folder as its current one, both ways of resolving
  // "./s/run.scp" would give the same folder and prove nothing.
  ASSERT_NE(std::filesystem::current_path(), folder.path());
  Program& p = start();
  EXPECT_EQ(p.state.work_folder(), folder_text(folder / "s"));
  EXPECT_NE(messages().find(" Use File\\Dialogue to start."), std::string::npos) << messages();
}

TEST_F(ProgramTest, SemanticsAreReadAtStartAndChangesAreOfferedAtExit) {
  folder.write("sem.kbo",
               "means(\"in\",\"place\")\nis0(\"day\",\"time\")\nis0(1,2)\n"
               "eq(v(\"x\"),c(\"np\",[]))\neq0(\"big\",\"large\")\n");
  Program& p = start();
  ASSERT_EQ(p.semantics.count<grammar::means>(), 1u);
  EXPECT_EQ(p.semantics.first<grammar::means>()->kind, "place");
  EXPECT_EQ(p.semantics.count<grammar::is0>(), 1u);  // the line of numbers is skipped
  EXPECT_EQ(p.semantics.count<grammar::eq>(), 1u);
  EXPECT_EQ(p.semantics.count<grammar::eq0>(), 1u);
  EXPECT_NE(messages().find("sem.kbo, line 3"), std::string::npos) << messages();
  // A change in memory makes the exit ask about sem.kbo. The answer queued next refuses, so
  // "night" must be missing from the file.
  p.semantics.add(grammar::is0{"night", "time"});
  dialogs.answerAsk(1);  // not saved
  quit();
  EXPECT_NE(dialogs.last().text.find("sem.kbo"), std::string::npos) << dialogs.last().text;
  EXPECT_EQ(folder.read("sem.kbo").find("night"), std::string::npos);
}

// The export conversion's pairs are letters of any alphabet: Cyrillic pairs
// load beside one-byte ones, and a pair of whole words is refused.
TEST_F(ProgramTest, ConversionPairsOfAnyAlphabetAreRead) {
  // The letters ё and я take two bytes each in UTF-8, so a pair must be judged by letters and not
  // by bytes. Single and double quotes are both accepted; "ab" is two letters and is refused.
  folder.write("conv.dic", "wd('a','b')\nwd('ё','Ё')\nwd(\"я\",'Я')\nwd(\"ab\",'c')\n");
  Program& p = start();
  std::vector<std::pair<std::string, std::string>> pairs;
  // Returning false lets the walk go on; all three pairs are collected that way.
  p.state.wd.for_each<state::wd>([&](const state::wd& f) {
    pairs.emplace_back(f.from.text, f.to.text);
    return false;
  });
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"a", "b"}, {"ё", "Ё"}, {"я", "Я"}}));
  EXPECT_NE(messages().find("conv.dic, line 4"), std::string::npos) << messages();
}

}  // namespace
}  // namespace velmor::shell
