// The search step through chain "general": directions, the ends of the
// chain in each mode, and the deletion state.
#include "platform_layer/facts/term_text.h"
#include "record_db/fixture.h"

namespace velmor::record_db::testing {
namespace {

class NavigationTest : public StoreTest {
 protected:
  // Records 0 to 4 of types x, match, x, match, x.
  void SetUp() override {
    store().open_db();
    for (const char* t : {"x", "match", "x", "match", "x"}) refs.push_back(add(t, {{"n", t}}));
    main.replace(st::w_mode{"search"});
    start("match");
  }
  void TearDown() override { store().close_db(); }

  void start(const std::string& type) {
    templ = facts::read_term("tmpl(\"" + type + "\",[[]])");
    store().get_first_term();
    search_flags.clear();
    main.remove_all<st::del_flag>();
    main.remove_all<st::prev_search_ref>();
  }
  // A step in `dir`: the index of the record it gives, -1 for none.
  int step(const std::string& dir) {
    auto r = store().templ_s(templ, dir);
    if (!r) return -1;
    return static_cast<int>(std::find(refs.begin(), refs.end(), *r) - refs.begin());
  }
  bool end() const { return main.contains<st::end_flag>(); }

  std::vector<Ref> refs;
  facts::Term templ;
};

TEST_F(NavigationTest, StepsInEachDirection) {
  const struct {
    const char* dir;
    int record;
    int beeps;
    bool end;
  } steps[] = {
      {"down", 1, 0, false},  // the first step tests the first record, then walks
      {"down", 3, 0, false}, {"down", 3, 1, false},  // past the last match: back to it
      {"up", 1, 1, false},   {"up", 1, 2, false},
      {"end", 4, 2, false},  // end and home jump without a test
      {"home", 0, 2, false}, {"down", 1, 2, false}, {"bogus", 1, 3, false},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(step(s.dir), s.record) << s.dir;
    EXPECT_EQ(beeps, s.beeps) << s.dir;
    EXPECT_EQ(end(), s.end) << s.dir;
  }
}

TEST_F(NavigationTest, HomeOnAMatchingFirstRecordReturnsIt) {
  start("*");
  EXPECT_EQ(step("down"), 0);  // the own test of the first record
  EXPECT_EQ(step("down"), 1);
  EXPECT_EQ(step("home"), 0);
  EXPECT_EQ(step("end"), 0);  // right after home the own test again
  EXPECT_EQ(step("end"), 4);
}

TEST_F(NavigationTest, TheEndOfTheChainByMode) {
  start("none");
  EXPECT_EQ(step("down"), 4);  // search: nothing matched, end_flag and a beep
  EXPECT_TRUE(end());
  EXPECT_EQ(beeps, 1);
  for (const char* mode : {"mark", "export", "pexa"}) {
    main.replace(st::w_mode{mode});
    start("none");
    EXPECT_EQ(step("down"), 4) << mode;
    EXPECT_TRUE(end()) << mode;
    EXPECT_EQ(beeps, 1) << mode;
    EXPECT_EQ(step("up"), 0) << mode;
  }
  // Without a current record there is nothing to step from.
  main.remove_all<st::current_ref>();
  EXPECT_EQ(step("down"), -1);
}

TEST_F(NavigationTest, DeletionThenSteps) {
  ASSERT_EQ(step("down"), 1);
  store().read_value(refs[1]);
  questions.answerAsk(1);  // No
  store().key_react({Key::del});
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(chain("general").size(), 5u);

  questions.answerAsk(0);  // Yes
  store().key_react({Key::del});
  EXPECT_EQ(chain("general").size(), 4u);
  EXPECT_EQ(store().current.type, "");
  EXPECT_TRUE(store().current.values.empty());
  // While deleted, update, delete and the space key only beep.
  for (Key k : {Key::f(4), Key{Key::del}, Key::space()}) store().key_react(k);
  EXPECT_EQ(beeps, 4);
  // The noted successor (record 2) does not match: the walk goes on past it.
  EXPECT_EQ(step("down"), 3);
  EXPECT_FALSE(main.contains<st::del_flag>());
  store().read_value(refs[3]);
  EXPECT_EQ(store().current.type, "match");
}

TEST_F(NavigationTest, DeletingTheLastMatchReturnsToItShownEmpty) {
  EXPECT_EQ(step("down"), 1);
  EXPECT_EQ(step("down"), 3);
  questions.answerAsk(0);
  store().key_react({Key::del});
  EXPECT_EQ(step("down"), 3);  // rec 4 fails; back to the deleted record
  EXPECT_EQ(beeps, 1);
  store().read_value(refs[3]);
  EXPECT_EQ(store().current.type, "");  // still in the deletion state
}

TEST_F(NavigationTest, KeysWithoutAMeaningBeep) {
  main.replace(st::current_ref{refs[0].value()});
  store().read_value(refs[0]);
  for (Key k : {Key{Key::cr}, Key{Key::up}, Key{Key::down}, Key{Key::esc}}) store().key_react(k);
  EXPECT_EQ(beeps, 0);
  store().key_react({Key::other});
  store().key_react(Key::f(5));
  store().key_react({Key::chr, 0, 'x'});
  main.replace(st::w_mode{"mark"});
  store().key_react({Key::cr});
  EXPECT_EQ(beeps, 4);
  // F4 writes the current record over the stored one.
  store().current.values = {{"n", "changed"}};
  store().key_react(Key::f(4));
  store().read_value(refs[0]);
  EXPECT_EQ(store().current.values, (std::vector<Field>{{"n", "changed"}}));
  EXPECT_EQ(store().old_values.get("n"), "changed");
}

}  // namespace
}  // namespace velmor::record_db::testing
