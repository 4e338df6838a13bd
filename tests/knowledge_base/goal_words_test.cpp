// The index words a goal is looked up under, read off its engine arguments,
// against the words its stored form gives when read back as a sentence:
// over every reading of the grammar's table (each sentence as stored, and
// with its variables bound), and over shapes the engine makes of labelled
// phrases. Where the reading off the engine term is sure, the two agree.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "grammar/readings_table.h"
#include "knowledge_base/goal_words.h"

namespace velmor::kb::testing {
namespace {

struct Words {
  std::vector<std::string> preds, subjs, objs;
  friend bool operator==(const Words&, const Words&) = default;
};

std::vector<std::string> texts(const InlineVec<Word, 4>& ws) {
  std::vector<std::string> out;
  for (std::size_t j = 0; j < ws.size(); ++j)
    out.push_back((ws[j].prefix ? std::string(1, ws[j].prefix) : std::string()) + std::string(ws[j].text));
  return out;
}

std::string show(const Words& w) {
  std::string out;
  for (const auto* list : {&w.preds, &w.subjs, &w.objs}) {
    out += "[";
    for (const auto& x : *list) out += x + " ";
    out += "]";
  }
  return out;
}

class GoalWordsTest : public EngineTest {
 protected:
  // Both ways for the goal c(Tag, Args); nullopt from the engine term
  // when it is unsure.
  std::pair<std::optional<Words>, std::optional<Words>> both(const std::string& tag, term args) {
    GoalKey key;
    std::optional<Words> fast;
    switch (goal_words(heap, tag, args, key)) {
      case GoalWords::ok: fast = Words{texts(key.preds), texts(key.subjs), texts(key.objs)}; break;
      case GoalWords::not_a_sentence: fast = Words{{"<none>"}, {}, {}}; break;
      case GoalWords::unsure: break;
    }
    std::optional<Words> slow;
    const auto m = heap.mark();
    reset_vargenerator(heap);
    auto stored = engine.to_stored(args, heap.fresh(), true);
    std::optional<grammar::sent> s;
    if (stored) s = conv::sent_list(grammar::sterm::c{tag, *stored});
    slow = s ? Words{pred_words(*s), subj_words(*s), obj_words(*s)} : Words{{"<none>"}, {}, {}};
    heap.undo(m);
    return {fast, slow};
  }
};

TEST_F(GoalWordsTest, EveryReadingOfTheGrammarAgreesWithItsStoredForm) {
  int sure = 0, rows = 0;
  for (const auto& c : grammar::testing::table_of_readings()) {
    SCOPED_TRACE(c.sentence);
    auto x = grammar::from_facts<grammar::sent>(facts::read_term(c.term));
    ASSERT_TRUE(x);
    auto g = conv::sent_list(*x);
    if (!g) continue;
    const auto* goal = g->get_if<grammar::sterm::c>();
    ASSERT_TRUE(goal);
    ++rows;
    // As the engine takes a stored goal up, its variables unbound; then
    // with every variable bound to a noun phrase word.
    const auto m = heap.mark();
    const binding_list env = heap.fresh();
    auto args = engine.to_engine(goal->args, env);
    ASSERT_TRUE(args);
    auto [fast, slow] = both(goal->tag, *args);
    if (fast) {
      ++sure;
      EXPECT_EQ(*fast, *slow) << show(*fast) << " against " << show(*slow);
    }
    emember2(heap, env, [&](term entry) {
      const term value = heap.deref(heap.field(entry, 1));
      if (heap.is_unbound(value)) heap.bind(value, *engine.to_engine(generic(w("cat")), heap.nil()));
      return false;
    });
    auto [fast2, slow2] = both(goal->tag, *args);
    if (fast2) {
      EXPECT_EQ(*fast2, *slow2) << show(*fast2) << " against " << show(*slow2);
    }
    heap.undo(m);
  }
  // The engine term is read without conversion for nearly every reading.
  EXPECT_GT(sure * 10, rows * 8) << sure << " of " << rows;
}

TEST_F(GoalWordsTest, LabelledPhrasesAsTheEngineTakesThemUp) {
  // A stored clause's labelled phrases become f(Label, Phrase) in the
  // engine: written back, a phrase whose label is unbound is a variable.
  struct Case {
    S sentence;
  };
  const S cat = np("w(\"cat\",\"cat\",n([]),1)");
  const S dog = np("w(\"dog\",\"dog\",n([]),1)");
  const S sees = "w(\"sees\",\"see\",v([]),5)";
  for (const S& text : {
           "s(fs(\"@A\",n(ml(0,ll(\"\"," + cat + ",n)))),p(vp(ml(0,ll(\"\",vp(" + sees + ",d(n(ml(0,ll(\"\"," + dog +
               ",n)))),n,n,n),n)))),s(\"n\"))",
           "s(s(n(ml(0,ll(\"\"," + cat + ",n)))),fp(\"@P\",vp(ml(0,ll(\"\",vp(" + sees +
               ",n,n,n,n),n)))),s(\"n\"))",
           "s(s(n(ml(0,ll(\"\"," + cat + ",n)))),p(vp(ml(0,ll(\"\",vp(" + sees + ",fd(\"@O\",n(ml(0,ll(\"\"," + dog +
               ",n)))),n,n,n),n)))),s(\"n\"))",
           "s(s(n(ml(0,ll(\"\",fn(\"@N\"," + cat + "),n)))),p(vp(ml(0,ll(\"\",vp(" + sees + ",n,n,n,n),n)))),s(\"n\"))",
           "s(s(f(\"@S\")),p(vp(ml(0,ll(\"\",vp(" + sees + ",d(f(\"@O\")),n,n,n),n)))),s(\"n\"))",
       }) {
    SCOPED_TRACE(text);
    auto x = grammar::from_facts<grammar::sent>(facts::read_term(text));
    ASSERT_TRUE(x);
    auto g = conv::sent_list(*x);
    ASSERT_TRUE(g);
    const auto& goal = g->as<grammar::sterm::c>();
    const auto m = heap.mark();
    auto args = engine.to_engine(goal.args, heap.fresh());
    ASSERT_TRUE(args);
    auto [fast, slow] = both(goal.tag, *args);
    ASSERT_TRUE(fast);
    EXPECT_EQ(*fast, *slow) << show(*fast) << " against " << show(*slow);
    heap.undo(m);
  }
}

TEST_F(GoalWordsTest, CallsAndGoalsThatAreNoSentence) {
  const auto m = heap.mark();
  for (const S& goal : {pred("parent", str("n1") + "," + var("X")), S("c(\"fun\",[fun(\"ehandler\",[i(1)])])"),
                        S("c(\"fun\",[fun(\"other\",[i(1)])])"), S("c(\"cons\",[i(1),a(\"nil\")])")}) {
    SCOPED_TRACE(goal);
    const grammar::sterm g = generic(goal);
    const auto& c = g.as<grammar::sterm::c>();
    auto args = engine.to_engine(c.args, heap.fresh());
    ASSERT_TRUE(args);
    auto [fast, slow] = both(c.tag, *args);
    ASSERT_TRUE(fast);
    EXPECT_EQ(*fast, *slow) << show(*fast) << " against " << show(*slow);
  }
  heap.undo(m);
}

}  // namespace
}  // namespace velmor::kb::testing
