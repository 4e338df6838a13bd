// The import command around the files: each file starts afresh, empty and
// missing files, dates outside the layout, and duplicates skipped, logged
// or ended by Break.
#include <gtest/gtest.h>

#include <fstream>

#include "record_db/import_fixture.h"

namespace velmor::record_db::testing {
namespace {

TEST_F(ImportTest, EachFileStartsAfreshAndTheCommandLeavesNoStateBehind) {
  cfg.add(st::imp_fldnst_val{"#"});
  // The first file ends inside a field; the second has no record start.
  folder.write("a.txt", "#record\n#title:\nOne\n#keywords:\n");
  folder.write("b.txt", "kw\n#title:\nTwo\n");
  folder.write("f_syn.thr", "field_syn(\"keywords\",\"kw\")\n");
  const ImportSummary sum = import({(folder / "a.txt").string(), (folder / "b.txt").string()});
  EXPECT_EQ(sum.stored, 2);
  EXPECT_EQ(sum.files, 2);
  EXPECT_EQ(records(), (std::vector<Imported>{{{{"title", "One"}}, ""}, {{{"title", "Two"}}, ""}}));
  EXPECT_FALSE(main.contains<st::w_mode>());
  EXPECT_EQ(field_syn.count<st::field_syn>(), 0u);
  EXPECT_FALSE(store().is_open());
}

TEST_F(ImportTest, AnEmptyFileIsOneEmptyRecordAndAMissingFileIsReported) {
  folder.write("empty.txt", "");
  const std::string missing = (folder / "missing.txt").string();
  const ImportSummary sum = import({(folder / "empty.txt").string(), missing});
  EXPECT_EQ(sum.stored, 1);
  EXPECT_EQ(sum.errors, 1);
  EXPECT_EQ(records(), (std::vector<Imported>{{{}, ""}}));
  EXPECT_NE(log().find(missing + ": the file does not exist"), std::string::npos) << log();
  EXPECT_NE(sum.message().find("1 file ended early by an error"), std::string::npos) << sum.message();
}

// A date that does not fit the layout is kept as it is and logged, and the
// rest of the file is still imported.
TEST_F(ImportTest, ADateOutsideTheLayoutIsKeptAndLogged) {
  cfg.add(st::imp_fldnst_val{"#"});
  cfg.add(st::conversion{"date", "date"});
  cfg.add(st::conv_date_par{6, 7, 4, 1, 2, 4, 2, "%s-%s-%s"});
  folder.write("d.txt", "#record\n#date:\n5/3/99\n#record\n#date:\n12/31/1999\n#record\n#date:\n\n");
  const ImportSummary sum = import({(folder / "d.txt").string()});
  EXPECT_EQ(sum.warnings, 1);
  EXPECT_EQ(records(), (std::vector<Imported>{{{{"date", "5/3/99"}}, ""},
                                              {{{"date", "1999-12-31"}}, ""},
                                              {{{"date", ""}}, ""}}));
  EXPECT_NE(log().find("d.txt, line 3: the date \"5/3/99\" of field date does not fit the date layout"),
            std::string::npos)
      << log();
}

class DuplicateTest : public ImportTest {
 protected:
  DuplicateTest() {
    EXPECT_TRUE(cfg.consult(kCorpus / "export_format/db.cfg").ok());
    cfg.add(st::ident{"title"});
    cfg.add(st::has_dic{"title"});
    cfg.add(st::imp_chk_double_flag{});
  }
  const std::string c1 = (kCorpus / "export_format/input.txt").string();
};

TEST_F(DuplicateTest, NonStopSkipsAndLogsEveryDuplicateEvenWithoutOutputLog) {
  cfg.add(st::imp_nonstop_flag{});
  EXPECT_EQ(import({c1}).stored, 2);
  const ImportSummary sum = import({c1});
  EXPECT_EQ(sum.stored, 0);
  EXPECT_EQ(sum.duplicates, 2);
  EXPECT_EQ(log(),
            "This title already exists: Neural networks for parsing\nSkip.\n"
            "This title already exists: Second paper\nSkip.\n" +
                c1 + ": 0 records stored, 2 duplicates skipped\n");
  EXPECT_EQ(sum.message(), "0 records imported from 1 file. 2 duplicates skipped. See pexa.log.");
  EXPECT_EQ(records().size(), 2u);
}

TEST_F(DuplicateTest, BreakEndsOnlyTheFileAndTheImportGoesOn) {
  EXPECT_EQ(import({c1}).stored, 2);
  folder.write("new.txt", "#record\n#title:\nA new paper\n");
  folder.write("other.txt", "#title:\nNever read before\n");
  // The new paper is stored, then the first duplicate is asked about:
  // "Add", then "Break" at the second.
  questions.answerAsk(1);
  questions.answerAsk(2);
  const ImportSummary sum =
      import({(folder / "new.txt").string(), c1, (folder / "other.txt").string()});
  questions.expectDone();
  EXPECT_EQ(sum.broken, 1);
  EXPECT_EQ(sum.files, 3);
  EXPECT_EQ(sum.stored, 3);
  // The file after the one that Break ended is read as usual.
  std::vector<std::string> titles;
  for (const Imported& r : records()) titles.push_back(r.fields.at(0).value);
  EXPECT_EQ(titles, (std::vector<std::string>{"Neural networks for parsing", "Second paper", "A new paper",
                                               "Neural networks for parsing", "Never read before"}));
  EXPECT_NE(log().find("Add.\nThis title already exists: Second paper\nBreak.\n"), std::string::npos) << log();
  EXPECT_NE(log().find(c1 + ", line 17: Break: the rest of the file was not imported"), std::string::npos) << log();
  EXPECT_NE(sum.message().find("Break ended the import of 1 file."), std::string::npos) << sum.message();
}

// What the import cannot take as it is gets a word in the log and in the
// closing message: a file that is not text, a file in an 8-bit encoding,
// each line with a byte that begins no UTF-8 character.
TEST_F(ImportTest, TheEncodingAndAFileThatIsNotTextAreReported) {
  cfg.add(st::imp_fldnst_val{"#"});
  folder.write("image.txt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  const std::string cut = (kCorpus / "utf8_cut_last_character/input.txt").string();
  const std::string stray = (kCorpus / "utf8_stray_byte/input.txt").string();
  const std::string latin = (kCorpus / "latin1/input.txt").string();
  const std::string cyrillic = (kCorpus / "windows_1251/input.txt").string();
  const ImportSummary sum = import({(folder / "image.txt").string(), cut, stray, latin, cyrillic});
  EXPECT_EQ(sum.not_text, 1);
  EXPECT_EQ(sum.files, 4);
  EXPECT_EQ(sum.stored, 6);
  const std::string l = log();
  for (const std::string& line : {(folder / "image.txt").string() + ": not a text file; nothing was imported from it",
                                  cut + ", line 10: a byte that begins no UTF-8 character, read as U+FFFD",
                                  stray + ", line 3: a byte that begins no UTF-8 character, read as U+FFFD",
                                  latin + ": not UTF-8; read as Latin-1 (ISO 8859-1)",
                                  cyrillic + ": not UTF-8; read as Windows-1251"})
    EXPECT_NE(l.find(line + "\n"), std::string::npos) << line << "\n" << l;
  EXPECT_EQ(sum.message(),
            "6 records imported from 4 files. 1 file is not text and was not read. 2 warnings. 2 notes. See pexa.log.");
}

}  // namespace
}  // namespace velmor::record_db::testing
