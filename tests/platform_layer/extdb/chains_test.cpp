// Tests of chains: order, references, walks that change the chain.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform_layer/extdb/extdb.h"
#include "platform_layer/extdb/term_codec.h"
#include "temp_dir.h"

namespace velmor::extdb {
namespace {

using facts::Term;

Term num(int i) { return Term::integer(i); }

class Chains : public ::testing::Test {
 protected:
  Registry reg;
  Database& db = reg.create("kb", Place::in_memory, "inf.kbo");

  // The chain's terms (integers) in chain order, by walking it.
  std::vector<std::int64_t> walk(std::string_view chain) {
    std::vector<std::int64_t> out;
    db.chain_terms(chain, [&](Ref, const Term& t) {
      out.push_back(t.as_int());
      return false;
    });
    return out;
  }
  // The same order by stepping from the last term backwards.
  std::vector<std::int64_t> backwards(std::string_view chain) {
    std::vector<std::int64_t> out;
    for (auto r = db.chain_last(chain); r; r = db.chain_prev(*r)) out.insert(out.begin(), db.term(*r).as_int());
    return out;
  }
};

TEST_F(Chains, AppendKeepsOrderAndStepsBothWays) {
  EXPECT_EQ(db.chain_first("general"), std::nullopt);  // missing chain
  const Ref a = db.chain_append("general", num(1));
  const Ref b = db.chain_append("general", num(2));
  const Ref c = db.chain_append("general", num(3));
  db.chain_append("other", num(9));
  EXPECT_LT(a, b);
  EXPECT_EQ(db.chain_first("general"), a);
  EXPECT_EQ(db.chain_last("general"), c);
  EXPECT_EQ(db.chain_next(a), b);
  EXPECT_EQ(db.chain_next(c), std::nullopt);
  EXPECT_EQ(db.chain_prev(b), a);
  EXPECT_EQ(db.chain_prev(a), std::nullopt);
  EXPECT_EQ(walk("general"), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(walk("missing"), std::vector<std::int64_t>{});
}

TEST_F(Chains, InsertAfterPlacesTermsAlsoWhenGapsRunOut) {
  const Ref first = db.chain_append("c", num(0));
  db.chain_append("c", num(1000));
  // Each insert after the first term halves the same gap, so the chain is
  // renumbered several times on the way.
  for (int i = 100; i > 0; --i) db.chain_insert_after("c", first, num(i));
  std::vector<std::int64_t> want{0};
  for (int i = 1; i <= 100; ++i) want.push_back(i);
  want.push_back(1000);
  EXPECT_EQ(walk("c"), want);
  EXPECT_EQ(backwards("c"), want);

  const Ref last = *db.chain_last("c");
  db.chain_insert_after("c", last, num(2000));
  EXPECT_EQ(db.term(*db.chain_last("c")).as_int(), 2000);
}

TEST_F(Chains, InsertAfterATermOfAnotherChainIsRefused) {
  const Ref other = db.chain_append("b", num(1));
  db.chain_append("a", num(1));
  EXPECT_THROW(db.chain_insert_after("a", other, num(2)), RefError);
  EXPECT_THROW(db.chain_insert_after("missing", other, num(2)), RefError);
  EXPECT_EQ(walk("a"), std::vector<std::int64_t>{1});
}

TEST_F(Chains, ReplaceAndDeleteKeepTheRestInPlace) {
  const Ref a = db.chain_append("c", num(1));
  const Ref b = db.chain_append("c", num(2));
  db.chain_append("c", num(3));
  db.term_replace(b, Term::str("two"));
  EXPECT_EQ(db.term(b), Term::str("two"));
  EXPECT_EQ(db.chain_next(a), b);
  db.term_delete(b);
  EXPECT_EQ(walk("c"), (std::vector<std::int64_t>{1, 3}));
}

TEST_F(Chains, StaleAndForeignReferencesRaiseRefError) {
  const Ref a = db.chain_append("c", num(1));
  db.term_delete(a);
  const Ref never(12345);
  for (Ref r : {a, never, Ref()}) {
    EXPECT_THROW(db.term(r), RefError);
    EXPECT_THROW(db.term_replace(r, num(0)), RefError);
    EXPECT_THROW(db.term_delete(r), RefError);
    EXPECT_THROW(db.chain_next(r), RefError);
    EXPECT_THROW(db.chain_prev(r), RefError);
  }
  try {
    db.term(a);
  } catch (const RefError& e) {
    EXPECT_NE(std::string(e.what()).find("deleted"), std::string::npos) << e.what();
  }
}

TEST_F(Chains, ReferencesAreNeverReusedAlsoAcrossReopening) {
  testing::TempDir dir;
  const std::string file = dir.file("refs.dba");
  Ref highest;
  {
    Database& f = reg.create("bib", Place::in_file, file);
    f.chain_append("c", num(1));
    highest = f.chain_append("c", num(2));
    f.term_delete(highest);  // the highest reference is gone from the table
    reg.close("bib");
  }
  Database& f = reg.open("bib", Place::in_file, file);
  EXPECT_GT(f.chain_append("c", num(3)), highest);
  f.delete_chain("c");
  reg.close("bib");
  EXPECT_GT(reg.open("bib", Place::in_file, file).chain_append("d", num(4)), Ref(highest.value() + 1));
}

// A reference taken inside a transaction that is rolled back was handed to
// the work, which may have passed it on: it is not given again, also after
// reopening, whether the rollback was of the whole transaction or of a
// nested one inside a transaction that then committed.
TEST_F(Chains, ReferencesOfRolledBackWorkAreNotGivenAgainAfterReopening) {
  struct Boom {};
  const std::vector<std::pair<const char*, std::function<Ref(Database&)>>> rollbacks = {
      {"whole transaction",
       [](Database& f) {
         Ref lost;
         EXPECT_THROW(f.atomically([&] {
           lost = f.chain_append("c", num(1));
           throw Boom{};
         }),
                      Boom);
         return lost;
       }},
      {"nested one, the outer committed",
       [](Database& f) {
         Ref lost;
         f.atomically([&] {
           f.chain_append("c", num(1));
           try {
             f.atomically([&] {
               lost = f.chain_append("c", num(2));
               throw Boom{};
             });
           } catch (const Boom&) {
           }
         });
         return lost;
       }},
  };
  for (const auto& [what, roll_back] : rollbacks) {
    SCOPED_TRACE(what);
    testing::TempDir dir;
    const std::string file = dir.file("refs.dba");
    Ref lost;
    {
      Database& f = reg.create("bib", Place::in_file, file);
      f.chain_append("c", num(0));
      lost = roll_back(f);
      ASSERT_NE(lost, Ref());
      reg.close("bib");
    }
    EXPECT_GT(reg.open("bib", Place::in_file, file).chain_append("c", num(3)), lost);
    reg.close("bib");
  }
}

TEST_F(Chains, DeleteChainFailsWhenMissing) {
  const Ref a = db.chain_append("c", num(1));
  EXPECT_TRUE(db.delete_chain("c"));
  EXPECT_FALSE(db.delete_chain("c"));
  EXPECT_THROW(db.term(a), RefError);
  EXPECT_EQ(db.chain_first("c"), std::nullopt);
  // A chain of that name starts afresh.
  db.chain_append("c", num(2));
  EXPECT_EQ(walk("c"), std::vector<std::int64_t>{2});
}

TEST_F(Chains, WalkAllowsDeletingTheHeldTermAndStops) {
  for (int i = 1; i <= 50; ++i) db.chain_append("c", num(i));
  // Delete every even term while walking: no term is skipped or repeated.
  std::vector<std::int64_t> seen;
  db.chain_terms("c", [&](Ref r, const Term& t) {
    seen.push_back(t.as_int());
    if (t.as_int() % 2 == 0) db.term_delete(r);
    return false;
  });
  ASSERT_EQ(seen.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i + 1);
  EXPECT_EQ(walk("c").size(), 25u);

  // Deleting the whole chain from inside the walk ends it cleanly.
  int calls = 0;
  EXPECT_FALSE(db.chain_terms("c", [&](Ref, const Term&) {
    ++calls;
    db.delete_chain("c");
    return false;
  }));
  EXPECT_EQ(calls, 1);

  for (int i = 1; i <= 5; ++i) db.chain_append("d", num(i));
  int taken = 0;
  EXPECT_TRUE(db.chain_terms("d", [&](Ref, const Term& t) { return ++taken, t.as_int() == 3; }));
  EXPECT_EQ(taken, 3);
}

TEST_F(Chains, EncodedWalkHandsOutWhatEachTermIsStoredAs) {
  const Term terms[] = {num(-7), Term::str("a\"b\\c\n\xD0\x96"),
                        Term::compound("r", {Term::str("t"), Term::list({}), Term::real(2.5)})};
  for (const Term& t : terms) db.chain_append("c", t);
  std::size_t i = 0;
  std::string stored;
  db.chain_encoded("c", [&](Ref r, std::string_view bytes) {
    EXPECT_EQ(bytes, encode_term(terms[i]));
    db.term_encoded(r, stored);
    EXPECT_EQ(stored, bytes);
    EXPECT_EQ(decode_term(bytes), db.term(r));
    return ++i, false;
  });
  EXPECT_EQ(i, 3u);
  EXPECT_THROW(db.term_encoded(Ref(999), stored), RefError);
}

// A walk from a term on: the terms after it in chain order, an inserted
// one in its place; a term that is gone has no place to walk from.
TEST_F(Chains, EncodedWalkAfterATermStartsBehindIt) {
  std::vector<Ref> refs;
  for (int i = 1; i <= 5; ++i) refs.push_back(db.chain_append("c", num(i)));
  db.chain_insert_after("c", refs[2], num(35));
  db.chain_append("other", num(99));
  std::vector<std::int64_t> seen;
  EXPECT_FALSE(db.chain_encoded_after(refs[1], [&](Ref, std::string_view bytes) {
    seen.push_back(decode_term(bytes).as_int());
    return false;
  }));
  EXPECT_EQ(seen, (std::vector<std::int64_t>{3, 35, 4, 5}));
  seen.clear();
  EXPECT_TRUE(db.chain_encoded_after(refs[0], [&](Ref, std::string_view bytes) {
    seen.push_back(decode_term(bytes).as_int());
    return seen.size() == 2;
  }));
  EXPECT_EQ(seen, (std::vector<std::int64_t>{2, 3}));
  EXPECT_FALSE(db.chain_encoded_after(refs[4], [](Ref, std::string_view) { return true; }));
  db.term_delete(refs[3]);
  EXPECT_THROW(db.chain_encoded_after(refs[3], [](Ref, std::string_view) { return true; }), RefError);
}

// A walk of kept terms hands out only what its test keeps, in chain order,
// whether the chain is walked by reference (a long chain of appends, every
// other term of the table another chain's) or by position (a term inserted
// in the middle); the test is never asked about another chain's terms, and
// a term k deletes further on is not handed out.
TEST_F(Chains, KeptWalkGivesOnlyTheKeptTermsInChainOrder) {
  for (int i = 1; i <= 40; ++i) {
    db.chain_append("long", num(i));
    db.chain_append("other", num(1000 + i));
  }
  std::vector<Ref> refs;
  for (int i = 1; i <= 6; ++i) refs.push_back(db.chain_append("mixed", num(2 * i)));
  db.chain_insert_after("mixed", refs[0], num(3));
  db.chain_insert_after("mixed", refs[1], num(100));
  struct Case {
    const char* chain;
    std::vector<std::int64_t> want;
  };
  std::vector<std::int64_t> long_want;
  for (int i = 3; i <= 39; i += 3)
    if (i != 15) long_want.push_back(i);
  for (const Case& c : {Case{"long", long_want}, Case{"mixed", {3, 100, 6, 12}}}) {
    SCOPED_TRACE(c.chain);
    std::vector<std::int64_t> seen;
    std::size_t tested = 0;
    EXPECT_FALSE(db.chain_encoded_kept(
        c.chain,
        [&](std::string_view bytes) {
          ++tested;
          EXPECT_LT(decode_term(bytes).as_int(), 1000);
          return decode_term(bytes).as_int() % 3 == 0 || decode_term(bytes).as_int() == 100;
        },
        [&](Ref r, std::string_view bytes) {
          seen.push_back(decode_term(bytes).as_int());
          EXPECT_EQ(db.term(r), decode_term(bytes));
          // 15 goes while the walk is short of it.
          for (auto n = db.chain_next(r); n; n = db.chain_next(*n)) {
            if (db.term(*n).as_int() == 15) {
              db.term_delete(*n);
              break;
            }
          }
          return false;
        }));
    EXPECT_EQ(seen, c.want);
    EXPECT_GE(tested, seen.size());
  }
  EXPECT_FALSE(db.chain_encoded_kept("none", [](std::string_view) { return true; }, [](Ref, std::string_view) {
    return true;
  }));
}

// What the test raises comes out of the walk as it was raised, after the
// terms kept before it; the connection walks and changes on as before.
TEST_F(Chains, KeptWalkRaisesWhatItsTestRaises) {
  for (int i = 1; i <= 40; ++i) db.chain_append("c", num(i));
  std::vector<std::int64_t> seen;
  try {
    db.chain_encoded_kept(
        "c",
        [&](std::string_view bytes) {
          if (decode_term(bytes).as_int() == 7) throw RefError("the seventh");
          return true;
        },
        [&](Ref, std::string_view bytes) {
          seen.push_back(decode_term(bytes).as_int());
          return false;
        });
    ADD_FAILURE() << "no exception";
  } catch (const RefError& e) {
    EXPECT_STREQ(e.what(), "the seventh");
  }
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(db.chain_encoded_kept(
      "c", [](std::string_view) { return true; }, [](Ref, std::string_view) { return true; }));
  db.chain_append("c", num(41));
  EXPECT_EQ(walk("c").size(), 41u);
}

// Gathering the kept terms gives the references of what the test keeps, in
// chain order, by reference or by position as the walk of kept terms does;
// what the test raises comes out with no reference given, and the
// connection goes on as before.
TEST_F(Chains, GatheredReferencesAreTheKeptTermsInChainOrder) {
  std::vector<Ref> long_want;
  for (int i = 1; i <= 40; ++i) {
    const Ref r = db.chain_append("long", num(i));
    if (i % 3 == 0) long_want.push_back(r);
    db.chain_append("other", num(1000 + i));
  }
  std::vector<Ref> mixed;
  for (int i = 1; i <= 6; ++i) mixed.push_back(db.chain_append("mixed", num(2 * i)));
  const Ref three = db.chain_insert_after("mixed", mixed[0], num(3));
  const Ref hundred = db.chain_insert_after("mixed", mixed[1], num(100));
  const auto by_three = [&](std::string_view bytes) {
    const std::int64_t n = decode_term(bytes).as_int();
    EXPECT_LT(n, 1000);
    return n % 3 == 0 || n == 100;
  };
  EXPECT_EQ(db.chain_kept("long", by_three), long_want);
  EXPECT_EQ(db.chain_kept("mixed", by_three), (std::vector<Ref>{three, hundred, mixed[2], mixed[5]}));
  EXPECT_EQ(db.chain_kept("none", [](std::string_view) { return true; }), std::vector<Ref>{});
  EXPECT_THROW(db.chain_kept("long",
                             [&](std::string_view bytes) {
                               if (decode_term(bytes).as_int() == 7) throw RefError("the seventh");
                               return true;
                             }),
               RefError);
  EXPECT_EQ(db.chain_kept("long", [](std::string_view) { return true; }).size(), 40u);
  db.chain_append("long", num(41));
  EXPECT_EQ(walk("long").size(), 41u);
}

TEST_F(Chains, WalkSeesChangesFurtherOnAsTheyStand) {
  for (int i = 1; i <= 20; ++i) db.chain_append("c", num(i));
  std::vector<std::int64_t> seen;
  db.chain_terms("c", [&](Ref r, const Term& t) {
    seen.push_back(t.as_int());
    if (t.as_int() == 2) {
      db.term_delete(*db.chain_next(*db.chain_next(r)));   // 4 goes
      db.term_replace(*db.chain_next(r), num(33));          // 3 becomes 33
      db.chain_insert_after("c", *db.chain_last("c"), num(21));
    }
    return false;
  });
  std::vector<std::int64_t> want{1, 2, 33};
  for (int i = 5; i <= 21; ++i) want.push_back(i);
  EXPECT_EQ(seen, want);
}

TEST_F(Chains, WalksNestAndGoOnAfterARolledBackChange) {
  for (int i = 1; i <= 30; ++i) db.chain_append("c", num(i));
  std::vector<std::int64_t> outer;
  std::size_t inner_total = 0;
  db.chain_terms("c", [&](Ref, const Term& t) {
    outer.push_back(t.as_int());
    // A whole walk of the same chain inside this one.
    inner_total += walk("c").size();
    if (t.as_int() == 10) {
      // A change that fails is rolled back while the walk holds its place.
      EXPECT_THROW(db.atomically([&] {
        db.chain_append("c", num(99));
        throw Error("refused");
      }),
                   Error);
    }
    return false;
  });
  std::vector<std::int64_t> want;
  for (int i = 1; i <= 30; ++i) want.push_back(i);
  EXPECT_EQ(outer, want);
  EXPECT_EQ(inner_total, 30u * 30u);
}

TEST_F(Chains, AtomicGroupsHappenWholeOrNotAtAll) {
  const TreeHandle t = db.create_tree("chains", 10, 4, false);
  db.chain_append("c", num(1));
  Ref rolled_back;
  EXPECT_THROW(db.atomically([&] {
                 rolled_back = db.chain_append("c", num(2));
                 db.key_insert(t, ref_to_text(rolled_back), Ref(1));
                 db.chain_append("new chain", num(3));
                 db.key_insert(t, "dup", Ref(1));
                 db.key_insert(t, "dup", Ref(2));  // refused: the whole group goes
               }),
               Error);
  EXPECT_EQ(walk("c"), std::vector<std::int64_t>{1});
  EXPECT_EQ(db.chain_first("new chain"), std::nullopt);
  EXPECT_FALSE(db.key_first(t));

  // A refused step whose error the group catches costs only that step.
  db.atomically([&] {
    db.chain_append("c", num(2));
    EXPECT_THROW(db.term_delete(Ref(999)), RefError);
    db.chain_append("c", num(3));
  });
  EXPECT_EQ(walk("c"), (std::vector<std::int64_t>{1, 2, 3}));
  // A reference handed out inside the rolled-back group is not given again.
  EXPECT_GT(*db.chain_next(*db.chain_first("c")), rolled_back);
  EXPECT_THROW(db.term(rolled_back), RefError);
}

TEST_F(Chains, UserNamesAreData) {
  const std::vector<std::string> names = {
      "x'; DROP TABLE terms; --", "\"quoted\"", "semi;colon", "SELECT", "", "пример", "a b"};
  for (std::size_t i = 0; i < names.size(); ++i) db.chain_append(names[i], num(static_cast<int>(i)));
  std::vector<std::string> listed;
  db.chain_names([&](const std::string& n) { return listed.push_back(n), false; });
  EXPECT_EQ(listed, names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(walk(names[i]), std::vector<std::int64_t>{static_cast<std::int64_t>(i)}) << names[i];
  }
  EXPECT_EQ(walk("x"), std::vector<std::int64_t>{});
}

}  // namespace
}  // namespace velmor::extdb
