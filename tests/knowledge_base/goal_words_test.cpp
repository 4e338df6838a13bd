// The index words a goal is looked up under, read off its engine arguments,
// against the words its stored form gives when read back as a sentence:
// over every reading of the grammar's table (each sentence as stored, and
// with its variables bound), and over shapes the engine makes of labelled
// phrases. Where the reading off the engine term is sure, the two agree.
// A compiled goal's words, read by its plan, are the words the walk of its
// engine term gives; and what it asks of a head's keys is what the walk
// asks.
#include <gtest/gtest.h>

#include <algorithm>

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

// A key's words with their interned texts, as the index compares them.
using Keyed = std::vector<std::tuple<std::string, char, const std::string*>>;
Keyed keyed(const GoalKey& key) {
  Keyed out;
  for (const auto* list : {&key.preds, &key.subjs, &key.objs}) {
    for (std::size_t j = 0; j < list->size(); ++j)
      out.emplace_back(std::string((*list)[j].text), (*list)[j].prefix, (*list)[j].symbol);
    out.emplace_back("|", 0, nullptr);
  }
  return out;
}

// The goal a reading of the grammar's table is stored as, if it has one.
std::optional<grammar::sterm> stored_goal(const std::string& reading) {
  auto x = grammar::from_facts<grammar::sent>(facts::read_term(reading));
  EXPECT_TRUE(x) << reading;
  if (!x) return std::nullopt;
  return conv::sent_list(*x);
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

// The words of the goal `stored`, compiled, by its plan (made on the first
// call, read on the second) and by the walk of its engine arguments: the
// same answer and the same words, interned texts and all.
class CompiledGoalWordsTest : public GoalWordsTest {
 protected:
  struct Laid {
    std::optional<Pattern> pattern;
    PRef goal;
    term args{};
    binding_list env{};
  };
  // `stored` compiled and laid on the heap; false when it has no engine
  // form.
  bool lay(const grammar::sterm& stored, Laid& out) {
    out.pattern.emplace(&kb.clauses().symbols());
    const std::uint32_t at = out.pattern->add(stored);
    out.env = heap.fresh();
    out.goal = PRef{&*out.pattern, at, heap.fresh_block(out.pattern->slot_count())};
    const auto args = engine.to_engine_args(out.goal, out.env);
    if (!args) return false;
    out.args = *args;
    return true;
  }
  // Checks the plan against the walk; the plan's words.
  std::optional<Words> same(const std::string& tag, const Laid& g) {
    GoalKey walked;
    const GoalWords by_walk = goal_words(heap, tag, g.args, walked);
    std::optional<Words> out;
    for (int round = 0; round < 2; ++round) {
      GoalKey planned;
      const GoalWords by_plan = goal_words(heap, tag, g.args, planned, g.goal);
      EXPECT_EQ(by_plan, by_walk) << "round " << round;
      // Without the words, the plan tells the goal as sure or unsure alike.
      GoalKey unkept;
      EXPECT_EQ(goal_words(heap, tag, g.args, unkept, g.goal, false), by_walk) << "round " << round;
      if (by_plan == GoalWords::ok && by_walk == GoalWords::ok) {
        EXPECT_EQ(keyed(planned), keyed(walked)) << "round " << round << ": " << show(words(planned)) << " against "
                                                 << show(words(walked));
        out = words(planned);
      }
    }
    return out;
  }
  static Words words(const GoalKey& key) { return Words{texts(key.preds), texts(key.subjs), texts(key.objs)}; }
  // Binds every unbound entry of `env` to the engine term of `value`.
  void bind_all(binding_list env, const S& value) {
    for (term entry : heap.elements(env).items) {
      const term cell = heap.deref(heap.field(entry, 1));
      if (heap.is_unbound(cell)) heap.bind(cell, *engine.to_engine(generic(value), heap.nil()));
    }
  }
};

TEST_F(CompiledGoalWordsTest, EveryReadingOfTheGrammarByItsPlanAsByTheWalk) {
  int planned = 0, rows = 0;
  for (const auto& c : grammar::testing::table_of_readings()) {
    SCOPED_TRACE(c.sentence);
    auto g = stored_goal(c.term);
    if (!g || !g->get_if<grammar::sterm::c>()) continue;
    const std::string tag = g->as<grammar::sterm::c>().tag;
    const auto m = heap.mark();
    Laid laid;
    if (lay(*g, laid)) {
      ++rows;
      // Its variables unbound; then bound to a word, to a proper name, to
      // a name of no word, which is not written.
      same(tag, laid);
      for (const S& value : {w("cat"), S("p([\"smith\",\"anna\"])"), S("p([])")}) {
        SCOPED_TRACE(value);
        const auto bound = heap.mark();
        bind_all(laid.env, value);
        same(tag, laid);
        heap.undo(bound);
      }
      bool made = false;
      if (tag == "s" && !word_plan_of(laid.goal, made).walked) ++planned;
    }
    heap.undo(m);
  }
  // The plan serves nearly every sentence of the table.
  EXPECT_GT(planned * 10, rows * 8) << planned << " of " << rows;
}

// What a key's requirements ask, in order: whether of the whole head, and
// the keys each accepts.
using Asked = std::vector<std::pair<bool, std::vector<Key>>>;
Asked asked(const GoalKey& key) {
  Asked out;
  for (const Requirement& q : key.reqs) out.emplace_back(q.whole_head, std::vector<Key>(q.keys.begin(), q.keys.end()));
  return out;
}

TEST_F(CompiledGoalWordsTest, EveryReadingOfTheGrammarAsksTheSameOfHeadsByItsPlanAsByTheWalk) {
  // Every reading stored, and a proper name, so that the keys its goals
  // ask are found in the store's table; each goal then asks, by its plan
  // (made, then read again) and by the walk of its engine arguments, for
  // the same keys in the same order.
  std::vector<std::pair<std::string, grammar::sterm>> goals;
  for (const auto& c : grammar::testing::table_of_readings()) {
    auto g = stored_goal(c.term);
    if (!g || !g->get_if<grammar::sterm::c>()) continue;
    kb.insert_kb(1, "general", *g, generic("a(\"true\")"));
    goals.emplace_back(c.sentence, std::move(*g));
  }
  const S name = "p([\"smith\"])";
  auto x = grammar::from_facts<grammar::sent>(facts::read_term(
      "s(s(n(ml(0,ll(\"\"," + np(name) + ",n)))),p(vp(ml(0,ll(\"\",vp(" + w("see", "sees") + ",n,n,n,n),n)))),s(\"n\"))"));
  ASSERT_TRUE(x);
  auto smith = conv::sent_list(*x);
  ASSERT_TRUE(smith);
  kb.insert_kb(1, "general", *smith, generic("a(\"true\")"));
  ASSERT_GT(kb.clauses().keys().size(), 0u);
  int asking = 0;
  for (const auto& [sentence, g] : goals) {
    SCOPED_TRACE(sentence);
    const std::string tag = g.as<grammar::sterm::c>().tag;
    const auto m = heap.mark();
    Laid laid;
    if (lay(g, laid)) {
      // Its variables unbound; then bound to a word, to a proper name.
      for (const S& value : {S(), w("cat"), name}) {
        SCOPED_TRACE(value);
        const auto bound = heap.mark();
        if (!value.empty()) bind_all(laid.env, value);
        GoalKey walked;
        goal_requirements(kb.clauses(), heap, tag, laid.args, walked);
        for (int round = 0; round < 2; ++round) {
          GoalKey planned;
          goal_requirements(kb.clauses(), heap, tag, laid.args, planned, laid.goal);
          EXPECT_EQ(asked(planned), asked(walked)) << "round " << round;
        }
        for (const Requirement& q : walked.reqs) asking += !q.keys.empty();
        heap.undo(bound);
      }
    }
    heap.undo(m);
  }
  // The goals ask for keys the store holds.
  EXPECT_GT(asking, 0);
}

TEST_F(CompiledGoalWordsTest, ACallsArgumentsAskTheSameReadWhereTheyStandAsByTheirEngineList) {
  // Heads that hold each shape of argument at each position, and
  // variables, so that the calls below find the keys they ask; and
  // arguments that have no key.
  for (const S& args : std::vector<S>{"a(\"x\"),i(3),s(\"t\")", "c(\"f\",[a(\"x\")]),p([\"smith\"]),r(2.5)",
                                     var("A") + ",c(\"sc1\",[a(\"y\")])," + var("B"),
                                     "i(3)," + var("A") + ",s(\"cat\")", "s(\"kitten\"),i(4),s(\"kitten\")",
                                     "a(\"n\"),r(1.0e300),p([\"smith\",\"anna\"])"})
    clause(pred("q", args));
  // Each call, its variables unbound and then bound to each value, asks
  // the same, in the same order, read where its arguments stand (by the
  // call's plan, made and then read again) as read from its engine list.
  const struct {
    const char* what;
    S args;
  } calls[] = {
      {"leaves the pattern holds", "a(\"x\"),i(3),s(\"cat\")"},
      {"atoms that ask nothing, and one no head holds", "a(\"n\"),a(\"n1\"),a(\"zz\")"},
      {"compounds, a determiner, a subordinate clause",
       "c(\"f\",[a(\"x\")]),c(\"d\",[a(\"x\")]),c(\"sc11\",[a(\"y\")])"},
      {"variables, one anonymous", var("X") + ",v(\"_\")," + var("Y")},
      {"a variable twice beside a leaf", "i(3)," + var("X") + "," + var("X")},
  };
  const S values[] = {"a(\"x\")", "a(\"y\")", "a(\"x\")", "a(\"n\")", "i(3)", "r(3.0)", "r(2.5)", "s(\"t\")", "s(\"cat\")", w("cat"),
                      "p([\"smith\"])", "p([\"smith\",\"anna\"])", "c(\"f\",[a(\"x\")])",
                      "c(\"f\",[a(\"x\"),a(\"y\")])", "c(\"sc1\",[a(\"y\")])", "c(\"d\",[a(\"x\")])"};
  // The key of one search, cleared call after call as that of a proof's
  // search at one depth is: each call asks its own requirements, whatever
  // the call before (another call, or the same with another value) left
  // in the key.
  GoalKey reused;
  const auto compare = [&](const Laid& laid) {
    const PRef call = laid.goal.child(0);
    ASSERT_TRUE(call_args_read_in_place(*laid.pattern, call.at));
    const term list = heap.field(heap.deref(heap.head(laid.args)), 1);
    GoalKey from_list;
    call_requirements(kb.clauses(), heap, list, from_list);
    for (int round = 0; round < 2; ++round) {
      GoalKey in_place;
      call_requirements(kb.clauses(), heap, call, in_place);
      EXPECT_EQ(asked(in_place), asked(from_list)) << "round " << round;
      reused.clear();
      call_requirements(kb.clauses(), heap, call, reused);
      EXPECT_EQ(asked(reused), asked(from_list)) << "round " << round << ", the key used before";
    }
    // Each requirement holds of a head, read by the head's key at the
    // argument it asks of, exactly when the head holds one of its keys.
    const PostingList& heads = kb.clauses().word_list(0, word_field("_q"));
    for (const Requirement& q : from_list.reqs)
      for (const Entry& e : heads.entries) {
        const bool held = std::any_of(q.keys.begin(), q.keys.end(), [&](Key k) { return e.rec->has_key(k); });
        EXPECT_EQ(q.holds(*e.rec), held) << "argument " << int(q.pos) << " of head " << e.rec->ref.value();
      }
  };
  int stored = 100;
  for (const auto& c : calls) {
    SCOPED_TRACE(c.what);
    const auto m = heap.mark();
    Laid laid;
    ASSERT_TRUE(lay(generic(pred("q", c.args)), laid));
    compare(laid);
    // One plan read with value after value: what a compound asked last
    // is asked again only of the same compound.
    for (const S& value : values) {
      SCOPED_TRACE(value);
      const auto bound = heap.mark();
      bind_all(laid.env, value);
      compare(laid);
      heap.undo(bound);
    }
    // A head stored since with keys new to the store: the plan is made
    // again, and asks for them.
    clause(pred("q", "a(\"zz\"),i(" + std::to_string(++stored) + "),c(\"f\",[a(\"x\"),a(\"y\")])"));
    compare(laid);
    // Is-a widening a text by a word a head holds, from here on: the plan
    // is made again, and a text asks for that word too.
    if (!semantics.contains<grammar::is0>()) {
      semantics.add(grammar::is0{"kitten", "cat"});
      compare(laid);
    }
    heap.undo(m);
  }
}

// An argument at which every head of the called predicate has a variable
// asks nothing of the heads the call's search finds there; a head stored
// while the search runs, without a variable there, is asked it as the
// call's bindings stood, though a later goal has bound the argument by
// then (backtracking asks at_end() before it undoes that). The search
// gives what a search of every requirement (read from the engine list)
// gives, for the argument bound and unbound, Indexing on and off; and the
// call asks every requirement from then on.
TEST_F(CompiledGoalWordsTest, AnArgumentEveryHeadHasAVariableAtIsAskedOfAHeadStoredSince) {
  ClauseStore& store = kb.clauses();
  // The keys of the heads stored while the searches run, made before: a
  // key made during a search lets every head through.
  clause(pred("r", "i(3),a(\"y\")"));
  clause(pred("r", "i(4),a(\"x\")"));
  int round = 0;
  for (bool on : {true, false})
    for (const S& value : {S(), S("a(\"x\")")}) {
      const S name = "q" + std::to_string(++round);
      SCOPED_TRACE(name + (on ? " on " : " off ") + value);
      clause(pred(name, "i(1)," + var("X")));
      clause(pred(name, "i(2)," + var("Y")));
      const auto m = heap.mark();
      Laid laid;
      ASSERT_TRUE(lay(generic(pred(name, var("A") + "," + var("B"))), laid));
      const auto entry_of = [&](const S& var_name) {
        for (term entry : heap.elements(laid.env).items)
          if (heap.text_of(heap.deref(heap.field(entry, 0))) == "@" + var_name)
            return heap.deref(heap.field(entry, 1));
        ADD_FAILURE() << var_name;
        return heap.nil();
      };
      const term b = entry_of("B");
      if (!value.empty()) heap.bind(b, *engine.to_engine(generic(value), heap.nil()));
      const PRef call = laid.goal.child(0);
      const std::string* symbol = call.node().v.s;
      CandidateSearch left(store), every(store);
      for (CandidateSearch* s : {&left, &every}) s->key().preds.push_back(Word{*symbol, '_', symbol});
      call_requirements(store, heap, call, left.key());
      call_requirements(store, heap, heap.field(heap.deref(heap.head(laid.args)), 1), every.key());
      ASSERT_NE(left.key().left_out, 0);
      const Asked all = asked(every.key());
      left.start(on);
      every.start(on);
      const auto both_next = [&] {
        const Record* r = every.next();
        EXPECT_EQ(left.next(), r);
        return r;
      };
      const std::uint64_t keys = store.keys().version();
      const Record* first = both_next();
      const Record* second = both_next();
      ASSERT_TRUE(first && second);
      const Ref y = clause(pred(name, "i(3),a(\"y\")"));
      const Ref x = clause(pred(name, "i(4),a(\"x\")"));
      ASSERT_EQ(store.keys().version(), keys);
      const auto later = heap.mark();
      if (value.empty()) heap.bind(b, *engine.to_engine(generic("a(\"x\")"), heap.nil()));
      EXPECT_FALSE(left.at_end());
      heap.undo(later);
      std::vector<Ref> given;
      while (const Record* r = both_next())
        if (r->ref == y || r->ref == x) given.push_back(r->ref);
      const std::vector<Ref> expected = value.empty() ? std::vector<Ref>{y, x} : std::vector<Ref>{x};
      EXPECT_EQ(given, expected);
      GoalKey again;
      call_requirements(store, heap, call, again);
      EXPECT_EQ(asked(again), all);
      heap.undo(m);
    }
}

TEST_F(CompiledGoalWordsTest, WordsFixedByThePatternAndWordsUnderItsVariables) {
  // "The cat sees the dog", with a part of it put by another.
  const S cat = w("cat"), sees = w("see", "sees");
  const S sentence = "s(s(n(ml(0,ll(\"\"," + np(cat) + ",n)))),p(vp(ml(0,ll(\"\",vp(" + sees +
                     ",d(n(ml(0,ll(\"\"," + np(w("dog")) + ",n)))),n,n,n),n)))),s(\"n\"))";
  auto x = grammar::from_facts<grammar::sent>(facts::read_term(sentence));
  ASSERT_TRUE(x);
  auto g = conv::sent_list(*x);
  ASSERT_TRUE(g);
  const S whole = grammar::to_text(*g);
  const S cat_stored = "w(\"cat\",\"cat\",";
  const std::size_t cat_at = whole.find(cat_stored);
  ASSERT_NE(cat_at, S::npos) << whole;
  const std::size_t cat_end = whole.find(')', whole.find(')', cat_at) + 1) + 1;  // w(..., n([]), 1)
  const auto with_subject = [&](const S& term) {
    return whole.substr(0, cat_at) + term + whole.substr(cat_end);
  };
  const struct {
    const char* what;
    S goal;
    S value;  // the value of @X, or none
    Words want;
    WordPart subject;  // how the plan gives the subject's word
  } cases[] = {
      {"a word fixed by the pattern", whole, "", {{"see"}, {"cat"}, {"dog"}}, WordPart::fixed},
      {"a variable bound to a word", with_subject("v(\"@X\")"), cat, {{"see"}, {"cat"}, {"dog"}}, WordPart::head},
      {"a proper name", with_subject("p([\"smith\",\"anna\"])"), "", {{"see"}, {}, {"dog"}}, WordPart::name},
      {"an unbound variable", with_subject("v(\"@X\")"), "", {{"see"}, {"@"}, {"dog"}}, WordPart::head},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto m = heap.mark();
    Laid laid;
    ASSERT_TRUE(lay(generic(c.goal), laid)) << c.goal;
    if (!c.value.empty()) bind_all(laid.env, c.value);
    const auto got = same("s", laid);
    ASSERT_TRUE(got);
    if (c.subject == WordPart::name) {
      // The name as written, whatever its case: one subject word.
      EXPECT_EQ(got->preds, c.want.preds);
      EXPECT_EQ(got->subjs.size(), 1u);
      EXPECT_EQ(got->objs, c.want.objs);
    } else {
      EXPECT_EQ(*got, c.want) << show(*got);
    }
    bool made = false;
    const WordPlan& plan = word_plan_of(laid.goal, made);
    ASSERT_FALSE(plan.walked);
    std::vector<WordPart> subjects;
    for (const WordStep& s : plan.steps)
      if (s.list == WordStep::List::subjs) subjects.push_back(s.part);
    EXPECT_EQ(subjects, std::vector<WordPart>{c.subject});
    heap.undo(m);
  }
  // A variable bound to a name of no word, which is not written: unsure,
  // whether its words are kept or not.
  const auto m = heap.mark();
  Laid laid;
  ASSERT_TRUE(lay(generic(with_subject("v(\"@X\")")), laid));
  bind_all(laid.env, "p([])");
  EXPECT_FALSE(same("s", laid));
  heap.undo(m);
}

TEST_F(CompiledGoalWordsTest, AGoalLaidAgainByTheWalkWhereItsImageLayIsReadWhereItsPartsNowLie) {
  // "@X sees @Y": the plan finds its parts at the addresses they had in
  // the goal laid from its cell image. Undone, and laid again in the same
  // place node by node (a declared @X, whose value comes before @Y's
  // cell), @Y lies elsewhere: the plan must read it there.
  const S sentence = "s(s(n(ml(0,ll(\"\"," + np("v(\"@X\")") + ",n)))),p(vp(ml(0,ll(\"\",vp(" + w("see", "sees") +
                     ",d(n(ml(0,ll(\"\"," + np("v(\"@Y\")") + ",n)))),n,n,n),n)))),s(\"n\"))";
  auto x = grammar::from_facts<grammar::sent>(facts::read_term(sentence));
  ASSERT_TRUE(x);
  auto g = conv::sent_list(*x);
  ASSERT_TRUE(g);
  const auto m = heap.mark();
  Laid from_image;
  ASSERT_TRUE(lay(*g, from_image));
  const auto by_image = same("s", from_image);
  ASSERT_TRUE(by_image);
  EXPECT_EQ(by_image->objs, std::vector<std::string>{"@"});
  heap.undo(m);
  host.declared["@X"] = generic(w("cat"));
  // The same compiled goal, and so the same plan, laid as lay() lays it;
  // with `at`, its arguments' first cell there.
  const auto lay_again = [&](Laid& out, std::uint32_t at) {
    out.env = heap.fresh();
    out.goal = PRef{&*from_image.pattern, from_image.goal.at, heap.fresh_block(from_image.pattern->slot_count())};
    if (at != 0) {
      ASSERT_LE(heap.cell_count(), at);
    }
    if (heap.cell_count() < at) heap.fresh_block(at - static_cast<std::uint32_t>(heap.cell_count()));
    const auto laid = engine.to_engine_args(out.goal, out.env);
    ASSERT_TRUE(laid);
    out.args = *laid;
  };
  // The plan reads the declared @X's value and the formal object where
  // they lie.
  const auto read_where_they_lie = [&](const Laid& g) {
    const auto words = same("s", g);
    ASSERT_TRUE(words);
    EXPECT_EQ(words->subjs, std::vector<std::string>{"cat"});
    EXPECT_EQ(words->objs, std::vector<std::string>{"@"});
  };
  // Its arguments' first cell where the image's was.
  Laid walked;
  lay_again(walked, from_image.args.at);
  ASSERT_EQ(walked.args.at, from_image.args.at);
  read_where_they_lie(walked);
  heap.undo(m);
  // Laid from its image again, and then, while that lay stands, node by
  // node further on: the plan reads the second where its parts lie, not
  // at the places the image's lay has them.
  host.declared.erase("@X");
  Laid image_again, walked_after;
  lay_again(image_again, 0);
  ASSERT_TRUE(same("s", image_again));
  host.declared["@X"] = generic(w("cat"));
  lay_again(walked_after, 0);
  ASSERT_NE(walked_after.args.at, image_again.args.at);
  read_where_they_lie(walked_after);
  heap.undo(m);
}

TEST_F(CompiledGoalWordsTest, TheGoalsOfOnePatternKeepTheirPlansWhicheverIsMadeFirst) {
  // Two goals of one compiled pattern, "@X sees the dog" and "The cat sees
  // @Y": the words' plan of one made after the keys' plan of the other,
  // and the other way round; then the keys' plans made again once the
  // store holds a key more. Each goal's words and keys stay those of the
  // walk, and each keeps the one word plan it was given.
  const auto sentence = [&](const S& subject, const S& object) {
    auto x = grammar::from_facts<grammar::sent>(facts::read_term(
        "s(s(n(ml(0,ll(\"\"," + np(subject) + ",n)))),p(vp(ml(0,ll(\"\",vp(" + w("see", "sees") +
        ",d(n(ml(0,ll(\"\"," + np(object) + ",n)))),n,n,n),n)))),s(\"n\"))"));
    EXPECT_TRUE(x);
    auto g = conv::sent_list(*x);
    EXPECT_TRUE(g);
    return *g;
  };
  kb.insert_kb(1, "general", sentence(w("cat"), w("dog")), generic("a(\"true\")"));
  Pattern pattern(&kb.clauses().symbols());
  const std::uint32_t first = pattern.add(sentence("v(\"@X\")", w("dog")));
  const std::uint32_t second = pattern.add(sentence(w("cat"), "v(\"@Y\")"));
  std::vector<Laid> goals(2);
  for (std::size_t j = 0; j < goals.size(); ++j) {
    Laid& g = goals[j];
    g.env = heap.fresh();
    g.goal = PRef{&pattern, j == 0 ? first : second, heap.fresh_block(pattern.slot_count())};
    const auto args = engine.to_engine_args(g.goal, g.env);
    ASSERT_TRUE(args);
    g.args = *args;
  }
  const auto keys_as_walked = [&](const Laid& g) {
    GoalKey walked, planned;
    goal_requirements(kb.clauses(), heap, "s", g.args, walked);
    goal_requirements(kb.clauses(), heap, "s", g.args, planned, g.goal);
    EXPECT_EQ(asked(planned), asked(walked));
  };
  const auto words_as_walked = [&](const Laid& g) { EXPECT_TRUE(same("s", g)); };
  keys_as_walked(goals[0]);
  words_as_walked(goals[1]);
  words_as_walked(goals[0]);
  keys_as_walked(goals[1]);
  std::vector<const WordPlan*> plans;
  for (const Laid& g : goals) {
    bool made = false;
    plans.push_back(&word_plan_of(g.goal, made));
    EXPECT_FALSE(made);
  }
  EXPECT_NE(plans[0], plans[1]);
  EXPECT_EQ(plans[0]->node, first);
  EXPECT_EQ(plans[1]->node, second);
  // A key more in the store's table: the keys' plans are made again, the
  // words' plans kept.
  const std::uint64_t version = kb.clauses().keys().version();
  kb.insert_kb(1, "general", sentence(w("bird"), w("worm")), generic("a(\"true\")"));
  ASSERT_NE(kb.clauses().keys().version(), version);
  for (std::size_t j = 0; j < goals.size(); ++j) {
    SCOPED_TRACE(j);
    keys_as_walked(goals[j]);
    words_as_walked(goals[j]);
    bool made = false;
    EXPECT_EQ(&word_plan_of(goals[j].goal, made), plans[j]);
    EXPECT_FALSE(made);
  }
}

TEST_F(CompiledGoalWordsTest, AGoalOfMoreNodesThanAreReadAsksByItsPlanAsTheWalkAsks) {
  // "N ... N @V the dog", its subject a chain of elements none of which
  // asks, its verb bound at the call: the verb and the object ask while
  // the goal's nodes up to them are few enough to be read, and nothing
  // once they are more.
  const auto goal = [](int elements) {
    S chain = "n";
    for (int k = 0; k < elements; ++k) chain = "ll(\"\",c(\"np1\",[a(\"n\"),a(\"n\"),a(\"n\")])," + chain + ")";
    const S dog = "c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\")," + w("dog") + ",a(\"n\")]),n))])";
    return "c(\"s\",[c(\"sp\",[c(\"np\",[ml(0," + chain + ")])]),c(\"pp\",[c(\"vp\",[ml(0,ll(\"\",c(\"vp1\",[" +
           var("V") + ",c(\"do\",[" + dog + "]),a(\"n\"),a(\"n\"),a(\"n\")]),n))])]),c(\"st\",[a(\"n\")])])";
  };
  const struct {
    int elements;
    bool asks;
  } cases[] = {{10, true}, {40, true}, {60, false}, {200, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elements);
    const auto m = heap.mark();
    Laid laid;
    ASSERT_TRUE(lay(generic(goal(c.elements)), laid));
    bind_all(laid.env, w("see", "sees"));
    GoalKey walked;
    goal_requirements(kb.clauses(), heap, "s", laid.args, walked);
    for (int round = 0; round < 2; ++round) {
      GoalKey planned;
      goal_requirements(kb.clauses(), heap, "s", laid.args, planned, laid.goal);
      EXPECT_EQ(asked(planned), asked(walked)) << "round " << round;
    }
    EXPECT_EQ(!walked.reqs.empty(), c.asks) << walked.reqs.size();
    heap.undo(m);
  }
}

TEST_F(GoalWordsTest, EveryReadingOfTheGrammarAgreesWithItsStoredForm) {
  int sure = 0, rows = 0;
  for (const auto& c : grammar::testing::table_of_readings()) {
    SCOPED_TRACE(c.sentence);
    auto g = stored_goal(c.term);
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
