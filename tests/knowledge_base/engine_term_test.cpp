// Engine terms: cells and the trail, plain unification, binding-list
// lookups, the naming of unbound cells and structural equality.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knowledge_base/engine_term.h"

namespace velmor::kb {
namespace {

class EngineTermTest : public ::testing::Test {
 protected:
  term entry(std::string_view name, term value) {
    return h.make(Form::entry_e, {h.text(name), value});
  }
  // The names of the e entries of env, in order, and whether it is open.
  std::vector<std::string> names(binding_list env) {
    std::vector<std::string> out;
    for (term e : h.elements(env).items) out.emplace_back(h.text_of(h.field(e, 0)));
    return out;
  }
  Heap h;
};

TEST_F(EngineTermTest, UnifyBindsLinksAndUndoesOnFailure) {
  const term x = h.fresh(), y = h.fresh();
  const term a = h.compound("f", std::vector<term>{x, h.int_term(1)});
  const term b = h.compound("f", std::vector<term>{h.str("go"), y});
  const auto m = h.mark();
  ASSERT_TRUE(h.unify(a, b));
  EXPECT_TRUE(h.text_is(h.field(x, 0), "go"));
  EXPECT_EQ(h.int_of(h.field(y, 0)), 1);
  h.undo(m);
  EXPECT_TRUE(h.is_unbound(x));
  EXPECT_TRUE(h.is_unbound(y));

  // A failure half-way leaves nothing bound.
  const term c = h.compound("f", std::vector<term>{x, h.int_term(2)});
  const term d = h.compound("f", std::vector<term>{h.str("go"), h.int_term(3)});
  EXPECT_FALSE(h.unify(c, d));
  EXPECT_TRUE(h.is_unbound(x));

  // Two unbound cells linked read as one; case and real exactness matter.
  ASSERT_TRUE(h.unify(x, y));
  ASSERT_TRUE(h.unify(y, h.sym("true")));
  EXPECT_TRUE(h.is_form(x, Form::a));
  EXPECT_FALSE(h.unify(h.str("Go"), h.str("go")));
  EXPECT_FALSE(h.unify(h.real_term(2.0), h.int_term(2)));
  EXPECT_TRUE(h.unify(h.real_term(2.5), h.real_term(2.5)));
}

TEST_F(EngineTermTest, LinksOfEveryMakingReadThroughAndCellsMadeAgainStandAlone) {
  // A field made of an unbound cell links to it, and a binding of two
  // unbound cells links the newer to the older: each reads as that cell,
  // unbound, until it is bound through any of them.
  const auto m = h.mark();
  const term x = h.fresh();
  const term f = h.make(Form::v, {x});
  const term p = h.pair(x, h.fresh());
  const term y = h.fresh(), z = h.fresh();
  h.bind(y, x);
  h.bind(x, z);
  for (const term t : {h.field(f, 0), h.head(p), y, z}) {
    EXPECT_EQ(h.deref(t), x);
    EXPECT_TRUE(h.is_unbound(t));
  }
  const auto before = h.mark();
  h.bind(z, h.int_term(7));
  for (const term t : {x, h.field(f, 0), h.head(p), y}) EXPECT_EQ(h.int_of(h.field(t, 0)), 7);
  h.undo(before);
  EXPECT_TRUE(h.is_unbound(h.field(f, 0)));
  EXPECT_EQ(h.deref(y), x);

  // Cells made again where links stood, and the cells of frames of either
  // parity, are unbound cells of their own.
  h.undo(m);
  const term again = h.fresh_block(6);
  for (std::uint32_t k = 0; k < 6; ++k) EXPECT_EQ(h.deref(term{again.at + k}), (term{again.at + k}));
  for (std::uint32_t count = 1; count <= 5; ++count) {
    const term frame = h.frame_block(count);
    for (std::uint32_t k = 0; k < count; ++k) {
      const term slot = Heap::frame_value(frame, k);
      EXPECT_EQ(h.deref(slot), slot) << count << " cells, slot " << k;
      EXPECT_TRUE(h.is_unbound(slot));
    }
  }
}

TEST_F(EngineTermTest, AFrameLaidWhereLinksStoodHasEverySlotUnboundOfItsOwn) {
  // The cells an undo drops keep what they held: a frame laid over cells
  // that were links writes each of its slots whole, for frames laid by one
  // jump (up to eight cells) and by the loop, of either parity, and no
  // cell below the frame changes.
  const term below = h.fresh();
  const term anchor = h.fresh();
  h.bind(below, h.int_term(3));
  for (const std::uint32_t count : {1u, 2u, 5u, 7u, 8u, 9u, 10u, 17u}) {
    const auto m = h.mark();
    const term stale = h.fresh_block(count + 1);
    for (std::uint32_t k = 0; k <= count; ++k) h.bind(term{stale.at + k}, anchor);
    h.undo(m);
    const term frame = h.frame_block(count);
    for (std::uint32_t k = 0; k < count; ++k) {
      const term slot = Heap::frame_value(frame, k);
      EXPECT_EQ(slot, (term{stale.at + k})) << count << " cells, slot " << k;
      EXPECT_EQ(h.deref(slot), slot) << count << " cells, slot " << k;
    }
    // Binding one slot leaves the others and the cells below as they were.
    h.bind(Heap::frame_value(frame, count - 1), h.int_term(9));
    for (std::uint32_t k = 0; k + 1 < count; ++k) EXPECT_TRUE(h.is_unbound(Heap::frame_value(frame, k)));
    EXPECT_TRUE(h.is_unbound(anchor));
    EXPECT_EQ(h.int_of(h.field(below, 0)), 3);
    h.undo(m);
  }
}

TEST_F(EngineTermTest, AnIntegerBoundInPlaceIsReadThroughLinksAndUndone) {
  // bind_integer writes the number where the link chain from the cell
  // ends, on the trail as a binding: every cell of the chain reads it, and
  // an undo leaves the chain as it was, unbound.
  const term x = h.fresh(), y = h.fresh(), z = h.fresh();
  h.bind(z, y);
  h.bind(y, x);
  const auto m = h.mark();
  h.bind_integer(z, 42);
  for (const term t : {x, y, z}) {
    EXPECT_EQ(h.kind(t), CellKind::integer);
    EXPECT_EQ(h.int_of(t), 42);
  }
  h.undo(m);
  EXPECT_TRUE(h.is_unbound(x));
  EXPECT_EQ(h.deref(z), x);
  EXPECT_EQ(h.deref(y), x);
}

TEST_F(EngineTermTest, CellsNewerThanEveryMarkAreStillUndoneWhereTheyStay) {
  // A cell made after the newest mark is bound without a trail entry, so
  // the undo that reaches it must drop it: a failed unification still
  // leaves it unbound, and a mark taken after it undoes its binding.
  h.mark();
  const term x = h.fresh();
  const term a = h.compound("f", std::vector<term>{x, h.int_term(2)});
  const term b = h.compound("f", std::vector<term>{h.str("go"), h.int_term(3)});
  EXPECT_FALSE(h.unify(a, b));
  EXPECT_TRUE(h.is_unbound(x));
  const auto m = h.mark();
  h.bind(x, h.str("go"));
  h.undo(m);
  EXPECT_TRUE(h.is_unbound(x));
}

TEST_F(EngineTermTest, UnifyOfVeryLongListsDoesNotDeepenTheStack) {
  const int n = 200000;
  term a = h.nil(), b = h.fresh();
  const term open_end = b;
  for (int i = 0; i < n; ++i) a = h.pair(h.int_term(i), a);
  for (int i = 0; i < n; ++i) b = h.pair(h.fresh(), b);
  ASSERT_TRUE(h.unify(a, b));
  EXPECT_EQ(h.kind(open_end), CellKind::nil);
  EXPECT_EQ(h.elements(b).items.size(), static_cast<std::size_t>(n));
}

TEST_F(EngineTermTest, UndoActionsRunOnUndoNewestFirstAndNotOnRelease) {
  std::vector<int> ran;
  auto m = h.mark();
  h.on_undo([&] { ran.push_back(1); });
  h.on_undo([&] { ran.push_back(2); });
  h.undo(m);
  EXPECT_EQ(ran, (std::vector<int>{2, 1}));
  ran.clear();
  const term old = h.fresh();
  m = h.mark();
  ASSERT_TRUE(h.unify(old, h.int_term(5)));
  h.on_undo([&] { ran.push_back(3); });
  h.release(m);
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(h.is_unbound(old));
  EXPECT_EQ(h.cell_count(), m.cells);
}

// An undo goes back along the trail newest first, bindings and actions
// interleaved: each action runs with the cells bound after it unbound and
// those bound before it still bound, and an undo to a mark between them
// stops there.
TEST_F(EngineTermTest, UndoUnbindsAndRunsActionsInTrailOrder) {
  const term a = h.fresh(), b = h.fresh(), c = h.fresh();
  std::vector<std::string> seen;
  const auto state = [&] {
    std::string s;
    for (const term t : {a, b, c}) s += h.is_unbound(t) ? '_' : 'x';
    return s;
  };
  const auto outer = h.mark();
  h.bind(a, h.int_term(1));
  h.on_undo([&] { seen.push_back("1 " + state()); });
  const auto inner = h.mark();
  h.bind(b, h.int_term(2));
  h.on_undo([&] { seen.push_back("2 " + state()); });
  h.bind(c, h.int_term(3));
  h.undo(inner);
  EXPECT_EQ(seen, (std::vector<std::string>{"2 xx_"}));
  EXPECT_EQ(state(), "x__");
  h.bind(c, h.int_term(4));
  h.undo(outer);
  EXPECT_EQ(seen, (std::vector<std::string>{"2 xx_", "1 x__"}));
  EXPECT_EQ(state(), "___");
}

// An undo to a mark above every action recorded runs none of them and
// still unbinds what was bound after the mark; an action recorded after
// such an undo runs on the next undo that passes it, and those below the
// mark on an undo below it.
TEST_F(EngineTermTest, AnUndoAboveTheActionsRunsNoneAndLeavesThemForLaterUndos) {
  const term a = h.fresh(), b = h.fresh();
  std::vector<int> ran;
  const auto outer = h.mark();
  h.on_undo([&] { ran.push_back(1); });
  const auto above = h.mark();
  h.bind(a, h.int_term(1));
  h.undo(above);
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(h.is_unbound(a));
  h.bind(a, h.int_term(2));
  h.on_undo([&] { ran.push_back(2); });
  h.bind(b, h.int_term(3));
  h.undo(above);
  EXPECT_EQ(ran, (std::vector<int>{2}));
  EXPECT_TRUE(h.is_unbound(a) && h.is_unbound(b));
  h.bind(b, h.int_term(4));
  h.undo(above);
  EXPECT_EQ(ran, (std::vector<int>{2}));
  EXPECT_TRUE(h.is_unbound(b));
  h.undo(outer);
  EXPECT_EQ(ran, (std::vector<int>{2, 1}));
}

// Terms kept across later undos stay valid until an undo drops a cell
// below their watched end, even when the heap grows back past it.
TEST_F(EngineTermTest, AnUndoBelowAWatchedEndMovesTheGeneration) {
  const auto start = h.mark();
  h.fresh();
  const auto kept_from = h.mark();
  h.make(Form::entry_e, {h.str("kept"), h.int_term(1)});
  h.watch(static_cast<std::uint32_t>(h.cell_count()));
  const std::uint64_t made = h.generation();

  // The passes above the kept terms undo only their own cells.
  for (int pass = 0; pass < 3; ++pass) {
    const auto m = h.mark();
    h.fresh();
    h.undo(m);
  }
  EXPECT_EQ(h.generation(), made);

  // Dropping the kept terms and growing the heap back is still seen.
  h.undo(kept_from);
  for (int k = 0; k < 10; ++k) h.fresh();
  EXPECT_NE(h.generation(), made);

  // The watch starts again: an undo with nothing watched keeps the
  // generation.
  const std::uint64_t after = h.generation();
  h.undo(start);
  EXPECT_EQ(h.generation(), after);
}

// An image of `items` items f(w, X), the first one's X a hole: laid
// again and again, at other places and where an undo left the last, each
// laying reads as the term with cells of its own.
TEST_F(EngineTermTest, AnImageLaidAnywhereReadsAsItsTermWithCellsOfItsOwn) {
  static const std::string kWord = "w";
  // A few cells (laid by the small images' copy) and more: 16 cells, and
  // 21, whose copy ends with an odd cell.
  for (const std::uint32_t items : {1u, 3u, 4u}) {
    SCOPED_TRACE(items);
    CellImage image;
    const std::uint32_t root = image.room(1);
    const std::uint32_t first = image.list(root, items);
    std::uint32_t hole = 0;
    for (std::uint32_t k = 0; k < items; ++k) {
      const std::uint32_t fields = image.form(first + 2 * k, Form::f);
      image.symbol(fields, &kWord);
      if (k == 0) {
        hole = fields + 1;
        image.hole(hole);
      }
    }
    image.close();

    const auto lay = [&](std::int64_t n) {
      const term at = h.lay(image);
      h.fill(term{at.at + hole}, h.int_term(n));
      return at;
    };
    const auto check = [&](term laid, std::int64_t n) {
      const Heap::ListView list = h.elements(laid);
      ASSERT_TRUE(list.proper);
      ASSERT_FALSE(list.open);
      ASSERT_EQ(list.items.size(), items);
      std::vector<term> unbound;
      for (std::uint32_t k = 0; k < items; ++k) {
        const term item = list.items[k];
        ASSERT_TRUE(h.is_form(item, Form::f));
        EXPECT_TRUE(h.text_is(h.field(item, 0), "w"));
        EXPECT_EQ(h.symbol_of(h.field(item, 0)), &kWord);
        if (k == 0) {
          ASSERT_TRUE(h.is_form(h.field(item, 1), Form::i));
          EXPECT_EQ(h.int_of(h.field(h.field(item, 1), 0)), n);
        } else {
          EXPECT_TRUE(h.is_unbound(h.field(item, 1)));
          EXPECT_EQ(h.deref(h.field(item, 1)), h.field(item, 1));
        }
      }
    };

    h.fresh_block(5);
    const term a = lay(1);
    const term b = lay(2);
    EXPECT_NE(a, b);
    check(a, 1);
    check(b, 2);
    // A binding of one laying's own cell leaves the other's unbound.
    if (items > 1) {
      const term xa = h.field(h.elements(a).items[1], 1);
      const term xb = h.field(h.elements(b).items[1], 1);
      h.bind(xa, h.str("bound"));
      EXPECT_TRUE(h.is_form(xa, Form::s));
      EXPECT_TRUE(h.is_unbound(xb));
    }
    // Where an undo left the last laying, twice, and after it elsewhere.
    const auto m = h.mark();
    const term c = lay(3);
    h.undo(m);
    const term d = lay(4);
    EXPECT_EQ(c, d);
    check(d, 4);
    h.undo(m);
    const term e = lay(6);
    EXPECT_EQ(e, d);
    check(e, 6);
    h.fresh();
    check(lay(5), 5);
    check(b, 2);
  }
}

// A term laid aside leaves the note of the laying before it, whose cells
// still stand; an undo that drops those cells drops the note.
TEST_F(EngineTermTest, ALayingAsideLeavesTheNoteOfTheLastLaying) {
  static const std::string kWord = "w";
  CellImage goal, aside;
  for (CellImage* image : {&goal, &aside}) image->symbol(image->form(image->room(1), Form::a), &kWord);
  goal.close();
  aside.close();
  const auto m = h.mark();
  const term at = h.lay(goal);
  const term other = h.lay<false>(aside);
  EXPECT_TRUE(h.is_form(other, Form::a));
  EXPECT_EQ(h.laid().image, &goal);
  EXPECT_EQ(h.laid().at, at.at);
  EXPECT_EQ(h.laid().end, at.at + 2);
  h.undo(m);
  EXPECT_EQ(h.laid().image, nullptr);
}

TEST_F(EngineTermTest, CreatevarNamesCellsPerList) {
  // Before any reset there is no counter.
  binding_list env = h.fresh();
  EXPECT_EQ(createvar(h, h.fresh(), env), std::nullopt);

  reset_vargenerator(h);
  const term x = h.fresh(), y = h.fresh();
  EXPECT_EQ(createvar(h, x, env), "@1");
  EXPECT_EQ(createvar(h, y, env), "@2");
  EXPECT_EQ(createvar(h, x, env), "@1");
  EXPECT_EQ(names(env), (std::vector<std::string>{"@1", "@2"}));

  // Gaps are filled after the counter: @1 and @3 taken gives @2, then @4.
  binding_list env2 = h.fresh();
  ASSERT_TRUE(emember1(h, entry("@1", h.fresh()), env2));
  ASSERT_TRUE(emember1(h, entry("@3", h.fresh()), env2));
  reset_vargenerator(h);
  EXPECT_EQ(createvar(h, h.fresh(), env2), "@2");
  EXPECT_EQ(createvar(h, h.fresh(), env2), "@4");

  // The same cell under another fresh list after a reset is "@1" again.
  reset_vargenerator(h);
  EXPECT_EQ(createvar(h, x, h.fresh()), "@1");

  // A name undone by backtracking is not made again.
  binding_list env3 = h.fresh();
  reset_vargenerator(h);
  const auto m = h.mark();
  EXPECT_EQ(createvar(h, h.fresh(), env3), "@1");
  h.undo(m);
  EXPECT_EQ(createvar(h, h.fresh(), env3), "@2");

  // Under the closed list nothing is named and the counter stays.
  reset_vargenerator(h);
  EXPECT_EQ(createvar(h, h.fresh(), h.nil()), std::nullopt);
  EXPECT_EQ(h.var_counter, 0);
}

TEST_F(EngineTermTest, NameLookupSharesTheValueCellAndPassesOverFe) {
  binding_list env = h.fresh();
  const auto v = emember_name(h, env, "@X");
  ASSERT_TRUE(v);
  EXPECT_EQ(emember_name(h, env, "@X"), v);
  EXPECT_NE(emember_name(h, env, "@x"), v);
  ASSERT_TRUE(h.unify(*v, h.int_term(7)));
  EXPECT_EQ(h.int_of(h.field(*emember_name(h, env, "@X"), 0)), 7);

  EXPECT_EQ(emember_name(h, h.nil(), "@X"), std::nullopt);

  // fe entries never answer for e lookups.
  binding_list fe_env = h.pair(h.make(Form::entry_fe, {h.text("@X"), h.int_term(1)}), h.fresh());
  const auto w = emember_name(h, fe_env, "@X");
  ASSERT_TRUE(w);
  EXPECT_TRUE(h.is_unbound(*w));
  EXPECT_EQ(h.elements(fe_env).items.size(), 2u);
}

TEST_F(EngineTermTest, WholeEntryLookupPassesOverEntriesThatDoNotUnify) {
  binding_list env = h.fresh();
  ASSERT_TRUE(emember1(h, entry("@A", h.int_term(1)), env));
  ASSERT_TRUE(emember1(h, entry("@A", h.int_term(2)), env));
  EXPECT_EQ(names(env), (std::vector<std::string>{"@A", "@A"}));
  EXPECT_EQ(h.int_of(h.field(*emember_name(h, env, "@A"), 0)), 1);

  const term v = h.fresh();
  ASSERT_TRUE(emember1(h, entry("@A", v), env));
  EXPECT_EQ(h.int_of(h.field(v, 0)), 1);
  EXPECT_EQ(names(env).size(), 2u);

  EXPECT_FALSE(emember1(h, entry("@A", h.fresh()), h.nil()));
}

TEST_F(EngineTermTest, Emember2ClosesTheListAtTheLastAnswerAndReopensIt) {
  binding_list env = h.fresh();
  for (const char* n : {"@1", "@2", "@3"}) ASSERT_TRUE(emember_name(h, env, n));
  const term end = *h.elements(env).open;
  std::vector<std::string> seen;
  std::vector<bool> closed;
  emember2(h, env, [&](term e) {
    seen.emplace_back(h.text_of(h.field(e, 0)));
    closed.push_back(h.kind(end) == CellKind::nil);
    return false;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"@1", "@2", "@3"}));
  EXPECT_EQ(closed, (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(h.is_unbound(end));

  // An unbound list gives one fresh entry; the empty list none.
  const term unbound = h.fresh();
  int answers = 0;
  emember2(h, unbound, [&](term e) {
    ++answers;
    EXPECT_TRUE(h.is_unbound(e));
    return true;
  });
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(h.elements(unbound).items.size(), 1u);
  EXPECT_FALSE(emember2(h, h.nil(), [&](term) { return true; }));
}

TEST_F(EngineTermTest, StructuralEquality) {
  const term x = h.fresh(), y = h.fresh();
  EXPECT_TRUE(eeq(h, x, x));
  EXPECT_TRUE(h.is_unbound(x));
  EXPECT_FALSE(eeq(h, x, y));
  EXPECT_TRUE(h.is_unbound(x) && h.is_unbound(y));
  EXPECT_FALSE(eeq(h, x, h.int_term(3)));
  EXPECT_FALSE(eeq(h, h.int_term(3), x));
  EXPECT_TRUE(h.is_unbound(x));

  auto s_of = [&](term a) { return h.compound("s", std::vector<term>{a, h.sym("b")}); };
  EXPECT_TRUE(eeq(h, s_of(x), s_of(x)));
  EXPECT_FALSE(eeq(h, s_of(x), s_of(y)));
  EXPECT_FALSE(eeq(h, h.compound("s", std::vector<term>{h.sym("b")}),
                   h.compound("t", std::vector<term>{h.sym("b")})));

  // Other forms are unified: f(X, i(1)) against f(i(2), i(1)) binds X.
  EXPECT_TRUE(eeq(h, h.make(Form::f, {x, h.int_term(1)}), h.make(Form::f, {h.int_term(2), h.int_term(1)})));
  EXPECT_EQ(h.int_of(h.field(x, 0)), 2);

  // Unbound list ends compare equal and become empty; against a
  // non-empty list an unbound end fails and stays unbound.
  const term ea = h.fresh(), eb = h.fresh();
  EXPECT_TRUE(eeqterml(h, ea, eb));
  EXPECT_EQ(h.kind(ea), CellKind::nil);
  EXPECT_EQ(h.kind(eb), CellKind::nil);
  const term ec = h.fresh();
  EXPECT_FALSE(eeqterml(h, ec, h.list(std::vector<term>{h.int_term(1)})));
  EXPECT_TRUE(h.is_unbound(ec));
}

}  // namespace
}  // namespace velmor::kb
