// Tests of the typed fact store: order, removal, and walks that change the
// store while they run.
#include "platform_layer/facts/fact_store.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform_layer/facts/term_text.h"
#include "test_kinds.h"

namespace velmor::facts::testing {
namespace {

// Joins the scripts in store order, so that the content and order of a store compare as one short
// string.
std::string files(const Settings& s) {
  std::string out;
  s.for_each<simpl_start>([&](const simpl_start& f) {
    out += f.script;
    return false;
  });
  return out;
}

// Adds one fact for each character: "abc" gives the three facts a, b and c.
void add_all(Settings& s, std::string_view names) {
  for (char c : names) s.add(simpl_start{std::string(1, c)});
}

TEST(FactStore, AddsAtEitherEndAndRemovesByMatch) {
  Settings s;
  s.add(simpl_start{"b"});
  s.add(simpl_start{"c"});
  s.add_front(simpl_start{"a"});
  s.add(simpl_start{"b"});
  EXPECT_EQ(files(s), "abcb");
  EXPECT_EQ(s.count<simpl_start>(), 4u);

  auto is_b = [](const simpl_start& f) { return f.script == "b"; };
  // Only the first match goes: "abcb" becomes "acb". The remaining b is then the single one that
  // remove_all counts.
  EXPECT_TRUE(s.remove_first<simpl_start>(is_b));
  EXPECT_EQ(files(s), "acb");
  EXPECT_EQ(s.remove_all<simpl_start>(is_b), 1u);
  EXPECT_FALSE(s.remove_first<simpl_start>(is_b));
  EXPECT_EQ(files(s), "ac");

  EXPECT_EQ(s.first<simpl_start>()->script, "a");
  // With a condition, first passes over "a" and gives the earliest fact that meets it.
  EXPECT_EQ(s.first<simpl_start>([](const simpl_start& f) { return f.script > "a"; })->script, "c");
  EXPECT_FALSE(s.first<simpl_start>(is_b));
  EXPECT_TRUE(s.contains<simpl_start>([](const simpl_start& f) { return f.script == "c"; }));
  EXPECT_FALSE(s.contains<wd>());

  // All facts of the kind make way for the new one: "ac" becomes "z".
  s.replace(simpl_start{"z"});
  EXPECT_EQ(files(s), "z");
  s.clear();
  EXPECT_EQ(s.count<simpl_start>(), 0u);
}

TEST(FactStore, RemovingTheFirstFlagIsTestAndClear) {
  Settings s;
  EXPECT_FALSE(s.remove_first<remember_win_flag>());
  s.add(remember_win_flag{});
  s.add(remember_win_flag{});
  // The result says whether a flag was there, and the same call takes it away. Equal facts are
  // held separately, so a flag added twice must be removed twice.
  EXPECT_TRUE(s.remove_first<remember_win_flag>());
  EXPECT_TRUE(s.contains<remember_win_flag>());  // the second copy
  EXPECT_TRUE(s.remove_first<remember_win_flag>());
  EXPECT_FALSE(s.remove_first<remember_win_flag>());
}

TEST(FactStore, WalkStopsWhenTheContinuationAccepts) {
  Settings s;
  add_all(s, "abcd");
  std::string seen;
  // The callback returns true to stop, and the walk passes that on. It returns false when it ran
  // to the end, with or without facts.
  bool stopped = s.for_each<simpl_start>([&](const simpl_start& f) {
    seen += f.script;
    return f.script == "b";
  });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(seen, "ab");
  EXPECT_FALSE(s.for_each<simpl_start>([](const simpl_start&) { return false; }));
}

TEST(FactStore, WalkIsStableWhileTheStoreChanges) {
  Settings s;
  add_all(s, "abcde");
  std::string seen;
  s.for_each<simpl_start>([&](const simpl_start& f) {
    seen += f.script;
    if (f.script == "a") {
      // Removing a fact not yet visited hides it; removing the fact being
      // visited leaves `f` usable.
      s.remove_first<simpl_start>([](const simpl_start& g) { return g.script == "c"; });
      s.remove_first<simpl_start>([](const simpl_start& g) { return g.script == "a"; });
      seen += f.script;
      // Added facts are not visited by this walk, at either end.
      s.add(simpl_start{"x"});
      s.add_front(simpl_start{"y"});
    }
    // e is still ahead when the walk is at d, so it is hidden as c was.
    if (f.script == "d") s.remove_all<simpl_start>([](const simpl_start& g) { return g.script == "e"; });
    return false;
  });
  // a is noted twice, once before and once after its own removal. c and e were removed before
  // their turn, x and y were added during the walk, which leaves b and d.
  EXPECT_EQ(seen, "aabd");
  // The changes themselves hold at once and outlast the walk: y in front, x at the end, and a, c
  // and e gone.
  EXPECT_EQ(files(s), "ybdx");
  EXPECT_EQ(s.count<simpl_start>(), 4u);
}

TEST(FactStore, NestedWalksAndAnExceptionLeaveTheStoreConsistent) {
  Settings s;
  add_all(s, "abc");
  std::string pairs;
  s.for_each<simpl_start>([&](const simpl_start& outer) {
    s.for_each<simpl_start>([&](const simpl_start& inner) {
      pairs += outer.script + inner.script + " ";
      // b goes while the inner walk stands on it and the outer one is still at a. The inner walk
      // goes on to c, and the outer walk then skips b, so no pair begins with b.
      if (outer.script == "a" && inner.script == "b") s.remove_first<simpl_start>([](const simpl_start& g) { return g.script == "b"; });
      return false;
    });
    return false;
  });
  EXPECT_EQ(pairs, "aa ab ac ca cc ");

  EXPECT_THROW(s.for_each<simpl_start>([&](const simpl_start& f) -> bool {
    // Comparing addresses removes the very fact being visited, not another one with equal content.
    s.remove_first<simpl_start>([&](const simpl_start& g) { return &g == &f; });
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  // The walk was left by an exception after it had removed a. It must still count as ended, or the
  // removed node would never be swept.
  EXPECT_EQ(files(s), "c");
  s.add(simpl_start{"d"});  // the removed node is swept now that no walk runs
  EXPECT_EQ(files(s), "cd");
  EXPECT_EQ(s.count<simpl_start>(), 2u);
}

TEST(FactStore, AddTermChoosesTheKindByNameAndArity) {
  Settings s;
  // The name of the term selects the kind, and the fact is then converted as in from_term.
  s.add_term(read_term(R"(rect("editor",7,rct(1,2,3,4)))"));
  EXPECT_EQ(s.first<rect>(), (rect{"editor", 7, {1, 2, 3, 4}}));
  const struct {
    const char* text;
    const char* what;
  } refused[] = {
      {"nosuch(1)", "unknown fact nosuch"},
      {"remember_win_flag(1)", "remember_win_flag takes 0 arguments, not 1"},
      {"[1]", "a fact must be a name or a compound, not a list"},
      {"\"text\"", "a fact must be a name or a compound, not a text"},
  };
  // Each refusal must throw with its own message: a name that is not known, a known name with the
  // wrong number of arguments, or a term that has no name at all.
  for (const auto& tc : refused) {
    try {
      s.add_term(read_term(tc.text));
      ADD_FAILURE() << "added: " << tc.text;
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), tc.what);
    }
  }
  // Only the rect added at the start is held; the flag with an argument was not stored without it.
  EXPECT_EQ(s.count<rect>() + s.count<remember_win_flag>(), 1u);
}

}  // namespace
}  // namespace velmor::facts::testing
