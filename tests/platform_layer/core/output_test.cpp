// Tests of the output router, its scoped switch and its sinks.
#include "platform_layer/core/output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform_layer/core/text_file.h"

// The program's calls of pwritev2 come here (the test program is linked
// with --wrap=pwritev2): a test makes the kernel refuse the call, as a
// kernel before Linux 6.9 refuses RWF_NOAPPEND, and counts the calls.
namespace {
int pwritev2_refused_with = 0;  // 0: the call is made
int pwritev2_calls = 0;
}  // namespace

extern "C" ssize_t __real_pwritev2(int fd, const iovec* pieces, int count, off_t at, int flags);
extern "C" ssize_t __wrap_pwritev2(int fd, const iovec* pieces, int count, off_t at, int flags) {
  ++pwritev2_calls;
  if (pwritev2_refused_with != 0) {
    errno = pwritev2_refused_with;
    return -1;
  }
  return __real_pwritev2(fd, pieces, count, at, flags);
}

namespace velmor::core {
namespace {

TEST(OutputRouter, DropsOutputUntilASinkIsSet) {
  OutputRouter router;
  router.write("lost");
  StringSink messages;
  router.set_current(messages);
  router.write("kept");
  EXPECT_EQ(messages.text(), "kept");
}

TEST(OutputScope, RestoresThePreviousSinkOnEveryExit) {
  StringSink messages, answers, file;
  OutputRouter router(messages);
  {
    OutputScope to_answers(router, answers);
    router.write("a1 ");
    {
      OutputScope to_file(router, file);
      router.write("f1 ");
    }
    router.write("a2 ");
  }
  router.write("m1 ");
  try {
    OutputScope to_answers(router, answers);
    router.write("a3 ");
    throw std::runtime_error("error in the sentence");
  } catch (const std::runtime_error&) {
  }
  router.write("m2");
  EXPECT_EQ(messages.text(), "m1 m2");
  EXPECT_EQ(answers.text(), "a1 a2 a3 ");
  EXPECT_EQ(file.text(), "f1 ");
  EXPECT_EQ(&router.current(), &messages);
}

TEST(CallbackSink, HandsEveryTextOn) {
  std::string got;
  CallbackSink sink([&](std::string_view t) { got += '<' + std::string(t) + '>'; });
  OutputRouter router(sink);
  router.write("a");
  router.write("b");
  EXPECT_EQ(got, "<a><b>");
}

TEST(FileSink, AppendsOrTruncatesAndReportsFailure) {
  auto path = std::filesystem::temp_directory_path() /
              ("velmor-sink-" + std::to_string(::getpid()) + ".txt");
  {
    FileSink sink(path, FileSink::Mode::kTruncate);
    sink.write("one\n");
    EXPECT_EQ(read_text_file(path), "one\n");  // flushed at once
  }
  {
    FileSink sink(path);
    sink.write("two\n");
  }
  EXPECT_EQ(read_text_file(path), "one\ntwo\n");
  { FileSink sink(path, FileSink::Mode::kTruncate); }
  EXPECT_EQ(read_text_file(path), "");
  std::filesystem::remove(path);
  EXPECT_THROW(FileSink(path.parent_path() / "no-such-folder" / "a.txt"), FileError);
  if (std::filesystem::exists("/dev/full")) {
    FileSink full("/dev/full");
    EXPECT_THROW(full.write("x"), FileError);
  }
}

// A sink that flushes when asked holds its text until then, and a failure
// shows at the flush that sends the text.
TEST(FileSink, FlushedWhenAskedHoldsTheTextUntilThen) {
  auto path = std::filesystem::temp_directory_path() /
              ("velmor-sink3-" + std::to_string(::getpid()) + ".txt");
  {
    FileSink sink(path, FileSink::Mode::kTruncate, FileSink::Links::follow, FileSink::Flush::when_asked);
    sink.write("one\n");
    sink.write("two\n");
    EXPECT_EQ(read_text_file(path), "");
    sink.flush();
    EXPECT_EQ(read_text_file(path), "one\ntwo\n");
    sink.write("three\n");
  }
  EXPECT_EQ(read_text_file(path), "one\ntwo\nthree\n");  // what is left goes at the close
  std::filesystem::remove(path);
  if (std::filesystem::exists("/dev/full")) {
    FileSink full("/dev/full", FileSink::Mode::kAppend, FileSink::Links::follow, FileSink::Flush::when_asked);
    full.write("x");
    EXPECT_THROW(full.flush(), FileError);
  }
}

// Held text goes out as a C stream of the same buffer sends it: at each
// point between writes the file holds what the stream's file holds (the
// full buffer and the whole blocks after it, never a part of a block), and
// everything once flushed.
TEST(FileSink, HeldTextReachesTheFileWhereAStreamWouldSendIt) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("velmor-blocks-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path ours = dir / "sink.txt", theirs = dir / "stream.txt";
  // The stream's buffer: the file's block, at most BUFSIZ.
  std::fclose(std::fopen(theirs.c_str(), "wb"));
  struct stat st {};
  ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
  const std::size_t block = st.st_blksize > 0 && st.st_blksize < BUFSIZ ? st.st_blksize : BUFSIZ;
  // Each a length in blocks and bytes: a first write past a block, one
  // that fills the buffer exactly, one that finds it full, one of whole
  // blocks and more, and small ones between.
  const std::pair<std::size_t, std::size_t> lengths[] = {{1, 5}, {0, 7},     {0, block - 12}, {0, 1},
                                                         {0, 3}, {2, 0},     {3, 17},         {0, block - 17},
                                                         {0, 0}, {0, block}, {0, 40}};
  {
    FileSink sink(ours, FileSink::Mode::kTruncate, FileSink::Links::follow, FileSink::Flush::when_asked);
    std::FILE* stream = std::fopen(theirs.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    char letter = 'a';
    for (const auto& [blocks, bytes] : lengths) {
      const std::string text(blocks * block + bytes, letter++);
      sink.write(text);
      ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), stream), text.size());
      SCOPED_TRACE(text.size());
      EXPECT_EQ(fs::file_size(ours), fs::file_size(theirs));
      EXPECT_EQ(read_text_file(ours), read_text_file(theirs));
    }
    sink.flush();
    std::fflush(stream);
    EXPECT_EQ(read_text_file(ours), read_text_file(theirs));
    std::fclose(stream);
  }
  fs::remove_all(dir);
}

// A second sink appending to a file that a truncating sink holds open: each
// write lands at the end, so neither overwrites the other's text.
TEST(FileSink, TwoSinksOverOneFileKeepEachOthersText) {
  auto path = std::filesystem::temp_directory_path() /
              ("velmor-sink2-" + std::to_string(::getpid()) + ".txt");
  {
    FileSink first(path, FileSink::Mode::kTruncate);
    first.write("a");
    FileSink(path).write("b");
    first.write("c");
  }
  EXPECT_EQ(read_text_file(path), "abc");
  std::filesystem::remove(path);
}

// A sink kept open between uses: it tells whether its name still leads to
// its own file, empties it and reads it back, the text of other handles
// included.
TEST(FileSink, KeptOpenItKnowsItsFileEmptiesAndReadsItBack) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("velmor-kept-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / "answer.txt";
  {
    FileSink sink(path, FileSink::Mode::kTruncate, FileSink::Links::refuse, FileSink::Flush::when_asked,
                  FileSink::Reading::where_allowed);
    ASSERT_TRUE(sink.readable());
    sink.write("one\ntwo\n");
    EXPECT_EQ(sink.size(), 8u);  // what was held is written first
    EXPECT_EQ(sink.read_from(4), "two\n");
    FileSink(path).write("x");
    EXPECT_EQ(sink.read_from(0), "one\ntwo\nx");
    EXPECT_EQ(sink.read_from(20), "");
    sink.write("held");
    sink.truncate();
    EXPECT_EQ(sink.size(), 0u);  // emptied before it is read back
    EXPECT_EQ(read_text_file(path), "");
    sink.write("new");
    EXPECT_EQ(sink.read_from(0), "new");

    EXPECT_TRUE(sink.still_at(path));
    EXPECT_FALSE(sink.still_at(dir / "other.txt"));
    const fs::perms perms = fs::status(path).permissions();
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_FALSE(sink.still_at(path));  // opened anew it would be refused
    fs::permissions(path, perms, fs::perm_options::replace);
    EXPECT_TRUE(sink.still_at(path));
    // The same file under a link, another file renamed over it, no file.
    fs::create_hard_link(path, dir / "kept.txt");
    fs::remove(path);
    EXPECT_FALSE(sink.still_at(path));
    fs::create_symlink(dir / "kept.txt", path);
    EXPECT_FALSE(sink.still_at(path));
    fs::remove(path);
    std::ofstream(dir / "replacement.txt") << "r";
    fs::rename(dir / "replacement.txt", path);
    EXPECT_FALSE(sink.still_at(path));
    sink.write("!");
  }
  EXPECT_EQ(read_text_file(dir / "kept.txt"), "new!");
  EXPECT_EQ(read_text_file(path), "r");
  EXPECT_FALSE(FileSink(path).readable());
  if (::geteuid() != 0) {
    // A file the user may write but not read is still written.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::replace);
    FileSink sink(path, FileSink::Mode::kAppend, FileSink::Links::refuse, FileSink::Flush::each_write,
                  FileSink::Reading::where_allowed);
    EXPECT_FALSE(sink.readable());
    sink.write("s");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    EXPECT_EQ(read_text_file(path), "rs");
  }
  fs::remove_all(dir);
}

// truncate() empties the file when the sink next sends or is read: the
// file then holds what a file emptied at once would, whatever the old text
// and whatever other handles did to it meanwhile. The same where the
// kernel refuses the write that waives O_APPEND: the sink then lifts the
// flag around its writes at the start of the file, and asks no more.
class EmptiedLater : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    pwritev2_refused_with = GetParam();
    pwritev2_calls = 0;
  }
  void TearDown() override { pwritev2_refused_with = 0; }
};

TEST_P(EmptiedLater, HoldsWhatAnEmptiedFileWould) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("velmor-emptied-" + std::to_string(::getpid()) + ".txt");
  struct Case {
    const char* what;
    std::string old_text;
    void (*meanwhile)(const std::filesystem::path&);
    std::string sent;
    std::string expected;
  };
  const auto nothing = [](const std::filesystem::path&) {};
  const auto appended = [](const std::filesystem::path& p) { FileSink(p).write("b"); };
  const auto rewritten = [](const std::filesystem::path& p) { FileSink(p, FileSink::Mode::kTruncate).write("Y"); };
  const Case cases[] = {
      {"shorter text over a longer one", "an old line\n", nothing, "new\n", "new\n"},
      {"longer text over a shorter one", "old\n", nothing, "a longer new line\n", "a longer new line\n"},
      {"text of the same length", "abc\n", nothing, "xyz\n", "xyz\n"},
      {"nothing sent", "old\n", nothing, "", ""},
      {"into an empty file", "", nothing, "new", "new"},
      {"after another handle's append", "old text\n", appended, "c", "bc"},
      {"after another handle's append, nothing sent", "old text\n", appended, "", "b"},
      {"after another handle emptied it", "old text\n", rewritten, "c", "Yc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << c.old_text;
    }
    pwritev2_calls = 0;
    {
      FileSink sink(path, FileSink::Mode::kAppend, FileSink::Links::refuse, FileSink::Flush::when_asked,
                    FileSink::Reading::where_allowed);
      for (int emptying = 0; emptying < 2; ++emptying) {
        sink.truncate();
        c.meanwhile(path);
        sink.write(c.sent);
        sink.flush();
        EXPECT_EQ(read_text_file(path), c.expected);
      }
      sink.write("!");  // later text goes to the end, as before
    }
    EXPECT_EQ(read_text_file(path), c.expected + "!");
    // A refusing kernel is asked once a sink: the second emptying lifts
    // the flag at once.
    if (GetParam() != 0) {
      EXPECT_LE(pwritev2_calls, 1);
    }
  }
  // A sink that ends with the emptying still to do empties the file.
  {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "old";
  }
  {
    FileSink sink(path, FileSink::Mode::kAppend, FileSink::Links::refuse, FileSink::Flush::when_asked,
                  FileSink::Reading::where_allowed);
    sink.truncate();
  }
  EXPECT_EQ(read_text_file(path), "");
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(FileSink, EmptiedLater, ::testing::Values(0, EOPNOTSUPP, EINVAL),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("KernelWaivesAppend")
                                  : info.param == EOPNOTSUPP ? std::string("KernelRefusesWithEOPNOTSUPP")
                                                             : std::string("KernelRefusesWithEINVAL");
                         });

// Any other failure of the positioned write is the sink's error, never a
// reason to write elsewhere: the emptied file keeps none of its old text.
TEST(FileSink, AFailedWriteAtTheStartIsReportedAndLeavesTheFileEmpty) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("velmor-emptied-failed-" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "old text\n";
  }
  {
    FileSink sink(path, FileSink::Mode::kAppend, FileSink::Links::refuse, FileSink::Flush::when_asked,
                  FileSink::Reading::where_allowed);
    sink.truncate();
    sink.write("new");
    pwritev2_refused_with = EIO;
    EXPECT_THROW(sink.flush(), FileError);
    pwritev2_refused_with = 0;
  }
  EXPECT_EQ(read_text_file(path), "");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace velmor::core
