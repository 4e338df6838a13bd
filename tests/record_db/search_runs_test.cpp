// The Template dialog's OK: search, mark and export runs.
#include <gmock/gmock.h>
#include <sqlite3.h>

#include "record_db/fixture.h"

namespace velmor::record_db::testing {
namespace {

class SearchRunTest : public StoreTest {
 protected:
  // Records 1 to 5; 2 and 4 have the title "Match me".
  void fill() {
    store().open_db();
    for (int i = 1; i <= 5; ++i)
      refs.push_back(add("Book", {{"Title", i % 2 == 0 ? "Match me" : "other"}, {"n", std::to_string(i)}}));
    store().close_db();
  }
  // The Template dialog: it opens the database, the user types the
  // template into the current record, OK runs it.
  std::optional<SearchResult> ok(const std::string& mode, const std::string& title) {
    main.replace(st::w_mode{mode});
    store().open_db();
    store().current.clear();
    store().current.type = "";
    store().current.values = {{"Title", title}};
    return store().proc_templ([&](Ref r) {
      output.write("#record: " + extdb::ref_to_text(r) + "\n" + store().current.get_val("n") + "\n");
    });
  }
  std::vector<Ref> refs;
};

TEST_F(SearchRunTest, SearchShowsTheFirstMatchOrGoesBackToTheTemplate) {
  fill();
  EXPECT_EQ(ok("search", "MATCH*"), SearchResult::found);
  EXPECT_TRUE(store().is_open());  // kept open for the Browse dialog
  EXPECT_EQ(current_ref(), refs[1]);
  EXPECT_EQ(store().current.get_val("n"), "2");
  EXPECT_EQ(store().old_values.get("n"), "2");
  store().close_db();

  EXPECT_EQ(ok("search", "NOTHING"), SearchResult::not_found);
  EXPECT_FALSE(store().is_open());
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(store().current.values, (std::vector<Field>{{"title", "nothing"}}));
  EXPECT_EQ(templates.count<st::template_>(), 1u);
  EXPECT_EQ(ok("pexa", "x"), std::nullopt);
  store().close_db();
}

TEST_F(SearchRunTest, OnAnEmptyDatabaseNothingRuns) {
  EXPECT_EQ(ok("search", ""), SearchResult::no_records);
  EXPECT_FALSE(store().is_open());
  EXPECT_EQ(beeps, 0);
  EXPECT_EQ(ok("mark", ""), SearchResult::no_records);
  EXPECT_FALSE(store().is_open());
}

TEST_F(SearchRunTest, MarkRunMarksEachMatchOnce) {
  fill();
  EXPECT_EQ(ok("mark", "match me"), SearchResult::done);
  EXPECT_FALSE(store().is_open());
  store().open_db();
  EXPECT_EQ(key_texts("selection"), (std::vector<std::string>{extdb::ref_to_text(refs[1]), extdb::ref_to_text(refs[3])}));
  EXPECT_EQ(key_texts("sorting"), (std::vector<std::string>{RecordStore::sort_key(2), RecordStore::sort_key(3)}));
  store().close_db();
  // The same run again marks nothing twice.
  EXPECT_EQ(ok("mark", "match me"), SearchResult::done);
  store().open_db();
  EXPECT_EQ(keys("sorting").size(), 2u);
  EXPECT_EQ(beeps, 0);
  store().close_db();
}

// A record whose stored bytes are damaged stops a mark run with the damage
// error, though it matches nothing and lies past every match; the run keeps
// none of its marks.
TEST_F(SearchRunTest, MarkRunStopsAtADamagedRecordAndKeepsNoMarks) {
  fill();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((folder / "books.dba").string().c_str(), &raw), SQLITE_OK);
  const std::string cut = "UPDATE terms SET data = substr(data, 1, length(data) - 1) WHERE ref = " +
                          std::to_string(refs[4].value());
  EXPECT_EQ(sqlite3_exec(raw, cut.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_changes(raw), 1);
  sqlite3_close(raw);
  try {
    ok("mark", "match me");
    ADD_FAILURE() << "the run went past the damaged record";
  } catch (const extdb::Error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("damaged"));
  }
  EXPECT_FALSE(store().is_open());
  store().open_db();
  EXPECT_TRUE(keys("selection").empty());
  EXPECT_TRUE(keys("sorting").empty());
  store().close_db();
}

TEST_F(SearchRunTest, ExportWritesTheMatchesInChainOrder) {
  fill();
  core::StringSink screen;
  output.set_current(screen);
  questions.answerSaveFile((folder / "out.txt").string());
  EXPECT_EQ(ok("export", "*me"), SearchResult::done);
  EXPECT_EQ(questions.last().file.title, "Export");
  EXPECT_EQ(questions.last().file.initial_name, "export.txt");
  EXPECT_EQ(folder.read("out.txt"), "#record: " + extdb::ref_to_text(refs[1]) + "\n2\n#record: " +
                                        extdb::ref_to_text(refs[3]) + "\n4\n");
  EXPECT_EQ(&output.current(), &screen);  // the output is back
  EXPECT_FALSE(store().is_open());

  // An existing file is replaced only when the user says so.
  questions.answerSaveFile((folder / "out.txt").string());
  questions.answerAsk(1);
  EXPECT_EQ(ok("export", "*me"), SearchResult::cancelled);
  EXPECT_FALSE(store().is_open());
  EXPECT_EQ(folder.read("out.txt").substr(0, 8), "#record:");
  // The file dialog alone does not ask again before the file is replaced.
  EXPECT_TRUE(questions.last().kind == gui::QuestionKind::Ask);
  EXPECT_TRUE(questions.asked()[questions.asked().size() - 2].file.caller_confirms_overwrite);
  // A template that finds nothing writes nothing: the file stays.
  questions.answerSaveFile((folder / "out.txt").string());
  questions.answerAsk(0);
  EXPECT_EQ(ok("export", "none"), SearchResult::not_found);
  EXPECT_EQ(folder.read("out.txt").substr(0, 8), "#record:");
  EXPECT_FALSE(folder.exists("out.txt.part"));

  // Cancelling the file dialog writes nothing.
  questions.answerSaveFile("");
  EXPECT_EQ(ok("export", "*me"), SearchResult::cancelled);
  EXPECT_FALSE(store().is_open());
  questions.expectDone();
}

TEST_F(SearchRunTest, ExportNeverWritesOverTheDatabaseOrItsFiles) {
  fill();
  const std::string before = folder.read("books.dba");
  for (const char* name : {"books.dba", "books.cfg", "books.tml", "temp.dba", "./books.dba"}) {
    questions.answerSaveFile((folder / name).string());
    EXPECT_EQ(ok("export", ""), SearchResult::cancelled) << name;
    EXPECT_EQ(questions.last().kind, gui::QuestionKind::Error) << name;
    EXPECT_FALSE(store().is_open());
  }
  EXPECT_EQ(folder.read("books.dba"), before);
  questions.expectDone();
}

// An empty database is found before a file is asked for: no file.
TEST_F(SearchRunTest, ExportOnAnEmptyDatabaseAsksForNoFile) {
  EXPECT_EQ(ok("export", ""), SearchResult::no_records);
  EXPECT_TRUE(questions.asked().empty());
  EXPECT_FALSE(store().is_open());
}

}  // namespace
}  // namespace velmor::record_db::testing
