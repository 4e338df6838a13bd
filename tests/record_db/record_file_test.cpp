// The record database file: creation, counted opens, the scratch file, the
// kind marker and the linked database.
#include "record_db/fixture.h"

namespace velmor::record_db::testing {
namespace {

TEST_F(StoreTest, OpeningAMissingFileCreatesAnEmptyRecordDatabase) {
  store().open_db();
  EXPECT_TRUE(folder.exists("temp.dba"));
  std::vector<std::string> trees;
  main.for_each<st::bt_sel>([&](const st::bt_sel& b) {
    if (b.db.text == "bib") trees.push_back(b.tree);
    return false;
  });
  EXPECT_EQ(trees, (std::vector<std::string>{"type", "selection", "sorting", "objects"}));
  EXPECT_TRUE(chain("general").empty());
  store().close_db();
  EXPECT_TRUE(folder.exists("books.dba"));
  EXPECT_FALSE(folder.exists("temp.dba"));
  EXPECT_EQ(main.count<st::bt_sel>(), 0u);
  EXPECT_FALSE(databases.is_open("bib"));

  // Opened again, it registers every tree it holds, dictionary trees too.
  cfg.add(st::has_dic{"authors"});
  store().open_db();
  add("Book", {{"Authors", "Smith"}});
  store().close_db();
  store().open_db();
  EXPECT_TRUE(store().get_bt_sel("bib", "authors").has_value());
  store().close_db();
}

TEST_F(StoreTest, OpensAreCountedSoAnInnerCloseLeavesTheDatabaseOpen) {
  store().open_db();  // a dialog holds it
  {
    OpenDb command(store());  // a record command runs meanwhile
    add("a", {});
  }
  EXPECT_TRUE(store().is_open());
  EXPECT_EQ(chain("general").size(), 1u);
  // New database is refused while the database is held open.
  EXPECT_THROW(store().new_db(), core::RuntimeError);
  store().close_db();
  EXPECT_FALSE(store().is_open());
  store().close_db();  // closing a closed database does nothing
}

TEST_F(StoreTest, NewDatabaseReplacesTheFile) {
  store().open_db();
  add("a", {});
  store().close_db();
  store().new_db();
  EXPECT_TRUE(chain("general").empty());
  store().close_db();
}

TEST_F(StoreTest, AFileOfAnotherKindIsRefusedAndLeftAsItWas) {
  // An engine database that is not a record database: the dictionary's kind.
  const std::string other = (folder / "fdic.dic").string();
  {
    auto& db = databases.create("x", extdb::Place::in_file, other);
    db.close_tree(db.create_tree("words", 30, 4, true));
    db.chain_append("general", facts::Term::str("not a record"));
    databases.close("x");
  }
  const std::string before = folder.read("fdic.dic");
  main.replace(st::db_name{other});
  try {
    store().open_db();
    FAIL() << "opened";
  } catch (const core::RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "Not a record database: " + other + ".");
  }
  EXPECT_FALSE(store().is_open());
  EXPECT_FALSE(databases.is_open("bib"));
  EXPECT_EQ(main.count<st::bt_sel>(), 0u);
  EXPECT_EQ(folder.read("fdic.dic"), before);
  // The linked database takes only record databases too.
  EXPECT_FALSE(store().open_db1(other, ""));
  store().close_db1();
}

TEST_F(StoreTest, TreeRegistryAndLinkedDatabase) {
  store().open_db();
  cfg.add(st::has_dic{"authors"});
  add("Book", {{"authors", "Smith"}});
  store().close_db();

  store().put_bt_sel("tdba", "words", extdb::TreeHandle{7});
  store().put_bt_sel("tdba", "words", extdb::TreeHandle{9});
  EXPECT_EQ(store().get_bt_sel("tdba", "words")->id, 9u);
  EXPECT_EQ(main.count<st::bt_sel>(), 1u);

  const std::string file = (folder / "books.dba").string();
  EXPECT_FALSE(store().open_db1(file, "nosuch"));
  store().close_db1();
  EXPECT_TRUE(store().open_db1(file, "authors"));
  EXPECT_TRUE(store().get_bt_sel("bib1", "authors").has_value());
  EXPECT_FALSE(store().get_bt_sel("bib1", "type").has_value());
  store().close_db1();
  EXPECT_TRUE(store().open_db1(file, ""));
  EXPECT_TRUE(store().get_bt_sel("bib1", "type").has_value());
  store().close_db1();
  EXPECT_FALSE(store().open_db1((folder / "missing.dba").string(), ""));
  EXPECT_EQ(main.count<st::bt_sel>(), 1u);  // only the dictionary's entry is left
}

}  // namespace
}  // namespace velmor::record_db::testing
