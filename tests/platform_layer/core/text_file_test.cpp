// Tests of text decoding, file reading and atomic file replacement.
#include "platform_layer/core/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velmor::core {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "velmor-core-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(path_), fs::directory_iterator()));
  }

 private:
  fs::path path_;
};

void write_bytes(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DecodeText, KeepsUtf8AndConvertsWindows1251) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"plain ascii", "plain ascii"},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "Привет"},  // UTF-8 stays
      {"\xEF\xBB\xBFkey", "key"},                                      // BOM dropped
      {"\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},                          // Windows-1251
      {"\xA8\xB8 \xB9 \x88 \x96", "Ёё № € –"},
      {"\xC0\xAF", "АЇ"},  // an overlong UTF-8 form is not UTF-8
      {"\xED\xA0\x80", "н\u00A0Ђ"},  // so is an encoded surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(decode_text(c.bytes), c.text) << c.bytes;
}

TEST(DecodeText, ReadsEveryLineEndAsLineFeed) {
  EXPECT_EQ(decode_text("a\r\nb\rc\nd"), "a\nb\nc\nd");
  EXPECT_EQ(decode_text("a\r\r\nb\r"), "a\n\nb\n");
  EXPECT_EQ(decode_text("\xCF\r\n\xF0"), "П\nр");  // also in the fallback
}

TEST(IsValidUtf8, RejectsMalformedSequences) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x98\x80"));
  for (const char* bad : {"\x80", "\xC3", "\xE2\x82", "\xC1\xBF", "\xE0\x80\x80",
                          "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80"})
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
}

// Long stretches of ASCII are passed over a word, and four words, at a
// time: a sequence that starts, or is cut, at any position around such a
// stretch is still judged byte by byte.
TEST(IsValidUtf8, JudgesSequencesAmongLongAsciiText) {
  const std::string ascii = "Tom likes Ann. Ann likes Tom. Tom is a man.\n";
  for (std::size_t before = 0; before <= ascii.size(); ++before) {
    const std::string head = ascii.substr(0, before);
    EXPECT_TRUE(is_valid_utf8(head + "\xF0\x9F\x98\x80" + ascii)) << before;
    EXPECT_TRUE(is_valid_utf8(head + "\xC3\xA9")) << before;
    for (const char* bad : {"\x80", "\xC3", "\xE2\x82", "\xC1\xBF", "\xF4\x90\x80\x80"}) {
      EXPECT_FALSE(is_valid_utf8(head + bad + ascii)) << before << " " << bad;
      EXPECT_FALSE(is_valid_utf8(ascii + head + bad)) << before << " " << bad;
    }
  }
}

TEST(ReadTextFile, MissingFolderAndContent) {
  TempDir dir;
  EXPECT_EQ(read_text_file(dir.path() / "absent.cfg"), std::nullopt);
  EXPECT_THROW(read_text_file(dir.path()), FileError);
  write_bytes(dir.path() / "f.txt", "\xD2\xE5\xEA\xF1\xF2\r\nline 2\r\n");
  EXPECT_EQ(read_text_file(dir.path() / "f.txt"), "Текст\nline 2\n");
}

TEST(WriteFileAtomic, CreatesAndReplacesLeavingNoTemporaryFile) {
  TempDir dir;
  fs::path p = dir.path() / "screen.cfg";
  write_file_atomic(p, "first\n");
  EXPECT_EQ(read_bytes(p), "first\n");
  ::chmod(p.c_str(), 0640);
  write_file_atomic(p, std::string("second\0\n", 8));
  EXPECT_EQ(read_bytes(p), std::string("second\0\n", 8));
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(dir.entries(), 1u);
}

TEST(WriteFileAtomic, FailureLeavesTheOldStateAlone) {
  TempDir dir;
  EXPECT_THROW(write_file_atomic(dir.path() / "no-such-folder" / "x.cfg", "x"), FileError);
  // A folder in the target's place cannot be replaced by a file.
  fs::create_directory(dir.path() / "taken");
  write_bytes(dir.path() / "taken" / "inside", "kept");
  EXPECT_THROW(write_file_atomic(dir.path() / "taken", "x"), FileError);
  EXPECT_EQ(read_bytes(dir.path() / "taken" / "inside"), "kept");
  EXPECT_EQ(dir.entries(), 1u);
}

}  // namespace
}  // namespace velmor::core
