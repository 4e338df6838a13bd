// The record-database commands of the main menu (New, Open and Save
// database as, the record store's commands, Import, the list separator, the
// thesaurus and the search), dispatched by id with scripted dialogs.
#include <gtest/gtest.h>

#include "app_shell/command_ids.h"
#include "app_shell/program_fixture.h"
#include "platform_layer/extdb/extdb.h"
#include "platform_layer/gui/gui.h"
#include "program_state/folders.h"
#include "program_state/program_state.h"
#include "program_state/record_names.h"
#include "record_db/record_db.h"
#include "record_db/record_dialogs.h"

namespace velmor::shell {
namespace {

using testing::ProgramTest;
using namespace state;

// The same path is given to New twice. The first time the file is absent and the command goes
// straight through; the second time it exists, so an answer to the overwrite question has to be
// queued as well.
TEST_F(ProgramTest, NewDatabaseOverAnExistingFileAsksFirst) {
  Program& p = start();
  const std::string db = (folder / "books.dba").string();
  dialogs.answerSaveFile(db);
  menu(kNewDatabase);  // a new file: no question
  // The save dialog is still the last question here, which proves that no confirmation came after
  // it.
  EXPECT_EQ(dialogs.last().kind, gui::QuestionKind::SaveFile);
  EXPECT_EQ(dialogs.last().file.title, "New database");
  ASSERT_TRUE(folder.exists("books.dba"));
  EXPECT_EQ(win().title(), "Velmor " + db);
  EXPECT_EQ(p.state.main_facts.first<db_name>()->file, db);

  // Cancel keeps the file as it was and the database chosen before.
  const std::string before = folder.read("books.dba");
  dialogs.answerSaveFile(db);
  // Answers to a question are button positions counted from 0: with "&OK", "&Cancel" the 1 means
  // Cancel.
  dialogs.answerAsk(1);
  menu(kNewDatabase);
  EXPECT_EQ(dialogs.last().kind, gui::QuestionKind::Ask);
  EXPECT_EQ(dialogs.last().buttons, (std::vector<std::string>{"&OK", "&Cancel"}));
  EXPECT_EQ(folder.read("books.dba"), before);
  dialogs.expectDone();
}

TEST_F(ProgramTest, OpenDatabaseSetsFoldersTitleAndReadsItsSettings) {
  Program& p = start();
  std::filesystem::create_directories(folder / "db");
  // This has to be on disk before the open, because the command looks for settings beside the
  // database under the same base name: db/lib.dba goes with db/lib.cfg.
  folder.write("db/lib.cfg", "listsep(\"//\")\n");
  const std::string db = (folder / "db/lib.dba").string();
  dialogs.answerOpenFile(db);
  menu(kOpenDatabase);  // a name that does not exist is created
  EXPECT_TRUE(folder.exists("db/lib.dba"));
  EXPECT_EQ(win().title(), "Velmor " + db);
  EXPECT_EQ(p.state.work_folder(), folder_text(folder / "db"));
  EXPECT_EQ(p.state.db_config.first<listsep>()->sep, "//");
  EXPECT_TRUE(folder.exists("pexa.dba.tml"));  // the templates of the database left behind

  // Cancelling the next open changes nothing.
  dialogs.answerOpenFile("");
  // The empty file name stands for a closed dialog, so the database fact must go on naming
  // lib.dba.
  menu(kOpenDatabase);
  EXPECT_EQ(p.state.main_facts.first<db_name>()->file, db);
}

// Two records are put in through the record store itself, and the menu commands are then judged by
// the number of keys they leave in the trees "selection", "sorting" and "type".
TEST_F(ProgramTest, RecordDatabaseCommandsUseTheRecordStore) {
  Program& p = start();
  const std::string db = (folder / "books.dba").string();
  dialogs.answerSaveFile(db);
  menu(kNewDatabase);
  {
    // The guard holds the database open only for this block. It has to be released before the menu
    // commands below run, since an open database makes some of them refuse.
    record_db::OpenDb open(p.records);
    for (const char* type : {"Book", "Paper"}) {
      // Clearing first keeps the second record from being built on what the first one left in the
      // current record; the type is then set on its own.
      p.records.current.clear();
      p.records.current.type = type;
      ASSERT_TRUE(p.records.add_rec());
    }
  }
  auto keys = [&](const char* tree) {
    record_db::OpenDb open(p.records);
    std::size_t n = 0;
    // The comma operator counts the key and then yields false, which lets the walk go on. If false
    // ended it, the count could not get past 1 and the checks for 2 would fail.
    p.records.bt_keys(*p.records.get_bt_sel("bib", tree), [&](const extdb::KeyRef&) { return ++n, false; });
    return n;
  };
  menu(kMarkAll);
  EXPECT_EQ(keys("selection"), 2u);
  EXPECT_EQ(keys("sorting"), 2u);
  menu(kUnmarkAll);
  EXPECT_EQ(keys("selection"), 0u);
  menu(kGenerateDics);
  // Book and Paper differ, so 2 is right whether the tree holds a key for each record or for each
  // distinct type. Records of equal type would need a fresh look at this number.
  EXPECT_EQ(keys("type"), 2u);
  // Both the commands and the guard inside keys() must have given the database back by now.
  EXPECT_FALSE(p.records.is_open());

  // While a record window holds the database, New and Open are refused.
  p.records.open_db();
  // No file name is queued for this call: the refusal is expected before the command asks for a
  // file.
  menu(kOpenDatabase);
  EXPECT_EQ(dialogs.last().kind, gui::QuestionKind::Error);
  // Without this close the next open would be refused because the database is held, and the check
  // of the "Not a record database" text would fail.
  p.records.close_db();

  // A file of the engine that is not a record database is not opened as one.
  const std::string other = (folder / "other.kbo").string();
  p.state.databases.create("x", extdb::Place::in_file, other);
  // Closed before its bytes are taken, so that the command meets a finished file that nothing else
  // holds.
  p.state.databases.close("x");
  const std::string before = folder.read("other.kbo");
  dialogs.answerOpenFile(other);
  menu(kOpenDatabase);
  EXPECT_EQ(dialogs.last().kind, gui::QuestionKind::Error);
  EXPECT_EQ(dialogs.last().text, "Not a record database: " + other + ".");
  // A refused file must stay byte for byte as it was, and the database fact and the window title
  // must still name books.dba.
  EXPECT_EQ(folder.read("other.kbo"), before);
  EXPECT_EQ(p.state.main_facts.first<db_name>()->file, db);
  EXPECT_EQ(win().title(), "Velmor " + db);
  dialogs.expectDone();
}

TEST_F(ProgramTest, ImportReadsTheChosenFilesIntoTheDatabaseAndSaysWhatItDid) {
  Program& p = start();
  const std::string db = (folder / "books.dba").string();
  // The import settings belong to the database and are read when it is opened, so they are written
  // before kOpenDatabase.
  folder.write("books.cfg", "imp_fldnst_val(\"#\")\ninp_format(\"html\")\n");
  dialogs.answerOpenFile(db);
  menu(kOpenDatabase);
  // The synonym turns the field name "ti" into "title". The text below spells it once as "#TI:"
  // and once as "#ti:", and both must arrive as title, so the lookup may not depend on case.
  folder.write("f_syn.thr", "field_syn(\"ti\",\"title\")\n");
  folder.write("a.htm", "<P>#record</P>\n<P>#TI:</P>\n<P>One</P>\n<P>#record</P>\n<P>#ti:</P>\n<P>Two</P>\n");
  dialogs.answerOpenFiles({(folder / "a.htm").string()});
  menu(kImport);
  // The closing note is the last question asked, so the file dialog is the one before it, at
  // size() - 2.
  const gui::Question& asked = dialogs.asked().at(dialogs.asked().size() - 2);
  EXPECT_EQ(asked.file.initial_name, "*.htm");
  EXPECT_EQ(dialogs.last().kind, gui::QuestionKind::Note);
  EXPECT_EQ(dialogs.last().text, "2 records imported from 1 file.");
  EXPECT_EQ(p.state.main_facts.first<f_names>()->file, (folder / "a.htm").string());
  // The working mode set for an import must not outlive it, and neither may the open database
  // checked next.
  EXPECT_FALSE(p.state.main_facts.contains<w_mode>());
  EXPECT_FALSE(p.records.is_open());
  EXPECT_TRUE(folder.exists("pexa.log"));
  std::vector<std::string> titles;
  {
    record_db::OpenDb open(p.records);
    p.records.bib().chain_terms("general", [&](extdb::Ref r, const facts::Term&) {
      // The walk hands over only a reference. read_value loads that record into records.current,
      // and get_val then reads from there, so the order of these two lines matters.
      p.records.read_value(r);
      titles.push_back(p.records.current.get_val("title"));
      return false;
    });
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"One", "Two"}));

  // Cancelled: nothing is imported and nothing is said.
  dialogs.answerOpenFiles({});
  const std::size_t before = dialogs.asked().size();
  menu(kImport);
  // One more question is the file dialog itself; a note about the import would make it two.
  EXPECT_EQ(dialogs.asked().size(), before + 1);
  dialogs.expectDone();
}

TEST_F(ProgramTest, DatabaseCfgWithUnreadableLinesIsKeptBeforeItIsRewritten) {
  Program& p = start();
  std::filesystem::create_directories(folder / "db");
  // The first line is good and the second has a string that never ends. The good one must still
  // take effect, so "//" is expected as separator after the open.
  const std::string damaged = "listsep(\"//\")\nlistsep(\"unterminated\n";
  folder.write("db/lib.cfg", damaged);
  dialogs.answerOpenFile((folder / "db/lib.dba").string());
  menu(kOpenDatabase);
  EXPECT_EQ(p.state.db_config.first<listsep>()->sep, "//");
  // The copy holds the whole file, readable line included, not just the part that failed.
  EXPECT_EQ(folder.read("db/lib.cfg.bad"), damaged);
  EXPECT_NE(messages().find("lib.cfg has unreadable lines"), std::string::npos) << messages();
  dialogs.answerString("|");
  menu(kListSeparator);  // writes lib.cfg back
  // Writing the settings back drops the unreadable line, so from here on lib.cfg.bad is the only
  // place that still has it. That is why the copy must exist before this write and survive it.
  EXPECT_EQ(folder.read("db/lib.cfg"), "listsep(\"|\")\n");
  EXPECT_EQ(folder.read("db/lib.cfg.bad"), damaged);
}

TEST_F(ProgramTest, ListSeparatorShowsTheCurrentOneAndCancelKeepsIt) {
  Program& p = start();
  p.state.db_config.add(listsep{"//"});
  // nullopt is the cancelled dialog, which is distinct from an answer with an empty text.
  dialogs.answerString(std::nullopt);
  menu(kListSeparator);
  EXPECT_EQ(dialogs.last().initial, "//");
  EXPECT_EQ(dialogs.last().text, "List separator:");
  EXPECT_EQ(p.state.db_config.first<listsep>()->sep, "//");
  // The setting was added in memory only, so a file here could come only from the cancelled
  // command.
  EXPECT_FALSE(folder.exists("pexa.dba.cfg"));

  dialogs.answerString("|");
  menu(kListSeparator);
  // The new separator must replace the old one. If it were added beside it, first() could still
  // give "//".
  EXPECT_EQ(p.state.db_config.count<listsep>(), 1u);
  EXPECT_EQ(folder.read("pexa.dba.cfg"), "listsep(\"|\")\n");
}

TEST_F(ProgramTest, SaveDatabaseAsBeforeAnyDatabaseChangesNothing) {
  start();
  const std::string target = (folder / "copy.dba").string();
  dialogs.answerSaveFile(target);
  menu(kSaveDatabaseAs);
  EXPECT_FALSE(folder.exists("copy.dba"));

  dialogs.answerSaveFile((folder / "a.dba").string());
  menu(kNewDatabase);
  dialogs.answerSaveFile(target);
  menu(kSaveDatabaseAs);
  EXPECT_TRUE(folder.exists("copy.dba"));
  EXPECT_EQ(win().title(), "Velmor " + (folder / "a.dba").string());  // the current one stays
}

TEST_F(ProgramTest, ThesaurusChoiceOffersTheCurrentNameAndKeepsTheAnswer) {
  Program& p = start();
  dialogs.answerOpenFile("");
  menu(kChooseThesaurus);
  // With no name chosen yet, the dialog offers f_syn.thr in the program's folder, and a cancel
  // must not store that default as if it had been chosen.
  EXPECT_EQ(dialogs.last().file.title, p.state.exe_folder() + "f_syn.thr");
  EXPECT_FALSE(p.state.main_facts.contains<pnthr_name>());
  dialogs.answerOpenFile("/x/names.thr");
  menu(kChooseThesaurus);
  // The test writes no such file: the choice is remembered as a name, without the file having to
  // be there.
  EXPECT_EQ(get_pnthr_name(p.state.main_facts), "/x/names.thr");
}

TEST_F(ProgramTest, RecordCommandsPrepareTheMainWindow) {
  Program& p = start();
  // The window starts at normal size, so that the maximised state found below can come only from
  // the command.
  win().setState(gui::WindowState::Restored);
  menu(kSearchEditRecord);
  EXPECT_EQ(win().state(), gui::WindowState::Maximized);
  EXPECT_TRUE(chk_mode(p.state.main_facts, "search"));
  // Checked beforehand, so that the fact found after the command is known to be its doing.
  ASSERT_FALSE(p.state.main_facts.contains<state::prev_cursor>());
  menu(kMarkSelected);
  EXPECT_TRUE(p.state.main_facts.contains<state::prev_cursor>());  // the wait cursor was set
  EXPECT_EQ(win().cursor(), gui::CursorShape::Arrow);
  EXPECT_TRUE(chk_mode(p.state.main_facts, "mark"));
}

// A search from the menu starts from the saved search template alone, and
// a search of a database without records gives the main window back at its
// normal size.
TEST_F(ProgramTest, SearchStartsFromTheSavedTemplateAndAnEmptySearchRestoresTheWindow) {
  Program& p = start();
  dialogs.answerSaveFile((folder / "empty.dba").string());
  menu(kNewDatabase);
  p.records.current.type = "Book";
  p.records.current.values = {{"Title", "Alpha"}};
  // The template is saved from the current record as it is now. The lines after it spoil that
  // record on purpose, so a search that started from it would show the mark, the object and the
  // extra field.
  p.records.save_templ();
  // What the last record window left behind.
  p.records.current.mark = "1";
  p.records.current.obj = "left over";
  p.records.current.values.push_back({"extra", "x"});

  menu(kSearchEditRecord);
  ASSERT_NE(p.record_dialogs.template_dialog(), nullptr);
  const record_db::CurrentRecord& r = p.records.current;
  // The template was saved as "Book" with "Title" and "Alpha" and comes back in lower case, the
  // form in which the search uses it.
  EXPECT_EQ(r.type, "book");
  EXPECT_EQ(r.values, (std::vector<record_db::Field>{{"title", "alpha"}}));
  EXPECT_FALSE(r.mark.has_value());
  EXPECT_FALSE(r.obj.has_value());
  EXPECT_EQ(p.state.main_facts.first<edwin_flag>()->mode.text, "rec");
  // The editor's text is made from the field list: the pair title, alpha becomes the line "#title:
  // alpha".
  EXPECT_EQ(p.record_dialogs.description()->editor()->text(), "#title: alpha\n");

  // This control starts the search. As the database has no records, the template dialog closes, no
  // browse dialog follows, and the database is released.
  p.record_dialogs.template_dialog()->control(1)->click();
  EXPECT_EQ(p.record_dialogs.template_dialog(), nullptr);
  EXPECT_EQ(p.record_dialogs.browse_dialog(), nullptr);
  EXPECT_FALSE(p.records.is_open());
  EXPECT_EQ(win().state(), gui::WindowState::Restored);
  dialogs.expectDone();
}

}  // namespace
}  // namespace velmor::shell
