// The keys a stored clause leaves, the words that make them, their
// duplicate numbers, and their removal.
#include <gtest/gtest.h>

#include "kb_fixture.h"

namespace velmor::kb::testing {
namespace {

const S kBlanks12(12, ' ');

TEST(KeyStrings, FieldsAreRightAlignedAndCut) {
  EXPECT_EQ(word_field("cat"), kBlanks12 + "cat");
  EXPECT_EQ(word_field("internationalisation"), "internationalis");
  EXPECT_EQ(word_field("internationalisation").size(), 15u);
  EXPECT_EQ(word_key("see", 1), kBlanks12 + "see0000000001");
  EXPECT_EQ(refs_key("cat", Ref(0x1A0)), kBlanks12 + "cat      ~1A0");
  EXPECT_EQ(extdb::ref_to_text(Ref(4096)), "~1000");
}

// The words of each role, for the sentence forms that give special words.
TEST(IndexWords, ByRoleForEachFormOfSentence) {
  struct Case {
    const char* what;
    S sentence;
    Texts preds, subjs, objs;
  };
  const Case cases[] = {
      {"statement", kCatSeesDog, {"see"}, {"cat"}, {"dog"}},
      {"two subjects, two objects", statement({w("cat"), w("dog")}, w("see"), {w("cow"), w("cat")}),
       {"see"}, {"cat", "dog"}, {"cow", "cat"}},
      {"variable subject", statement({"v(\"@X\")"}, w("see"), {w("dog")}), {"see"}, {"@"}, {"dog"}},
      {"open subject", "s(f(\"X\"),p(vp(" + chain({"vp(" + w("see") + ",n,n,n,n)"}) + ")),s(\"n\"))",
       {"see"}, {"@"}, {}},
      {"open predicate", "s(s(" + nouns({w("cat")}) + "),f(\"P\"),s(\"n\"))", {"@"}, {"cat"}, {"@"}},
      {"proper name, last word first", statement({"p([\"smith\",\"john\"])"}, w("see")), {"see"},
       {"John Smith"}, {}},
      {"string subject", statement({"s(\"x y\")"}, w("see")), {"see"}, {"x y"}, {}},
      {"predicate call", "pred(\"likes\",[i(1)])", {"_likes"}, {}, {}},
      {"user-defined function", "fun(\"ehandler\",[])", {"#ehandler"}, {}, {}},
      {"built-in function", "fun(\"exp\",[i(1)])", {}, {}, {}},
  };
  for (const Case& c : cases) {
    const grammar::sent x = sentence(c.sentence);
    EXPECT_EQ(pred_words(x), c.preds) << c.what;
    EXPECT_EQ(subj_words(x), c.subjs) << c.what;
    EXPECT_EQ(obj_words(x), c.objs) << c.what;
  }
}

using IndexKeys = KbTest;

TEST_F(IndexKeys, CatSeesDogLeavesThreeWordKeysThreeRefsKeysAndOneChainKey) {
  const Ref r = fact(kCatSeesDog);
  const S rt = extdb::ref_to_text(r);
  const S padded = S(10 - rt.size(), ' ') + rt;
  struct Row {
    S tree;
    Texts keys;
  };
  const Row rows[] = {
      {"preds", {kBlanks12 + "see0000000001"}},
      {"subjs", {kBlanks12 + "cat0000000001"}},
      {"objs", {kBlanks12 + "dog0000000001"}},
      {"refs", {kBlanks12 + "cat" + padded, kBlanks12 + "dog" + padded, kBlanks12 + "see" + padded}},
      {"chains", {rt}},
      {"chainn", {"general"}},
  };
  for (const Row& row : rows) EXPECT_EQ(keys(row.tree), row.keys) << row.tree;
  int dn = 0;
  kb.db().chain_names([&](const std::string& n) {
    if (n.find("duplicate_numbers") != S::npos)
      kb.db().chain_terms(n, [&](Ref, const facts::Term& t) {
        EXPECT_TRUE(t.is_compound("dn", 2));
        ++dn;
        return false;
      });
    return false;
  });
  EXPECT_EQ(dn, 3);
}

TEST_F(IndexKeys, WordKeysAreKeptWhateverTheIndexingSwitch) {
  for (bool on : {false, true}) {
    indexing(on);
    const Ref r = fact(kCatSeesDog);
    EXPECT_EQ(keys("subjs").size(), on ? 2u : 1u);
    (void)r;
  }
}

TEST_F(IndexKeys, DuplicateNumbersFollowTheHighestNumberOfTheWord) {
  const S cat_eats = statement({w("cat")}, w("eat"));
  // Removing number 2 frees it for the next; removing number 1 does not.
  for (bool remove_second : {true, false}) {
    const Ref first = fact(cat_eats, "c" + std::to_string(remove_second));
    const Ref second = fact(cat_eats, "c" + std::to_string(remove_second));
    EXPECT_EQ(keys("subjs").back(), kBlanks12 + "cat0000000002");
    const Ref removed = remove_second ? second : first;
    kb.del_kb(sentence(cat_eats), [&](const Clause& c) { return c.ref == removed; });
    fact(cat_eats, "c" + std::to_string(remove_second));
    const Texts k = keys("subjs");
    EXPECT_EQ(k.back(), kBlanks12 + (remove_second ? "cat0000000002" : "cat0000000003"));
    kb.del_chain(1, "c" + std::to_string(remove_second));
    EXPECT_TRUE(keys("subjs").empty());
  }
}

TEST_F(IndexKeys, AWordWhoseLastNumberIsTakenGetsNoKeyButTheTermIsStored) {
  // A key planted with the last number stands for a word whose numbers ran
  // out.
  extdb::Database& d = kb.db();
  const extdb::TreeHandle subjs = d.open_tree("subjs");
  d.key_insert(subjs, word_key("cat", 2147483647), Ref(1));
  d.close_tree(subjs);
  // The store reads the file it opens.
  kb.close_kb();
  kb.open_kb(file(), extdb::Place::in_file);
  const Ref r = fact(kCatSeesDog);
  EXPECT_TRUE(kb.index_overflow);
  EXPECT_EQ(sink.text(), "\nIndexing error. Max number of duplicate keys (2147483647) is reached.");
  EXPECT_EQ(keys("subjs").size(), 1u);
  EXPECT_EQ(keys("preds"), Texts{kBlanks12 + "see0000000001"});
  EXPECT_EQ(kb.ref_chain(r), "general");
}

TEST_F(IndexKeys, AHeadThatIsNoSentenceGetsNoKeyAndModeZeroOnlyTheChainKey) {
  const Ref bare = kb.insert_kb(1, "general", grammar::sterm::a{"x"}, kTrue);
  EXPECT_TRUE(keys("chains").empty());
  EXPECT_FALSE(kb.ref_chain(bare));
  const Ref plain = fact(kCatSeesDog, "future_chain", 0);
  EXPECT_EQ(keys("chains"), Texts{extdb::ref_to_text(plain)});
  EXPECT_TRUE(keys("preds").empty());
  // The forecast gives a mode-0 chain its word keys when it becomes present,
  // once however often it is asked.
  kb.adj_ind_ins(2, "future_chain");
  kb.adj_ind_ins(2, "future_chain");
  EXPECT_EQ(keys("preds").size(), 1u);
}

TEST_F(IndexKeys, KeysOfOneChangeTakeRisingNumbersAndTheNextChangeGoesOn) {
  // One change gives three records their word keys, the second with its
  // subject twice and a subject as object: each key of a word takes the
  // next number, and the memory, which holds them once the change is made,
  // gives the next fact the number after.
  const S cats_see_cat = statement({w("cat"), w("cat")}, w("see", "sees"), {w("cat")});
  fact(kCatSeesDog, "future_chain", 0);
  fact(cats_see_cat, "future_chain", 0);
  fact(kCatSeesDog, "future_chain", 0);
  kb.adj_ind_ins(2, "future_chain");
  fact(kCatSeesDog);
  const auto numbered = [](const S& word, std::initializer_list<int> numbers) {
    Texts out;
    for (int n : numbers) out.push_back(kBlanks12 + word + "000000000" + std::to_string(n));
    return out;
  };
  EXPECT_EQ(keys("subjs"), numbered("cat", {1, 2, 3, 4, 5}));
  EXPECT_EQ(keys("preds"), numbered("see", {1, 2, 3, 4}));
  Texts objs = numbered("cat", {1});
  for (const S& k : numbered("dog", {1, 2, 3})) objs.push_back(k);
  EXPECT_EQ(keys("objs"), objs);
}

TEST_F(IndexKeys, AWordTwiceInOneRoleAndInTwoRolesIsRemovedWhole) {
  const Ref r = fact(statement({w("cat"), w("cat")}, w("see"), {w("cat")}));
  EXPECT_EQ(keys("subjs").size(), 2u);
  EXPECT_EQ(keys("refs").size(), 4u);
  kb.del_kb(sentence(kCatSeesDog), [&](const Clause& c) { return c.ref == r; });
  for (const char* t : {"preds", "subjs", "objs", "refs", "chains"}) EXPECT_TRUE(keys(t).empty()) << t;
}

TEST_F(IndexKeys, KeysGoWithTheirTermWhateverTheSwitchAndTheKind) {
  indexing(true);
  fact(kCatSeesDog, "block");
  kb.insert_kb1(1, "block", sentence(kCatSeesDog));
  indexing(false);
  kb.del_chain(1, "block");
  for (const char* t : {"preds", "subjs", "objs", "refs", "chains", "chainn"})
    EXPECT_TRUE(keys(t).empty()) << t;
  // The same chain stored again gets fresh keys and no refusal.
  fact(kCatSeesDog, "block");
  EXPECT_EQ(keys("chainn"), Texts{"block"});
}

TEST_F(IndexKeys, LongChainNamesKeepTheirOwnNameRecords) {
  const S a = "pr_sp_" + S(40, 'x') + "a";
  const S b = "pr_sp_" + S(40, 'x') + "b";
  const Ref ra = fact(kCatSeesDog, a);
  const Ref rb = fact(kCatSeesDog, b);
  EXPECT_EQ(kb.ref_chain(ra), a);
  EXPECT_EQ(kb.ref_chain(rb), b);
  EXPECT_TRUE(kb.adj_ind_del(1, a));
  EXPECT_EQ(kb.ref_chain(rb), b);
  EXPECT_EQ(keys("chainn"), Texts{b});
}

TEST_F(IndexKeys, TheStoresOwnChainsCannotBeNamed) {
  for (const S& name : {S("\x01") + "chains", S("\x01") + "duplicate_numbers", S(kMaxChainName + 1, 'c')}) {
    try {
      fact(kCatSeesDog, name);
      ADD_FAILURE() << "stored in " << name;
    } catch (const core::RuntimeError& e) {
      EXPECT_EQ(e.code(), kChainNameCode);
    }
  }
  // Plain names that look like them are ordinary chains.
  const Ref r = fact(kCatSeesDog, "chains");
  EXPECT_EQ(kb.ref_chain(r), "chains");
  std::vector<Ref> seen;
  kb.clause("chains", [&](const Clause& c) {
    seen.push_back(c.ref);
    return false;
  });
  EXPECT_EQ(seen, std::vector<Ref>{r});
}

// A clause is written straight as its stored bytes; one that cannot be
// stored raises what its stored form raises, and leaves nothing behind.
TEST_F(IndexKeys, AClauseIsStoredWholeOrRefusedAsItsStoredFormIs) {
  using grammar::sterm;
  // e(...e(a("x"))...) with `n` e's: its text lies n + 1 levels down, and
  // one more in the stored clause c(Head, Body).
  const auto nested = [](int n) {
    sterm t = sterm::a{"x"};
    for (int i = 0; i < n; ++i) t = sterm::e{t};
    return t;
  };
  const int bound = facts::kMaxTermDepth;
  struct Case {
    const char* what;
    sterm head, body;
    const char* error;  // nullptr: stored
  };
  const Case cases[] = {
      {"at the bound in the clause", nested(bound - 2), kTrue, nullptr},
      {"past it in the clause only", nested(bound - 1), kTrue,
       "a term nested deeper than 1000 levels cannot be stored"},
      {"past it in the head", nested(bound), kTrue, "a term nested deeper than 1000 levels cannot be kept"},
      {"a socket in the body", head_of(kCatSeesDog), sterm::l{kTrue, sterm(sterm::sck{3})},
       "A term that holds a socket cannot be stored in the knowledge base."},
  };
  for (const Case& c : cases) {
    std::string error;
    try {
      kb.insert_kb(1, "general", c.head, c.body);
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error ? c.error : "") << c.what;
  }
  std::vector<Clause> stored;
  kb.clause("general", [&](const Clause& c) { return stored.push_back(c), false; });
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].head, nested(bound - 2));
  EXPECT_TRUE(keys("chains").empty());
  // The knowledge base takes the next clause as ever.
  fact(kCatSeesDog);
  EXPECT_EQ(keys("chains").size(), 1u);
  EXPECT_EQ(keys("preds"), Texts{kBlanks12 + "see0000000001"});
}

TEST_F(IndexKeys, ReplaceRewritesTheKeysOfTheNewHead) {
  const Ref r = fact(kCatSeesDog, "draw_objects");
  ASSERT_TRUE(kb.replace_kb(r, head_of(statement({w("cow")}, w("eat"), {w("grass")})), kTrue));
  EXPECT_EQ(keys("subjs"), Texts{kBlanks12 + "cow0000000001"});
  EXPECT_EQ(keys("preds"), Texts{kBlanks12 + "eat0000000001"});
  EXPECT_EQ(keys("refs").size(), 3u);
  EXPECT_EQ(kb.ref_chain(r), "draw_objects");
  kb.del_chain(1, "draw_objects");
  EXPECT_FALSE(kb.replace_kb(r, head_of(kCatSeesDog), kTrue));  // no longer stored
  const Ref bare = kb.insert_kb(1, "x", grammar::sterm::a{"x"}, kTrue);
  EXPECT_FALSE(kb.replace_kb(bare, head_of(kCatSeesDog), kTrue));  // in no statement chain
}

}  // namespace
}  // namespace velmor::kb::testing
