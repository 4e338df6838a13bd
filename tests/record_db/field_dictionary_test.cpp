// The field dictionary's key list over real dictionary trees, and the value
// its OK gives the field.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "record_db/field_dictionary.h"
#include "record_db/fixture.h"

namespace velmor::record_db::testing {
namespace {

std::string key(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "k%02d", i);
  return buf;
}

class KeyListTest : public StoreTest {
 protected:
  void SetUp() override { store().open_db(); }
  void TearDown() override { store().close_db(); }

  // A dictionary tree "kw" of the keys k01 .. kNN.
  extdb::TreeHandle make_tree(int n) {
    extdb::Database& db = store().bib();
    const extdb::TreeHandle t = db.create_tree("kw", 200, 4, true);
    for (int i = 1; i <= n; ++i) db.key_insert(t, key(i), kPlaceholder);
    store().put_bt_sel("bib", "kw", t);
    return t;
  }
  KeyList list_of(int n) { return *KeyList::open(store().bib(), make_tree(n)); }
  // The nine lines: the keys from `first` to `last`, then empty lines.
  static std::vector<std::string> lines(int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back(key(i));
    out.resize(KeyList::kLines);
    return out;
  }
  static void expect_at(const KeyList& l, long keyn, int line, int first_shown) {
    EXPECT_EQ(l.keyn(), keyn);
    EXPECT_EQ(l.selected(), line);
    EXPECT_EQ(l.selected_key(), key(static_cast<int>(keyn)));
    EXPECT_EQ(l.lines().front(), key(first_shown));
  }
};

TEST_F(KeyListTest, ThreeKeysScrollByLineAndByThumb) {
  KeyList l = list_of(3);
  EXPECT_EQ(l.lines(), lines(1, 3));
  EXPECT_EQ(l.selected(), 0);
  EXPECT_EQ(l.thumb(), 0);
  EXPECT_TRUE(l.line_down());
  EXPECT_EQ(l.thumb(), 333);
  EXPECT_TRUE(l.line_down());
  EXPECT_EQ(l.thumb(), 667);  // nearest of 666.67
  EXPECT_FALSE(l.line_down());
  EXPECT_EQ(l.keyn(), 3);
  EXPECT_EQ(l.lines(), lines(1, 3));

  struct Case {
    int pos;
    long keyn;
  };
  for (const Case c : {Case{499, 2}, Case{500, 3}, Case{1000, 3}, Case{0, 1}}) {
    l.thumb_released(c.pos);
    EXPECT_EQ(l.keyn(), c.keyn) << c.pos;
    EXPECT_EQ(l.selected_key(), key(static_cast<int>(c.keyn))) << c.pos;
  }
  // After a jump back to the first key the cursor still walks from it.
  EXPECT_TRUE(l.line_down());
  EXPECT_EQ(l.selected_key(), key(2));
}

TEST_F(KeyListTest, OneKeyNeverMovesAndAnEmptyLineSelectsIt) {
  KeyList l = list_of(1);
  EXPECT_FALSE(l.line_up());
  EXPECT_FALSE(l.line_down());
  EXPECT_EQ(l.thumb(), 0);
  l.select_line(5);
  expect_at(l, 1, 0, 1);
  EXPECT_EQ(l.lines(), lines(1, 1));
}

TEST_F(KeyListTest, TheListFollowsTheSelectionAtItsEdges) {
  KeyList l = list_of(20);
  l.select_line(7);
  expect_at(l, 8, 7, 1);
  // Down from line 7: key 9 lands on line 8, key 10 joins, key 1 leaves.
  EXPECT_TRUE(l.line_down());
  expect_at(l, 9, 7, 2);
  EXPECT_EQ(l.lines(), lines(2, 10));

  l.thumb_released(0);
  EXPECT_EQ(l.lines(), lines(1, 9));
  l.select_line(1);
  EXPECT_TRUE(l.line_up());  // key 1 is on line 0 already: no move of the list
  expect_at(l, 1, 0, 1);

  // Key 5 on line 1 (key 4 above it): up shows key 3 above key 4.
  l.thumb_released(200);
  expect_at(l, 5, 1, 4);
  EXPECT_TRUE(l.line_up());
  expect_at(l, 4, 1, 3);
  EXPECT_EQ(l.lines(), lines(3, 11));
}

TEST_F(KeyListTest, ThumbReleasesReanchorTheList) {
  KeyList l = list_of(20);
  l.select_line(4);
  expect_at(l, 5, 4, 1);
  l.thumb_released(200);  // maps to the selected key 5
  expect_at(l, 5, 1, 4);
  l.thumb_released(1000);
  expect_at(l, 20, 1, 19);
  EXPECT_EQ(l.lines(), lines(19, 20));
  EXPECT_FALSE(l.line_down());
  EXPECT_EQ(l.thumb(), 950);
  // A click below the last key stays on it.
  l.select_line(6);
  expect_at(l, 20, 1, 19);
  EXPECT_TRUE(l.line_up());
  expect_at(l, 19, 1, 18);
}

TEST_F(KeyListTest, EveryMoveKeepsTheCursorOnTheSelectedKey) {
  // A walk of mixed moves over 30 keys; after each, a line step lands on
  // the neighbour of the key shown as selected.
  KeyList l = list_of(30);
  const std::vector<std::function<void()>> moves = {
      [&] { l.select_line(8); }, [&] { l.line_down(); }, [&] { l.thumb_released(517); },
      [&] { l.select_line(0); }, [&] { l.line_up(); },   [&] { l.thumb_released(999); },
      [&] { l.select_line(3); }, [&] { l.line_up(); },   [&] { l.select_line(8); }};
  for (std::size_t i = 0; i < moves.size(); ++i) {
    moves[i]();
    const long k = l.keyn();
    EXPECT_EQ(l.selected_key(), key(static_cast<int>(k))) << i;
    EXPECT_EQ(l.lines()[0], key(static_cast<int>(k - l.selected()))) << i;
    if (l.line_down()) {
      EXPECT_EQ(l.selected_key(), key(static_cast<int>(k + 1))) << i;
      l.line_up();
    }
    EXPECT_EQ(l.keyn(), k) << i;
  }
}

class DbmenuTest : public KeyListTest {};

TEST_F(DbmenuTest, OkStoresTheEditLineByTheFieldsMode) {
  make_tree(3);
  struct Case {
    const char* field;
    const char* present;  // nullptr: no value yet
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"kw", nullptr, "k02", "k02"},
      {"kw", "old", "k02  \t", "k02"},       // trailing blanks go, the value is replaced
      {"kw", "old", "  k02", "  k02"},       // leading blanks stay
      {"keywords", "cats", "dogs", "cats, dogs"},
      {"Keywords", "cats", "dogs", "dogs"},  // the append fields are named exactly
      {"keywords", "cats", "", "cats, "},
      {"authors", "", "Smith", "Smith"},
  };
  for (const Case& c : cases) {
    if (std::string(c.field) != "kw") store().put_bt_sel("bib", c.field, *store().get_bt_sel("bib", "kw"));
    store().current.clear();
    if (c.present) store().current.values = {{"title", "t"}, {c.field, c.present}};
    main.replace(st::curr_field{c.field});
    questions.answerCustom(gui::Fields{{"10043", c.typed}});
    EXPECT_TRUE(dlg_dbmenu(store(), main, questions)) << c.field;
    EXPECT_EQ(questions.last().custom.name, "dbmenu");
    EXPECT_EQ(questions.last().custom.fields.at("field"), c.field);
    EXPECT_EQ(store().current.get_val(c.field), c.stored) << c.field << " " << c.typed;
    EXPECT_EQ(store().current.values.back().name, c.field);
    EXPECT_EQ(std::count_if(store().current.values.begin(), store().current.values.end(),
                            [&](const Field& f) { return f.name == c.field; }),
              1);
  }
  questions.expectDone();
}

TEST_F(DbmenuTest, NothingOpensWithoutAFieldATreeOrKeys) {
  store().current.values = {{"kw", "x"}};
  EXPECT_FALSE(dlg_dbmenu(store(), main, questions));  // no curr_field
  main.replace(st::curr_field{"nosuch"});
  EXPECT_FALSE(dlg_dbmenu(store(), main, questions));
  EXPECT_FALSE(KeyList::open(store().bib(), make_tree(0)));
  main.replace(st::curr_field{"kw"});
  EXPECT_FALSE(dlg_dbmenu(store(), main, questions));  // an empty tree
  EXPECT_TRUE(questions.asked().empty());
  // Cancel leaves the record as it was.
  store().bib().key_insert(*store().get_bt_sel("bib", "kw"), "a", kPlaceholder);
  questions.answerCustom(std::nullopt);
  EXPECT_FALSE(dlg_dbmenu(store(), main, questions));
  EXPECT_EQ(store().current.values, (std::vector<Field>{{"kw", "x"}}));
}

}  // namespace
}  // namespace velmor::record_db::testing
