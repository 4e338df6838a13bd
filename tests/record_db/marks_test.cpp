// Marks: Mark all, Unmark all, single marks with the space key, and what a
// deletion does to them.
#include "record_db/fixture.h"

namespace velmor::record_db::testing {
namespace {

class MarksTest : public StoreTest {
 protected:
  void SetUp() override {
    store().open_db();
    for (const char* t : {"a", "b", "c"}) refs.push_back(add(t, {}));
  }
  void TearDown() override { store().close_db(); }

  void space_on(Ref r) {
    main.replace(st::current_ref{r.value()});
    store().read_value(r);
    store().key_react(Key::space());
  }
  std::vector<Ref> sorting_refs() {
    std::vector<Ref> out;
    for (auto& k : keys("sorting")) out.push_back(k.ref);
    return out;
  }

  std::vector<Ref> refs;
};

TEST_F(MarksTest, MarkAllNumbersFromTwoInChainOrder) {
  store().set_selection();
  EXPECT_EQ(key_texts("sorting"), (std::vector<std::string>{RecordStore::sort_key(2), RecordStore::sort_key(3),
                                                            RecordStore::sort_key(4)}));
  for (const auto& [n, key] : std::initializer_list<std::pair<std::int64_t, const char*>>{
           {2, "         2"}, {0, "         0"}, {1234567890, "1234567890"}, {12345678901, "12345678901"},
           {-5, "        -5"}})
    EXPECT_EQ(RecordStore::sort_key(n), key);
  EXPECT_EQ(sorting_refs(), refs);
  EXPECT_EQ(keys("selection").size(), 3u);
  store().read_value(refs[1]);
  EXPECT_EQ(store().current.mark, "1");
  store().clear_selection();
  EXPECT_TRUE(keys("selection").empty());
  EXPECT_TRUE(keys("sorting").empty());
  store().read_value(refs[1]);
  EXPECT_EQ(store().current.mark, "0");
}

TEST_F(MarksTest, SingleMarksWalkInMarkOrderAndUnmarkRestores) {
  space_on(refs[2]);
  space_on(refs[0]);
  space_on(refs[1]);
  EXPECT_EQ(sorting_refs(), (std::vector<Ref>{refs[2], refs[0], refs[1]}));
  EXPECT_EQ(chain("ordnums").size(), 3u);

  // The space key twice leaves the trees and the chain as they were.
  store().clear_selection();
  const auto before_sel = keys("selection");
  space_on(refs[0]);
  EXPECT_EQ(key_texts("sorting"), (std::vector<std::string>{RecordStore::sort_key(2)}));
  EXPECT_EQ(store().current.mark, "1");
  store().key_react(Key::space());
  EXPECT_EQ(store().current.mark, "0");
  EXPECT_EQ(keys("selection"), before_sel);
  EXPECT_TRUE(keys("sorting").empty());
  EXPECT_TRUE(chain("ordnums").empty());
  EXPECT_EQ(chain("general"), refs);
  EXPECT_EQ(beeps, 0);
}

TEST_F(MarksTest, UnmarkingAMarkOfMarkAllNeverFollowsThePlaceholder) {
  store().set_selection();
  space_on(refs[0]);  // marked by Mark all: the space key unmarks it
  EXPECT_EQ(store().current.mark, "0");
  EXPECT_EQ(sorting_refs(), (std::vector<Ref>{refs[1], refs[2]}));
  EXPECT_EQ(keys("selection").size(), 2u);
  EXPECT_EQ(chain("general"), refs);  // no term was touched
  store().read_value(refs[0]);
  EXPECT_EQ(store().current.type, "a");

  // A mark fact "1" without a selection key: the record ends up marked.
  main.replace(st::current_ref{refs[0].value()});
  store().current.mark = "1";
  store().key_react(Key::space());
  EXPECT_EQ(store().current.mark, "1");
  EXPECT_EQ(sorting_refs().back(), refs[0]);
}

TEST_F(MarksTest, DeletingARecordRemovesItsMarks) {
  store().set_selection();
  space_on(refs[1]);  // unmark (Mark all's mark) ...
  space_on(refs[1]);  // ... and mark singly
  questions.answerAsk(0);  // "Delete current record ?" Yes
  store().key_react({Key::del});
  EXPECT_EQ(questions.last().title, "Delete current record ?");
  EXPECT_EQ(sorting_refs(), (std::vector<Ref>{refs[0], refs[2]}));
  EXPECT_EQ(keys("selection").size(), 2u);
  EXPECT_TRUE(chain("ordnums").empty());
  // A new record never takes the deleted one's reference, so no mark
  // lands on it.
  main.remove_all<st::del_flag>();
  const Ref d = add("d", {});
  EXPECT_NE(d, refs[1]);
  store().read_value(d);
  EXPECT_EQ(store().current.mark, "0");
  EXPECT_EQ(chain("general"), (std::vector<Ref>{refs[0], refs[2], d}));
}

}  // namespace
}  // namespace velmor::record_db::testing
