// Tests of the shipped-data lookup and the copying of starter files.
#include "program_state/starter_files.h"

#include <gtest/gtest.h>

#include "app_shell/temp_folder.h"

namespace velmor::shell {
namespace {

using testing::TempFolder;
using state::find_data_dir;
using state::provide_starter_file;

TEST(StarterFiles, CopiesOnlyWhatIsMissing) {
  TempFolder data, prog;
  data.write("sem.kbo", "shipped");
  data.write("help/index.html", "<html>");
  prog.write("sem.kbo", "mine");

  EXPECT_TRUE(provide_starter_file(prog.path(), data.path(), "sem.kbo"));
  EXPECT_EQ(prog.read("sem.kbo"), "mine");  // the user's own file is never replaced
  EXPECT_TRUE(provide_starter_file(prog.path(), data.path(), "help/index.html"));
  EXPECT_EQ(prog.read("help/index.html"), "<html>");
  EXPECT_FALSE(provide_starter_file(prog.path(), data.path(), "alphab.dic"));  // shipped nowhere
  EXPECT_FALSE(provide_starter_file(prog.path(), std::nullopt, "fdic.dic"));
  EXPECT_FALSE(prog.exists("alphab.dic"));
}

TEST(StarterFiles, DataFolderBesideTheProgramWinsOverTheBuiltInOne) {
  TempFolder root, built_in;
  std::filesystem::create_directories(root / "bin");
  EXPECT_EQ(find_data_dir(root / "bin", built_in.path()), std::filesystem::weakly_canonical(built_in.path()));
  std::filesystem::create_directories(root / "share/velmor");  // an installed layout
  EXPECT_EQ(find_data_dir(root / "bin", built_in.path()), std::filesystem::weakly_canonical(root / "share/velmor"));
  std::filesystem::create_directories(root / "bin/data");
  EXPECT_EQ(find_data_dir(root / "bin", built_in.path()), std::filesystem::weakly_canonical(root / "bin/data"));
  EXPECT_EQ(find_data_dir(root / "nowhere", root / "missing"), std::nullopt);
}

// The program of a build folder has its data beside it; only one with
// nothing but ../share/velmor is installed, and that one works in its own
// folder of the user's.
TEST(StarterFiles, AnInstalledProgramWorksInItsWorkFolder) {
  TempFolder root;
  std::filesystem::create_directories(root / "bin");
  EXPECT_FALSE(state::is_installed(root / "bin"));
  std::filesystem::create_directories(root / "share/velmor");
  EXPECT_TRUE(state::is_installed(root / "bin"));
  std::filesystem::create_directories(root / "bin/data");
  EXPECT_FALSE(state::is_installed(root / "bin"));

  const struct {
    const char* velmor_work;
    const char* home;
    std::optional<std::filesystem::path> folder;
  } cases[] = {
      {nullptr, "/home/ann", "/home/ann/velmor-work"},
      {"", "/home/ann", "/home/ann/velmor-work"},
      {"/data/mine", "/home/ann", "/data/mine"},
      {"/data/mine", nullptr, "/data/mine"},
      {nullptr, "", std::nullopt},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(state::installed_work_folder(c.velmor_work, c.home), c.folder)
        << (c.velmor_work ? c.velmor_work : "(unset)") << ", " << (c.home ? c.home : "(unset)");
}

}  // namespace
}  // namespace velmor::shell
