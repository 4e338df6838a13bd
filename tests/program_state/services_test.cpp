// The small services of the session's state and the remembered rectangles,
// over bare stores.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_shell/temp_folder.h"

#include "program_state/boxes.h"
#include "program_state/folders.h"
#include "program_state/import_input.h"
#include "program_state/record_names.h"
#include "program_state/report_counter.h"
#include "program_state/window_rects.h"

namespace velmor::state {
namespace {

// A counter has to be initialised before it can be added to: an update without one returns false
// and its amount is not kept, so the read after it still gives 0.
TEST(Services, CounterStartsAtZeroAndAdds) {
  MainFacts f;
  EXPECT_FALSE(upd_counter(f, 1.0));  // no counter yet
  EXPECT_EQ(get_counter(f), 0.0);
  init_counter(f);
  EXPECT_TRUE(upd_counter(f, 1.0));
  EXPECT_TRUE(upd_counter(f, 1.0));
  EXPECT_EQ(get_counter(f), 2.0);
  init_counter(f);
  EXPECT_EQ(get_counter(f), 0.0);
  // The second init_counter replaced the earlier fact instead of adding another beside it.
  EXPECT_EQ(f.count<counter>(), 1u);
}

// The folder and database names are looked up in the facts on each call, so the same call gives a
// bare name before exe_dir is added and a full path after it.
TEST(Services, NamesInTheProgramFolder) {
  MainFacts f;
  EXPECT_EQ(add_exe_path(f, "screen.cfg"), "screen.cfg");  // no folder yet
  EXPECT_EQ(get_db_name0(f), "pexa.dba");
  f.add(exe_dir{"/data/"});
  EXPECT_EQ(add_exe_path(f, "screen.cfg"), "/data/screen.cfg");
  EXPECT_EQ(add_tmp_path(f, "temp.dba"), "/data/temp.dba");
  EXPECT_EQ(get_db_name0(f), "/data/pexa.dba");  // the default keeps its extension
  EXPECT_EQ(get_pnthr_name(f), "/data/f_syn.thr");
  f.add(db_name{"/db/books.dba"});
  // A stored db_name takes the place of the default and loses its extension, so "/db/books.dba"
  // reads as "/db/books".
  EXPECT_EQ(get_db_name0(f), "/db/books");
  EXPECT_EQ(folder_text("/a/b"), "/a/b/");
  EXPECT_EQ(folder_text("/a/b/"), "/a/b/");
}

// The folder holds one link that leads out of it (away) and one that stays inside (near), so a
// name has to be judged by where it ends up, not by its spelling.
TEST(Services, OnlyNamesInsideTheFolderResolve) {
  namespace fs = std::filesystem;
  shell::testing::TempFolder tmp;
  const fs::path work = tmp.path() / "work";
  fs::create_directories(work / "sub");
  fs::create_directories(tmp.path() / "outside");
  fs::create_directory_symlink(tmp.path() / "outside", work / "away");
  fs::create_directory_symlink(work / "sub", work / "near");

  EXPECT_EQ(resolve_in_folder(work, "out.txt"), fs::weakly_canonical(work / "out.txt"));
  EXPECT_EQ(resolve_in_folder(work, "sub/../a.txt"), fs::weakly_canonical(work / "a.txt"));
  EXPECT_EQ(resolve_in_folder(work, "near/b.txt"), fs::weakly_canonical(work / "sub" / "b.txt"));
  // Besides names that leave the folder, the empty name and names that come to the folder itself
  // ("." and "sub/..") are refused.
  for (const char* refused : {"", "/etc/passwd", "../x.txt", "sub/../../x.txt", "away/x.txt", ".", "sub/.."})
    EXPECT_FALSE(resolve_in_folder(work, refused)) << refused;
  // The folder is given here as text with a trailing separator, which must not change the answer.
  EXPECT_FALSE(resolve_in_folder((tmp.path() / "work" / "").string(), "../outside/y.txt"));

  // Links are followed to their targets whether or not those exist, a
  // relative target from the link's own folder, a link in a link's target
  // too; links that go round are refused.
  fs::create_symlink(tmp.path() / "outside" / "new.txt", work / "dangling");
  // Read from work/sub, where the link stands, the target climbs two levels to the outside folder.
  fs::create_symlink("../../outside/new.txt", work / "sub" / "up");
  fs::create_symlink("sub/later.txt", work / "ahead");
  fs::create_symlink("near/../ahead", work / "twice");
  fs::create_symlink("loop", work / "loop");
  for (const char* refused : {"dangling", "sub/up", "near/up", "loop", "loop/x"})
    EXPECT_FALSE(resolve_in_folder(work, refused)) << refused;
  // The file later.txt is not created, so the expected path is put together from the canonical
  // folder and the remaining names.
  EXPECT_EQ(resolve_in_folder(work, "ahead"), fs::weakly_canonical(work) / "sub" / "later.txt");
  EXPECT_EQ(resolve_in_folder(work, "twice"), fs::weakly_canonical(work) / "sub" / "later.txt");
  EXPECT_TRUE(lies_in(work, work / "near"));
  // A folder lies in itself here, although resolve_in_folder refuses "." as a name.
  EXPECT_TRUE(lies_in(work, work));
  EXPECT_FALSE(lies_in(work, work / "away"));
  EXPECT_FALSE(lies_in(work / "sub", work));
}

// The configured separator counts only while the mode is "import" and the configuration holds one;
// otherwise ";" is given.
TEST(Services, ListSeparatorOnlyDuringImport) {
  MainFacts f;
  DbConfig cfg;
  cfg.add(listsep{"//"});
  EXPECT_EQ(get_listsep(f, cfg), ";");
  set_w_mode(f, "import");
  EXPECT_EQ(get_listsep(f, cfg), "//");
  cfg.clear();
  EXPECT_EQ(get_listsep(f, cfg), ";");
  set_w_mode(f, "edit");
  // The stored mode is "edit", and the text asked about need not equal it: "edit_search" passes,
  // "search" does not.
  EXPECT_TRUE(chk_mode(f, "edit_search"));
  EXPECT_FALSE(chk_mode(f, "search"));
  EXPECT_EQ(f.count<w_mode>(), 1u);
}

// The names are given out of alphabetical order so that sorting them would show. Returning false
// from the visitor lets the walk go on to the next fact.
TEST(Services, FilesKeepTheOrderChosen) {
  MainFacts f;
  set_files(f, {"B", "A"});
  std::vector<std::string> seen;
  f.for_each<f_names>([&](const f_names& n) { seen.push_back(n.file); return false; });
  EXPECT_EQ(seen, (std::vector<std::string>{"B", "A"}));
}

TEST(Services, BoxesAnswerAsTheUserChose) {
  gui::ScriptedQuestions q;
  // Answers are taken in the order they were queued; 0 reads as yes and 1 as no.
  q.answerAsk(0);
  q.answerAsk(1);
  EXPECT_TRUE(yes_no_bib(q, "Delete?"));
  EXPECT_FALSE(yes_no_bib(q, "Delete?"));
  EXPECT_EQ(q.last().title, "Delete?");
  q.expectDone();
}

// get_rect looks an entry up by name and kind and leaves it stored, while get_rect1 finds it by
// window handle and removes it, so repeated calls with one handle give different entries.
TEST(WindowRects, LookupByNameAndTakeByHandle) {
  ScreenSettings s;
  put_rect1(s, RectKind::Command, "command", 5, rct{0, 0, 1, 1});
  put_rect1(s, RectKind::Normal, "editor", 5, rct{1, 2, 3, 4});
  put_rect1(s, RectKind::Normal, "editor", 6, rct{5, 6, 7, 8});
  EXPECT_EQ(get_rect(s, "editor", RectKind::Normal)->win, 5u);  // the first entry
  EXPECT_FALSE(get_rect(s, "editor", RectKind::Command));

  // A handle in both kinds: the rect entry is taken first.
  auto taken = get_rect1(s, 5);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->name, "editor");
  EXPECT_EQ(taken->kind, RectKind::Normal);
  taken = get_rect1(s, 5);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->kind, RectKind::Command);
  EXPECT_FALSE(get_rect1(s, 5));

  // Only the editor entry of handle 6 is left by now; it gives way to the one of handle 9, which
  // keeps the count at one.
  replace_rect(s, RectKind::Normal, "editor", 9, rct{0, 0, 9, 9});
  EXPECT_EQ(s.count<rect>(), 1u);
  EXPECT_EQ(get_rect(s, "editor", RectKind::Normal)->win, 9u);
}

}  // namespace
}  // namespace velmor::state
