// The object kind, the report and export fields, and turning a dictionary
// key into a field value.
#include "record_db/fixture.h"

namespace velmor::record_db::testing {
namespace {

// Checks the views derived from the current record and the settings, then the walk over a
// dictionary tree's keys. The first three tests set the record directly and open no database. The
// kind lookup matches the type with case but returns its answer in lower case: "source" finds
// "Graphics", while "Source" finds nothing and becomes its own kind.
TEST_F(StoreTest, ObjectKind) {
  cfg.add(st::inftype_objtype{"source", "Graphics"});
  const struct {
    std::optional<std::string> type;
    const char* kind;
  } cases[] = {{std::nullopt, "text"}, {"source", "graphics"}, {"Source", "source"}, {"", ""}};
  for (const auto& c : cases) {
    store().current.type = c.type;
    EXPECT_EQ(store().get_objtype(), c.kind) << c.type.value_or("(none)");
  }
}

// In report mode the output follows the order of the repfield settings, so b precedes a, and
// repeated fields keep their record order. A field not listed, like c, is left out even when asked
// for by name; export ignores the list.
TEST_F(StoreTest, ReportAndExportFields) {
  cfg.add(st::repfield{"b"});
  cfg.add(st::repfield{"a"});
  store().current.values = {{"a", "1"}, {"b", "2"}, {"a", "3"}, {"c", "4"}};
  main.replace(st::w_mode{"report"});
  EXPECT_EQ(store().get_value(), (std::vector<Field>{{"b", "2"}, {"a", "1"}, {"a", "3"}}));
  EXPECT_EQ(store().get_value("a"), (std::vector<Field>{{"a", "1"}, {"a", "3"}}));
  EXPECT_TRUE(store().get_value("c").empty());
  main.replace(st::w_mode{"export"});
  EXPECT_EQ(store().get_value().size(), 4u);
}

TEST_F(StoreTest, DictionaryKeyAsFieldValue) {
  EXPECT_EQ(RecordStore::mkval_mode("keywords"), "append");
  EXPECT_EQ(RecordStore::mkval_mode("Text"), "replace");
  store().current.values = {{"keywords", "a  "}};
  // Trailing blanks are cut before the ", " is added; a field the record lacks yields the key
  // alone.
  EXPECT_EQ(store().make_value("append", "keywords", "x"), "a, x");
  EXPECT_EQ(store().make_value("append", "authors", "x"), "x");
  EXPECT_EQ(store().make_value("replace", "keywords", "x"), "x");
  EXPECT_EQ(store().make_value("other", "keywords", "x"), std::nullopt);
}

TEST_F(StoreTest, WalkingAndShiftingTheKeysOfATree) {
  cfg.add(st::has_dic{"n"});
  store().open_db();
  for (int i = 0; i < 12; ++i) add("t", {{"n", std::string(1, static_cast<char>('a' + i))}});
  const auto tree = *store().get_bt_sel("bib", "n");
  std::string seen;
  store().bt_keys(tree, [&](const extdb::KeyRef& k) {
    // Returning true stops the walk, after the matching key has been visited.
    seen += k.key;
    return k.key == "e";
  });
  EXPECT_EQ(seen, "abcde");
  extdb::Database& db = store().bib();
  ASSERT_TRUE(db.key_search(tree, "j"));
  // Counting a as 0, j is 9, so -8 lands on b and +3 then on e. Only seven keys follow e, so a
  // shift of 20 fails.
  EXPECT_TRUE(store().shift_keys(tree, -8));
  EXPECT_EQ(db.key_current(tree)->key, "b");
  EXPECT_TRUE(store().shift_keys(tree, 3));
  EXPECT_EQ(db.key_current(tree)->key, "e");
  EXPECT_FALSE(store().shift_keys(tree, 20));
  store().close_db();
}

}  // namespace
}  // namespace velmor::record_db::testing
