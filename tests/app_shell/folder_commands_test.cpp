// The folder commands of the main menu, answered by scripted questions.
#include "app_shell/folder_commands.h"

#include <gtest/gtest.h>

#include "platform_layer/gui/questions.h"

namespace velmor::shell {
namespace {

using extdb::Place;

TEST(FolderCommands, PlacesAreShownByFolderOrByName) {
  EXPECT_EQ(place_dir("/w/x", Place::in_file), "/w/x");
  EXPECT_EQ(place_dir("x", Place::in_memory), "Memory");
  EXPECT_EQ(place_dir("x", Place::in_ems), "E M S");
}

TEST(FolderCommands, ChangeWorkDirectory) {
  gui::ScriptedQuestions q;
  std::string work = "/old/";
  q.answerOpenFile("/home/u/texts/a.txt");
  EXPECT_TRUE(change_work_directory(q, work));
  EXPECT_EQ(work, "/home/u/texts/");
  // The dialog's title names the command, not another action.
  EXPECT_EQ(q.asked()[0].title, "Change work directory: choose a file in the new folder");
  EXPECT_EQ(q.asked()[0].file.folder, "/old/");
  EXPECT_EQ(q.asked()[0].file.initial_name, "*.*");
  ASSERT_EQ(q.asked()[0].file.filters.size(), 1u);
  EXPECT_EQ(q.asked()[0].file.filters[0].name, "*.*");
  EXPECT_EQ(q.asked()[0].file.filters[0].pattern, "*.*");
  q.answerOpenFile("");
  EXPECT_FALSE(change_work_directory(q, work));
  EXPECT_EQ(work, "/home/u/texts/");
}

}  // namespace
}  // namespace velmor::shell
