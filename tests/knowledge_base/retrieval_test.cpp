// Candidate clauses for a goal: their order through the index, the checks
// of subject and object, and that the Indexing switch never changes which
// stored clauses can answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "kb_fixture.h"
#include "platform_layer/gui/questions.h"

namespace velmor::kb::testing {
namespace {

using Refs = std::vector<Ref>;

class Retrieval : public KbTest {
 protected:
  Refs sorted(Refs r) {
    std::sort(r.begin(), r.end());
    return r;
  }
  // Adds to the goal of `s` a requirement of one of `keys`, of the head's
  // arguments.
  static void require(CandidateSearch& s, const std::vector<Key>& keys) {
    Requirement& q = s.key().reqs.emplace_back();
    q.whole_head = false;
    for (Key k : keys) q.keys.push_back(k);
  }
  // Every candidate `s` gives, started anew (Indexing `on` or off) for a
  // goal of the verb `verb` asking one key of `keys`, as a call's argument
  // asks.
  static Refs search_anew(CandidateSearch& s, const S& verb, const std::vector<Key>& keys, bool on) {
    s.stop();
    s.key() = words_key({verb}, {}, {});
    require(s, keys);
    s.start(on);
    Refs out;
    while (const Record* r = s.next()) out.push_back(r->ref);
    return out;
  }
  // The keys of both sorted lists; those of `a` that `b` lacks.
  static std::vector<Key> common(const std::vector<Key>& a, const std::vector<Key>& b) {
    std::vector<Key> both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return both;
  }
  static std::vector<Key> without(const std::vector<Key>& a, const std::vector<Key>& b) {
    std::vector<Key> left;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(left));
    return left;
  }
  // The record of the cat numbered `i` (of `tag`) seeing `object`, stored.
  const Record* cat_sees(const S& tag, int i, const S& object) {
    return kb.clauses().find(fact(statement({w("cat" + tag + std::to_string(i))}, w("see" + tag), {w(object)})));
  }
  // Forty cats seeing a dog, but for the one at 9, which sees a cow.
  struct Seers {
    std::vector<const Record*> dogs;
    const Record* cow = nullptr;
  };
  Seers forty_cats(const S& tag) {
    Seers out;
    for (int i = 0; i < 40; ++i) {
      if (i == 9) {
        out.cow = cat_sees(tag, i, "cow");
      } else {
        out.dogs.push_back(cat_sees(tag, i, "dog"));
      }
    }
    return out;
  }
};

TEST_F(Retrieval, OrderOfCandidatesThroughTheIndex) {
  indexing(true);
  const Ref cat_sees_dog = fact(kCatSeesDog);
  const Ref any_sees = fact(statement({w("cat")}, "f(\"V\")", {w("dog")}));  // predicate word "@"
  const Ref var_subject = fact(statement({"v(\"@X\")"}, w("see", "sees"), {w("dog")}));
  const Ref cat_sees_cow = fact(statement({w("cat")}, w("see"), {w("cow")}));
  const Ref cow_eats = fact(statement({w("cow")}, w("eat")));
  kb.insert_kb1(1, "general", sentence(kCatSeesDog));  // a chain step is never a candidate
  // The goal's verb, then "@"; the subject confirmed directly or through "@";
  // the object checked.
  EXPECT_EQ(candidates(kCatSeesDog), (Refs{cat_sees_dog, var_subject, any_sees}));
  // Two verbs: the candidates of each in turn, a clause under both twice.
  const S two_verbs = "s(s(" + nouns({w("cat")}) + "),p(vp(" +
                      chain({"vp(" + w("see") + ",n,n,n,n)", "vp(" + w("eat") + ",n,n,n,n)"}) +
                      ")),s(\"n\"))";
  EXPECT_EQ(candidates(two_verbs),
            (Refs{cat_sees_dog, var_subject, cat_sees_cow, any_sees, any_sees}));
  // Open predicate and open subject: every clause with a subject key, in key
  // order ("@" first, its field being the shortest word).
  const S open = "s(f(\"S\"),f(\"P\"),s(\"n\"))";
  EXPECT_EQ(candidates(open), (Refs{var_subject, cat_sees_dog, any_sees, cat_sees_cow, cow_eats}));
}

// The walk over every subject key (a goal with no predicate or subject
// words) sees the store as it stands at each step: a clause stored under
// the word it walks, or under a word still ahead, is given; one stored
// under a word it has passed, or a word new behind it, is not; one deleted
// ahead of it never is.
TEST_F(Retrieval, TheWalkOverEverySubjectKeySeesTheStoreAsItStandsAtEachStep) {
  indexing(true);
  ClauseStore& store = kb.clauses();
  const auto does = [&](const S& subject, const S& verb) {
    return store.find(fact(statement({w(subject)}, w(verb))));
  };
  const Record* ant_eats = does("ant", "eat");
  const Record* cat_eats = does("cat", "eat");
  const Record* dog_eats = does("dog", "eat");
  const Record* dog_runs = does("dog", "run");
  CandidateSearch s(store);
  s.key() = words_key({}, {}, {});
  s.start(true);
  EXPECT_EQ(s.next(), ant_eats);
  const Record* ant_runs = does("ant", "run");
  EXPECT_EQ(s.next(), ant_runs);
  EXPECT_EQ(s.next(), cat_eats);
  does("ant", "sleep");
  does("bee", "eat");
  const Ref gone = dog_eats->ref;
  kb.del_kb(sentence(statement({w("dog")}, w("eat"))), [&](const Clause& c) { return c.ref == gone; });
  const Record* eel_eats = does("eel", "eat");
  EXPECT_EQ(s.next(), dog_runs);
  EXPECT_EQ(s.next(), eel_eats);
  EXPECT_EQ(s.next(), nullptr);
}

// A goal's word finds its lists without a look-up when it is one of the
// two words asked last, as a rule asking two predicates in turn asks them:
// each word its own lists, whichever of the two was asked last, and the
// lists as they stand once they have been made again.
TEST_F(Retrieval, TheWordsAskedLastFindTheirOwnLists) {
  indexing(true);
  ClauseStore& store = kb.clauses();
  const auto does = [&](const S& verb, const S& chain) { return fact(statement({w("cat")}, w(verb)), chain); };
  for (const char* verb : {"see", "eat", "run"}) does(verb, "first");
  const auto asked = [&](const S& verb) {
    const std::string* symbol = store.symbols().intern(verb);
    return store.word_list(0, Word{*symbol, 0, symbol});
  };
  for (const char* verb : {"see", "eat", "see", "eat", "eat", "run", "see", "run", "eat", "see"}) {
    SCOPED_TRACE(verb);
    EXPECT_EQ(asked(verb), &store.word_list(0, word_field(verb)));
  }
  // The chain's clauses deleted (their entries marked, or their lists
  // swept away) and others stored under the same words: the lists as they
  // stand now.
  kb.del_chain(1, "first");
  const Ref sees = does("see", "second");
  const Ref eats = does("eat", "second");
  for (const auto& [verb, ref] : {std::pair<S, Ref>{"see", sees}, {"eat", eats}, {"see", sees}}) {
    SCOPED_TRACE(verb);
    const PostingList* list = asked(verb);
    EXPECT_EQ(list, &store.word_list(0, word_field(verb)));
    Refs live;
    for (const Entry& e : list->entries)
      if (!passed_over(e)) live.push_back(e.rec->ref);
    EXPECT_EQ(live, Refs{ref});
  }
}

TEST_F(Retrieval, ClausesStoredWithIndexingOffAreFoundWithItOn) {
  indexing(false);
  const Ref r = fact(kCatSeesDog);
  fact(statement({w("cow")}, w("eat")));
  const Refs off = candidates(kCatSeesDog);
  indexing(true);
  EXPECT_EQ(candidates(kCatSeesDog), Refs{r});
  EXPECT_NE(std::find(off.begin(), off.end(), r), off.end());
}

// What unification accepts through the semantics and proper names is
// found through the index too.
TEST_F(Retrieval, IndexedCandidatesCoverIsAAndProperNameMatches) {
  semantics.add(grammar::is0{"kitten", "cat"});
  semantics.add(grammar::eq0{"hound", "dog"});
  const Ref kitten = fact(statement({w("kitten")}, w("see"), {w("dog")}));
  const Ref hound = fact(statement({w("cat")}, w("see"), {w("hound")}));
  const Ref john = fact(statement({"p([\"smith\",\"john\"])"}, w("see"), {w("dog")}));
  for (bool on : {false, true}) {
    indexing(on);
    const Refs got = candidates(kCatSeesDog);
    for (Ref r : {kitten, hound}) EXPECT_NE(std::find(got.begin(), got.end(), r), got.end()) << on;
    const Refs named = candidates(statement({"p([\"john\"])"}, w("see"), {w("dog")}));
    EXPECT_NE(std::find(named.begin(), named.end(), john), named.end()) << on;
  }
  // The reverse of is-a is no match, and is not a candidate either.
  indexing(true);
  const Refs kittens = candidates(statement({w("kitten")}, w("see"), {w("dog")}));
  EXPECT_EQ(std::find(kittens.begin(), kittens.end(), hound), kittens.end());
}

// The clauses that can match a phrase of given texts: those whose heads
// hold one of them (a proper name also as written, every name capitalised),
// a word that is-a one of them, or a variable; no other.
TEST_F(Retrieval, ClausesWithTextsHoldThemAWiderWordANameAsWrittenOrAVariable) {
  semantics.add(grammar::is0{"kitten", "cat"});
  const Ref cat = fact(statement({w("cat")}, w("see"), {w("dog")}));
  const Ref kitten = fact(statement({w("kitten")}, w("eat")));
  const Ref jack = fact(statement({"p([\"smith\",\"jack\"])"}, w("see"), {w("dog")}));
  const Ref ann = fact(statement({"p([\"ann\"])"}, w("eat")));
  const Ref upper = fact(statement({"p([\"OTTO\"])"}, w("eat")));
  const Ref unicode = fact(statement({"p([\"\xc3\xa9mile\"])"}, w("eat")));
  const Ref variable = fact(statement({"v(\"@X\")"}, w("eat")));
  const Ref jack_alone = fact(statement({"p([\"jack\"])"}, w("eat")));
  fact(statement({w("cow")}, w("eat")));
  struct Case {
    std::vector<std::string> texts;
    Refs expected;
  } cases[] = {
      {{"cat"}, {cat, kitten, variable}},
      {{"Jack Smith"}, {jack, variable}},
      {{"jack smith", "Smith Jack", "Jack  Smith", "Jack Smit", "Jack Smith Jr"}, {variable}},
      {{"Jack"}, {jack_alone, variable}},
      {{"Ann"}, {ann, variable}},
      {{"OTTO"}, {upper, variable}},
      {{"\xc3\x89mile"}, {unicode, variable}},
  };
  for (const Case& c : cases) {
    Refs got;
    kb.clause_with_texts(c.texts, [&](const Clause& cl) { return got.push_back(cl.ref), false; });
    EXPECT_EQ(sorted(got), sorted(c.expected)) << c.texts.front();
  }
}

TEST_F(Retrieval, TheWholeBaseWalkLeavesOutTheFutureWorkChain) {
  const Ref general = fact(kCatSeesDog);
  const Ref present = fact(kCatSeesDog, kb.get_work_chain("present"));
  fact(kCatSeesDog, kb.get_work_chain("future"));
  indexing(false);
  EXPECT_EQ(candidates(kCatSeesDog), (Refs{general, present}));
}

// The chain left out is the one the future work chain is named now, however
// its name changed between two questions, also when the chain of that name
// is made only after the question before, and after the file is opened
// again. Both walks over every chain are asked: a goal's search and the
// whole base.
TEST_F(Retrieval, TheChainLeftOutFollowsTheFutureWorkChainsName) {
  indexing(false);
  const Ref general = fact(kCatSeesDog);
  const Ref work1 = fact(kCatSeesDog, "work1");
  const Ref work2 = fact(kCatSeesDog, "work2");
  const auto whole_base = [&] {
    Refs got;
    kb.clause([&](const Clause& c) { return got.push_back(c.ref), false; });
    return sorted(got);
  };
  const auto expect = [&](const Refs& want, const char* when) {
    EXPECT_EQ(sorted(candidates(kCatSeesDog)), sorted(want)) << when;
    EXPECT_EQ(whole_base(), sorted(want)) << when;
  };
  expect({general, work1}, "at first");
  ASSERT_TRUE(kb.swap_work_chains());
  expect({general, work2}, "swapped");
  kb.set_problem_setup("tower");
  expect({general, work1, work2}, "a problem set up, its chain not made");
  const Ref tower = fact(kCatSeesDog, "pr_sp_tower");
  expect({general, work1, work2}, "its chain made");
  kb.set_problem_setup(std::nullopt);
  kb.close_kb();
  kb.open_kb(file(), extdb::Place::in_file);
  expect({general, work2, tower}, "the set-up ended, the file opened again");
  ASSERT_TRUE(kb.swap_work_chains());
  expect({general, work1, tower}, "swapped back");
}

// A goal's requirement that every clause of a long list meets is not asked
// again of the entries the list held when the search chose its index; a
// clause stored since, lacking it, is asked it and passed over, while one
// meeting every requirement is found. The requirements are made of the
// clauses' own keys: one for each key every clause holds, and one of the
// keys of a single clause, which the search follows; with Indexing on, one
// clause more, given by those keys and lacking one of the others, is passed
// over at once. Indexing off (the chain's list) and on (the verb's).
TEST_F(Retrieval, ARequirementEveryClauseMetIsAskedOfAClauseStoredSince) {
  for (bool on : {false, true}) {
    indexing(on);
    const S tag = on ? "on" : "off";
    const auto cat_sees = [&](const S& object) { return statement({w("cat" + tag + "7")}, w("see" + tag), {w(object)}); };
    // The keys of the clause stored later are made now, in a chain and a
    // list of their own: a key made during a search lets every record stored
    // since through.
    fact(statement({w("bird")}, w("hear"), {w("cow")}), "other");
    ClauseStore& store = kb.clauses();
    std::vector<const Record*> records;
    for (int i = 0; i < 40; ++i) {
      // With Indexing on, one clause more, which the followed keys give but
      // which lacks the object: its requirement is not met by every clause.
      if (on && i == 3) fact(cat_sees("cow"));
      records.push_back(store.find(fact(statement({w("cat" + tag + std::to_string(i))}, w("see" + tag), {w("dog")}))));
    }
    std::vector<Key> every = records.front()->keys, only = records[7]->keys;
    for (const Record* r : records) {
      std::vector<Key> both;
      std::set_intersection(every.begin(), every.end(), r->keys.begin(), r->keys.end(), std::back_inserter(both));
      every = both;
      if (r == records[7]) continue;
      std::vector<Key> left;
      std::set_difference(only.begin(), only.end(), r->keys.begin(), r->keys.end(), std::back_inserter(left));
      only = left;
    }
    ASSERT_FALSE(every.empty());
    ASSERT_FALSE(only.empty());
    CandidateSearch s(store);
    s.key() = words_key({"see" + tag}, {}, {});
    for (Key k : every) require(s, {k});
    require(s, only);
    s.start(on);
    EXPECT_EQ(s.next(), records[7]) << tag;
    fact(cat_sees("cow"));
    const Record* again = store.find(fact(cat_sees("dog")));
    EXPECT_EQ(s.next(), again) << tag;
    EXPECT_EQ(s.next(), nullptr) << tag;
  }
}

// The requirements a search has not shown met are asked of each candidate
// the index gives, wherever they lie among those it has: one that only some
// of the clauses meet (the object, "dog" not "cow") rules the others out,
// first, between or after the requirements every clause meets and the one
// the search follows (the keys of a clause of each object). Indexing
// off (the chain's list) and on (the verb's).
TEST_F(Retrieval, ARequirementNotShownMetIsAskedWhereverItLies) {
  for (bool on : {false, true}) {
    indexing(on);
    const S tag = on ? "on" : "off";
    ClauseStore& store = kb.clauses();
    const auto [dogs, cow] = forty_cats(tag);
    std::vector<Key> dog = dogs.front()->keys;
    for (const Record* r : dogs) dog = common(dog, r->keys);
    const std::vector<Key> every = common(dog, cow->keys);
    dog = without(dog, cow->keys);
    // The keys of the cat seeing a dog at 7 and of the one seeing a cow
    // that the cat at 8 lacks.
    std::vector<Key> followed = without(dogs[7]->keys, dogs[8]->keys);
    for (Key k : without(cow->keys, dogs[8]->keys)) followed.push_back(k);
    std::sort(followed.begin(), followed.end());
    ASSERT_FALSE(every.empty());
    ASSERT_FALSE(dog.empty());
    const std::size_t places[] = {0, every.size(), every.size() + 1};
    for (std::size_t place : places) {
      CandidateSearch s(store);
      s.key() = words_key({"see" + tag}, {}, {});
      std::vector<std::vector<Key>> reqs;
      for (Key k : every) reqs.push_back({k});
      reqs.push_back(followed);
      reqs.insert(reqs.begin() + static_cast<std::ptrdiff_t>(place), dog);
      for (const auto& q : reqs) require(s, q);
      s.start(on);
      EXPECT_EQ(s.next(), dogs[7]) << tag << " at " << place;
      EXPECT_EQ(s.next(), nullptr) << tag << " at " << place;
    }
  }
}

// The counts a goal's plan keeps of its requirements in a list's index
// are read only for the plan's making they were counted for and the index
// as it stood then: counts that would show a requirement met by every
// clause (the object "dog", which the cat at 9 seeing a cow lacks) are
// not read for a key of another making, nor once a clause is stored in the
// list. Indexing off (the chain's list) and on (the verb's).
TEST_F(Retrieval, APlansCountsAreReadOnlyForItsMakingAndTheIndexAsCounted) {
  for (bool on : {false, true}) {
    indexing(on);
    const S tag = on ? "on" : "off";
    ClauseStore& store = kb.clauses();
    auto [dogs, cow] = forty_cats(tag);
    std::vector<Key> dog = dogs.front()->keys;
    for (const Record* r : dogs) dog = common(dog, r->keys);
    dog = without(dog, cow->keys);
    ASSERT_FALSE(dog.empty());
    PlanCounts counts;
    counts.made = 1;
    counts.of.assign(1, PlanCounts::kUncounted);
    const auto given = [&](std::uint64_t made) {
      CandidateSearch s(store);
      s.key() = words_key({"see" + tag}, {}, {});
      Requirement& q = s.key().reqs.emplace_back();
      q.whole_head = false;
      q.keys.push_back(dog.front());
      q.plan_at = 1;
      s.key().counts = &counts;
      s.key().counts_made = made;
      s.start(on);
      std::vector<const Record*> out;
      while (const Record* r = s.next()) out.push_back(r);
      return out;
    };
    EXPECT_EQ(given(1), dogs) << tag;
    // Counts no list holds, as of the index now.
    counts.of.assign(1, std::size_t{1} << 40);
    EXPECT_EQ(given(2), dogs) << tag << ": another making";
    dogs.push_back(cat_sees(tag, 40, "dog"));
    EXPECT_EQ(given(1), dogs) << tag << ": a clause stored";
  }
}

// A requirement followed through the index by the keys of two objects,
// whose clauses lie side by side and apart, gives every clause holding
// either key once and in list order: where one key's clause lies at the
// walk's place, the other key's stays to be given after it, and clauses of
// both stored while the search runs are given last. Indexing off (the
// chain's list) and on (the verb's).
TEST_F(Retrieval, AFollowedRequirementOfSeveralKeysGivesEachOfTheirClausesInOrder) {
  for (bool on : {false, true}) {
    indexing(on);
    const S tag = on ? "on" : "off";
    ClauseStore& store = kb.clauses();
    const auto cat_peeks = [&](int i, const S& object) {
      return store.find(fact(statement({w("cat" + tag + std::to_string(i))}, w("peek" + tag), {w(object + tag)})));
    };
    std::vector<const Record*> dogs, cows, birds, expected;
    // The last three are stored again while the search runs: their keys are
    // made before it (a key made during a search lets every clause through).
    for (int i = 0; i < 43; ++i) {
      const bool dog = i == 4 || i == 20 || i == 21 || i == 42, cow = i == 5 || i == 6 || i == 22 || i == 40;
      const Record* r = cat_peeks(i, dog ? "dog" : cow ? "cow" : "bird");
      (dog ? dogs : cow ? cows : birds).push_back(r);
      if (dog || cow) expected.push_back(r);
    }
    // The keys every clause of an object holds that a bird's clause lacks.
    const auto own = [&](const std::vector<const Record*>& of) {
      std::vector<Key> keys = of.front()->keys;
      for (const Record* r : of) keys = common(keys, r->keys);
      return without(keys, birds.front()->keys);
    };
    std::vector<Key> followed = own(dogs);
    for (Key k : own(cows)) followed.push_back(k);
    ASSERT_FALSE(own(dogs).empty());
    ASSERT_FALSE(own(cows).empty());
    CandidateSearch s(store);
    s.key() = words_key({"peek" + tag}, {}, {});
    require(s, followed);
    s.start(on);
    // Stored once the walk has passed the dog at 21, the cow at 22 still
    // to come.
    for (std::size_t j = 0; j < 5; ++j) EXPECT_EQ(s.next(), expected[j]) << tag << " at " << j;
    const Record* later_cow = cat_peeks(40, "cow");
    cat_peeks(41, "bird");
    const Record* later_dog = cat_peeks(42, "dog");
    for (std::size_t j = 5; j < expected.size(); ++j) EXPECT_EQ(s.next(), expected[j]) << tag << " at " << j;
    EXPECT_EQ(s.next(), later_cow) << tag;
    EXPECT_EQ(s.next(), later_dog) << tag;
    EXPECT_EQ(s.next(), nullptr) << tag;
  }
}

// A list walked whole, too short for an index or with no requirement
// worth following through it: a clause the goal's requirement rules out is
// passed over by next() and by at_end() alike, a clause deleted ahead of
// the search is never given, and one stored while the search runs is given
// after the others.
TEST_F(Retrieval, AListWalkedWholeSeesTheStoreAsItStandsAtEachStep) {
  indexing(true);
  ClauseStore& store = kb.clauses();
  for (int n : {3, 39}) {
    const S verb = "glimpse" + std::to_string(n);
    const auto cat_sees = [&](int i, const S& object) {
      return store.find(fact(statement({w("cat" + std::to_string(i))}, w(verb), {w(object)})));
    };
    std::vector<const Record*> dogs;
    for (int i = 0; i < n; ++i) dogs.push_back(cat_sees(i, "dog"));
    const Record* cow = cat_sees(n, "cow");
    std::vector<Key> dog = dogs.front()->keys;
    for (const Record* r : dogs) {
      std::vector<Key> both;
      std::set_intersection(dog.begin(), dog.end(), r->keys.begin(), r->keys.end(), std::back_inserter(both));
      dog = both;
    }
    std::vector<Key> left;
    std::set_difference(dog.begin(), dog.end(), cow->keys.begin(), cow->keys.end(), std::back_inserter(left));
    ASSERT_FALSE(left.empty());
    CandidateSearch s(store);
    s.key() = words_key({verb}, {}, {});
    require(s, left);
    s.start(true);
    EXPECT_EQ(s.next(), dogs[0]) << n;
    const Ref gone = dogs[1]->ref;
    kb.del_kb(sentence(statement({w("cat1")}, w(verb), {w("dog")})), [&](const Clause& c) { return c.ref == gone; });
    for (int i = 2; i < n; ++i) EXPECT_EQ(s.next(), dogs[static_cast<std::size_t>(i)]) << n;
    EXPECT_TRUE(s.at_end()) << n;  // the cow only is left
    const Record* later = cat_sees(n + 1, "dog");
    EXPECT_FALSE(s.at_end()) << n;
    EXPECT_EQ(s.next(), later) << n;
    EXPECT_TRUE(s.at_end()) << n;
    EXPECT_EQ(s.next(), nullptr) << n;
  }
}

// A goal whose search has given its first candidate, the next one it
// would give lying ahead with a clause its requirement rules out between:
// that next clause, deleted before the search comes back, whether at_end()
// or next() comes first, is never given, and one stored then after the
// list's others is. Walked whole (a short list, or the chains with
// Indexing off) and through the list's index alike; and the short list's
// search asked again of the same goal, which takes up the first walk as it
// was kept, with its look at the list's rest. The clause stored holds no
// key new to the store, so that the requirement still rules out the
// others.
TEST_F(Retrieval, TheCandidateJudgedAfterTheOneGivenIsGivenAsTheStoreStandsWhenTheSearchComesBack) {
  ClauseStore& store = kb.clauses();
  struct Case {
    int clauses;
    bool on;
    bool at_end_first;
    bool asked_before;
  };
  int made = 0;
  for (const Case c : {Case{4, true, true, false}, Case{4, true, false, false}, Case{4, true, true, true},
                       Case{4, true, false, true}, Case{40, true, true, false}, Case{40, true, false, false},
                       Case{40, false, false, false}}) {
    indexing(c.on);
    const S tag = std::to_string(made++);
    const S when = std::to_string(c.clauses) + (c.on ? " on" : " off") + (c.at_end_first ? " at_end first" : "") +
                   (c.asked_before ? " asked before" : "");
    const auto sees = [&](int i, const S& object) {
      return store.find(fact(statement({w("cat" + tag + "x" + std::to_string(i))}, w("spy" + tag), {w(object + tag)})));
    };
    // A dog at 0 and 2, a cow at 1 and 3, birds after them.
    std::vector<const Record*> at;
    for (int i = 0; i < c.clauses; ++i) at.push_back(sees(i, i == 0 || i == 2 ? "dog" : i < 4 ? "cow" : "bird"));
    const std::vector<Key> dogs = without(common(at[0]->keys, at[2]->keys), at[1]->keys);
    ASSERT_FALSE(dogs.empty()) << when;
    CandidateSearch s(store);
    if (c.asked_before) {
      EXPECT_EQ(search_anew(s, "spy" + tag, dogs, c.on), (Refs{at[0]->ref, at[2]->ref})) << when;
      s.stop();
    }
    s.key() = words_key({"spy" + tag}, {}, {});
    require(s, dogs);
    s.start(c.on);
    EXPECT_EQ(s.next(), at[0]) << when;
    if (c.at_end_first) {
      EXPECT_FALSE(s.at_end()) << when;
    }
    const Ref gone = at[2]->ref;
    ASSERT_EQ(kb.del_kb(sentence(statement({w("cat" + tag + "x2")}, w("spy" + tag), {w("dog" + tag)})),
                        [&](const Clause& d) { return d.ref == gone; }),
              1)
        << when;
    if (c.at_end_first) {
      EXPECT_TRUE(s.at_end()) << when;
    }
    const std::uint64_t keys = store.keys().version();
    const Record* later = sees(1, "dog");
    ASSERT_EQ(store.keys().version(), keys) << when;
    if (c.on) {
      EXPECT_FALSE(s.at_end()) << when;
    }
    EXPECT_EQ(s.next(), later) << when;
    if (c.on) {
      EXPECT_TRUE(s.at_end()) << when;
    }
    EXPECT_EQ(s.next(), nullptr) << when;
  }
}

// The clauses of an open predicate (predicate word "@"), stored while a
// verb's search stands on its last clause and no such clause was stored
// before: they are given after the verb's, whether at_end() or next()
// comes to them first, and however many (their list gets an index on the
// way), as are more stored once the search has come to them.
TEST_F(Retrieval, OpenPredicateClausesStoredWhileASearchRunsAreGivenAfterTheVerbs) {
  indexing(true);
  ClauseStore& store = kb.clauses();
  struct Case {
    int stored;
    bool at_end_first;
  };
  for (const Case c : {Case{1, false}, Case{1, true}, Case{40, true}}) {
    const S when = std::to_string(c.stored) + (c.at_end_first ? " at_end first" : " next first");
    kb.close_kb();
    kb.open_kb(dir.file(std::to_string(c.stored) + (c.at_end_first ? "a" : "n") + ".kbo"), extdb::Place::in_file);
    const auto open = [&](int i) {
      return store.find(fact(statement({w("cat" + std::to_string(i))}, "f(\"V\")", {w("dog")})));
    };
    const Record* nudges = store.find(fact(statement({w("cat")}, w("nudge"), {w("dog")})));
    CandidateSearch s(store);
    s.key() = words_key({"nudge"}, {}, {});
    s.start(true);
    EXPECT_EQ(s.next(), nudges) << when;
    EXPECT_TRUE(s.at_end()) << when;
    std::vector<const Record*> later;
    for (int i = 0; i < c.stored; ++i) later.push_back(open(i));
    if (c.at_end_first) {
      EXPECT_FALSE(s.at_end()) << when;
    }
    EXPECT_EQ(s.next(), later.front()) << when;
    later.push_back(open(c.stored));
    for (std::size_t i = 1; i < later.size(); ++i) EXPECT_EQ(s.next(), later[i]) << when << " " << i;
    EXPECT_TRUE(s.at_end()) << when;
    EXPECT_EQ(s.next(), nullptr) << when;
  }
}

// A list too short for an index, walked while a clause with keys no clause
// had before is stored: from then on the requirement lets every clause
// through, the one stored since too, though it lacks the requirement's
// keys; the clauses ahead of it that meet the requirement come first.
TEST_F(Retrieval, AKeyMadeWhileAShortListIsWalkedLetsEveryClauseThrough) {
  indexing(true);
  ClauseStore& store = kb.clauses();
  const auto sees = [&](const S& subject, const S& object) {
    return store.find(fact(statement({w(subject)}, w("peek"), {w(object)})));
  };
  const std::vector<const Record*> dogs = {sees("cat0", "dog"), sees("cat1", "dog"), sees("cat2", "dog")};
  const Record* cow = sees("cat3", "cow");
  const std::vector<Key> left = without(dogs[0]->keys, cow->keys);
  ASSERT_FALSE(left.empty());
  CandidateSearch s(store);
  s.key() = words_key({"peek"}, {}, {});
  require(s, left);
  s.start(true);
  EXPECT_EQ(s.next(), dogs[0]);
  const std::uint64_t keys = store.keys().version();
  const Record* later = sees("hen", "cow");
  ASSERT_NE(store.keys().version(), keys);
  EXPECT_EQ(s.next(), dogs[1]);
  EXPECT_EQ(s.next(), dogs[2]);
  EXPECT_EQ(s.next(), cow);
  EXPECT_EQ(s.next(), later);
  EXPECT_EQ(s.next(), nullptr);
}

// A short list whose first candidate is followed by a clause the goal's
// requirement rules out and then by another candidate: a clause of another
// verb stored while the search stands on its first candidate, with a key no
// clause had, lets every clause after that candidate through, the one
// ruled out before too, in the list's order, though the list is as it was;
// so too when the search takes up the first walk kept by the same goal
// asked before.
TEST_F(Retrieval, AKeyMadeWhileASearchStandsOnItsFirstCandidateLetsTheClausesAfterItThrough) {
  indexing(true);
  ClauseStore& store = kb.clauses();
  for (const bool asked_before : {false, true}) {
    const S verb = asked_before ? "glance1" : "glance0";
    const S when = asked_before ? "asked before" : "first asked";
    const auto sees = [&](const S& subject, const S& object) {
      return store.find(fact(statement({w(subject)}, w(verb), {w(object)})));
    };
    const std::vector<const Record*> at = {sees("cat0", "dog"), sees("cat1", "cow"), sees("cat2", "dog"),
                                           sees("cat3", "cow")};
    const std::vector<Key> dogs = without(common(at[0]->keys, at[2]->keys), at[1]->keys);
    ASSERT_FALSE(dogs.empty()) << when;
    CandidateSearch s(store);
    if (asked_before) {
      EXPECT_EQ(search_anew(s, verb, dogs, true), (Refs{at[0]->ref, at[2]->ref})) << when;
      s.stop();
    }
    s.key() = words_key({verb}, {}, {});
    require(s, dogs);
    s.start(true);
    EXPECT_EQ(s.next(), at[0]) << when;
    const std::uint64_t keys = store.keys().version();
    fact(statement({w("hen" + verb)}, w("peck" + verb), {w("corn" + verb)}));
    ASSERT_NE(store.keys().version(), keys) << when;
    EXPECT_FALSE(s.at_end()) << when;
    for (const Record* r : {at[1], at[2], at[3]}) EXPECT_EQ(s.next(), r) << when;
    EXPECT_EQ(s.next(), nullptr) << when;
  }
}

// One search serving goal after goal, as a proof's searches do: a goal
// asked again of a short list finds what a new search finds, whatever
// changed in the list between the two (its first candidate deleted or
// replaced, a clause ahead of it replaced, one stored after it), and while
// nothing changed.
TEST_F(Retrieval, AGoalAskedAgainOfAShortListSeesTheListAsItStandsThen) {
  indexing(true);
  ClauseStore& store = kb.clauses();
  const auto sees = [&](const S& verb, const S& subject, const S& object) {
    return statement({w(subject)}, w(verb), {w(object)});
  };
  // Between the two searches: of the clause ahead of the first candidate
  // and of that candidate.
  struct Change {
    const char* name;
    std::function<void(const S& verb, Ref ahead, Ref first)> make;
  };
  const std::vector<Change> changes = {
      {"nothing", [](const S&, Ref, Ref) {}},
      {"first candidate deleted",
       [&](const S& verb, Ref, Ref first) {
         kb.del_kb(sentence(sees(verb, "cat1", "dog")), [&](const Clause& c) { return c.ref == first; });
       }},
      {"first candidate replaced by a cow",
       [&](const S& verb, Ref, Ref first) {
         ASSERT_TRUE(kb.replace_kb(first, head_of(sees(verb, "hen", "cow")), kTrue));
       }},
      {"clause ahead replaced by a dog",
       [&](const S& verb, Ref ahead, Ref) {
         ASSERT_TRUE(kb.replace_kb(ahead, head_of(sees(verb, "ox", "dog")), kTrue));
       }},
      {"dog stored after", [&](const S& verb, Ref, Ref) { fact(sees(verb, "pig", "dog")); }},
  };
  CandidateSearch again(store);
  int n = 0;
  for (const Change& c : changes) {
    const S verb = "spot" + std::to_string(n++);
    const Record* cow = store.find(fact(sees(verb, "cat0", "cow")));
    const Record* dog = store.find(fact(sees(verb, "cat1", "dog")));
    fact(sees(verb, "cat2", "cow"));
    const Record* other = store.find(fact(sees(verb, "cat3", "dog")));
    const std::vector<Key> left = without(common(dog->keys, other->keys), cow->keys);
    ASSERT_FALSE(left.empty());
    const auto search = [&](CandidateSearch& s) { return search_anew(s, verb, {left.front()}, true); };
    const Refs first = search(again);
    ASSERT_EQ(first.size(), 2u) << c.name;
    EXPECT_EQ(first.front(), dog->ref) << c.name;
    c.make(verb, cow->ref, dog->ref);
    CandidateSearch fresh(store);
    const Refs expected = search(fresh);
    EXPECT_EQ(search(again), expected) << c.name;
    if (std::string_view(c.name) != "nothing") {
      EXPECT_NE(expected, first) << c.name;
    }
  }
}

// One search asked of the same short list for one key and then another,
// each requirement made at its call (without a stamp): the second is told
// apart from the first by its keys, and finds its own candidates, not the
// walk kept for the first.
TEST_F(Retrieval, AGoalAskingOtherKeysOfAShortListIsNotGivenTheWalkKeptForTheOther) {
  indexing(true);
  ClauseStore& store = kb.clauses();
  const auto sees = [&](const S& subject, const S& object) {
    return store.find(fact(statement({w(subject)}, w("eye"), {w(object)})));
  };
  const Record* cow = sees("cat0", "cow");
  const Record* dog = sees("cat1", "dog");
  const Record* cow_again = sees("cat2", "cow");
  const std::vector<Key> dogs = without(dog->keys, cow->keys);
  const std::vector<Key> cows = without(common(cow->keys, cow_again->keys), dog->keys);
  ASSERT_FALSE(dogs.empty());
  ASSERT_FALSE(cows.empty());
  CandidateSearch again(store);
  EXPECT_EQ(search_anew(again, "eye", {dogs.front()}, true), Refs{dog->ref});
  EXPECT_EQ(search_anew(again, "eye", {cows.front()}, true), (Refs{cow->ref, cow_again->ref}));
  EXPECT_EQ(search_anew(again, "eye", {dogs.front()}, true), Refs{dog->ref});
}

// One search started again and again for a goal of one predicate word, as
// a recursion's calls start it, some without being stopped: each start
// finds what a new search finds, whatever was stored or asked between two
// (a clause of the word, an open predicate's clause, which the list of "@"
// then holds, a goal of another word).
TEST_F(Retrieval, AGoalOfOneWordStartedAgainSeesTheListsAsTheyStandThen) {
  indexing(true);
  ClauseStore& store = kb.clauses();
  const auto nudge = [&](const S& subject) { fact(statement({w(subject)}, w("nudge"), {w("dog")})); };
  int opens = 0;
  const auto open = [&] { fact(statement({w("cat" + std::to_string(opens++))}, "f(\"V\")", {w("dog")})); };
  const auto candidates = [&](CandidateSearch& s, const S& verb, bool stop) {
    if (stop) s.stop();
    s.key() = words_key({verb}, {}, {});
    s.start(true);
    Refs out;
    while (const Record* r = s.next()) out.push_back(r->ref);
    return out;
  };
  nudge("cat");
  fact(statement({w("hen")}, w("peck"), {w("corn")}));
  struct Step {
    const char* name;
    std::function<void(CandidateSearch&)> make;
    bool stop;
  };
  const std::vector<Step> steps = {
      {"nothing", [](CandidateSearch&) {}, true},
      {"nothing, not stopped", [](CandidateSearch&) {}, false},
      {"a clause of the word", [&](CandidateSearch&) { nudge("ox"); }, true},
      {"an open clause", [&](CandidateSearch&) { open(); }, true},
      {"nothing after the open clause", [](CandidateSearch&) {}, true},
      {"another word asked", [&](CandidateSearch& s) { candidates(s, "peck", true); }, false},
      {"another open clause, not stopped", [&](CandidateSearch&) { open(); }, false},
  };
  CandidateSearch again(store);
  candidates(again, "nudge", true);
  for (const Step& step : steps) {
    step.make(again);
    CandidateSearch fresh(store);
    const Refs expected = candidates(fresh, "nudge", true);
    EXPECT_EQ(candidates(again, "nudge", step.stop), expected) << step.name;
  }
  CandidateSearch fresh(store);
  EXPECT_EQ(candidates(fresh, "nudge", true).size(), 4u);
  // A search started again while it ran was stopped first: none is left
  // running once both are stopped.
  again.stop();
  fresh.stop();
  EXPECT_FALSE(store.searching());
}

// The same of the walk over every chain (Indexing off), whose first chain
// a search takes again as it took it last: while its list is short, and
// once it is long enough to be walked through its index. Then the first
// chain made the one left out, and deleted: its clauses are no candidates.
TEST_F(Retrieval, AGoalAskedAgainOfTheChainsSeesThemAsTheyStandThen) {
  indexing(false);
  ClauseStore& store = kb.clauses();
  // Every clause in one work chain, the first made.
  const S chain = kb.get_work_chain("present");
  const auto stored = [&](const S& verb, const S& subject, const S& object) {
    return fact(statement({w(subject)}, w(verb), {w(object)}), chain);
  };
  const auto del = [&](const S& verb, const S& subject, const S& object, Ref ref) {
    kb.del_kb(sentence(statement({w(subject)}, w(verb), {w(object)})), [&](const Clause& c) { return c.ref == ref; });
  };
  // The work chains swapped, and the store told which chain is left out
  // now, as a search of the knowledge base tells it.
  const auto swap = [&] {
    ASSERT_TRUE(kb.swap_work_chains());
    candidates(kCatSeesDog);
  };
  struct Change {
    const char* name;
    std::function<void(const S& verb, const S& dog, Ref ahead, Ref first)> make;
  };
  const std::vector<Change> changes = {
      {"nothing", [](const S&, const S&, Ref, Ref) {}},
      {"first candidate deleted", [&](const S& verb, const S& dog, Ref, Ref first) { del(verb, "cat1", dog, first); }},
      {"first candidate replaced by a cow",
       [&](const S& verb, const S&, Ref, Ref first) {
         ASSERT_TRUE(kb.replace_kb(first, head_of(statement({w("hen")}, w(verb), {w("cow")})), kTrue));
       }},
      {"clause ahead replaced by a dog",
       [&](const S& verb, const S& dog, Ref ahead, Ref) {
         ASSERT_TRUE(kb.replace_kb(ahead, head_of(statement({w("ox")}, w(verb), {w(dog)})), kTrue));
       }},
      {"dog stored after", [&](const S& verb, const S& dog, Ref, Ref) { stored(verb, "pig", dog); }},
      {"first chain left out", [&](const S&, const S&, Ref, Ref) { swap(); }},
      {"first chain deleted", [&](const S&, const S&, Ref, Ref) { kb.del_chain(1, chain); }},
  };
  CandidateSearch again(store);
  int n = 0;
  for (const bool indexed : {false, true}) {
    if (indexed)
      for (int i = 0; i < int(PostingList::kIndexedFrom); ++i) stored("spot", "bird" + std::to_string(i), "worm");
    for (const Change& c : changes) {
      const bool last = std::string_view(c.name).starts_with("first chain");
      if (last && !indexed) continue;
      const S verb = "spot" + std::to_string(n), dog = "dog" + std::to_string(n++);
      const Record* cow = store.find(stored(verb, "cat0", "cow"));
      const Record* first = store.find(stored(verb, "cat1", dog));
      stored(verb, "cat2", "cow");
      const Record* other = store.find(stored(verb, "cat3", dog));
      const std::vector<Key> left = without(common(first->keys, other->keys), cow->keys);
      ASSERT_FALSE(left.empty());
      const auto search = [&](CandidateSearch& s) { return search_anew(s, verb, {left.front()}, false); };
      const Refs before = search(again);
      ASSERT_EQ(before, (Refs{first->ref, other->ref})) << c.name << (indexed ? ", indexed" : "");
      c.make(verb, dog, cow->ref, first->ref);
      CandidateSearch fresh(store);
      const Refs expected = search(fresh);
      EXPECT_EQ(search(again), expected) << c.name << (indexed ? ", indexed" : "");
      if (std::string_view(c.name) != "nothing") {
        EXPECT_NE(expected, before) << c.name << (indexed ? ", indexed" : "");
      }
      if (last) {
        EXPECT_EQ(expected, Refs{}) << c.name;
        // The chain walked again for the next change.
        if (std::string_view(c.name) == "first chain left out") swap();
      }
    }
  }
}

// A goal the first chain does not answer, asked again of the chains: the
// walk of the first chain, kept as ended there, goes on to the chains after
// it, and sees what was stored since in either.
TEST_F(Retrieval, AGoalTheFirstChainDoesNotAnswerIsAskedAgainOfTheChainsAfterIt) {
  indexing(false);
  ClauseStore& store = kb.clauses();
  const auto yak = [&](const S& object, const S& chain) {
    return fact(statement({w("yak")}, w("graze"), {w(object)}), chain);
  };
  const Record* cow = store.find(yak("cow", "first"));
  const Ref later = yak("gnu", "second");
  const std::vector<Key> gnu = without(store.find(later)->keys, cow->keys);
  ASSERT_FALSE(gnu.empty());
  CandidateSearch again(store);
  const auto expect = [&](const Refs& want, const char* when) {
    CandidateSearch fresh(store);
    EXPECT_EQ(search_anew(fresh, "graze", {gnu.front()}, false), want) << when;
    EXPECT_EQ(search_anew(again, "graze", {gnu.front()}, false), want) << when;
  };
  expect({later}, "at first");
  expect({later}, "asked again");
  const Ref second = yak("gnu", "second");
  expect({later, second}, "another stored in the second chain");
  const Ref first = yak("gnu", "first");
  expect({first, later, second}, "one stored in the first chain");
  for (int i = 0; i < int(PostingList::kIndexedFrom); ++i) yak("cow", "first");
  expect({first, later, second}, "the first chain's list indexed");
  expect({first, later, second}, "asked again of it");
  kb.del_kb(sentence(statement({w("yak")}, w("graze"), {w("gnu")})), [&](const Clause& c) { return c.ref == first; });
  expect({later, second}, "the first chain's one deleted");
  expect({later, second}, "asked again after");
}

using Deleting = KbTest;

TEST_F(Deleting, MatchingClausesGoWithAllTheirKeysAndAreCounted) {
  indexing(true);
  const S cat_eats = statement({w("cat")}, w("eat"));
  fact(cat_eats);
  fact(cat_eats);
  const Ref rule = kb.insert_kb(1, "general", head_of(cat_eats), head_of(kCatSeesDog));
  const int n = kb.del_kb(sentence(cat_eats), [](const Clause& c) { return c.body == kTrue; });
  EXPECT_EQ(n, 2);
  EXPECT_EQ(candidates(cat_eats), Refs{rule});
  EXPECT_EQ(keys("preds").size(), 1u);
  EXPECT_EQ(keys("refs").size(), 2u);
}

TEST_F(Deleting, RulesOfAChainAfterTheUsersAnswer) {
  struct Case {
    int button;
    S message;
  };
  for (const Case& c : {Case{1, "0 rules deleted."}, Case{0, "2 rules deleted."}}) {
    kb.del_chain(1, "general");
    for (int i = 0; i < 3; ++i) fact(kCatSeesDog);
    kb.insert_kb(1, "general", head_of(kCatSeesDog), head_of(kCatSeesDog));
    kb.insert_kb(1, "general", head_of(kCatSeesDog), head_of(kCatSeesDog));
    gui::ScriptedQuestions q;
    q.answerAsk(c.button);
    EXPECT_EQ(kb.del_rules("general", q), c.message);
    ASSERT_EQ(q.asked().size(), 1u);
    EXPECT_EQ(q.asked()[0].title, "Warning");
    EXPECT_EQ(q.asked()[0].text, "Erase all rules from chain \"general\"?");
    EXPECT_EQ(q.asked()[0].buttons, (Texts{"OK", "Cancel"}));
    int left = 0;
    kb.clause("general", [&](const Clause&) { return ++left, false; });
    EXPECT_EQ(left, c.button == 0 ? 3 : 5);
  }
}

TEST(WorkChains, SectionsSwapsAndProblems) {
  extdb::Registry dbs;
  state::ScreenSettings settings;
  grammar::Semantics sem;
  core::OutputRouter out;
  std::optional<state::KbName> kb_name;
  KnowledgeBase kb(dbs, settings, sem, out, kb_name);
  EXPECT_EQ(kb.get_kb_sect(), "main");
  EXPECT_EQ(kb.get_work_chain("main"), "general");
  EXPECT_EQ(kb.get_work_chain("future"), "work2");
  EXPECT_EQ(kb.get_work_chain("present"), "work1");
  ASSERT_TRUE(kb.swap_work_chains());
  EXPECT_EQ(kb.get_work_chain("present"), "work2");
  EXPECT_EQ(kb.get_work_chain("future"), "work1");
  ASSERT_TRUE(kb.swap_work_chains());
  EXPECT_EQ(kb.get_work_chain("present"), "work1");
  kb.set_problem_setup("tower");
  for (const char* s : {"main", "present", "future", "misc"}) EXPECT_EQ(kb.get_work_chain(s), "pr_sp_tower");
  EXPECT_FALSE(kb.get_curr_ref());
}

using Rollback = KbTest;

TEST_F(Rollback, ChainGoesBackToItsMark) {
  const auto steps = [&] {
    Texts out;
    kb.db().chain_terms("plan", [&](Ref, const facts::Term& t) {
      out.push_back(facts::write_term(t));
      return false;
    });
    return out;
  };
  // Marked on an empty chain: nothing is deleted while it stays empty.
  const ChainMark empty = kb.put_bcktrck_ch_ptr("plan");
  kb.bcktrck_chain("plan", empty);
  EXPECT_TRUE(steps().empty());
  kb.insert_kb1(0, "plan", sentence(kCatSeesDog));
  kb.insert_kb1(0, "plan", sentence(kCatSeesDog));
  const Texts two = steps();
  const ChainMark mark = kb.put_bcktrck_ch_ptr("plan");
  for (int i = 0; i < 3; ++i) kb.insert_kb1(0, "plan", sentence(kCatSeesDog));
  kb.bcktrck_chain("plan", mark);
  EXPECT_EQ(steps(), two);
  EXPECT_EQ(keys("chains").size(), 2u);
  kb.bcktrck_chain("plan", empty);
  EXPECT_TRUE(steps().empty());
  EXPECT_TRUE(keys("chains").empty());
}

using Listings = KbTest;

TEST_F(Listings, KeysWithStatisticsAndTermsWithReferences) {
  sink.clear();
  kb.list_keys("preds");
  EXPECT_EQ(sink.text().rfind("\nNoOfKeys0NoOfPages", 0), 0u) << sink.text();
  EXPECT_NE(sink.text().find("KeyLen25Order4PageSize"), S::npos);
  const Ref r = fact(kCatSeesDog);
  sink.clear();
  kb.list_keys("subjs");
  EXPECT_NE(sink.text().find("\n*            cat0000000001*"), S::npos);
  sink.clear();
  kb.list_terms("general");
  EXPECT_EQ(sink.text().rfind("\nc("), 0u);
  EXPECT_EQ(sink.text().substr(sink.text().size() - extdb::ref_to_text(r).size()), extdb::ref_to_text(r));
  sink.clear();
  kb.list_terms("missing");
  EXPECT_EQ(sink.text(), "");
}

}  // namespace
}  // namespace velmor::kb::testing
