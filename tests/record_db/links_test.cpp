// Links between record databases: the field under the caret, the linked
// record shown, and the linked files that are refused.
#include <fstream>

#include "record_db/fixture.h"
#include "record_db/links.h"

namespace velmor::record_db::testing {
namespace {

// The name comes back trimmed and lower-cased: "#Authors : Smirnov" gives "authors". It starts at
// offset 10, so carets 12 and 25 lie on it. Caret 35 is in the line after it, whose "#" is not at
// the line start, and still counts to authors, as does 200, past the end of the text.
TEST(FieldAt, TheItemHoldingTheCaret) {
  const std::string text = "#title: A\n#Authors : Smirnov\nnot an item # x: y\n";
  struct Case {
    std::size_t caret;
    std::optional<std::string> field;
  } cases[] = {{0, "title"}, {8, "title"}, {12, "authors"}, {25, "authors"}, {35, "authors"}, {200, "authors"}};
  for (const Case& c : cases) EXPECT_EQ(field_at(text, c.caret), c.field) << c.caret;
  // A caret before the first item belongs to no field.
  EXPECT_EQ(field_at("no item\n#x: 1", 3), std::nullopt);
  // Without a colon the "#" line is no item.
  EXPECT_EQ(field_at("#broken\n", 3), std::nullopt);
}

class LinkTest : public StoreTest {
 protected:
  // The facts and the registry are local, so the fixture's own cfg, main and databases learn
  // nothing of people.dba; the tests reach it through a link fact alone.
  void SetUp() override {
    // The linked database, made by a record store of its own.
    st::MainFacts m;
    st::DbConfig c;
    st::TemplateStore t;
    st::NextFlags n;
    extdb::Registry r;
    core::OutputRouter o;
    m.replace(st::exe_dir{folder.path().string() + "/"});
    m.replace(st::db_name{(folder / "people.dba").string()});
    c.add(st::db_format{3});
    c.add(st::has_dic{"name"});
    c.add(st::dic_case{"up", "name"});
    RecordStore people({m, c, t, n, r, [this]() -> gui::Questions& { return questions; }, o, [] {}});
    OpenDb open(people);
    people.current.clear();
    people.current.type = "person";
    people.current.values = {{"name", "Smirnov"}, {"born", "1950"}};
    ASSERT_TRUE(people.add_rec());
  }
  LinkEnv env() { return {store(), cfg, main, databases, questions}; }
};

TEST_F(LinkTest, ShowsTheLinkedRecordOfTheFieldsValue) {
  cfg.add(st::link{"authors", "people.dba", "name", "up"});
  cfg.add(st::link{"Authors", "people.dba", "name", "up"});  // never used: the name comes lower-cased
  EXPECT_EQ(show_link(env(), "authors", "#title: A\n#authors: Smirnov\n"), "#name: Smirnov\n#born: 1950\n");
  EXPECT_EQ(questions.last().kind, gui::QuestionKind::Note);
  EXPECT_EQ(questions.last().text, "#name: Smirnov\n#born: 1950\n");
  // The linked database is open only for the lookup.
  EXPECT_FALSE(databases.is_open("bib1"));
  const std::size_t asked = questions.asked().size();
  // Two ways to find nothing: authors has a link but no person is named Ivanov, and title has no
  // link at all.
  EXPECT_EQ(show_link(env(), "authors", "#authors: Ivanov\n"), std::nullopt);
  EXPECT_EQ(show_link(env(), "title", "#title: A\n"), std::nullopt);
  EXPECT_EQ(questions.asked().size(), asked);  // nothing found: nothing shown
}

TEST_F(LinkTest, MissingAndRefusedFilesGiveANote) {
  store().open_db();
  store().close_db();
  cfg.add(st::link{"authors", "missing.dba", "name", ""});
  cfg.add(st::link{"authors", "books.dba", "name", ""});  // the open database itself
  cfg.add(st::link{"authors", (folder / "books.dba").string() + ".cfg", "name", ""});
  { std::ofstream(folder / "books.dba.cfg") << "repfield(\"x\")\n"; }
  // One call goes through all three links of the field in the order added; a refused one leaves
  // its note and the next is still tried, hence three notes.
  EXPECT_EQ(show_link(env(), "authors", "#authors: Smirnov\n"), std::nullopt);
  ASSERT_EQ(questions.asked().size(), 3u);
  // The link's bare file name is looked up in the test folder, so the note gives the full path.
  EXPECT_EQ(questions.asked()[0].text, "The linked database " + (folder / "missing.dba").string() +
                                           " of the field authors does not exist.");
  EXPECT_EQ(questions.asked()[1].text, "The link of the field authors names the open record database itself.");
  EXPECT_NE(questions.asked()[2].text.find("books.dba.cfg"), std::string::npos) << questions.asked()[2].text;
  // The refused text file must keep its content, not be opened as a database and written over.
  EXPECT_EQ(folder.read("books.dba.cfg"), "repfield(\"x\")\n");
  EXPECT_FALSE(databases.is_open("bib1"));
}

}  // namespace
}  // namespace velmor::record_db::testing
