// Tests of consult and save: file order, round trips, and damaged files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform_layer/core/text_file.h"
#include "platform_layer/facts/fact_store.h"
#include "platform_layer/facts/term_text.h"
#include "test_kinds.h"

namespace velmor::facts::testing {
namespace {

namespace fs = std::filesystem;

// Each test works in a new folder, made before it and removed after it, so files of one test can't
// be seen by another.
class ConsultSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a buffer of its own that it may
    // write to.
    std::string tmpl = (fs::temp_directory_path() / "velmor-facts-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path file(const char* name) const { return dir_ / name; }
  void write(const fs::path& p, std::string_view bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  // When no text can be read, the placeholder makes the comparison fail with a readable message.
  std::string read(const fs::path& p) { return core::read_text_file(p).value_or("<missing>"); }

  fs::path dir_;
};

TEST_F(ConsultSave, SaveWritesKindsInDeclarationOrderAndFactsInStoreOrder) {
  // The facts are added in another order than they are saved: counter is added first, yet rect
  // opens the file. Within a kind the store order holds, so the rect added at the front precedes
  // the earlier one.
  Settings s;
  s.add(counter{2.5});
  s.add(remember_win_flag{});
  s.add(rect{"graphics", 9, {0, 0, 640, 480}});
  s.add_front(rect{"editor", 7, {1, 2, 3, 4}});
  s.add(wd{'\\', '\''});
  s.add(header_cut{"a \"q\"\n", 3});
  s.save(file("screen.cfg"));
  // A line break and quotes inside a text are escaped, which keeps each fact on one line, as
  // reading line by line requires. A quote as a character is written unescaped between its own
  // quotes.
  EXPECT_EQ(read(file("screen.cfg")),
            "rect(\"editor\",7,rct(1,2,3,4))\n"
            "rect(\"graphics\",9,rct(0,0,640,480))\n"
            "remember_win_flag\n"
            "wd('\\',''')\n"
            "counter(2.5)\n"
            "header_cut(\"a \\\"q\\\"\\n\",3)\n");
}

TEST_F(ConsultSave, WhatASaveWritesReadsBackUnchanged) {
  Settings s;
  s.add(rect{"command", -1, {-5, 0, 100, 200}});
  s.add(remember_win_flag{});
  s.add(simpl_start{"/home/u/демо/start.scp"});
  // Neither a zero byte nor a carriage return may end the line or the file early.
  s.add(wd{'\0', '\r'});
  s.add(counter{8.0});
  s.add(counter{1234567890.0});
  s.add(f_names{{"a.txt", ""}, {{1, 2, 3, 4}, {5, 6, 7, 8}}});
  s.add(template_fact{read_term(R"(r("book",[p("author","Иванов")],nil))")});
  s.save(file("a.cfg"));
  const std::string text = read(file("a.cfg"));

  Settings back;
  ConsultResult r = back.consult(file("a.cfg"));
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(r.missing);
  EXPECT_EQ(r.facts_read, 8u);
  // Saving the store that was read must give the same text, which compares all kinds and their
  // order at once.
  EXPECT_EQ(back.save_text(), text);
  EXPECT_EQ(back.first<counter>()->value, 8.0);
  EXPECT_EQ(back.first<f_names>(), s.first<f_names>());
  EXPECT_EQ(back.first<simpl_start>(), s.first<simpl_start>());
}

TEST_F(ConsultSave, ConsultAppendsToWhatTheStoreHolds) {
  Settings s;
  s.add(simpl_start{"held"});
  // Blank lines and lines of spaces are skipped without an error, and the last fact is read
  // although no line break follows it.
  write(file("f.cfg"), "simpl_start(\"one\")\n\n  \nsimpl_start(\"two\")");
  EXPECT_TRUE(s.consult(file("f.cfg")).ok());
  std::string order;
  s.for_each<simpl_start>([&](const simpl_start& f) {
    order += f.script + " ";
    return false;
  });
  // The facts from the file come after the one already held; consult doesn't clear the store.
  EXPECT_EQ(order, "held one two ");
}

TEST_F(ConsultSave, AMissingFileIsSkipped) {
  Settings s;
  s.add(remember_win_flag{});
  ConsultResult r = s.consult(file("absent.cfg"));
  // A missing file has its own flag and counts as success, so callers that need the file must look
  // at missing and not only at ok.
  EXPECT_TRUE(r.missing);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(s.count<remember_win_flag>(), 1u);
}

TEST_F(ConsultSave, BadLinesAreReportedAndSkippedAndTheRestIsRead) {
  Settings s;
  s.add(simpl_start{"held"});
  write(file("db.cfg"),
        "simpl_start(\"one\")\n"
        "simpl_start(\"unterminated)\n"
        "simpl_start(\"bad \\t escape\")\n"
        "nosuch(1,2)\n"
        "rect(\"editor\",7)\n"
        "rect(\"editor\",\"7\",rct(1,2,3,4))\n"
        "}}} garbage {{{\n"
        "remember_win_flag\n"
        "simpl_start(\"two\") extra\n"
        "simpl_start(\"three\")\n");
  ConsultResult r = s.consult(file("db.cfg"));
  const std::string f = file("db.cfg").string();
  std::vector<std::string> messages;
  for (const auto& e : r.errors) messages.push_back(e.message());
  EXPECT_EQ(messages, (std::vector<std::string>{
                          f + ", line 2, column 13: unterminated text",
                          f + ", line 3, column 18: unknown escape \"\\t\" in a text",
                          f + ", line 4: unknown fact nosuch",
                          f + ", line 5: rect takes 3 arguments, not 2",
                          f + ", line 6: argument 2 of rect: expected an integer, found a text",
                          f + ", line 7, column 1: unexpected character '}'",
                          f + ", line 9, column 20: unexpected text after the term",
                      }));
  EXPECT_EQ(r.errors[2].file, f);
  EXPECT_EQ(r.errors[2].line, 4);
  EXPECT_EQ(r.facts_read, 3u);
  EXPECT_EQ(s.count<simpl_start>(), 3u);
  EXPECT_EQ(s.count<rect>(), 0u);
  EXPECT_TRUE(s.contains<remember_win_flag>());
  EXPECT_EQ(s.first<simpl_start>()->script, "held");
}

TEST_F(ConsultSave, ReadsWindows1251AndCrLfFiles) {
  Settings s;
  // These bytes are not valid UTF-8 and are taken as Windows-1251, then held as UTF-8. The
  // carriage return before each line break must not count as text after the term.
  write(file("old.cfg"), "simpl_start(\"\xCF\xF3\xF1\xEA\")\r\nremember_win_flag\r\n");
  EXPECT_TRUE(s.consult(file("old.cfg")).ok());
  EXPECT_EQ(s.first<simpl_start>()->script, "Пуск");
  EXPECT_TRUE(s.contains<remember_win_flag>());
}

TEST_F(ConsultSave, FileProblemsAreReportedNotThrown) {
  Settings s;
  fs::create_directory(file("folder.cfg"));
  ConsultResult r = s.consult(file("folder.cfg"));
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].line, 0);
  EXPECT_FALSE(r.missing);

  // A save that cannot replace its file throws and leaves the old one.
  s.add(remember_win_flag{});
  EXPECT_THROW(s.save(file("folder.cfg")), core::FileError);
  EXPECT_TRUE(fs::is_directory(file("folder.cfg")));
  // Saving doesn't create the folder that the file should go into.
  EXPECT_THROW(s.save(file("no-such-folder") / "x.cfg"), core::FileError);
}

TEST_F(ConsultSave, ConsultsAFewThousandLinesQuickly) {
  Settings s;
  // Each fact has its own name and numbers, so a lost or swapped line would show when the saved
  // texts are compared.
  for (int i = 0; i < 5000; ++i) s.add(rect{"win" + std::to_string(i), i, {i, i + 1, i + 2, i + 3}});
  s.save(file("big.cfg"));
  Settings back;
  ConsultResult r = back.consult(file("big.cfg"));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(back.count<rect>(), 5000u);
  EXPECT_EQ(back.save_text(), s.save_text());
}

}  // namespace
}  // namespace velmor::facts::testing
