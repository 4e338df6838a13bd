// The store as the program holds it: retrievals let window events through,
// changes hold the user's break off, the nesting level of searches, and the
// trees that chapters keep beside their chains.
#include <QCoreApplication>

#include "support/qt_application.h"
#include <QMetaObject>

#include <functional>
#include <memory>

#include "kb_fixture.h"
#include "platform_layer/core/runtime_error.h"
#include "program_state/program_state.h"

namespace velmor::kb::testing {
namespace {

using velmor::testing::ensure_qapplication;

class ProgramStore : public ::testing::Test {
 protected:
  ProgramStore() {
    ensure_qapplication();
    gui_ = std::make_unique<gui::Gui>();
    state_ = std::make_unique<state::ProgramState>(*gui_, std::filesystem::path(dir.file(".")), std::nullopt);
    kb_ = std::make_unique<KnowledgeBase>(*state_, semantics);
    kb().open_kb(dir.file("inf.kbo"), extdb::Place::in_file);
  }
  ~ProgramStore() override { kb().close_kb(); }

  KnowledgeBase& kb() { return *kb_; }
  state::ProgramState& state() { return *state_; }
  Ref fact(const S& text) { return kb().insert_kb(1, "general", head_of(text), kTrue); }
  // Runs `work` the next time pending events are let through.
  void on_next_events(std::function<void()> work) {
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
  }

  TempDir dir;
  grammar::Semantics semantics;
  std::unique_ptr<gui::Gui> gui_;
  std::unique_ptr<state::ProgramState> state_;
  std::unique_ptr<KnowledgeBase> kb_;
};

TEST_F(ProgramStore, EveryRetrievalLetsEventsThroughBeforeItsFirstCandidate) {
  const S cat_eats = statement({w("cat")}, w("eat"));
  const std::vector<Ref> refs{fact(cat_eats), fact(cat_eats)};
  struct Case {
    const char* name;
    bool indexing;
    std::function<bool(FunctionRef<bool(const Clause&)>)> retrieve;
  };
  const std::vector<Case> cases = {
      {"indexed candidates", true, [&](auto k) { return kb().ind_clause(sentence(cat_eats), k); }},
      {"every clause", false, [&](auto k) { return kb().ind_clause(sentence(cat_eats), k); }},
      {"one chain", false, [&](auto k) { return kb().clause("general", k); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().screen_settings.remove_all<state::indexing_flag>();
    if (c.indexing) state().screen_settings.add(state::indexing_flag{});
    // Handlers run by the retrieval, and by one nested in it, try to close
    // the knowledge base under them, and are refused; the search goes on
    // whole.
    int refused = 0;
    const auto try_to_close = [&] {
      for (auto close : {std::function<void()>([&] { kb().erase_kb(); }), std::function<void()>([&] { kb().close_kb(); }),
                         std::function<void()>([&] { kb().load_kb(dir.file("other.kbo"), extdb::Place::in_file); })}) {
        try {
          close();
        } catch (const core::RuntimeError& e) {
          refused += e.code() == kKbInUseCode;
        }
      }
    };
    bool ran = false;
    on_next_events([&] {
      ran = true;
      try_to_close();
    });
    std::vector<Ref> seen;
    std::vector<bool> ran_before;
    c.retrieve([&](const Clause& clause) {
      ran_before.push_back(ran);
      seen.push_back(clause.ref);
      if (seen.size() == 1) {
        on_next_events(try_to_close);
        kb().clause("general", [](const Clause&) { return true; });
      }
      return false;
    });
    EXPECT_EQ(ran_before, (std::vector<bool>{true, true}));
    EXPECT_EQ(refused, 6);
    EXPECT_EQ(seen, refs);
  }
  // Once no search runs, the knowledge base can be replaced again.
  kb().erase_kb();
  EXPECT_FALSE(kb().clause("general", [](const Clause&) { return true; }));
}

TEST_F(ProgramStore, ChangesHoldTheUserBreakOffAndGiveItBack) {
  const S cat_eats = statement({w("cat")}, w("eat"));
  for (int i = 0; i < 3; ++i) fact(cat_eats);
  state().screen_settings.add(state::indexing_flag{});
  const core::UserBreak& user_break = state().user_break;
  // Break asked for while clauses are judged for deletion does not stop
  // the deletion (the judging polls it, as unification does).
  int judged = 0;
  const int deleted = kb().del_kb(sentence(cat_eats), [&](const Clause&) {
    ++judged;
    EXPECT_FALSE(user_break.on());
    user_break.check(true);
    return true;
  });
  EXPECT_EQ(judged, 3);
  EXPECT_EQ(deleted, 3);
  EXPECT_TRUE(user_break.on());
  EXPECT_THROW(user_break.check(true), core::RuntimeError);

  // An error inside a change gives the break back too, and a guard held
  // around a change stays in force after it.
  fact(cat_eats);
  EXPECT_THROW(kb().del_kb(sentence(cat_eats), [](const Clause&) -> bool { throw core::RuntimeError(1040, "free"); }),
               core::RuntimeError);
  EXPECT_TRUE(user_break.on());
  {
    const core::UserBreak::Off outer(state().user_break);
    fact(cat_eats);
    EXPECT_FALSE(user_break.on());
  }
  EXPECT_TRUE(user_break.on());
}

TEST_F(ProgramStore, NestingLevelOfSearches) {
  // Each row: the operations from no recorded level, and the level read.
  struct Case {
    const char* ops;  // i: inc, d: dec, r: restore 200
    int level;
  };
  for (const Case& c : {Case{"", 101}, Case{"i", 101}, Case{"ii", 102}, Case{"d", 101}, Case{"iid", 101},
                        Case{"iidd", 101}, Case{"ri", 201}, Case{"rd", 199}}) {
    SCOPED_TRACE(c.ops);
    KnowledgeBase fresh(state(), semantics);
    for (const char* op = c.ops; *op; ++op) {
      if (*op == 'i') fresh.inc_ind_stack_level();
      if (*op == 'd') fresh.dec_ind_stack_level();
      if (*op == 'r') fresh.restore_ind_stack_level(200);
    }
    EXPECT_EQ(fresh.get_ind_stack_level(), c.level);
  }

  // A word search that resumes sets the level back to the one it began at,
  // whatever its candidate's proof left.
  state().screen_settings.add(state::indexing_flag{});
  const S cat_eats = statement({w("cat")}, w("eat"));
  for (int i = 0; i < 3; ++i) fact(cat_eats);
  kb().restore_ind_stack_level(105);
  std::vector<int> levels;
  kb().ind_clause(sentence(cat_eats), [&](const Clause&) {
    levels.push_back(kb().get_ind_stack_level());
    kb().inc_ind_stack_level();
    kb().inc_ind_stack_level();
    return false;
  });
  EXPECT_EQ(levels, (std::vector<int>{105, 105, 105}));
}

TEST_F(ProgramStore, ChapterTreesAreClosedOrDeletedByName) {
  extdb::Database& d = kb().db();
  const auto trees = [&] {
    std::vector<std::string> names;
    d.tree_names([&](const std::string& n) { return names.push_back(n), false; });
    return names;
  };
  const extdb::TreeHandle a = d.create_tree("intro_w", 10, 4, false);
  kb().put_chapt_w("intro_w", a);
  d.key_insert(a, "k", Ref(1));
  EXPECT_EQ(kb().get_chapt_w("intro_w"), a);

  // close_bt: the recorded tree is closed and forgotten; it stays in the file.
  kb().close_bt("intro_w");
  EXPECT_EQ(kb().get_chapt_w("intro_w"), std::nullopt);
  EXPECT_THROW(d.key_current(a), extdb::Error);
  EXPECT_EQ(d.key_search(d.open_tree("intro_w"), "k"), Ref(1));
  kb().close_bt("intro_w");  // nothing recorded: nothing happens

  // del_bt: with a record or without, the tree goes from the file; the
  // store's own trees never do.
  const extdb::TreeHandle b = d.create_tree("body_w", 10, 4, false);
  kb().put_chapt_w("body_w", b);
  kb().del_bt("body_w");
  EXPECT_EQ(kb().get_chapt_w("body_w"), std::nullopt);
  EXPECT_THROW(d.key_current(b), extdb::Error);
  kb().del_bt("intro_w");
  kb().del_bt("preds");
  kb().del_bt("missing_w");
  EXPECT_EQ(trees(), (std::vector<std::string>{"preds", "subjs", "objs", "refs", "chains", "chainn"}));

  // Records die with the knowledge base they were made in.
  kb().put_chapt_w("end_w", d.create_tree("end_w", 10, 4, false));
  kb().erase_kb();
  EXPECT_EQ(kb().get_chapt_w("end_w"), std::nullopt);
}

}  // namespace
}  // namespace velmor::kb::testing
