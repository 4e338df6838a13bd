// The test dictionary: tests/lexicon/fixture/fixture.src built into a
// temporary folder with data/alphab.dic, then started as the program does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "lexicon/dic_builder.h"
#include "lexicon/dictionary.h"
#include "platform_layer/core/text_file.h"

namespace velmor::lexicon::testing {

inline std::filesystem::path source_dir() { return VELMOR_SOURCE_DIR; }
inline std::filesystem::path fixture_source() {
  return source_dir() / "tests/lexicon/fixture/fixture.src";
}

inline LetterClasses shipped_letters() {
  LetterClasses l;
  l.read_facts(*core::read_text_file(source_dir() / "data/alphab.dic"), "alphab.dic");
  return l;
}

// A fresh temporary folder, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("lexicon-test-" + std::to_string(::getpid()) + "-" +
             std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Builds the fixture into `folder` (fdic.prt, fdic.dic, alphab.dic).
inline void build_fixture(const std::filesystem::path& folder,
                          const std::filesystem::path& source = fixture_source()) {
  BuildResult r = build_dictionary_files({source}, shipped_letters(), folder);
  ASSERT_TRUE(r.problems.empty()) << r.problems.front();
  std::filesystem::copy_file(source_dir() / "data/alphab.dic", folder / "alphab.dic",
                             std::filesystem::copy_options::overwrite_existing);
}

// A started fixture dictionary in its own registry and folder.
class FixtureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    build_fixture(dir.path());
    dic.begin_dic(dir.path());
  }
  TempDir dir;
  extdb::Registry registry;
  Dictionary dic{registry};
};

}  // namespace velmor::lexicon::testing
