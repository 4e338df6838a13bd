// A stored term taken up as an engine term: laid down from the cell image
// of a pattern of the store's texts, or laid node by node from a pattern of
// texts of its own, it is the same term with the same binding-list entries.
#include <gtest/gtest.h>

#include <algorithm>

#include "knowledge_base/engine_fixture.h"
#include "platform_layer/core/runtime_error.h"

namespace velmor::kb::testing {
namespace {

class EngineConvertTest : public EngineTest {
 protected:
  enum class Way { whole, list, call_args };
  struct Taken {
    S text;  // the engine term written back under its list, "none" when it failed
    Texts entries;
    friend bool operator==(const Taken&, const Taken&) = default;
  };

  // The slot cells of a use of `p`: in a frame, every other slot holding
  // i(K) for its number K, so that a variable given another's slot shows.
  term slots(const Pattern& p, bool frame) {
    const term cells = frame ? heap.frame_block(p.slot_count()) : heap.fresh_block(p.slot_count());
    if (frame)
      for (std::uint32_t k = 0; k < p.slot_count(); k += 2)
        heap.bind(*heap.slot_value(cells, k), heap.int_term(k));
    return cells;
  }

  // `stored` taken up `way` from a node of `p`, under a fresh list, its
  // slot cells as slots() gives them.
  Taken take(const Pattern& p, std::uint32_t at, Way way, bool frame = false) {
    reset_vargenerator(heap);
    const binding_list env = heap.fresh();
    const PRef s{&p, at, slots(p, frame)};
    std::optional<term> t = way == Way::whole  ? engine.to_engine(s, env)
                            : way == Way::list ? engine.to_engine_args(s, env)
                                               : engine.to_engine_call_args(s, env);
    Taken out{"none", names(env)};
    if (!t) return out;
    if (way == Way::whole) {
      const auto back = engine.to_stored(*t, env);
      out.text = back ? grammar::to_text(*back) : "unwritten";
    } else {
      const auto back = engine.to_stored(*t, env, true);
      out.text = back ? grammar::to_text(grammar::sterm::c{"", *back}) : "unwritten";
    }
    return out;
  }
};

TEST_F(EngineConvertTest, EveryNodeKindIsTakenUpAlikeFromItsImageAndNodeByNode) {
  const S k = "c(\"k\",[v(\"@X\"),v(\"_\"),v(\"@Y\"),v(\"@X\")])";
  const struct {
    S stored;
    S back;  // written back; empty when it is `stored` itself
    Texts entries;
  } cases[] = {
      // Variables in the order met, the anonymous one a cell of its own.
      {k, "c(\"k\",[v(\"@X\"),v(\"@1\"),v(\"@Y\"),v(\"@X\")])", {"@X", "@Y"}},
      {"c(\"j\",[" + k + ",e(v(\"@Z\")),v(\"@Y\")])",
       "c(\"j\",[c(\"k\",[v(\"@X\"),v(\"@1\"),v(\"@Y\"),v(\"@X\")]),e(v(\"@Z\")),v(\"@Y\")])",
       {"@X", "@Y", "@Z"}},
      {"c(\"t\",[])", "", {}},
      {"le(v(\"@A\"))", "", {"@A"}},
      {"pred(\"p\",[v(\"@A\"),a(\"x\")])", "", {"@A"}},
      {"fun(\"f\",[])", "", {}},
      {"comm(\"write\",[s(\"hi\"),i(-4)])", "", {}},
      {"w(\"ran\",\"run\",v([258,260]),3)", "", {}},
      {"w(\"a\",\"a\",art(\"indef\"),0)", "", {}},
      {"w(\"to\",\"to\",pre,0)", "", {}},
      {"c(\"t\",[r(2.5),ch('q'),p([\"SMITH\",\"ANNA\"]),n,n1,col(255)])", "", {}},
      {"ml(1,ll(\"and\",v(\"@A\"),ll(\"or\",no(\"not\",v(\"@B\")),n)))", "", {"@A", "@B"}},
      // What the image declines: a labelled phrase, whose label's entry
      // comes after the phrase's variables and before the later ones.
      {"c(\"t\",[v(\"@B\"),c(\"fsp\",[s(\"@A\"),c(\"np\",[v(\"@C\")])]),v(\"@D\")])",
       "c(\"t\",[v(\"@B\"),v(\"_\"),v(\"@D\")])",
       {"@B", "@C", "@A", "@D"}},
      // No engine form: nothing is taken up, and the entries added before
      // the node was met go again.
      {"c(\"t\",[v(\"@A\"),ml(0,v(\"@B\"))])", "none", {}},
      {"c(\"t\",[v(\"@A\"),l(a(\"x\"),a(\"y\"))])", "none", {}},
  };
  for (const auto& c : cases) {
    for (const Way way : {Way::whole, Way::list, Way::call_args}) {
      // As the arguments of a call: the term, then its first variable met
      // again, read from its slot.
      const S root = way == Way::whole ? c.stored : "c(\"\",[" + c.stored + ",v(\"@X\")])";
      Taken want{c.back.empty() ? c.stored : c.back, c.entries};
      if (way != Way::whole && want.text != "none") {
        want.text = "c(\"\",[" + want.text + ",v(\"@X\")])";
        if (std::find(want.entries.begin(), want.entries.end(), "@X") == want.entries.end())
          want.entries.push_back("@X");
      }
      const auto m = heap.mark();
      Pattern own;
      const Taken node_by_node = take(own, own.add(generic(root)), way);
      Pattern interned(&kb.clauses().symbols());
      const std::uint32_t at = interned.add(generic(root));
      const Taken first = take(interned, at, way);
      const Taken again = take(interned, at, way);
      const int w = static_cast<int>(way);
      EXPECT_EQ(node_by_node.text, want.text) << root << " way " << w;
      EXPECT_EQ(node_by_node.entries, want.entries) << root << " way " << w;
      EXPECT_EQ(first, node_by_node) << root << " way " << w << ": " << first.text;
      EXPECT_EQ(again, node_by_node) << root << " way " << w << ": " << again.text;
      // In a frame, whose variables are its slots and have no entries.
      const Taken frame_node_by_node = take(own, own.add(generic(root)), way, true);
      const Taken frame_first = take(interned, at, way, true);
      const Taken frame_again = take(interned, at, way, true);
      EXPECT_EQ(frame_first, frame_node_by_node) << root << " way " << w << ": " << frame_first.text;
      EXPECT_EQ(frame_again, frame_node_by_node) << root << " way " << w << ": " << frame_again.text;
      // Laid again where an undo has just dropped its last laying, then
      // below it: the image keeps the addresses of its last place.
      for (const bool frame : {false, true}) {
        const Taken& here = frame ? frame_node_by_node : node_by_node;
        const auto before = heap.mark();
        take(interned, at, way, frame);
        heap.undo(before);
        EXPECT_EQ(take(interned, at, way, frame), here) << root << " way " << w << " in the same place";
        heap.undo(m);
        EXPECT_EQ(take(interned, at, way, frame), here) << root << " way " << w << " lower down";
        heap.undo(m);
      }
    }
  }
}

// A list of arguments laid from its image again above and below its last
// place, its addresses shifted in steps: for every number of them left
// over from a step, with and without whole steps, it is the list the walk
// lays; with a variable, its cell in a frame or looked up.
TEST_F(EngineConvertTest, ArgumentsLaidAgainElsewhereWhateverTheirNumberOfAddresses) {
  for (int k = 1; k <= 12; ++k) {
    for (const bool names : {false, true}) {
      for (const bool var : {false, true}) {
        // Each a(X) holds two addresses with its pair, p([N]) one more, a
        // variable's pair one (its cell is a hole, which holds none).
        S args = var ? "v(\"@A\")," : "";
        for (int j = 0; j < k; ++j) args += S(j > 0 ? "," : "") + (j == 0 && names ? "p([\"ANNA\"])" : "a(\"x\")");
        const S root = "c(\"\",[" + args + "])";
        for (const bool frame : {false, true}) {
          const auto m = heap.mark();
          Pattern own;
          const Taken want = take(own, own.add(generic(root)), Way::list, frame);
          ASSERT_NE(want.text, "none") << root;
          Pattern interned(&kb.clauses().symbols());
          const std::uint32_t at = interned.add(generic(root));
          EXPECT_EQ(take(interned, at, Way::list, frame), want) << root;
          heap.fresh_block(7);
          EXPECT_EQ(take(interned, at, Way::list, frame), want) << root << " higher up";
          heap.undo(m);
          EXPECT_EQ(take(interned, at, Way::list, frame), want) << root << " lower down";
          heap.undo(m);
        }
      }
    }
  }
}

// A head's compound taken whole into an unbound argument of a goal: the
// first laying makes its image, the later ones lay the image made, higher
// up the heap and while the host declares values. Each gives the goal and
// the entries its nodes give, its variables in a frame or in a block of
// slot cells (slots), whatever the number of its cells.
TEST_F(EngineConvertTest, AHeadsCompoundLaidAgainFromItsImageIsTheOneItsNodesMake) {
  // The head's arguments against as many unbound ones: whether they
  // match, the goal and the entries.
  const auto trial = [&](const Pattern& p, std::uint32_t at, bool frame) {
    reset_vargenerator(heap);
    const auto m = heap.mark();
    const PRef head{&p, at, slots(p, frame)};
    std::vector<term> unbound(p.count(p.node(at)));
    for (term& t : unbound) t = heap.fresh();
    const term goal = heap.list(unbound);
    const binding_list env = heap.fresh();
    Texts out{engine.unify_args(goal, head, env) ? "matched" : "failed",
              engine.to_text(heap.make(Form::c, {heap.text("g"), goal}))};
    for (const S& n : names(env)) out.push_back(n);
    heap.undo(m);
    return out;
  };
  const S heads[] = {
      "c(\"cons\",[v(\"@H\"),v(\"@R\")]),v(\"@R\")",
      // More than eight cells, a variable met twice and an anonymous one.
      "c(\"k\",[v(\"@X\"),a(\"x\"),v(\"_\"),a(\"z\"),v(\"@Y\"),v(\"@X\")]),v(\"@Y\")",
      "c(\"k\",[a(\"x\"),i(1)])",
  };
  for (const bool frame : {false, true}) {
    for (const S& head : heads) {
      const S where = head + (frame ? " in a frame" : "");
      Pattern own, interned(&kb.clauses().symbols());
      const sterm stored = generic("c(\"h\",[" + head + "])");
      const std::uint32_t own_at = own.add(stored), at = interned.add(stored);
      const Texts want = trial(own, own_at, frame);
      EXPECT_EQ(want.front(), "matched") << where;
      for (int k = 0; k < 3; ++k) {
        const auto m = heap.mark();
        heap.fresh_block(k * 5);
        EXPECT_EQ(trial(interned, at, frame), want) << where << " at laying " << k;
        heap.undo(m);
      }
      host.declared["@H"] = generic("i(7)");
      host.declared["@X"] = generic("a(\"d\")");
      EXPECT_EQ(trial(interned, at, frame), trial(own, own_at, frame)) << where << " with declared values";
      host.declared.clear();
    }
  }
}

// A declared variable is its declared value, also where it stands among
// terms the walk lays on the heap, and its value is taken up one level
// below the variable: the nesting bound is raised inside a value that
// reaches it there, however the pattern around it is held.
TEST_F(EngineConvertTest, DeclaredValuesAndTheNestingBoundBelowThem) {
  // A value of `levels` levels above i(1), each a wrapper, a compound
  // whose last argument is the level below, or a link whose rest it is;
  // made as a term, as the text reader has a bound of its own.
  using Level = sterm (*)(sterm below);
  const struct {
    const char* name;
    Level level;
  } levels_of[] = {
      {"e", [](sterm below) -> sterm { return sterm::e{std::move(below)}; }},
      {"c", [](sterm below) -> sterm { return sterm::c{"u", {sterm::i{2}, std::move(below)}}; }},
      {"ll", [](sterm below) -> sterm { return sterm::ll{"and", sterm::i{2}, std::move(below)}; }},
  };
  const auto chain = [](int levels, Level level) {
    sterm out = sterm::i{1};
    for (int j = 0; j < levels; ++j) out = level(std::move(out));
    return out;
  };
  host.declared["@D"] = generic("c(\"d\",[i(1),v(\"@E\")])");
  for (bool interned : {false, true}) {
    Pattern p(interned ? &kb.clauses().symbols() : nullptr);
    const std::uint32_t at = p.add(generic("c(\"t\",[v(\"@A\"),v(\"@D\"),v(\"@A\")])"));
    const Taken t = take(p, at, Way::whole);
    EXPECT_EQ(t.text, "c(\"t\",[v(\"@A\"),c(\"d\",[i(1),v(\"@E\")]),v(\"@A\")])") << interned;
    EXPECT_EQ(t.entries, (Texts{"@A", "@E"})) << interned;
  }
  // The variable one level down, its value one further: a value of
  // kMaxTermDepth - 2 levels below its root ends at the bound, whatever
  // its levels are.
  for (const auto& [name, level] : levels_of)
    for (const int levels : {facts::kMaxTermDepth - 2, facts::kMaxTermDepth - 1}) {
      host.declared["@D"] = chain(levels, level);
      for (bool interned : {false, true}) {
        Pattern p(interned ? &kb.clauses().symbols() : nullptr);
        const std::uint32_t at = p.add(generic("c(\"t\",[v(\"@D\")])"));
        const PRef s{&p, at, heap.fresh_block(p.slot_count())};
        if (levels < facts::kMaxTermDepth - 1)
          EXPECT_TRUE(engine.to_engine(s, heap.fresh())) << name << levels << interned;
        else
          EXPECT_THROW(engine.to_engine(s, heap.fresh()), core::LimitError) << name << levels << interned;
      }
    }
  host.declared.clear();
}

// Declared values change nothing of a term without named variables: laid
// from its image while the host declares values, it is the term the walk
// lays, the anonymous variable a fresh cell of its own.
TEST_F(EngineConvertTest, DeclaredValuesLeaveATermWithoutNamedVariablesAsItIs) {
  host.declared["@A"] = generic("i(7)");
  for (const S& stored : {S("c(\"t\",[r(2.5),ch('q'),p([\"SMITH\",\"ANNA\"]),n,n1,col(255)])"),
                          S("w(\"ran\",\"run\",v([258,260]),3)"),
                          S("c(\"k\",[v(\"_\"),a(\"x\"),v(\"_\")])")}) {
    for (const Way way : {Way::whole, Way::list}) {
      Pattern own;
      const Taken node_by_node = take(own, own.add(generic(stored)), way);
      Pattern interned(&kb.clauses().symbols());
      const std::uint32_t at = interned.add(generic(stored));
      EXPECT_EQ(take(interned, at, way), node_by_node) << stored;
      EXPECT_EQ(take(interned, at, way), node_by_node) << stored << " again";
    }
  }
  host.declared.clear();
}

// A rule's Out is its head as proved at its exit, also where its
// variables' values are read back only when the Out is asked for: a later
// goal that binds what was free in them at the exit (a list's first or
// last item, an item nested in the last one or in an earlier one, the rest
// of a chain, the term
// a negation or an expression holds) changes nothing of it.
TEST_F(EngineConvertTest, ARulesOutIsItsHeadAtItsExitWhateverLaterGoalsBind) {
  const struct {
    S value, bound;
  } cases[] = {
      {"c(\"t\",[i(1),@])", "c(\"t\",[i(1),i(9)])"},
      {"c(\"t\",[@,i(1)])", "c(\"t\",[i(9),i(1)])"},
      {"c(\"t\",[i(1),c(\"u\",[i(2),@])])", "c(\"t\",[i(1),c(\"u\",[i(2),i(9)])])"},
      {"c(\"t\",[c(\"u\",[@]),i(1)])", "c(\"t\",[c(\"u\",[i(9)]),i(1)])"},
      {"ml(0,ll(\"and\",i(1),@))", "ml(0,ll(\"and\",i(1),ll(\"or\",i(2),n)))"},
      {"ml(0,ll(\"and\",i(1),ll(\"or\",@,n)))", "ml(0,ll(\"and\",i(1),ll(\"or\",i(2),n)))"},
      {"no(\"not\",@)", "no(\"not\",i(1))"},
      {"e(@)", "e(i(1))"},
  };
  const auto with = [](S text, const S& var) { return text.replace(text.find('@'), 1, var); };
  int k = 0;
  for (const auto& c : cases) {
    const S n = std::to_string(k++);
    clause(pred("g" + n, with(c.value, var("U"))));
    clause(pred("h" + n, var("A")), body({pred("g" + n, var("A"))}));
    clause(pred("k" + n, c.bound));
    EXPECT_EQ(outs(body({pred("h" + n, var("Q")), pred("k" + n, var("Q"))})),
              Texts{"c(\",\",[c(\"pred\",[pred(\"h" + n + "\",[" + with(c.value, "v(\"@1\")") +
                    "])]),c(\",\",[c(\"pred\",[pred(\"k" + n + "\",[" + c.bound + "])]),a(\"true\")])])"})
        << c.value;
  }
}

}  // namespace
}  // namespace velmor::kb::testing
