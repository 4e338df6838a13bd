// Conversions between stored and engine terms, and the matching of an
// engine term against a stored term with the special rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "knowledge_base/engine_fixture.h"

namespace velmor::kb::testing {
namespace {

class UnifyTest : public EngineTest {
 protected:
  // The engine term of a stored text; its variables are cells of `env`.
  term E(const S& text, binding_list env) { return *engine.to_engine(generic(text), env); }
  // Whether engine `e` (its variables under a list of its own) matches
  // stored `s` under a fresh list.
  bool match(const S& e, const S& s) {
    const auto m = heap.mark();
    const bool ok = engine.unify_term(E(e, heap.fresh()), generic(s), heap.fresh());
    heap.undo(m);
    return ok;
  }
  // The arguments of the call `goal` against the head's call `head`: read
  // where they stand, or taken up first.
  bool match_call(PRef goal, binding_list goal_env, PRef head, binding_list env, bool in_place) {
    if (in_place) return engine.unify_call_in_place(goal, goal_env, head, env);
    const auto args = engine.to_engine_call_args(goal, goal_env);
    return args && engine.unify_call_args(*args, head, env);
  }
  // The outcome of a match; after one, the goal's arguments `goal` and
  // the head's under `env`, each as g(...).
  Texts matched_after(bool matched, terml goal, PRef head, binding_list env) {
    if (!matched) return Texts{"failed"};
    const auto taken = engine.to_engine_args(head, env);
    return Texts{"matched", as_call(goal), taken ? as_call(*taken) : "-"};
  }
  // The call `goal_at` of `gp` in a frame of its own, its variables first
  // given their values by `hold(goal, goal_env)`, against the head's call
  // `call_at` of `p`: read where it stands against a frame of the head's
  // (`in_place`), or taken up against a block of the head's slots. The
  // outcome as matched_after() gives it; the heap is undone after.
  template <class Hold>
  Texts call_after(const Pattern& gp, std::uint32_t goal_at, const Pattern& p, std::uint32_t call_at, bool in_place,
                   Hold&& hold) {
    const auto m = heap.mark();
    const PRef goal{&gp, goal_at, heap.frame_block(gp.slot_count())};
    const binding_list goal_env = heap.fresh();
    hold(goal, goal_env);
    const PRef head{&p, call_at, in_place ? heap.frame_block(p.slot_count()) : heap.fresh_block(p.slot_count())};
    const binding_list env = heap.fresh();
    Texts out{"failed"};
    if (match_call(goal, goal_env, head, env, in_place))
      out = matched_after(true, *engine.to_engine_call_args(goal, goal_env), head, env);
    heap.undo(m);
    return out;
  }

 private:
  std::string as_call(terml args) { return engine.to_text(heap.make(Form::c, {heap.text("g"), args})); }
};

TEST_F(UnifyTest, EngineToStored) {
  reset_vargenerator(heap);
  const binding_list env = heap.fresh();
  // One unbound cell twice: one name, one entry; again: nothing added.
  const term x = heap.fresh();
  const term t = heap.compound("x", std::vector<term>{x, x});
  EXPECT_EQ(grammar::to_text(*engine.to_stored(t, env)), "c(\"x\",[v(\"@1\"),v(\"@1\")])");
  EXPECT_EQ(grammar::to_text(*engine.to_stored(t, env)), "c(\"x\",[v(\"@1\"),v(\"@1\")])");
  EXPECT_EQ(names(env), Texts{"@1"});

  // f(A, P): A's value, or v("_") while A is unbound.
  const term a = heap.fresh();
  const term f = heap.make(Form::f, {a, heap.str("phrase")});
  EXPECT_EQ(grammar::to_text(*engine.to_stored(f, env)), "v(\"_\")");
  ASSERT_TRUE(heap.unify(a, heap.str("go")));
  EXPECT_EQ(grammar::to_text(*engine.to_stored(f, env)), "s(\"go\")");

  // An open argument list is closed; an unbound part becomes v([]).
  const term tail = heap.fresh();
  EXPECT_EQ(grammar::to_text(*engine.to_stored(heap.make(Form::c, {heap.text("x"), heap.pair(heap.int_term(1), tail)}), env)),
            "c(\"x\",[i(1)])");
  EXPECT_EQ(heap.kind(tail), CellKind::nil);
  const term part = heap.fresh();
  EXPECT_EQ(grammar::to_text(*engine.to_stored(
                heap.make(Form::w, {heap.text("goes"), heap.text("go"), part, heap.integer(5)}), env)),
            "w(\"goes\",\"go\",v([]),5)");
  EXPECT_TRUE(heap.is_form(part, Form::part_v));

  // No stored form: ml of n, sck, v; a free name is error 1040.
  EXPECT_FALSE(engine.to_stored(heap.make(Form::ml, {heap.integer(0), heap.make(Form::n, {})}), env));
  EXPECT_FALSE(engine.to_stored(heap.make(Form::sck, {heap.integer(3)}), env));
  EXPECT_EQ(grammar::to_text(*engine.to_stored(heap.real_term(2.0), env)), "r(2)");
  try {
    engine.to_stored(heap.make(Form::pred, {heap.fresh(), heap.list(std::vector<term>{heap.int_term(1)})}), env);
    ADD_FAILURE();
  } catch (const core::RuntimeError& e) {
    EXPECT_EQ(e.code(), core::kFreeValueCode);
  }
  // Break is seen within 64 conversion steps.
  host.brk = true;
  EXPECT_THROW(for (int i = 0; i < 64; ++i) engine.to_stored(heap.int_term(1), env), core::RuntimeError);
}

TEST_F(UnifyTest, StoredToEngine) {
  struct Case {
    S stored;
    S engine;  // the engine term written back under the same list
    Texts entries;
  } cases[] = {
      {"c(\"t\",[v(\"@X\"),v(\"@Y\"),v(\"@X\")])", "c(\"t\",[v(\"@X\"),v(\"@Y\"),v(\"@X\")])", {"@X", "@Y"}},
      {"c(\"t\",[v(\"_\"),v(\"_\")])", "c(\"t\",[v(\"@1\"),v(\"@2\")])", {}},
      {"c(\"t\",[])", "c(\"t\",[])", {}},
      // Labelled phrases: the label's name comes after the phrase's names.
      {"c(\"fsp\",[s(\"@A\"),c(\"np\",[v(\"@B\")])])", "", {"@B", "@A"}},
      {"c(\"fam\",[i(1)])", "c(\"fam\",[i(1)])", {}},
      {"c(\"fnp1\",[s(\"@A\"),a(\"n\"),w(\"dog\",\"dog\",n([]),1),a(\"n\")])", "", {"@A"}},
  };
  for (const Case& c : cases) {
    reset_vargenerator(heap);
    const binding_list env = heap.fresh();
    auto t = engine.to_engine(generic(c.stored), env);
    ASSERT_TRUE(t) << c.stored;
    EXPECT_EQ(names(env), c.entries) << c.stored;
    // A labelled phrase whose label is unbound writes as v("_").
    auto back = engine.to_stored(*t, env);
    ASSERT_TRUE(back) << c.stored;
    EXPECT_EQ(grammar::to_text(*back), heap.is_form(*t, Form::f) ? "v(\"_\")" : c.engine) << c.stored;
  }
  // The phrase of c("fnp1", [s(Name), D, W, R]) is c("np1", [D, W, R]).
  const term f = E("c(\"fnp1\",[s(\"@A\"),a(\"n\"),a(\"x\"),a(\"n\")])", heap.fresh());
  EXPECT_EQ(engine.to_text(heap.field(f, 1)), "c(\"np1\",[a(\"n\"),a(\"x\"),a(\"n\")])");

  // Under the closed list: variable-free terms convert, variables fail, and
  // a labelled phrase stays a plain compound.
  EXPECT_TRUE(engine.to_engine(generic("c(\"t\",[v(\"_\"),i(1)])"), heap.nil()));
  EXPECT_FALSE(engine.to_engine(generic("v(\"@X\")"), heap.nil()));
  auto plain = engine.to_engine(generic("c(\"fsp\",[s(\"@X\"),a(\"n\")])"), heap.nil());
  ASSERT_TRUE(plain);
  EXPECT_TRUE(heap.is_form(*plain, Form::c));
  EXPECT_FALSE(engine.to_engine(generic("c(\"fsp\",[s(\"@X\"),v(\"@Y\")])"), heap.nil()));

  // A bound entry gives its value; a declared variable its declared value,
  // without touching the list.
  const binding_list env = heap.fresh();
  ASSERT_TRUE(heap.unify(*emember_name(heap, env, "@X"), heap.int_term(3)));
  EXPECT_EQ(engine.to_text(E("v(\"@X\")", env)), "i(3)");
  host.declared["@X"] = generic("s(\"declared\")");
  EXPECT_EQ(engine.to_text(E("v(\"@X\")", env)), "s(\"declared\")");
  host.declared.clear();
  // No engine form: l, sck, a word of part pt.
  EXPECT_FALSE(engine.to_engine(generic("l(a(\"x\"),a(\"y\"))"), heap.fresh()));
  EXPECT_FALSE(engine.to_engine(generic("w(\"up\",\"up\",pt,0)"), heap.fresh()));
}

TEST_F(UnifyTest, NumbersSimpleValuesAndVariables) {
  struct Case {
    S engine, stored;
    bool matches;
  } cases[] = {
      {"i(3)", "r(2.5)", true},   {"i(3)", "r(3.49)", true}, {"i(3)", "r(3.5)", false},
      {"i(-3)", "r(-2.5)", true}, {"i(7)", "r(30000000000.0)", false},
      {"r(3.0)", "i(3)", true},   {"r(3.2)", "i(3)", false}, {"r(2.5)", "r(2.5)", true},
      {"s(\"Go\")", "s(\"go\")", false}, {"a(\"x\")", "a(\"x\")", true},
      {"v(\"@Q\")", "v(\"_\")", true},
      // Engine a("n") matches anything.
      {"a(\"n\")", "c(\"np\",[i(1)])", true}, {"a(\"n1\")", "s(\"x\")", true},
      // A one-word determiner matches what its word matches.
      {"c(\"d\",[ml(0,ll(\"\",i(4),n))])", "i(4)", true},
      {"c(\"sc1\",[i(1)])", "c(\"sc11\",[i(1)])", true},
      // no(W, A): against another term, A must not match it.
      {"no(\"not\",i(1))", "i(2)", true}, {"no(\"not\",i(1))", "i(1)", false},
      {"no(\"not\",i(1))", "no(\"not\",i(1))", true},
      // Proper names: every engine name among the stored ones, case counts.
      {"p([\"john\"])", "p([\"smith\",\"john\"])", true},
      {"p([\"john\",\"paul\"])", "p([\"smith\",\"john\"])", false},
      {"p([\"John\"])", "p([\"smith\",\"john\"])", false},
      // Lists of different length never match.
      {"c(\"t\",[i(1)])", "c(\"t\",[i(1),i(2)])", false},
  };
  for (const Case& c : cases) EXPECT_EQ(match(c.engine, c.stored), c.matches) << c.engine << " vs " << c.stored;

  // An unbound engine term takes the stored term; a stored variable's first
  // occurrence takes the engine term, later ones must agree.
  const binding_list env = heap.fresh();
  const term x = heap.fresh();
  ASSERT_TRUE(engine.unify_term(x, generic("r(2.5)"), env));
  EXPECT_EQ(engine.to_text(x), "r(2.5)");
  ASSERT_TRUE(engine.unify_term(heap.int_term(1), generic("v(\"@V\")"), env));
  EXPECT_FALSE(engine.unify_term(heap.int_term(2), generic("v(\"@V\")"), env));
  // A stored variable takes a("n") rather than matching it as absent.
  ASSERT_TRUE(engine.unify_term(heap.sym("n"), generic("v(\"@W\")"), env));
  EXPECT_EQ(engine.to_text(*emember_name(heap, env, "@W")), "a(\"n\")");
  // A declared variable's value stands in for the stored variable.
  host.declared["@V"] = generic("i(9)");
  EXPECT_TRUE(engine.unify_term(heap.int_term(9), generic("v(\"@V\")"), env));
  host.declared.clear();
  // Break abandons the matches, within 64 steps, even when the terms
  // would match.
  host.brk = true;
  EXPECT_THROW(for (int i = 0; i < 64; ++i) match("i(1)", "i(1)"), core::RuntimeError);
}

TEST_F(UnifyTest, WordsTensesAndIsA) {
  auto noun = [](const S& base, const S& forms = "[]") { return "w(\"" + base + "\",\"" + base + "\",n(" + forms + "),1)"; };
  auto verb = [](const S& base, int form, const S& surface = "") {
    return "w(\"" + (surface.empty() ? base : surface) + "\",\"" + base + "\",v([]),"+ std::to_string(form) + ")";
  };
  semantics.add(grammar::is0{"cat", "animal"});
  struct Case {
    S engine, stored;
    bool tense_on, matches;
  } cases[] = {
      // Surface forms and form numbers are not compared without the tense rule.
      {verb("go", 5, "goes"), verb("go", 2, "went"), false, true},
      {verb("go", 10), verb("go", 10), true, true},
      {verb("go", 5), verb("go", 2), true, true},
      {verb("go", 5), verb("go", 10), true, false},
      {verb("go", 10), verb("go", 5), true, false},
      {verb("go", 5), verb("come", 5), true, false},
      // Same base, other form lists: still a match through is-a.
      {noun("dog", "[1]"), noun("dog", "[2]"), false, true},
      // is0(cat, animal): a stored cat answers an engine animal, not the reverse.
      {noun("animal"), noun("cat"), false, true},
      {noun("cat"), noun("animal"), false, false},
      // Texts of words: an engine string against a stored noun or pronoun.
      {"s(\"dog\")", noun("dog"), false, true},
      {"s(\"go\")", verb("go", 1), false, false},
  };
  for (const Case& c : cases) {
    host.tense = c.tense_on;
    EXPECT_EQ(match(c.engine, c.stored), c.matches) << c.engine << " vs " << c.stored << " tense " << c.tense_on;
  }
  // A fact stored after the first match counts from the next one, the
  // second side of an eq0 fact as well as the first.
  host.tense = false;
  EXPECT_FALSE(match(noun("animal"), noun("tiger")));
  semantics.add(grammar::is0{"tiger", "animal"});
  EXPECT_TRUE(match(noun("animal"), noun("tiger")));
  EXPECT_FALSE(match(noun("animal"), noun("puss")));
  semantics.add(grammar::eq0{"cat", "puss"});
  EXPECT_TRUE(match(noun("animal"), noun("puss")));
}

TEST_F(UnifyTest, WordLists) {
  // A..D are words that match only themselves; lists are chains of np (or
  // vp) phrases joined as written.
  auto list = [](const std::vector<std::pair<S, S>>& items, const S& tag = "np") {
    S chain = "n";
    bool any_or = false;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      chain = "ll(\"" + it->second + "\",a(\"" + it->first + "\")," + chain + ")";
      any_or = any_or || it->second == "or";
    }
    return "c(\"" + tag + "\",[ml(" + S(any_or ? "1" : "0") + "," + chain + ")])";
  };
  struct Case {
    std::vector<std::pair<S, S>> engine, stored;
    bool matches;
  } cases[] = {
      {{{"A", "and"}, {"B", ""}}, {{"B", ""}, {"C", "and"}, {"A", ""}}, true},
      {{{"A", "and"}, {"D", ""}}, {{"A", "and"}, {"B", ""}}, false},
      {{{"A", "or"}, {"D", ""}}, {{"D", "and"}, {"B", ""}}, true},
      {{{"A", "or"}, {"D", ""}}, {{"B", ""}}, false},
      {{{"A", "or"}, {"D", ""}, {"B", ""}}, {{"D", ""}}, false},
      {{{"A", ""}}, {{"A", "or"}, {"B", ""}}, false},
      {{{"C", ""}}, {{"C", ""}, {"A", "or"}, {"B", ""}}, true},
      // One element, found after the stored list's first, or nowhere.
      {{{"B", ""}}, {{"A", "and"}, {"B", ""}}, true},
      {{{"D", ""}}, {{"A", "and"}, {"B", ""}}, false},
      // The same list with an "or" link: the word-list rule fails, the
      // arguments matched as they stand hold.
      {{{"A", "or"}, {"B", ""}}, {{"A", "or"}, {"B", ""}}, true},
      // One element against one, either link and-type or not.
      {{{"A", ""}}, {{"A", ""}}, true},
      {{{"A", "and"}}, {{"A", "but"}}, true},
      {{{"A", ""}}, {{"B", ""}}, false},
      {{{"A", "or"}}, {{"A", ""}}, true},
      {{{"A", ""}}, {{"A", "or"}}, false},
  };
  for (const S tag : {"np", "vp"})
    for (const Case& c : cases)
      EXPECT_EQ(match(list(c.engine, tag), list(c.stored, tag)), c.matches)
          << list(c.engine, tag) << " vs " << list(c.stored, tag);
  // A list of another phrase's tag, or of two arguments, is no match.
  EXPECT_FALSE(match(list({{"A", ""}}, "np"), list({{"A", ""}}, "vp")));
  EXPECT_FALSE(match("c(\"vp\",[ml(0,ll(\"\",a(\"A\"),n)),a(\"A\")])", list({{"A", ""}}, "vp")));

  // An unbound first element takes the stored list's first element.
  const binding_list env = heap.fresh();
  const term x = heap.fresh();
  const term elist = heap.compound(
      "np", std::vector<term>{heap.make(Form::ml, {heap.integer(0),
                                                   heap.make(Form::ll, {heap.text("and"), x,
                                                                        heap.make(Form::ll, {heap.text(""), heap.sym("B"), heap.make(Form::n, {})})})})});
  ASSERT_TRUE(engine.unify_term(elist, generic(list({{"A", ""}, {"B", ""}})), env));
  EXPECT_EQ(engine.to_text(x), "a(\"A\")");
  // So does the one element of a list of one.
  const auto one = [&](term conj, term element) {
    return heap.compound(
        "np", std::vector<term>{heap.make(Form::ml, {heap.integer(0), heap.make(Form::ll, {conj, element, heap.make(Form::n, {})})})});
  };
  const term y = heap.fresh();
  ASSERT_TRUE(engine.unify_term(one(heap.text(""), y), generic(list({{"A", ""}})), env));
  EXPECT_EQ(engine.to_text(y), "a(\"A\")");
  // A link without its conjunction is an error, also against a list of one.
  for (const S& stored : {list({{"A", ""}}), list({{"A", "and"}, {"B", ""}})}) {
    try {
      engine.unify_term(one(heap.fresh(), heap.sym("A")), generic(stored), env);
      ADD_FAILURE() << stored;
    } catch (const core::RuntimeError& e) {
      EXPECT_EQ(e.code(), core::kFreeValueCode) << stored;
    }
  }
}

TEST_F(UnifyTest, NounPhrasesThroughIsAndEqFacts) {
  const S x = "c(\"np\",[a(\"x\")])", y = "c(\"np\",[a(\"y\")])";
  semantics.add(grammar::is_{generic(x), generic(y)});
  EXPECT_TRUE(match(y, x));   // a stored X answers a goal about Y
  EXPECT_FALSE(match(x, y));
  const S p = "c(\"np\",[a(\"p\")])", q = "c(\"np\",[a(\"q\")])";
  semantics.add(grammar::eq{generic(p), generic(q)});
  EXPECT_TRUE(match(q, p));
  EXPECT_TRUE(match(p, q));
}

TEST_F(UnifyTest, LabelledPhrases) {
  const S stored = "c(\"fnp1\",[s(\"@L\"),i(1)])";
  // An unbound engine term becomes f(Label, Phrase), Label the value of @L.
  {
    const binding_list env = heap.fresh();
    const term t = heap.fresh();
    ASSERT_TRUE(engine.unify_term(t, generic(stored), env));
    ASSERT_TRUE(heap.is_form(t, Form::f));
    EXPECT_TRUE(eeq(heap, heap.field(t, 0), *emember_name(heap, env, "@L")));
  }
  // A bound engine term matches the phrase, and @L takes the engine term;
  // when @L holds another value a second entry is added, and a later
  // stored @L still finds the first.
  {
    const binding_list env = heap.fresh();
    ASSERT_TRUE(heap.unify(*emember_name(heap, env, "@L"), heap.int_term(5)));
    ASSERT_TRUE(engine.unify_term(heap.int_term(1), generic(stored), env));
    EXPECT_EQ(names(env), (Texts{"@L", "@L"}));
    EXPECT_TRUE(engine.unify_term(heap.int_term(5), generic("v(\"@L\")"), env));
    EXPECT_FALSE(engine.unify_term(heap.int_term(2), generic(stored), env));
  }
  // An engine f(Label, Phrase) matches only when both do.
  {
    const binding_list env = heap.fresh();
    EXPECT_TRUE(engine.unify_term(heap.make(Form::f, {heap.fresh(), heap.int_term(1)}), generic("i(1)"), env));
    EXPECT_FALSE(engine.unify_term(heap.make(Form::f, {heap.int_term(2), heap.int_term(1)}), generic("i(1)"), env));
  }
}

TEST_F(UnifyTest, ProperNamesReadFromAnOpenList) {
  const S stored = "p([\"smith\",\"john\"])";
  // A name list with an open end is closed by the match.
  {
    const auto m = heap.mark();
    const term tail = heap.fresh();
    ASSERT_TRUE(engine.unify_term(heap.make(Form::p, {heap.pair(heap.text("john"), tail)}), generic(stored), heap.fresh()));
    EXPECT_EQ(heap.kind(heap.deref(tail)), CellKind::nil);
    heap.undo(m);
  }
  // An unbound name is an error, even after a name that is not stored.
  for (const char* first : {"john", "paul"}) {
    const auto m = heap.mark();
    const term names = heap.list(std::vector<term>{heap.text(first), heap.fresh()});
    try {
      engine.unify_term(heap.make(Form::p, {names}), generic(stored), heap.fresh());
      ADD_FAILURE() << first;
    } catch (const core::RuntimeError& e) {
      EXPECT_EQ(e.code(), core::kFreeValueCode) << first;
    }
    heap.undo(m);
  }
}

TEST_F(UnifyTest, ProperNamesMatchByTheirNamesOrByIsA) {
  semantics.add(grammar::is0{"Rex", "Fido"});
  struct Case {
    S engine, stored;
    bool matches;
  } cases[] = {
      // Every engine name among the stored ones, in any order.
      {"p([\"john\"])", "p([\"smith\",\"john\"])", true},
      {"p([\"john\",\"smith\"])", "p([\"smith\",\"john\"])", true},
      {"p([\"smith\",\"john\"])", "p([\"john\"])", false},
      {"p([\"paul\"])", "p([\"john\"])", false},
      // Not among them, but a stored Rex is a Fido (not the reverse).
      {"p([\"fido\"])", "p([\"rex\"])", true},
      {"p([\"rex\"])", "p([\"fido\"])", false},
  };
  for (const Case& c : cases) EXPECT_EQ(match(c.engine, c.stored), c.matches) << c.engine << " vs " << c.stored;

  // An unbound term takes the stored names whole, in their order; so does
  // the unbound label of an engine labelled phrase whose phrase matches.
  const S stored = "p([\"smith\",\"john\"])";
  const auto m = heap.mark();
  const term t = heap.fresh();
  ASSERT_TRUE(engine.unify_term(t, generic(stored), heap.fresh()));
  EXPECT_EQ(engine.to_text(t), stored);
  EXPECT_FALSE(engine.unify_term(t, generic("p([\"john\"])"), heap.fresh()));
  const term label = heap.fresh();
  ASSERT_TRUE(engine.unify_term(heap.make(Form::f, {label, E("p([\"john\"])", heap.fresh())}), generic(stored), heap.fresh()));
  EXPECT_EQ(engine.to_text(label), stored);
  EXPECT_FALSE(engine.unify_term(heap.make(Form::f, {heap.fresh(), E("p([\"paul\"])", heap.fresh())}), generic(stored),
                                 heap.fresh()));
  heap.undo(m);
}

TEST_F(UnifyTest, WordListPhrasesAndNamesMeetEveryRuleOfTheOtherSide) {
  // A stored word-list phrase or proper name against an engine term of each
  // form a rule of its own acts on: the rules of the stored term's kind
  // and those of the engine term's form, in their order.
  const S np = "c(\"np\",[ml(0,ll(\"\",a(\"A\"),n))])", vp = "c(\"vp\",[ml(0,ll(\"\",a(\"A\"),n))])";
  const S name = "p([\"rex\",\"john\"])";
  const auto labelled = [&](const S& phrase) { return heap.make(Form::f, {heap.fresh(), E(phrase, heap.fresh())}); };
  const auto determiner = [&](const S& word) { return E("c(\"d\",[ml(0,ll(\"\"," + word + ",n))])", heap.fresh()); };
  const auto term_of = [&](const S& text) { return E(text, heap.fresh()); };
  const struct {
    S stored;
    std::function<term()> engine;
    bool matches;
  } cases[] = {
      // The phrase's own rules: its words, then its arguments as they stand.
      {np, [&] { return term_of("c(\"np\",[ml(0,ll(\"and\",a(\"A\"),n))])"); }, true},
      {np, [&] { return term_of("c(\"np\",[ml(0,ll(\"\",a(\"B\"),n))])"); }, false},
      {vp, [&] { return term_of("c(\"vp\",[ml(0,ll(\"or\",a(\"A\"),n))])"); }, true},
      {vp, [&] { return term_of("c(\"np\",[ml(0,ll(\"\",a(\"A\"),n))])"); }, false},
      // A one-word determiner matches what its word matches.
      {np, [&] { return determiner("v(\"@X\")"); }, true},
      {vp, [&] { return determiner("a(\"n\")"); }, true},
      {np, [&] { return determiner("a(\"B\")"); }, false},
      {name, [&] { return determiner("p([\"john\"])"); }, true},
      {name, [&] { return determiner("p([\"paul\"])"); }, false},
      // Names by their names.
      {name, [&] { return term_of("p([\"john\"])"); }, true},
      {name, [&] { return term_of("p([\"paul\"])"); }, false},
      // An unbound term takes either.
      {np, [&] { return heap.fresh(); }, true},
      {name, [&] { return heap.fresh(); }, true},
      // The absent part, a labelled phrase, a negation.
      {np, [&] { return term_of("a(\"n\")"); }, true},
      {name, [&] { return term_of("a(\"n1\")"); }, true},
      {vp, [&] { return labelled("a(\"n\")"); }, true},
      {name, [&] { return labelled("p([\"john\"])"); }, true},
      {name, [&] { return labelled("p([\"paul\"])"); }, false},
      {np, [&] { return term_of("no(\"not\"," + np + ")"); }, false},
      {np, [&] { return term_of("no(\"not\"," + vp + ")"); }, true},
      {name, [&] { return term_of("no(\"not\",p([\"paul\"]))"); }, true},
      {name, [&] { return term_of("no(\"not\",p([\"john\"]))"); }, false},
      // Of no other form.
      {np, [&] { return term_of("s(\"A\")"); }, false},
      {name, [&] { return term_of("s(\"paul\")"); }, false},
  };
  for (const auto& c : cases) {
    const auto m = heap.mark();
    const term t = c.engine();
    const S written = engine.to_text(t);
    EXPECT_EQ(engine.unify_term(t, generic(c.stored), heap.fresh()), c.matches) << written << " vs " << c.stored;
    heap.undo(m);
  }
}

TEST_F(UnifyTest, AnAtomOrIntegerAmongArgumentsMatchesAsOnItsOwn) {
  // The arguments of a compound or call are matched where they lie: each
  // case as an argument of a stored compound, of a stored call, and on its
  // own, gives the same outcome and leaves the engine term the same.
  const struct {
    S engine, stored;
    bool matches;
    S after;  // the engine term written back after a match
  } cases[] = {
      {"v(\"@X\")", "i(3)", true, "i(3)"},
      {"i(3)", "i(3)", true, "i(3)"},
      {"i(4)", "i(3)", false, ""},
      {"r(3.0)", "i(3)", true, "r(3)"},
      {"a(\"x\")", "i(3)", false, ""},
      {"v(\"@X\")", "a(\"x\")", true, "a(\"x\")"},
      {"a(\"x\")", "a(\"x\")", true, "a(\"x\")"},
      {"a(\"y\")", "a(\"x\")", false, ""},
      {"a(\"n\")", "a(\"x\")", true, "a(\"n\")"},
      {"a(\"n1\")", "a(\"x\")", true, "a(\"n1\")"},
      {"i(3)", "a(\"x\")", false, ""},
      {"c(\"d\",[ml(0,ll(\"\",i(3),n))])", "i(3)", true, "c(\"d\",[ml(0,ll(\"\",i(3),n))])"},
  };
  for (const auto& c : cases) {
    for (const S& wrap : {S("c(\"t\",[i(0),%])"), S("pred(\"t\",[%,a(\"z\")])"), S("%")}) {
      const auto in = [&](const S& x) {
        S out = wrap;
        return out.replace(out.find('%'), 1, x);
      };
      const auto m = heap.mark();
      const binding_list env = heap.fresh();
      const term t = E(in(c.engine), env);
      EXPECT_EQ(engine.unify_term(t, generic(in(c.stored)), heap.fresh()), c.matches) << in(c.engine) << " vs " << in(c.stored);
      if (c.matches) {
        EXPECT_EQ(engine.to_text(t), in(c.after)) << in(c.engine);
      }
      heap.undo(m);
    }
  }
  // An unbound part takes the stored value (of an integer) or "n" (the
  // absent part, of an atom), in a list as on its own.
  const auto open_value = [&](Form f) { return heap.make(f, {heap.fresh()}); };
  for (const bool listed : {true, false}) {
    const auto m = heap.mark();
    const term i = open_value(Form::i), a = open_value(Form::a);
    const term t = listed ? heap.compound("t", std::vector<term>{i, a}) : i;
    ASSERT_TRUE(engine.unify_term(t, generic(listed ? "c(\"t\",[i(3),a(\"x\")])" : "i(3)"), heap.fresh()));
    if (!listed) {
      ASSERT_TRUE(engine.unify_term(a, generic("a(\"x\")"), heap.fresh()));
    }
    EXPECT_EQ(engine.to_text(i), "i(3)");
    EXPECT_EQ(engine.to_text(a), "a(\"n\")");
    heap.undo(m);
  }
}

TEST_F(UnifyTest, TextsOfTheStoreMatchTheirCopies) {
  // An engine term made of a clause's texts holds the store's interned
  // copies; a stored term compiled on its own (a question, a declared
  // value, a phrase fact) holds copies of its own. They match when the
  // texts are the same, whichever way each text is held.
  Symbols& symbols = kb.clauses().symbols();
  const term dog = heap.symbol(symbols.intern("dog"));
  symbols.intern("cat");
  const struct {
    term engine;
    S stored;
    bool matches;
  } cases[] = {
      {heap.make(Form::s, {dog}), "s(\"dog\")", true},
      {heap.make(Form::s, {dog}), "s(\"cat\")", false},
      {heap.make(Form::a, {dog}), "a(\"dog\")", true},
      {heap.make(Form::c, {dog, heap.nil()}), "c(\"dog\",[])", true},
      {heap.make(Form::c, {dog, heap.nil()}), "c(\"cat\",[])", false},
      {heap.make(Form::pred, {dog, heap.nil()}), "pred(\"dog\",[])", true},
      {heap.make(Form::s, {heap.text("dog")}), "s(\"dog\")", true},
  };
  for (const auto& c : cases) {
    const auto m = heap.mark();
    EXPECT_EQ(engine.unify_term(c.engine, generic(c.stored), heap.fresh()), c.matches) << c.stored;
    heap.undo(m);
  }
}

TEST_F(UnifyTest, HeadVariablesOfTheStoreGetOneEntryEach) {
  // A clause head compiled with the store's texts, matched under the empty
  // binding list of a trial: each variable gets one entry, in the order
  // met, also past a compound taken up whole and past an alternative
  // undone; a failed match leaves none once the trial undoes it; a later
  // variable finds a label's entry of its name.
  const S k = "c(\"k\",[v(\"@Y\"),v(\"@Z\")])";
  const struct {
    S head;
    std::vector<S> goal;  // "_" for an unbound argument
    bool matches;
    Texts entries;
  } cases[] = {
      {"v(\"@X\")," + k + ",v(\"@X\"),v(\"@W\")", {"i(1)", "_", "i(1)", "i(2)"}, true, {"@X", "@Y", "@Z", "@W"}},
      {"v(\"@X\")," + k + ",v(\"@X\"),v(\"@W\")", {"i(1)", "_", "i(3)", "i(2)"}, false, {}},
      {"c(\"fnp1\",[s(\"@L\"),i(1)]),v(\"@L\")", {"i(1)", "i(1)"}, true, {"@L"}},
      {"c(\"fnp1\",[s(\"@L\"),i(1)]),v(\"@L\")", {"i(1)", "i(2)"}, false, {}},
      // The word list's first element takes @A and then fails, undone; the
      // second takes @B.
      {"c(\"np\",[ml(0,ll(\"and\",c(\"k\",[v(\"@A\"),i(2)]),ll(\"and\",v(\"@B\"),n)))])",
       {"c(\"np\",[ml(0,ll(\"and\",c(\"k\",[i(7),i(3)]),n))])"}, true, {"@B"}},
  };
  for (const auto& c : cases) {
    const auto m = heap.mark();
    Pattern p(&kb.clauses().symbols());
    const std::uint32_t at = p.add(generic("c(\"h\",[" + c.head + "])"));
    std::vector<term> args;
    for (const S& g : c.goal) args.push_back(g == "_" ? heap.fresh() : E(g, heap.fresh()));
    const binding_list env = heap.fresh();
    const PRef head{&p, at, heap.fresh_block(p.slot_count())};
    const auto trial = heap.mark();
    const bool matched = engine.unify_args(heap.list(args), head, env);
    EXPECT_EQ(matched, c.matches) << c.head;
    if (!matched) heap.undo(trial);
    EXPECT_EQ(names(env), c.entries) << c.head;
    if (c.matches && c.entries.size() == 4) {
      EXPECT_EQ(engine.to_text(args[1]), "c(\"k\",[v(\"@1\"),v(\"@2\")])");
    }
    heap.undo(m);
  }
}

TEST_F(UnifyTest, AFactsHeadMeetsAGoalItHoldsOverAgainAsTheRulesDo) {
  // The head of a fact (the store's texts, no variable) against the same
  // goal at two trials of one call: each argument the head holds over
  // again matches at once, one it holds but for the goal's open parts is
  // marked at the first trial and matched so from then on, one it does not
  // is noted at the first trial and left to the rules. Every outcome and
  // every binding is the rules' own, whatever the head holds.
  const S np = "c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\"),p([\"aaron\",\"kim\"]),a(\"n\")]),n))])";
  const S verb = "w(\"likes\",\"like\",v([258,259]),5)";
  const S head = np + ",c(\"vp1\",[" + verb + ",i(3),s(\"of\")]),c(\"st\",[a(\"n\")])";
  const struct {
    std::vector<S> goal;  // "_" for an unbound argument
    bool matches;
    std::uint32_t misses, open;  // after the first trial
  } cases[] = {
      // Each part held over again: an atom, proper names, a one-word
      // phrase, a word and its part, an integer, a text.
      {{np, "c(\"vp1\",[" + verb + ",i(3),s(\"of\")])", "c(\"st\",[a(\"n\")])"}, true, 0, 0},
      // Held but for the goal's open parts: whole arguments, a compound
      // of a phrase's element, an atom.
      {{"_", "_", "_"}, true, 0, 0b111},
      {{"c(\"np\",[ml(0,ll(\"\",v(\"@A\"),n))])", "c(\"vp1\",[" + verb + ",v(\"@B\"),s(\"of\")])", "_"}, true, 0,
       0b111},
      // The rules hold where the parts differ: an and-link, an absent part,
      // the names in another order.
      {{"c(\"np\",[ml(1,ll(\"and\",c(\"np1\",[a(\"n\"),p([\"aaron\",\"kim\"]),a(\"n\")]),n))])",
        "c(\"vp1\",[" + verb + ",a(\"n\"),s(\"of\")])", "c(\"st\",[v(\"@A\")])"},
       true, 0b010, 0b100},
      {{"c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\"),p([\"kim\",\"aaron\"]),a(\"n\")]),n))])",
        "c(\"vp1\",[" + verb + ",i(3),s(\"of\")])", "c(\"st\",[a(\"n\")])"},
       true, 0b001, 0},
      // They fail where the head holds another name, word, number or text.
      {{"c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\"),p([\"bob\"]),a(\"n\")]),n))])", "_", "_"}, false, 0b001, 0},
      {{np, "c(\"vp1\",[w(\"likes\",\"like\",v([258]),5),i(3),s(\"of\")])", "_"}, false, 0b010, 0},
      {{np, "c(\"vp1\",[" + verb + ",i(4),s(\"of\")])", "_"}, false, 0b010, 0},
      {{np, "c(\"vp1\",[" + verb + ",i(3),s(\"in\")])", "_"}, false, 0b010, 0},
      {{np, "c(\"vp1\",[" + verb + ",v(\"@A\"),s(\"in\")])", "_"}, false, 0b010, 0},
      // A phrase of two words, or of another link, is the rules' to match.
      {{"c(\"np\",[ml(0,ll(\"or\",c(\"np1\",[a(\"n\"),p([\"aaron\",\"kim\"]),a(\"n\")]),n))])", "_", "_"}, true,
       0b001, 0b110},
      {{"c(\"np\",[ml(0,ll(\"and\",a(\"n\"),ll(\"\",c(\"np1\",[a(\"n\"),p([\"aaron\",\"kim\"]),a(\"n\")]),n)))])", "_",
        "_"},
       true, 0b001, 0b110},
  };
  Pattern p(&kb.clauses().symbols());
  const std::uint32_t at = p.add(generic("c(\"h\",[" + head + "])"));
  ASSERT_EQ(p.root_slots(), 0u);
  for (const auto& c : cases) {
    const auto m = heap.mark();
    std::vector<term> args;
    for (const S& g : c.goal) args.push_back(g == "_" ? heap.fresh() : E(g, heap.fresh()));
    const term goal = heap.list(args);
    const S before = engine.to_text(heap.make(Form::c, {heap.text("g"), goal}));
    // The rules alone, then two trials of one call.
    const auto trial = heap.mark();
    const bool by_rules = engine.unify_args(goal, PRef{&p, at, heap.fresh_block(0)}, heap.fresh());
    const S after = engine.to_text(heap.make(Form::c, {heap.text("g"), goal}));
    heap.undo(trial);
    EXPECT_EQ(by_rules, c.matches) << before;
    std::uint32_t misses = 0;
    for (int k = 0; k < 2; ++k) {
      const auto t = heap.mark();
      EXPECT_EQ(engine.unify_args(goal, PRef{&p, at, heap.fresh_block(0)}, heap.fresh(), &misses), c.matches)
          << before << " at trial " << k;
      if (c.matches) {
        EXPECT_EQ(engine.to_text(heap.make(Form::c, {heap.text("g"), goal})), after) << before;
      }
      heap.undo(t);
      EXPECT_EQ(engine.to_text(heap.make(Form::c, {heap.text("g"), goal})), before);
      // The arguments' misses, above them their open marks, and the mark
      // that a fact was tried (Engine::unify_args); bit 30 tells whether
      // a walk was kept for the later trials.
      EXPECT_EQ(misses & ~(std::uint32_t{1} << 30), c.misses | c.open << 15 | std::uint32_t{1} << 31) << before;
    }
    heap.undo(m);
  }
}

TEST_F(UnifyTest, LaterFactsMeetAnArgumentTheLastOneHeldAsTheRulesDo) {
  // The heads of one call's facts in turn against one goal, each trial
  // beside the rules alone: the same outcome and the same goal after it.
  // A head that holds an argument as the one before held it meets it as
  // that one did; one that holds it with another name, part or number,
  // or elsewhere, meets it anew, as does an argument that an earlier one
  // bound the goal's variable in, and a new call of the goal under other
  // bindings.
  const auto np = [](const S& name) {
    return "c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\"),p([\"" + name + "\"]),a(\"n\")]),n))])";
  };
  const auto vp = [](const S& numbers, const S& object) {
    return "c(\"vp1\",[w(\"likes\",\"like\",v([" + numbers + "]),5)," + object + "])";
  };
  const S st = "c(\"st\",[a(\"n\")])";
  struct Case {
    std::vector<S> goal;                 // "_" for an unbound argument
    std::vector<std::vector<S>> heads;  // in the order tried
  };
  const Case cases[] = {
      // The subject held over again, then with another name, and again.
      {{np("aaron"), vp("258,259", "i(3)"), st},
       {{np("aaron"), vp("258,259", "i(3)"), st},
        {np("aaron"), vp("258,259", "i(4)"), st},
        {np("aaron"), vp("258,259", "i(3)"), st},
        {np("kim"), vp("258,259", "i(3)"), st},
        {np("aaron"), vp("258,259", "i(3)"), st}}},
      // The verb's part and the object differ after a subject held over.
      {{np("aaron"), vp("258,259", "i(3)"), "_"},
       {{np("aaron"), vp("258,259", "i(3)"), st},
        {np("aaron"), vp("258,259", "i(3)"), st},
        {np("aaron"), vp("258", "i(3)"), st},
        {np("aaron"), vp("258,259", "s(\"of\")"), st},
        {np("aaron"), vp("258,259", "i(3)"), st}}},
      // The same argument where another head holds it elsewhere: after a
      // longer argument, or in another place among the arguments.
      {{"c(\"k\",[c(\"m\",[i(1),i(2)])])", "c(\"k\",[i(5)])"},
       {{"c(\"k\",[c(\"m\",[i(1),i(2)])])", "c(\"k\",[i(5)])"},
        {"c(\"k\",[c(\"m\",[i(1),i(2)])])", "c(\"k\",[i(5)])"},
        {"c(\"k\",[c(\"m\",[i(1),i(2),i(3)])])", "c(\"k\",[i(5)])"},
        {"c(\"k\",[c(\"m\",[i(1),i(2)])])", "c(\"k\",[i(6)])"},
        {"c(\"k\",[c(\"m\",[i(1),i(2)])])", "c(\"k\",[i(5)])"}}},
      // A variable of the goal that the first argument binds, met again
      // in the second, which each head holds the same.
      {{"c(\"k\",[v(\"@A\")])", "c(\"m\",[c(\"k\",[v(\"@A\")])])"},
       {{"c(\"k\",[i(1)])", "c(\"m\",[c(\"k\",[i(1)])])"},
        {"c(\"k\",[i(1)])", "c(\"m\",[c(\"k\",[i(1)])])"},
        {"c(\"k\",[i(2)])", "c(\"m\",[c(\"k\",[i(1)])])"},
        {"c(\"k\",[i(1)])", "c(\"m\",[c(\"k\",[i(1)])])"}}},
      // An open part of the goal, which each head's object fills: heads
      // that differ there alone, then in the part's own node (a longer
      // name, a phrase, an atom), after a rule's head, and elsewhere (the
      // subject, the verb's part).
      {{np("aaron"), vp("258,259", "v(\"@B\")"), st},
       {{np("aaron"), vp("258,259", "p([\"kim\"])"), st},
        {np("aaron"), vp("258,259", "p([\"sue\"])"), st},
        {np("aaron"), vp("258,259", "p([\"kim\"])"), st},
        {np("aaron"), vp("258,259", "p([\"bob\",\"lee\"])"), st},
        {np("aaron"), vp("258,259", np("kim")), st},
        {np("aaron"), vp("258,259", "a(\"n\")"), st},
        {np("aaron"), vp("258,259", "p([\"sue\"])"), st},
        {np("aaron"), vp("258,259", "v(\"@C\")"), st},
        {np("aaron"), vp("258,259", "p([\"kim\"])"), st},
        {np("aaron"), vp("258,259", "p([\"sue\"])"), st},
        {np("bob"), vp("258,259", "p([\"kim\"])"), st},
        {np("aaron"), vp("258", "p([\"sue\"])"), st},
        {np("aaron"), vp("258,259", "p([\"kim\"])"), st}}},
  };
  const auto call = [&](const Case& c, term goal, const S& where) {
    std::uint32_t misses = 0;
    for (const auto& args : c.heads) {
      S head;
      for (const S& a : args) head += (head.empty() ? "" : ",") + a;
      Pattern p(&kb.clauses().symbols());
      const std::uint32_t at = p.add(generic("c(\"h\",[" + head + "])"));
      const auto trial = [&](std::uint32_t* m) {
        const auto t = heap.mark();
        const bool matched = engine.unify_args(goal, PRef{&p, at, heap.fresh_block(p.slot_count())}, heap.fresh(), m);
        const S after = engine.to_text(heap.make(Form::c, {heap.text("g"), goal}));
        heap.undo(t);
        return std::pair(matched, after);
      };
      const auto by_rules = trial(nullptr);
      EXPECT_EQ(trial(&misses), by_rules) << head << where;
    }
  };
  for (const auto& c : cases) {
    const auto m = heap.mark();
    const binding_list goal_env = heap.fresh();
    std::vector<term> args;
    for (const S& g : c.goal) args.push_back(g == "_" ? heap.fresh() : E(g, goal_env));
    const term goal = heap.list(args);
    call(c, goal, "");
    heap.undo(m);
  }
  // One goal called again, its variable bound otherwise before each call:
  // the second call's second head is the one the first call met last.
  const S one = "c(\"k\",[i(1)])", two = "c(\"k\",[i(2)])";
  const struct {
    S number;
    Case call;
  } calls[] = {{"1", {{}, {{one}, {one}, {one}}}}, {"2", {{}, {{two}, {one}, {two}}}}, {"1", {{}, {{one}, {one}}}}};
  const auto m = heap.mark();
  const term arg = E("c(\"k\",[v(\"@A\")])", heap.fresh());
  const term goal = heap.list(std::vector<term>{arg});
  const term a = heap.field(heap.deref(heap.field(arg, 1)), 0);
  for (const auto& c : calls) {
    const auto bound = heap.mark();
    heap.bind(a, E("i(" + c.number + ")", heap.fresh()));
    call(c.call, goal, " with A " + c.number);
    heap.undo(bound);
  }
  heap.undo(m);
}

TEST_F(UnifyTest, LaterRuleHeadsMeetAnArgumentTheLastOneHeldAsTheRulesDo) {
  // The heads of one call's rules in turn against one goal, each in a
  // frame beside the rules alone: the same outcome, goal and head after
  // it. A head of the nodes of the one before meets an argument as that
  // one did, its variables bound in its own frame, whatever its rule's
  // body; one that differs anywhere in its head, an argument after one
  // that bound the goal, and a new call of the goal under other bindings
  // meet it anew.
  const auto np = [](const S& name) {
    return "c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\")," + name + ",a(\"n\")]),n))])";
  };
  const auto one = [](const S& element) { return "c(\"np\",[ml(0,ll(\"\"," + element + ",n))])"; };
  const auto vp = [](const S& object) { return "c(\"vp1\",[w(\"is\",\"be\",v([258,259]),5)," + object + "])"; };
  const S aaron = np("p([\"aaron\"])"), kim = np("p([\"kim\"])");
  const S rule = one("v(\"@X\")") + "," + vp(one("v(\"@Y\")"));
  struct Head {
    S args, body;  // body "" for none
  };
  struct Case {
    std::vector<S> goal;  // "_" for an unbound argument
    std::vector<Head> heads;
  };
  const Case cases[] = {
      // The same head three times, under other bodies; then one that holds
      // a name where it held a variable, one whose subject differs.
      {{aaron, vp(kim)},
       {{rule, ""},
        {rule, "c(\"b\",[v(\"@Y\")])"},
        {rule, "c(\"b\",[v(\"@X\"),v(\"@Z\")])"},
        {one("v(\"@X\")") + "," + vp(aaron), ""},
        {one("v(\"@X\")") + "," + vp(kim), ""},
        {aaron + "," + vp(one("v(\"@Y\")")), ""},
        {kim + "," + vp(one("v(\"@Y\")")), ""},
        {rule, ""}}},
      // The goal open where a head holds a name: the match binds it before
      // the second argument.
      {{"_", vp(kim)},
       {{aaron + "," + vp(one("v(\"@Y\")")), ""}, {aaron + "," + vp(one("v(\"@Y\")")), ""}, {rule, ""}, {rule, ""}}},
      // A head's variable met twice.
      {{aaron, vp(kim)},
       {{one("v(\"@X\")") + "," + vp(one("v(\"@X\")")), ""}, {one("v(\"@X\")") + "," + vp(one("v(\"@X\")")), ""}}},
      {{kim, vp(kim)},
       {{one("v(\"@X\")") + "," + vp(one("v(\"@X\")")), ""}, {one("v(\"@X\")") + "," + vp(one("v(\"@X\")")), ""}}},
  };
  // The head `h` compiled in `p`, emptied first.
  const auto compile = [&](Pattern& p, const Head& h) {
    p.clear();
    const std::uint32_t at = p.add(generic("c(\"h\",[" + h.args + "])"));
    if (!h.body.empty()) p.add(generic(h.body));
    return at;
  };
  // The head at `at` of `p` against `goal`, a trial of the call of
  // `misses`, beside the rules alone.
  const auto meet = [&](const Pattern& p, std::uint32_t at, term goal, std::uint32_t& misses, const S& where) {
    const auto trial = [&](std::uint32_t* m) {
      const auto t = heap.mark();
      const PRef head{&p, at, heap.frame_block(p.slot_count())};
      const bool matched = engine.unify_args(goal, head, heap.fresh(), m);
      Texts after{engine.to_text(heap.make(Form::c, {heap.text("g"), goal}))};
      if (matched) {
        const auto taken = engine.to_engine(head, heap.fresh());
        after.push_back(taken ? engine.to_text(*taken) : "-");
      }
      heap.undo(t);
      return std::pair(matched, after);
    };
    const auto by_rules = trial(nullptr);
    EXPECT_EQ(trial(&misses), by_rules) << where;
  };
  const auto call = [&](const std::vector<Head>& heads, term goal, const S& where) {
    std::uint32_t misses = 0;
    for (const Head& h : heads) {
      Pattern p(&kb.clauses().symbols());
      const std::uint32_t at = compile(p, h);
      meet(p, at, goal, misses, h.args + where);
    }
  };
  for (const auto& c : cases) {
    const auto m = heap.mark();
    const binding_list goal_env = heap.fresh();
    std::vector<term> args;
    for (const S& g : c.goal) args.push_back(g == "_" ? heap.fresh() : E(g, goal_env));
    call(c.heads, heap.list(args), "");
    heap.undo(m);
  }
  // One goal called again, its variable bound to another name before each
  // call: the second call's head is the one the first call met last.
  const auto m = heap.mark();
  const term goal = heap.list(std::vector<term>{E(aaron, heap.fresh()), E(vp("v(\"@B\")"), heap.fresh())});
  const term b = heap.head(heap.tail(heap.field(heap.head(heap.tail(goal)), 1)));
  const std::vector<Head> again{{one("v(\"@X\")") + "," + vp(kim), ""}, {one("v(\"@X\")") + "," + vp(kim), ""}};
  for (const S& name : {kim, aaron, kim}) {
    const auto bound = heap.mark();
    heap.bind(b, E(name, heap.fresh()));
    call(again, goal, " with B " + name);
    heap.undo(bound);
  }
  heap.undo(m);
  // Rules of one head in patterns of their own, met in turn and again, and
  // a third compiled anew under a head of other nodes and back: the
  // patterns found to hold one head are not taken to hold the next.
  const term goal2 = heap.list(std::vector<term>{E(aaron, heap.fresh()), E(vp(kim), heap.fresh())});
  Pattern p1(&kb.clauses().symbols()), p2(&kb.clauses().symbols()), p3(&kb.clauses().symbols());
  const Head other{np("v(\"@X\")") + "," + vp(one("v(\"@Y\")")), ""};
  const std::uint32_t at1 = compile(p1, {rule, ""}), at2 = compile(p2, {rule, "c(\"b\",[v(\"@Y\")])"});
  std::uint32_t at3 = compile(p3, {rule, ""});
  std::uint32_t misses = 0;
  const std::pair<int, S> turns[] = {{1, "first"},  {2, "second"},     {1, "first again"}, {2, "second again"},
                                     {3, "third"},  {-3, "third anew"}, {2, "second after"}, {1, "first after"},
                                     {-3, "third anew"}, {3, "third back"}, {1, "first last"}};
  for (const auto& [k, where] : turns) {
    if (k == 3 || k == -3) {
      at3 = compile(p3, k == 3 ? Head{rule, ""} : other);
      meet(p3, at3, goal2, misses, where);
    } else {
      meet(k == 1 ? p1 : p2, k == 1 ? at1 : at2, goal2, misses, where);
    }
  }
}

TEST_F(UnifyTest, GoalsLaidFromOneImageMeetHeadsAsTheRulesDo) {
  // A body goal laid from its image again and again, its variables bound
  // otherwise before each laying, against the heads of facts and rules,
  // each trial a call of its own beside the rules alone: the same outcome,
  // goal and head after it. A head of the nodes a walk of an earlier
  // laying met meets the laying as that walk did but for the parts under
  // the goal's variables, which are met anew: open where they were bound,
  // bound where they were open, of another shape or length, one variable
  // in two places.
  const auto np = [](const S& name) {
    return "c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\")," + name + ",a(\"n\")]),n))])";
  };
  const auto one = [](const S& element) { return "c(\"np\",[ml(0,ll(\"\"," + element + ",n))])"; };
  const auto vp = [](const S& object) { return "c(\"vp1\",[w(\"is\",\"be\",v([258,259]),5)," + object + "])"; };
  const S kim = "p([\"kim\"])", aaron = "p([\"aaron\"])";
  Pattern gp(&kb.clauses().symbols());
  const std::uint32_t goal_at =
      gp.add(generic("c(\"g\",[" + one("v(\"@A\")") + "," + vp(one("v(\"@B\")")) + ",a(\"n\")])"));
  std::map<S, std::uint32_t> slot;
  for (std::uint32_t k = 0; k < gp.size(); ++k)
    if (gp.node(k).kind == PKind::v) slot[*gp.node(k).v.s] = gp.node(k).first;
  // The values of A and B at each laying: "_" open, "A" the variable A.
  const std::pair<S, S> layings[] = {
      {"_", kim},   {"_", "p([\"sue\"])"}, {aaron, "_"},  {"_", "_"},  {"p([\"bob\",\"lee\"])", kim},
      {"_", "A"},   {"c(\"np1\",[a(\"n\")," + kim + ",a(\"n\")])", kim}, {"i(3)", kim}, {aaron, aaron},
      {"_", kim},
  };
  const S heads[] = {
      // Facts: names in phrases, one-word names, a name in a phrase where
      // the goal has a one-word one.
      np(aaron) + "," + vp(np(kim)) + ",a(\"n\")",
      one(aaron) + "," + vp(one(kim)) + ",a(\"n\")",
      one("p([\"bob\",\"lee\"])") + "," + vp(one(kim)) + ",a(\"n\")",
      // Rules: their own variables where the goal has its, under another
      // verb, one of them twice, a name beside a variable.
      one("v(\"@X\")") + "," + vp(one("v(\"@Y\")")) + ",a(\"n\")",
      one("v(\"@X\")") + ",c(\"vp1\",[w(\"likes\",\"like\",v([258,259]),5)," + one("v(\"@Y\")") + "]),a(\"n\")",
      one("v(\"@X\")") + "," + vp(one("v(\"@X\")")) + ",a(\"n\")",
      one(aaron) + "," + vp(one("v(\"@Y\")")) + ",v(\"@Z\")",
  };
  // Each head compiled in the one pattern in turn: a head of other nodes
  // in the place of the last is met anew.
  Pattern p(&kb.clauses().symbols());
  for (const S& h : heads) {
    p.clear();
    const std::uint32_t at = p.add(generic("c(\"h\",[" + h + "])"));
    const bool rule = p.root_slots() != 0;
    for (const auto& [a, b] : layings) {
      const auto m = heap.mark();
      const term frame = heap.frame_block(gp.slot_count());
      const term cell_a = Heap::frame_value(frame, slot.at("@A")), cell_b = Heap::frame_value(frame, slot.at("@B"));
      if (a != "_") heap.bind(cell_a, E(a, heap.fresh()));
      if (b == "A") {
        heap.bind(cell_b, cell_a);
      } else if (b != "_") {
        heap.bind(cell_b, E(b, heap.fresh()));
      }
      const auto trial = [&](bool as_stored) {
        const auto t = heap.mark();
        const auto goal = engine.to_engine_args(PRef{&gp, goal_at, frame}, heap.fresh());
        std::uint32_t misses = 0;
        const PRef head{&p, at, rule ? heap.frame_block(p.slot_count()) : heap.fresh_block(p.slot_count())};
        const bool matched = engine.unify_args(*goal, head, heap.fresh(), as_stored ? &misses : nullptr);
        Texts after{engine.to_text(heap.make(Form::c, {heap.text("g"), *goal}))};
        if (matched) {
          const auto taken = engine.to_engine(head, heap.fresh());
          after.push_back(taken ? engine.to_text(*taken) : "-");
        }
        heap.undo(t);
        return std::pair(matched, after);
      };
      EXPECT_EQ(trial(true), trial(false)) << h << " with A " << a << ", B " << b;
      heap.undo(m);
    }
  }
}

TEST_F(UnifyTest, AHeadMeetsTheGoalsOpenPartsAndItsOwnVariablesAsTheRulesDo) {
  // A head against a goal that differs from it only at the goal's unbound
  // parts and at the head's variables, at two trials of one call, beside
  // the rules alone: the same outcome, the same goal, head and binding
  // list after the match, and the goal as it was after the undo. A head's
  // variables are matched in a block of slot cells and in a frame.
  const auto name = [](const S& names) {
    return "c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\")," + names + ",a(\"n\")]),n))])";
  };
  const S verb = "w(\"likes\",\"like\",v([258,259]),5)";
  const auto vp = [&](const S& object) { return "c(\"vp1\",[" + verb + "," + object + "])"; };
  const S aaron = name("p([\"aaron\"])"), kim = name("p([\"kim\"])");
  const S one_word_x = "c(\"np\",[ml(0,ll(\"\",v(\"@X\"),n))])";
  const S one_word_a = "c(\"np\",[ml(0,ll(\"\",v(\"@A\"),n))])";
  const auto one = [](const S& element) { return "c(\"np\",[ml(0,ll(\"\"," + element + ",n))])"; };
  const auto verbs = [](const S& element) {
    return "c(\"vp\",[ml(0,ll(\"\",c(\"vp\",[ml(0,ll(\"\"," + element + ",n))]),n))])";
  };
  // `inner` as the first argument of 40 compounds one inside the other,
  // each with a last argument of its own.
  const auto deep = [](const S& inner) {
    S t = inner;
    for (int k = 0; k < 40; ++k) t = "c(\"k\",[" + t + ",i(2)])";
    return t;
  };
  struct Case {
    S head;
    std::vector<S> goal;  // "_" for an unbound argument
    bool matches;
  };
  const Case cases[] = {
      // The goal open at a name inside a one-word phrase, at two, at a
      // name met twice (whose second meeting may fail), at a word.
      {aaron + "," + vp(kim), {aaron, vp(name("v(\"@A\")"))}, true},
      {aaron + "," + vp(kim), {name("v(\"@B\")"), vp(name("v(\"@A\")"))}, true},
      {aaron + "," + vp(kim), {name("v(\"@A\")"), vp(name("v(\"@A\")"))}, false},
      {kim + "," + vp(kim), {name("v(\"@A\")"), vp(name("v(\"@A\")"))}, true},
      {aaron + "," + vp(kim), {aaron, "c(\"vp1\",[v(\"@A\")," + kim + "])"}, true},
      // A part that differs after the open one.
      {aaron + "," + vp(kim), {aaron, "c(\"vp1\",[" + verb + "," + aaron + "])"}, false},
      {"c(\"k\",[i(1),i(2)]),i(3)", {"c(\"k\",[v(\"@A\"),i(3)])", "_"}, false},
      // Open parts of a compound with no phrase rule, met twice.
      {"c(\"k\",[i(1),i(2)])", {"c(\"k\",[v(\"@A\"),v(\"@A\")])"}, false},
      {"c(\"k\",[i(1),i(1)])", {"c(\"k\",[v(\"@A\"),v(\"@A\")])"}, true},
      {"c(\"k\",[c(\"m\",[s(\"t\")]),p([\"kim\"])])", {"c(\"k\",[v(\"@A\"),v(\"@B\")])"}, true},
      // The head's variables: met twice, against open parts, in a phrase.
      {"c(\"k\",[v(\"@X\"),v(\"@X\")])", {"c(\"k\",[i(1),i(2)])"}, false},
      {"c(\"k\",[v(\"@X\"),v(\"@X\")]),v(\"@X\")", {"c(\"k\",[i(1),i(1)])", "i(1)"}, true},
      {"c(\"k\",[v(\"@X\"),v(\"@Y\")]),v(\"@Y\")", {"c(\"k\",[v(\"@A\"),i(2)])", "v(\"@A\")"}, true},
      {one_word_x + "," + vp(kim), {aaron, vp(kim)}, true},
      {one_word_x + "," + vp(kim), {name("v(\"@A\")"), vp(kim)}, true},
      {one_word_x + "," + one_word_x, {aaron, kim}, false},
      {one_word_x + "," + one_word_x, {aaron, aaron}, true},
      {one_word_x + "," + vp(one_word_x), {one_word_a, vp(kim)}, true},
      // The goal open where the head holds a compound: a whole argument, a
      // phrase's element, one met twice.
      {aaron + "," + vp(kim), {"_", vp(one_word_a)}, true},
      {aaron + "," + vp(kim), {aaron, vp(one_word_a)}, true},
      {aaron + "," + vp(kim), {one_word_a, vp(one_word_a)}, false},
      {kim + "," + vp(kim), {one_word_a, vp(one_word_a)}, true},
      {"c(\"k\",[c(\"m\",[i(1)]),c(\"m\",[i(2)])])", {"c(\"k\",[v(\"@A\"),v(\"@A\")])"}, false},
      {"c(\"k\",[c(\"m\",[i(1)]),c(\"m\",[i(1)])])", {"c(\"k\",[v(\"@A\"),v(\"@A\")])"}, true},
      // A labelled phrase of the goal against a variable in a phrase.
      {one_word_x, {"c(\"np\",[ml(0,ll(\"\",c(\"fnp1\",[s(\"@L\"),i(1)]),n))])"}, true},
      // One-word phrases whose element is one too: of noun phrases, inside
      // which a part met again may fail, and of verb phrases, which the
      // walk goes through as outside a phrase; each followed by a part.
      {one(aaron) + "," + vp(kim), {one(aaron), vp(name("v(\"@A\")"))}, true},
      {one(aaron) + "," + vp(kim), {one(name("v(\"@A\")")), vp(name("v(\"@A\")"))}, false},
      {one(kim) + "," + vp(kim), {one(name("v(\"@A\")")), vp(name("v(\"@A\")"))}, true},
      {one(kim) + "," + vp(kim), {one(one_word_a), vp(one_word_a)}, true},
      {verbs(vp(kim)) + "," + kim, {verbs(vp(name("v(\"@A\")"))), name("v(\"@A\")")}, true},
      {verbs(vp(kim)) + "," + aaron, {verbs(vp(name("v(\"@A\")"))), name("v(\"@A\")")}, false},
      {verbs(vp(kim)) + "," + kim, {verbs("c(\"vp1\",[w(\"sees\",\"see\",v([258,259]),5)," + kim + "])"), kim},
       false},
      {verbs(vp(kim)), {verbs("v(\"@A\")")}, true},
      // Argument lists of another length than the head's, the part before
      // their end left to the rules.
      {"c(\"k\",[i(1),v(\"@X\")])", {"c(\"k\",[i(1),v(\"@A\"),i(3)])"}, false},
      {"c(\"k\",[i(1),v(\"@X\")])", {"c(\"k\",[i(1)])"}, false},
      {"c(\"k\",[i(1),c(\"m\",[])])", {"c(\"k\",[i(1),c(\"m\",[v(\"@A\")])])"}, false},
      // Compounds nested in first arguments deeper than most heads: the
      // same outcome however deep the part that decides it lies.
      {deep("v(\"@X\")") + ",v(\"@X\")", {deep("i(1)"), "i(1)"}, true},
      {deep("v(\"@X\")") + ",v(\"@X\")", {deep("i(1)"), "i(3)"}, false},
      {deep("i(1)"), {deep("v(\"@A\")")}, true},
      {deep("i(1)"), {deep("i(1)")}, true},
      {deep("i(1)"), {deep("i(3)")}, false},
      {deep("i(1)") + ",i(4)", {deep("i(1)"), "i(5)"}, false},
  };
  // Where Aaron is Kim, a noun phrase whose word fails is matched through
  // that fact: a part met again inside it, or after a part that may fail,
  // is the rules' to match. (After the head's X, met twice, binds A to
  // Aaron's name through the goal's compounds, A fails against Kim's.)
  const Case through_eq[] = {
      {one_word_x + "," + one_word_x, {aaron, kim}, true},
      {"c(\"k\",[" + aaron + "," + kim + "])",
       {"c(\"k\",[" + name("v(\"@A\")") + "," + name("v(\"@A\")") + "])"},
       true},
      {"c(\"k\",[" + aaron + "," + kim + "])", {"c(\"k\",[" + one_word_a + "," + one_word_a + "])"}, true},
      {"c(\"k\",[v(\"@X\"),v(\"@X\")," + kim + "])",
       {"c(\"k\",[c(\"m\",[v(\"@A\")]),c(\"m\",[p([\"aaron\"])])," + name("v(\"@A\")") + "])"},
       true},
      {"c(\"k\",[v(\"@X\"),c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\"),v(\"@X\"),a(\"n\")]),n))])])",
       {"c(\"k\",[p([\"kim\"])," + aaron + "])"},
       true},
  };
  // Each head as it is and with a variable more, against an unbound
  // argument more of the goal: a head with variables is walked otherwise.
  const auto check_one = [&](const Case& c, bool with_variable) {
    Pattern p(&kb.clauses().symbols());
    const std::uint32_t at = p.add(generic("c(\"h\",[" + c.head + (with_variable ? ",v(\"@Z\")" : "") + "])"));
    ASSERT_EQ(at, 0u);
    for (const bool frame : {false, true}) {
      const auto m = heap.mark();
      const binding_list goal_env = heap.fresh();
      std::vector<term> args;
      for (const S& g : c.goal) args.push_back(g == "_" ? heap.fresh() : E(g, goal_env));
      if (with_variable) args.push_back(heap.fresh());
      const term goal = heap.list(args);
      const auto text = [&](const PRef& head, binding_list env) {
        Texts out{engine.to_text(heap.make(Form::c, {heap.text("g"), goal}))};
        const auto taken = engine.to_engine(head, env);
        out.push_back(taken ? engine.to_text(*taken) : "-");
        for (const S& n : names(env)) out.push_back(n);
        return out;
      };
      const S before = engine.to_text(heap.make(Form::c, {heap.text("g"), goal}));
      const auto trial = [&](std::uint32_t* misses) {
        const auto t = heap.mark();
        const PRef head{&p, at, frame ? heap.frame_block(p.slot_count()) : heap.fresh_block(p.slot_count())};
        const binding_list env = heap.fresh();
        const bool matched = engine.unify_args(goal, head, env, misses);
        const Texts after = matched ? text(head, env) : Texts{};
        heap.undo(t);
        EXPECT_EQ(engine.to_text(heap.make(Form::c, {heap.text("g"), goal})), before) << c.head;
        return std::pair(matched, after);
      };
      const auto by_rules = trial(nullptr);
      EXPECT_EQ(by_rules.first, c.matches) << before << " against " << c.head;
      std::uint32_t misses = 0;
      for (int k = 0; k < 2; ++k)
        EXPECT_EQ(trial(&misses), by_rules)
            << before << " against " << c.head << " at trial " << k << (frame ? " in a frame" : "");
      heap.undo(m);
    }
  };
  const auto check = [&](const Case& c) {
    check_one(c, false);
    check_one(c, true);
  };
  for (const auto& c : cases) check(c);
  semantics.add(grammar::eq{generic(aaron), generic(kim)});
  for (const auto& c : through_eq) check(c);
}

TEST_F(UnifyTest, AnUnboundPartTakesAHeadsCompoundWholeAsItsNodesWouldMakeIt) {
  // Unbound arguments against a head's compounds: a head of the store's
  // texts lays each compound whole from its image, one of its own texts
  // makes it node by node. Both give the same goal and binding list, the
  // head's variables in a block of slot cells or in a frame.
  const S heads[] = {
      "c(\"k\",[i(1),s(\"t\"),a(\"n\")])",
      "c(\"k\",[])",
      // Variables met twice, anonymous ones, a compound inside one.
      "c(\"k\",[v(\"@X\"),c(\"m\",[v(\"@X\"),v(\"_\")])]),v(\"@X\")",
      "v(\"@Y\"),c(\"k\",[v(\"@Y\"),p([\"kim\"]),w(\"likes\",\"like\",v([258,259]),5)])",
      "c(\"k\",[c(\"m\",[v(\"@Z\")])]),c(\"k\",[c(\"m\",[v(\"@Z\"),v(\"_\")])])",
  };
  for (const S& head : heads) {
    const sterm stored = generic("c(\"h\",[" + head + "])");
    for (const bool frame : {false, true}) {
      const auto taken_up = [&](Pattern& p) {
        const std::uint32_t at = p.add(stored);
        const auto m = heap.mark();
        std::vector<term> args;
        for (std::uint32_t k = 0; k < p.count(p.node(at)); ++k) args.push_back(heap.fresh());
        const term goal = heap.list(args);
        const PRef h{&p, at, frame ? heap.frame_block(p.slot_count()) : heap.fresh_block(p.slot_count())};
        const binding_list env = heap.fresh();
        Texts out{engine.unify_args(goal, h, env) ? "matched" : "failed"};
        out.push_back(engine.to_text(heap.make(Form::c, {heap.text("g"), goal})));
        for (const S& n : names(env)) out.push_back(n);
        heap.undo(m);
        return out;
      };
      Pattern interned(&kb.clauses().symbols()), own;
      ASSERT_TRUE(interned.interned());
      ASSERT_FALSE(own.interned());
      const Texts by_image = taken_up(interned);
      EXPECT_EQ(by_image.front(), "matched") << head;
      EXPECT_EQ(by_image, taken_up(own)) << head << (frame ? " in a frame" : "");
    }
  }
}

TEST_F(UnifyTest, AFramesVariablesAndCompoundsMatchAsTheRulesMatchThemInABlockOfSlots) {
  // A head's arguments against a goal's, the head's variables in a block
  // of slot cells (each looked up by the variable rule) and in a frame
  // (each met where the walk meets it): the same outcome, and the same
  // goal and head after, whether the goal is an engine list or a call
  // read where it stands. "_" is an unbound part of the goal, "F" a
  // labelled phrase f(L, s("x")) with L unbound.
  struct Case {
    S head;
    std::vector<S> goal;
    bool matches;
  };
  const Case cases[] = {
      // A variable against values, unbound parts, itself met twice; the
      // anonymous variable.
      {"v(\"@X\"),v(\"@X\")", {"i(1)", "_"}, true},
      {"v(\"@X\"),v(\"@X\")", {"i(1)", "i(2)"}, false},
      {"v(\"@X\"),v(\"@Y\"),v(\"@X\")", {"_", "_", "c(\"k\",[i(1)])"}, true},
      {"v(\"_\"),v(\"_\")", {"i(1)", "s(\"t\")"}, true},
      // A labelled phrase meets a variable by its phrase, then its label.
      {"v(\"@X\"),v(\"@X\")", {"F", "_"}, true},
      {"v(\"@X\"),v(\"@X\")", {"F", "s(\"y\")"}, false},
      // A compound of no phrase rule: of the goal's tag, of another tag or
      // length, against an unbound part, inside another.
      {"c(\"k\",[v(\"@X\"),i(2)]),v(\"@X\")", {"c(\"k\",[i(1),i(2)])", "_"}, true},
      {"c(\"k\",[v(\"@X\"),i(2)])", {"c(\"m\",[i(1),i(2)])"}, false},
      {"c(\"k\",[v(\"@X\"),i(2)])", {"c(\"k\",[i(1)])"}, false},
      {"c(\"k\",[v(\"@X\"),c(\"m\",[v(\"@X\")])]),v(\"@X\")", {"_", "i(4)"}, true},
      {"c(\"k\",[c(\"m\",[v(\"@X\")]),v(\"@X\")])", {"c(\"k\",[c(\"m\",[_]),i(3)])"}, true},
      {"c(\"k\",[c(\"m\",[v(\"@X\")]),v(\"@X\")])", {"c(\"k\",[c(\"m\",[i(2)]),i(3)])"}, false},
      // A compound against a labelled phrase is the rules' to match.
      {"c(\"k\",[i(1)])", {"F"}, false},
  };
  for (const Case& c : cases) {
    Pattern p(&kb.clauses().symbols());
    const std::uint32_t at = p.add(generic("c(\"h\",[" + c.head + "])"));
    const std::uint32_t call_at = p.add(generic("pred(\"g\",[" + c.head + "])"));
    // The goal's arguments, each unbound part a variable of its own.
    std::vector<S> goal_args;
    int open = 0;
    for (S g : c.goal) {
      for (std::size_t k; (k = g.find('_')) != S::npos;) g.replace(k, 1, "v(\"@G" + std::to_string(++open) + "\")");
      goal_args.push_back(g);
    }
    const auto listed = [&](bool frame) {
      const auto m = heap.mark();
      const binding_list goal_env = heap.fresh();
      std::vector<term> args;
      for (const S& g : goal_args)
        args.push_back(g == "F" ? heap.make(Form::f, {heap.fresh(), heap.str("x")}) : E(g, goal_env));
      const term goal = heap.list(args);
      const PRef head{&p, at, frame ? heap.frame_block(p.slot_count()) : heap.fresh_block(p.slot_count())};
      const binding_list env = heap.fresh();
      const Texts out = matched_after(engine.unify_args(goal, head, env), goal, head, env);
      heap.undo(m);
      return out;
    };
    const Texts by_rules = listed(false);
    EXPECT_EQ(by_rules.front(), c.matches ? "matched" : "failed") << c.head;
    EXPECT_EQ(listed(true), by_rules) << c.head << " in a frame";
    if (std::find(goal_args.begin(), goal_args.end(), "F") != goal_args.end()) continue;
    // The goal as a call of a clause without a binding list, taken up or
    // read where it stands.
    S call;
    for (const S& g : goal_args) call += (call.empty() ? "" : ",") + g;
    Pattern gp(&kb.clauses().symbols());
    const std::uint32_t goal_at = gp.add(generic("pred(\"g\",[" + call + "])"));
    ASSERT_TRUE(call_args_read_in_place(gp, goal_at)) << call;
    const auto called = [&](bool in_place) {
      return call_after(gp, goal_at, p, call_at, in_place, [](PRef, binding_list) {});
    };
    EXPECT_EQ(called(false), by_rules) << c.head << " called";
    EXPECT_EQ(called(true), by_rules) << c.head << " called, read in place";
  }
}

TEST_F(UnifyTest, AGoalsVariableHoldingALabelledPhraseMeetsAFramesVariableByTheRulesInPlace) {
  // The goal's first variable holds f(L, s("x")), which a head's variable
  // meets by its phrase, then its label: X takes s("x"), not the labelled
  // phrase, and so does the goal's second part. Read in place against a
  // frame, as taken up against a block of slots.
  Pattern p(&kb.clauses().symbols());
  const std::uint32_t call_at = p.add(generic("pred(\"g\",[v(\"@X\"),v(\"@X\")])"));
  Pattern gp(&kb.clauses().symbols());
  const std::uint32_t goal_at = gp.add(generic("pred(\"g\",[v(\"@A\"),v(\"@B\")])"));
  ASSERT_TRUE(call_args_read_in_place(gp, goal_at));
  struct Case {
    S second;  // what the goal's second variable holds; "" for nothing
    bool matches;
  };
  const Case cases[] = {{"", true}, {"s(\"x\")", true}, {"s(\"y\")", false}};
  for (const Case& c : cases) {
    const auto called = [&](bool in_place) {
      return call_after(gp, goal_at, p, call_at, in_place, [&](PRef goal, binding_list goal_env) {
        heap.bind(*heap.slot_value(goal.cells, 0), heap.make(Form::f, {heap.fresh(), heap.str("x")}));
        if (!c.second.empty()) heap.bind(*heap.slot_value(goal.cells, 1), E(c.second, goal_env));
      });
    };
    const Texts by_rules = called(false);
    EXPECT_EQ(by_rules.front(), c.matches ? "matched" : "failed") << c.second;
    EXPECT_EQ(called(true), by_rules) << c.second;
  }
}

TEST_F(UnifyTest, AGoalsVariableHoldingACompoundMeetsAHeadsCompoundInPlaceAsTakenUp) {
  // The goal's first variable holds a compound k(...), its second is
  // unbound; the head's compound meets it argument by argument, a first
  // run of the frame's variables before the rest. Read in place against a
  // frame, as taken up against a block of slots: the same outcome, goal
  // and head after. "OPEN" is k(1|T), T unbound; "F" a labelled phrase.
  struct Case {
    S head;    // the head's first argument; its second is v("@Y")
    S held;    // what the goal's first variable holds
    bool matches;
  };
  const S k12 = "c(\"k\",[i(1),i(2)])";
  const Case cases[] = {
      // Variables only: met in a run, a repeated one as the rules meet it.
      {"c(\"k\",[v(\"@X\"),v(\"@Y\")])", k12, true},
      {"c(\"k\",[v(\"@X\"),v(\"@X\")])", k12, false},
      {"c(\"k\",[v(\"@X\"),v(\"@X\")])", "c(\"k\",[i(1),i(1)])", true},
      // A value, or the anonymous variable, after or before the run.
      {"c(\"k\",[v(\"@Y\"),i(2)])", k12, true},
      {"c(\"k\",[v(\"@Y\"),i(3)])", k12, false},
      {"c(\"k\",[v(\"_\"),v(\"@Y\")])", k12, true},
      // Fewer or more arguments than the goal's compound.
      {"c(\"k\",[v(\"@X\"),v(\"@Y\"),v(\"@Z\")])", k12, false},
      {"c(\"k\",[v(\"@Y\")])", k12, false},
      // An open argument list takes the variables left, and is closed.
      {"c(\"k\",[v(\"@X\"),v(\"@Y\")])", "OPEN", true},
      {"c(\"k\",[v(\"@X\")])", "OPEN", true},
      // A labelled phrase among the arguments is the rules' to meet.
      {"c(\"k\",[v(\"@Y\"),v(\"@X\")])", "F", true},
  };
  Pattern gp(&kb.clauses().symbols());
  const std::uint32_t goal_at = gp.add(generic("pred(\"g\",[v(\"@A\"),v(\"@B\")])"));
  ASSERT_TRUE(call_args_read_in_place(gp, goal_at));
  for (const Case& c : cases) {
    Pattern p(&kb.clauses().symbols());
    const std::uint32_t call_at = p.add(generic("pred(\"g\",[" + c.head + ",v(\"@Y\")])"));
    const auto called = [&](bool in_place) {
      return call_after(gp, goal_at, p, call_at, in_place, [&](PRef goal, binding_list goal_env) {
        term held;
        if (c.held == "OPEN") {
          held = heap.make(Form::c, {heap.text("k"), heap.pair(heap.int_term(1), heap.fresh())});
        } else if (c.held == "F") {
          const term phrase = heap.make(Form::f, {heap.fresh(), heap.str("x")});
          held = heap.make(Form::c, {heap.text("k"), heap.list(std::vector<term>{phrase, heap.int_term(1)})});
        } else {
          held = E(c.held, goal_env);
        }
        heap.bind(*heap.slot_value(goal.cells, 0), held);
      });
    };
    const Texts by_rules = called(false);
    EXPECT_EQ(by_rules.front(), c.matches ? "matched" : "failed") << c.head << " against " << c.held;
    EXPECT_EQ(called(true), by_rules) << c.head << " against " << c.held;
  }
}

TEST_F(UnifyTest, AGoalsVariableMeetsAHeadsTextAtomOrIntegerInPlaceAsTakenUp) {
  // The goal's one variable, unbound or holding a value, against a head's
  // text, atom or integer: read in place against a frame, as taken up
  // against a block of slots, the same outcome and goal after. A value
  // of another form is the rules' to meet: an absent part a("n") matches
  // anything, an integer a real of its value.
  struct Case {
    S head;  // the head's one argument
    S held;  // what the goal's variable holds; "" for nothing
    bool matches;
  };
  const Case cases[] = {
      {"s(\"x\")", "", true},          {"s(\"x\")", "s(\"x\")", true}, {"s(\"x\")", "s(\"y\")", false},
      {"s(\"x\")", "a(\"x\")", false}, {"s(\"x\")", "a(\"n\")", true},
      {"a(\"x\")", "", true},          {"a(\"x\")", "a(\"x\")", true}, {"a(\"x\")", "a(\"y\")", false},
      {"a(\"x\")", "s(\"x\")", false}, {"a(\"x\")", "a(\"n\")", true},
      {"i(3)", "", true},                {"i(3)", "i(3)", true},             {"i(3)", "i(4)", false},
      {"i(3)", "r(3.0)", true},          {"i(3)", "r(3.5)", false},          {"i(3)", "s(\"x\")", false},
  };
  Pattern gp(&kb.clauses().symbols());
  const std::uint32_t goal_at = gp.add(generic("pred(\"g\",[v(\"@A\")])"));
  ASSERT_TRUE(call_args_read_in_place(gp, goal_at));
  for (const Case& c : cases) {
    Pattern p(&kb.clauses().symbols());
    const std::uint32_t call_at = p.add(generic("pred(\"g\",[" + c.head + "])"));
    const auto called = [&](bool in_place) {
      return call_after(gp, goal_at, p, call_at, in_place, [&](PRef goal, binding_list goal_env) {
        if (!c.held.empty()) heap.bind(*heap.slot_value(goal.cells, 0), E(c.held, goal_env));
      });
    };
    const Texts by_rules = called(false);
    EXPECT_EQ(by_rules.front(), c.matches ? "matched" : "failed") << c.head << " against " << c.held;
    EXPECT_EQ(called(true), by_rules) << c.head << " against " << c.held;
  }
}

// The engine term `t` laid again so that it and each of its parts are
// reached only through two links, as terms bound while a proof runs are:
// a cell links to a newer cell while both are unbound, and the value is
// bound last.
term linked(Heap& heap, term t) {
  struct Links {
    term mid, end, value;
  };
  std::vector<Links> later;
  const std::function<term(term)> lay = [&](term x) {
    const term end = heap.fresh(), mid = heap.fresh();
    const Heap::Look l = heap.look(x);
    term value = l.at;
    if (l.kind == CellKind::form) {
      std::vector<term> fields;
      for (int k = 0; k < arity(l.form()); ++k) fields.push_back(lay(l.field(k)));
      value = heap.make(l.form(), fields);
    } else if (l.kind == CellKind::pair) {
      const term head = lay(l.head());
      value = heap.pair(head, lay(l.tail()));
    }
    later.push_back({mid, end, value});
    return mid;
  };
  const term mid = lay(t);
  const term start = heap.fresh();
  heap.bind(start, mid);
  for (const Links& k : later) {
    heap.bind(k.mid, k.end);
    heap.bind(k.end, k.value);
  }
  return start;
}

TEST_F(UnifyTest, TermsBehindLinksMatchAsTheTermsThemselves) {
  const S np_ab = "c(\"np\",[ml(0,ll(\"and\",a(\"A\"),ll(\"\",a(\"B\"),n)))])";
  const S np_ba = "c(\"np\",[ml(0,ll(\"and\",a(\"B\"),ll(\"\",a(\"A\"),n)))])";
  const S np_ca = "c(\"np\",[ml(0,ll(\"and\",a(\"C\"),ll(\"\",a(\"A\"),n)))])";
  struct Case {
    S engine, stored;
    bool matches;
  } cases[] = {
      {"a(\"x\")", "a(\"x\")", true},
      {"a(\"x\")", "a(\"y\")", false},
      {"a(\"n\")", "s(\"x\")", true},
      {"s(\"Go\")", "s(\"Go\")", true},
      {"s(\"Go\")", "s(\"go\")", false},
      {"i(3)", "i(3)", true},
      {"i(3)", "i(4)", false},
      {"i(3)", "r(3.49)", true},
      {"r(3.0)", "i(3)", true},
      {"v(\"@X\")", "i(3)", true},
      {"c(\"t\",[i(1),a(\"x\")])", "c(\"t\",[i(1),a(\"x\")])", true},
      {"c(\"t\",[i(1)])", "c(\"u\",[i(1)])", false},
      {"c(\"t\",[i(1)])", "c(\"t\",[i(1),i(2)])", false},
      {"w(\"dogs\",\"dog\",n([1]),1)", "w(\"dogs\",\"dog\",n([1]),1)", true},
      {"w(\"dogs\",\"dog\",n([1]),1)", "w(\"cats\",\"cat\",n([1]),1)", false},
      {"p([\"john\"])", "p([\"smith\",\"john\"])", true},
      {"p([\"paul\"])", "p([\"smith\",\"john\"])", false},
      {np_ab, np_ba, true},
      {np_ab, np_ca, false},
  };
  for (const Case& c : cases) {
    const auto m = heap.mark();
    const term direct = E(c.engine, heap.fresh());
    const term behind = linked(heap, direct);
    ASSERT_NE(heap.deref(behind), behind) << c.engine;
    ASSERT_EQ(engine.to_text(behind), engine.to_text(direct)) << c.engine;
    EXPECT_EQ(engine.unify_term(behind, generic(c.stored), heap.fresh()), c.matches) << c.engine << " vs " << c.stored;
    heap.undo(m);
  }
}

TEST_F(UnifyTest, AWordListPhrasesArgumentListIsClosedOrMustEnd) {
  const S stored = "c(\"np\",[ml(0,ll(\"and\",a(\"B\"),ll(\"\",a(\"A\"),n)))])";
  const S words = "ml(0,ll(\"and\",a(\"A\"),ll(\"\",a(\"B\"),n)))";
  // An open end after the word list is closed by the match.
  {
    const auto m = heap.mark();
    const term end = heap.fresh();
    const term np = heap.make(Form::c, {heap.text("np"), heap.pair(E(words, heap.fresh()), end)});
    ASSERT_TRUE(engine.unify_term(np, generic(stored), heap.fresh()));
    EXPECT_EQ(heap.kind(end), CellKind::nil);
    heap.undo(m);
  }
  // A second argument after the word list: no match.
  {
    const auto m = heap.mark();
    const term more = heap.list(std::vector<term>{heap.sym("A")});
    const term np = heap.make(Form::c, {heap.text("np"), heap.pair(E(words, heap.fresh()), more)});
    EXPECT_FALSE(engine.unify_term(np, generic(stored), heap.fresh()));
    heap.undo(m);
  }
}

TEST_F(UnifyTest, AnOpenValueListTakesTheStoredValuesLeft) {
  // A verb's form list bound up to an open end: the end takes the stored
  // numbers after those matched, and a list longer than the stored one or
  // a wrong number before the end fails, leaving the end unbound.
  const S stored = "w(\"likes\",\"like\",v([258,259,260]),5)";
  struct Case {
    std::vector<std::int64_t> before_end;
    bool matches;
  } cases[] = {
      {{}, true},
      {{258}, true},
      {{258, 259, 260}, true},
      {{258, 259, 260, 261}, false},
      {{259}, false},
  };
  for (const Case& c : cases) {
    const auto m = heap.mark();
    const term end = heap.fresh();
    std::vector<term> items;
    for (const std::int64_t i : c.before_end) items.push_back(heap.integer(i));
    const term word = heap.make(Form::w, {heap.text("likes"), heap.text("like"),
                                          heap.make(Form::part_v, {heap.list(items, end)}), heap.integer(5)});
    ASSERT_EQ(engine.unify_term(word, generic(stored), heap.fresh()), c.matches) << c.before_end.size();
    if (c.matches)
      EXPECT_EQ(engine.to_text(word), stored);
    else
      EXPECT_TRUE(heap.is_unbound(end));
    heap.undo(m);
  }
  // An unbound term takes stored names whole, in their stored order.
  const auto m = heap.mark();
  const term names = heap.fresh();
  ASSERT_TRUE(engine.unify_term(names, generic("p([\"smith\",\"john\"])"), heap.fresh()));
  EXPECT_EQ(engine.to_text(names), "p([\"smith\",\"john\"])");
  heap.undo(m);
}

TEST_F(UnifyTest, RuleBodies) {
  // An unbound body takes the stored body's shape; a body variable's entry
  // takes the engine body.
  const binding_list env = heap.fresh();
  const term b = heap.fresh();
  ASSERT_TRUE(engine.unify_bodies(b, generic("c(\",\",[c(\"s\",[v(\"@X\")]),a(\"true\")])"), env));
  EXPECT_EQ(engine.to_text(b), "c(\",\",[c(\"s\",[v(\"@1\")]),a(\"true\")])");
  EXPECT_EQ(names(env), Texts{"@X"});
  const term whole = heap.sym("true");
  ASSERT_TRUE(engine.unify_bodies(whole, generic("v(\"@B\")"), env));
  EXPECT_TRUE(eeq(heap, *emember_name(heap, env, "@B"), whole));
  EXPECT_FALSE(engine.unify_bodies(heap.sym("true"), generic("c(\",\",[a(\"true\"),a(\"true\")])"), env));
}

TEST_F(UnifyTest, AnUnboundGoalVariableTakesAHeadsCompoundWithTheBreakChecksOfItsNodes) {
  // The goal's one variable is unbound; the head's compound is laid for it
  // in place against a frame: at the first trial taken up, which makes its
  // image, and at the next laid from the image. Both pass the same number
  // of break checks and leave the term the match taken up against a block
  // of slots leaves.
  Pattern gp(&kb.clauses().symbols());
  const std::uint32_t goal_at = gp.add(generic("pred(\"g\",[v(\"@A\")])"));
  ASSERT_TRUE(call_args_read_in_place(gp, goal_at));
  for (const S head : {"c(\"k\",[])", "c(\"k\",[v(\"@X\"),v(\"@Y\")])", "c(\"k\",[i(1),c(\"k\",[v(\"@X\"),a(\"b\")])])",
                       "c(\"k\",[s(\"t\"),v(\"_\"),c(\"j\",[c(\"j\",[v(\"@X\")])])])"}) {
    Pattern p(&kb.clauses().symbols());
    const std::uint32_t call_at = p.add(generic("pred(\"g\",[" + head + "])"));
    const auto called = [&](bool in_place, S& taken) {
      return break_steps([&] {
        const auto m = heap.mark();
        const PRef goal{&gp, goal_at, heap.frame_block(gp.slot_count())};
        const binding_list goal_env = heap.fresh();
        const PRef h{&p, call_at, in_place ? heap.frame_block(p.slot_count()) : heap.fresh_block(p.slot_count())};
        ASSERT_TRUE(match_call(goal, goal_env, h, heap.fresh(), in_place));
        taken = engine.to_text(*engine.to_engine_call_args(goal, goal_env));
        heap.undo(m);
      });
    };
    S by_rules, first, again;
    const int steps = called(true, first);
    EXPECT_GT(steps, 0) << head;
    EXPECT_EQ(called(true, again), steps) << head;
    called(false, by_rules);
    EXPECT_EQ(first, by_rules) << head;
    EXPECT_EQ(again, by_rules) << head;
  }
}

}  // namespace
}  // namespace velmor::kb::testing
