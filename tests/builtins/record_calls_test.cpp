// The record-database built-ins over a record database of the program's
// work folder: opening, stepping through the records by the template,
// reading fields as texts and numbers, marks and the change of type.
#include <filesystem>

#include "app_shell/command_ids.h"
#include "builtin_fixture.h"
#include "record_calls_fixture.h"
#include "program_state/folders.h"
#include "record_db/record_db.h"
#include "record_db/record_dialogs.h"

namespace velmor::builtins::testing {
namespace {

TEST_F(RecordCalls, OpenDbMovesTheWorkFolderAndAnEmptyDatabaseOpensSilently) {
  std::filesystem::create_directory(session.folder / "books");
  const std::string file = (session.folder / "books" / "lib.dba").string();
  std::size_t before = session.messages().size();
  EXPECT_EQ(call("open_db", list({s(file)})), "s(\"\")");
  EXPECT_EQ(session.messages().substr(before), "");  // new and empty, and open
  EXPECT_TRUE(records().is_open());
  EXPECT_EQ(state::get_work_dir(session.program().state.main_facts),
            state::folder_text(session.folder / "books"));
  EXPECT_EQ(call("browse", list({s("data"), s("down")})), "fail");
  // A second open_db ends the first: one close closes the file.
  EXPECT_EQ(call("open_db", list({s("")})), "s(\"\")");
  EXPECT_EQ(call("close_db", list({})), "s(\"\")");
  EXPECT_FALSE(records().is_open());
  EXPECT_EQ(session.program().state.main_facts.first<state::db_name>()->file,
            session.program().state.exe_folder() + "pexa.dba");

  before = session.messages().size();
  EXPECT_EQ(call("open_db", list({i(5)})), "s(\"\")");
  EXPECT_EQ(session.messages().substr(before), "\nCan't open database.");
  // A file that is not a record database is refused, and left as it was.
  session.folder.write("books/notes.dba", "plain text");
  before = session.messages().size();
  EXPECT_EQ(call("open_db", list({s("notes.dba")})), "s(\"\")");
  EXPECT_EQ(session.messages().substr(before), "\nCan't open database.");
  EXPECT_EQ(session.folder.read("books/notes.dba"), "plain text");
  EXPECT_EQ(call("open_db", list({var()})), "error 1040");
}

TEST_F(RecordCalls, BrowseReadsOneRecordACallAndFailsAtTheEnd) {
  session.program().state.main_facts.replace(state::db_name{(session.folder / "lib.dba").string()});
  add_records({{"book", "12"}, {"paper", "3.5"}, {"book", " x"}});
  EXPECT_EQ(call("open_db", list({s("")})), "s(\"\")");
  EXPECT_EQ(call("browse", list({s("datum"), s("down")})), "fail");
  // Each call reads the next record; the fields read as texts and numbers.
  std::vector<std::string> seen;
  while (call("browse", list({s("data"), s("down")})) == "s(\"\")") {
    seen.push_back(type() + " " + call("property", list({s("pages"), s("int")})) + " " +
                   call("property", list({s("pages"), s("re")})) + " " +
                   call("property", list({s("pages"), s("str")})));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"book i(12) r(12) s(\"12\")", "paper fail r(3.5) s(\"3.5\")",
                                            "book fail fail s(\" x\")"}));
  EXPECT_EQ(call("property", list({s("missing"), s("str")})), "s(\"\")");
  EXPECT_EQ(call("property", list({s("missing"), s("int")})), "fail");
  EXPECT_EQ(call("property", list({s("pages"), s("real")})), "fail");
  EXPECT_EQ(call("property", list({s("pages"), var()})), "error 1040");
  EXPECT_EQ(call("close_db", list({})), "s(\"\")");
}

TEST_F(RecordCalls, MarksAndTheChangeOfTypeAreStored) {
  session.program().state.main_facts.replace(state::db_name{(session.folder / "lib.dba").string()});
  add_records({{"book", "1"}, {"paper", "2"}});
  // Without open_db there is no record to work on.
  for (const char* name : {"mark", "unmark", "browse"}) EXPECT_EQ(call(name, list({s("data"), s("down")})), "fail");
  EXPECT_EQ(call("change_type", list({s("article")})), "fail");
  EXPECT_EQ(call("open_db", list({s("")})), "s(\"\")");
  ASSERT_EQ(call("browse", list({s("data"), s("down")})), "s(\"\")");
  EXPECT_EQ(call("unmark", list({})), "s(\"\")");  // not marked: nothing
  EXPECT_NE(records().current.mark, "1");
  EXPECT_EQ(call("mark", list({})), "s(\"\")");
  EXPECT_EQ(call("mark", list({})), "s(\"\")");  // marked already: stays marked
  EXPECT_EQ(records().current.mark, "1");
  EXPECT_EQ(call("change_type", list({i(1)})), "fail");
  EXPECT_EQ(call("change_type", list({free(kb::Form::s)})), "error 1040");
  EXPECT_EQ(call("change_type", list({s("article")})), "s(\"\")");
  EXPECT_EQ(records().current.prevtype, "book");
  EXPECT_EQ(call("close_db", list({})), "s(\"\")");

  // Read back from the file (close_db pointed db_name at the default).
  EXPECT_EQ(call("open_db", list({s((session.folder / "lib.dba").string())})), "s(\"\")");
  ASSERT_EQ(call("browse", list({s("data"), s("down")})), "s(\"\")");
  EXPECT_EQ(type(), "article");
  EXPECT_EQ(records().current.mark, "1");
  EXPECT_EQ(call("unmark", list({})), "s(\"\")");
  EXPECT_NE(records().current.mark, "1");
  EXPECT_EQ(call("close_db", list({})), "s(\"\")");
}

// The Browse dialog holds the database open: the built-ins act on it as
// on one that open_db opened.
TEST_F(RecordCalls, MarksBrowseAndChangeOfTypeWorkOnTheDatabaseTheBrowseDialogShows) {
  session.program().state.main_facts.replace(state::db_name{(session.folder / "lib.dba").string()});
  add_records({{"book", "1"}, {"paper", "2"}});
  session.menu(shell::kSearchEditRecord);
  record_db::RecordDialogs& dialogs = session.program().record_dialogs;
  ASSERT_NE(dialogs.template_dialog(), nullptr);
  dialogs.template_dialog()->control(1)->click();
  ASSERT_NE(dialogs.browse_dialog(), nullptr);
  ASSERT_TRUE(records().is_open());
  EXPECT_EQ(type(), "book");

  EXPECT_EQ(call("mark", list({})), "s(\"\")");
  EXPECT_EQ(records().current.mark, "1");
  EXPECT_EQ(call("change_type", list({s("article")})), "s(\"\")");
  EXPECT_EQ(call("browse", list({s("data"), s("down")})), "s(\"\")");
  EXPECT_EQ(type(), "paper");
  EXPECT_EQ(call("unmark", list({})), "s(\"\")");
  // The dialog's database stays open; its close closes it.
  EXPECT_TRUE(records().is_open());
  dialogs.browse_dialog()->control(2)->click();
  dialogs.template_dialog()->close();
  EXPECT_FALSE(records().is_open());

  record_db::OpenDb open(records());
  records().get_first_term();
  records().read_value(extdb::Ref(session.program().state.main_facts.first<state::current_ref>()->ref));
  EXPECT_EQ(type(), "article");
  EXPECT_EQ(records().current.mark, "1");
}

}  // namespace
}  // namespace velmor::builtins::testing
