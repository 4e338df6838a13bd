// Tests of B+trees: cursor positions, key order, duplicates, key cutting.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform_layer/extdb/extdb.h"

namespace velmor::extdb {
namespace {

// Each test gets a new registry with an empty in-memory database, so tree names may repeat from
// test to test. reg has to stay declared before db, because members are initialised in that order
// and db is made from reg. The entries helpers turn a tree into a plain list that can be compared
// in one step.
class Trees : public ::testing::Test {
 protected:
  Registry reg;
  Database& db = reg.create("bib", Place::in_memory, "bib");

  // Every entry from the first, stepping with key_next on cursor c.
  std::vector<KeyRef> entries(Cursor& c) {
    // key_current may be dereferenced here because the loop runs only after a successful move. The
    // cursor ends past the last entry.
    std::vector<KeyRef> out;
    for (bool ok = db.key_first(c); ok; ok = db.key_next(c)) out.push_back(*db.key_current(c));
    return out;
  }
  std::vector<KeyRef> entries(TreeHandle t) {
    // A cursor of its own keeps the walk from moving the one that belongs to the handle.
    Cursor c = db.new_cursor(t);
    return entries(c);
  }
};

KeyRef kr(std::string key, std::uint32_t ref) { return {std::move(key), Ref(ref)}; }

// The cursor rules, each case run on a fresh tree holding
// b/1, d/2, d/5, f/3 (duplicates allowed).
struct CursorCase {
  // Shown in the trace when a case fails.
  const char* name;
  // The moves under test, made through the handle and so on the handle's own cursor.
  std::function<bool(Database&, TreeHandle)> op;
  bool result;
  std::optional<KeyRef> current;  // nullopt: before the first or past the last
  // One more step that tells before-first from past-last: next (true) or prev.
  bool probe_next = true;
  // The entry that the extra step must reach. Without a value no extra step is made.
  std::optional<KeyRef> after_probe = std::nullopt;
};

TEST_F(Trees, CursorFollowsTheRules) {
  const KeyRef b1 = kr("b", 1), d2 = kr("d", 2), d5 = kr("d", 5), f3 = kr("f", 3);
  // With b/1, d/2, d/5, f/3 held, a search that misses still places the cursor on the next greater
  // entry: "c" lands on d/2, and d with reference 3 lands on d/5. Where nothing greater exists, as
  // for "g", it stands past the last. A change made through the handle puts the handle's cursor
  // back before the first. The comma expressions make such a change and then give true as the
  // result.
  const CursorCase cases[] = {
      {"after insert: before the first",
       [](Database& d, TreeHandle t) { return d.key_search(t, "f"), d.key_insert(t, "e", Ref(9)), true; },
       true, std::nullopt, true, b1},
      {"after delete: before the first",
       [](Database& d, TreeHandle t) { return d.key_last(t), d.key_delete(t, "d", Ref(5)), true; },
       true, std::nullopt, true, b1},
      {"search found: first entry of the key",
       [](Database& d, TreeHandle t) { return d.key_search(t, "d") == Ref(2); }, true, d2, true, d5},
      {"search not found: next greater key",
       [](Database& d, TreeHandle t) { return d.key_search(t, "c").has_value(); }, false, d2},
      {"search below the first: first key",
       [](Database& d, TreeHandle t) { return d.key_search(t, "a").has_value(); }, false, b1},
      {"search beyond the last: past the last",
       [](Database& d, TreeHandle t) { return d.key_search(t, "g").has_value(); }, false, std::nullopt,
       false, f3},
      {"search key and ref found",
       [](Database& d, TreeHandle t) { return d.key_search_ref(t, "d", Ref(5)); }, true, d5},
      {"search key and ref missing: next greater pair",
       [](Database& d, TreeHandle t) { return d.key_search_ref(t, "d", Ref(3)); }, false, d5},
      {"search key and ref missing at the end",
       [](Database& d, TreeHandle t) { return d.key_search_ref(t, "f", Ref(4)); }, false, std::nullopt,
       false, f3},
      {"first", [](Database& d, TreeHandle t) { return d.key_first(t); }, true, b1},
      {"last", [](Database& d, TreeHandle t) { return d.key_last(t); }, true, f3},
      {"next from before the first: first",
       [](Database& d, TreeHandle t) { return d.key_next(t); }, true, b1},
      {"prev from before the first fails",
       [](Database& d, TreeHandle t) { return d.key_prev(t); }, false, std::nullopt, true, b1},
      {"next past the end fails, past the last",
       [](Database& d, TreeHandle t) { return d.key_last(t) && d.key_next(t); }, false, std::nullopt,
       false, f3},
      {"prev before the start fails, before the first",
       [](Database& d, TreeHandle t) { return d.key_first(t) && d.key_prev(t); }, false, std::nullopt,
       true, b1},
      {"prev from past the last: last",
       [](Database& d, TreeHandle t) { return !d.key_search(t, "z") && d.key_prev(t); }, true, f3},
      {"prev between duplicates",
       [](Database& d, TreeHandle t) { return d.key_search_ref(t, "d", Ref(5)) && d.key_prev(t); }, true, d2},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A registry for each case keeps the insert and the delete of the first two cases out of the
    // others.
    Registry r;
    Database& d = r.create("t", Place::in_memory, "t");
    const TreeHandle t = d.create_tree("objects", 10, 4, true);
    // d/5 goes in before d/2, so finding d/2 first shows that the tree orders them and not the
    // order of insertion.
    for (const KeyRef& e : {b1, d5, d2, f3}) d.key_insert(t, e.key, e.ref);
    EXPECT_EQ(c.op(d, t), c.result);
    EXPECT_EQ(d.key_current(t), c.current);
    // key_current gives nothing both before the first entry and past the last, so only a step
    // tells them apart: next reaches b/1 from the one, prev reaches f/3 from the other.
    if (c.after_probe) {
      EXPECT_TRUE(c.probe_next ? d.key_next(t) : d.key_prev(t));
      EXPECT_EQ(d.key_current(t), c.after_probe);
    }
  }
}

// With no entries each move and search fails by its return value; none of them throws.
TEST_F(Trees, EmptyTreeFailsEverywhere) {
  const TreeHandle t = db.create_tree("empty", 10, 4, false);
  EXPECT_FALSE(db.key_first(t));
  EXPECT_FALSE(db.key_last(t));
  EXPECT_FALSE(db.key_next(t));
  EXPECT_FALSE(db.key_prev(t));
  EXPECT_EQ(db.key_search(t, "x"), std::nullopt);
  EXPECT_EQ(db.key_current(t), std::nullopt);
}

TEST_F(Trees, DuplicatesComeInReferenceOrder) {
  const TreeHandle t = db.create_tree("refs", 25, 4, true);
  // Inserted as 9, 3, 7 and read back as 3, 7, 9.
  for (std::uint32_t r : {9u, 3u, 7u}) db.key_insert(t, "word", Ref(r));
  // The key is compared before the reference: "wor" is a prefix of "word" and comes first,
  // although its reference 8 is greater than 3.
  db.key_insert(t, "wor", Ref(8));
  EXPECT_EQ(entries(t), (std::vector<KeyRef>{kr("wor", 8), kr("word", 3), kr("word", 7), kr("word", 9)}));
  EXPECT_EQ(db.key_search(t, "word"), Ref(3));
}

TEST_F(Trees, RefusedChanges) {
  const TreeHandle unique = db.create_tree("preds", 25, 4, false);
  const TreeHandle dupl = db.create_tree("refs", 25, 4, true);
  db.key_insert(unique, "k", Ref(1));
  db.key_insert(dupl, "k", Ref(1));
  EXPECT_THROW(db.key_insert(unique, "k", Ref(2)), Error);   // equal key, no duplicates
  EXPECT_THROW(db.key_insert(dupl, "k", Ref(1)), Error);     // the same pair twice
  EXPECT_THROW(db.key_delete(dupl, "k", Ref(2)), Error);     // pair not held
  EXPECT_THROW(db.key_delete(dupl, "x", Ref(1)), Error);
  // The refused inserts and deletes must leave each tree with just its first entry.
  EXPECT_EQ(entries(unique), std::vector<KeyRef>{kr("k", 1)});
  EXPECT_EQ(entries(dupl), std::vector<KeyRef>{kr("k", 1)});
  // A name can be taken only once, a key length of zero is refused, and opening does not create a
  // tree.
  EXPECT_THROW(db.create_tree("preds", 25, 4, false), Error);
  EXPECT_THROW(db.create_tree("zero", 0, 4, false), Error);
  EXPECT_THROW(db.open_tree("missing"), Error);
}

// The key length is 5 here, and the cut applies alike to keys that are inserted, searched and
// deleted. Keys that differ only after the fifth byte are therefore the same key.
TEST_F(Trees, LongKeysAreCutToTheKeyLength) {
  const TreeHandle t = db.create_tree("chainn", 5, 4, false);
  db.key_insert(t, "abcdefgh", Ref(1));
  EXPECT_EQ(db.key_search(t, "abcdeXYZ"), Ref(1));  // the lookup key is cut too
  EXPECT_EQ(*db.key_current(t), kr("abcde", 1));
  // Cut to "abcde", this equals the key already held, and the tree allows no duplicates.
  EXPECT_THROW(db.key_insert(t, "abcdeZZ", Ref(2)), Error);
  db.key_delete(t, "abcde-anything", Ref(1));
  // Bytes are cut, not characters: three two-byte letters in four bytes.
  db.key_insert(t, "\xD1\x8F\xD1\x8F\xD1\x8F", Ref(3));
  db.key_first(t);
  // Five of the six bytes stay, so the third letter keeps only its first byte. A stored key may
  // thus end in the middle of a UTF-8 character.
  EXPECT_EQ(db.key_current(t)->key, "\xD1\x8F\xD1\x8F\xD1");
}

TEST_F(Trees, KeysCompareAsUnsignedBytes) {
  const TreeHandle t = db.create_tree("bytes", 10, 4, false);
  // Numbers padded with zeros sort by value, 9 before 10, and a key that is a prefix of another
  // comes first, as "a" does before "a" with a zero byte. With signed bytes, 0x80 and above would
  // wrongly come before the letters.
  const std::vector<std::string> sorted = {"", "0000000009", "0000000010", "a", std::string("a\0", 2),
                                           "z", "\x7F", "\x80", "\xD1\x8F", "\xFF"};
  // Inserting from the greatest key down shows that the order read back comes from the comparison.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) db.key_insert(t, *it, Ref(1));
  std::vector<std::string> got;
  for (const KeyRef& e : entries(t)) got.push_back(e.key);
  EXPECT_EQ(got, sorted);
  EXPECT_EQ(db.key_search(t, "\x80"), Ref(1));
  EXPECT_EQ(db.key_search(t, "\x81").has_value(), false);
  // The missing key 0x81 leaves the cursor on the next greater one, which begins with 0xD1.
  EXPECT_EQ(db.key_current(t)->key, "\xD1\x8F");
}

// Nested searches over one tree need a cursor each; this keeps an outer walk in place while an
// inner walk and the handle's cursor move.
TEST_F(Trees, SearchCursorsAreIndependent) {
  const TreeHandle t = db.create_tree("preds", 25, 4, true);
  for (std::uint32_t r = 1; r <= 4; ++r) db.key_insert(t, "w", Ref(r));
  db.key_insert(t, "x", Ref(9));

  Cursor outer = db.new_cursor(t);
  ASSERT_EQ(db.key_search(outer, "w"), Ref(1));
  ASSERT_TRUE(db.key_next(outer));  // outer on w/2
  {
    Cursor inner = db.new_cursor(t);
    std::vector<KeyRef> nested;
    // r only says whether the last move succeeded. The key test ends the loop at x/9, since
    // key_next goes on to the following key without stopping.
    for (auto r = db.key_search(inner, "w"); r && db.key_current(inner)->key == "w";
         r = db.key_next(inner) ? std::optional<Ref>(db.key_current(inner)->ref) : std::nullopt) {
      nested.push_back(*db.key_current(inner));
    }
    EXPECT_EQ(nested.size(), 4u);
    db.key_last(t);  // the tree's own cursor moves too
  }
  // The outer cursor still stands on w/2, and its next step continues from there.
  EXPECT_EQ(*db.key_current(outer), kr("w", 2));
  ASSERT_TRUE(db.key_next(outer));
  EXPECT_EQ(*db.key_current(outer), kr("w", 3));
  EXPECT_EQ(*db.key_current(t), kr("x", 9));
}

// A separate cursor keeps its place by what it stands on, while the handle's own cursor goes back
// before the first after a change.
TEST_F(Trees, CursorSurvivesChangesAroundIt) {
  const TreeHandle t = db.create_tree("subjs", 25, 4, false);
  for (const char* k : {"b", "d", "f"}) db.key_insert(t, k, Ref(1));
  Cursor c = db.new_cursor(t);
  ASSERT_EQ(db.key_search(c, "d"), Ref(1));
  db.key_insert(t, "c", Ref(2));
  db.key_insert(t, "e", Ref(2));
  EXPECT_EQ(*db.key_current(c), kr("d", 1));
  // The next step finds e, which was inserted after the cursor was placed.
  ASSERT_TRUE(db.key_next(c));
  EXPECT_EQ(*db.key_current(c), kr("e", 2));

  // The entry under the cursor is deleted: it stands in the gap.
  db.key_delete(t, "e", Ref(2));
  // The copy is taken while the cursor stands in the gap that e left, so both directions can be
  // tried from the same place: forward is f, back is d.
  Cursor again = c;
  EXPECT_EQ(*db.key_current(c), kr("f", 1));
  ASSERT_TRUE(db.key_prev(again));
  EXPECT_EQ(*db.key_current(again), kr("d", 1));

  // The last entry goes while the cursor stands on it.
  db.key_delete(t, "f", Ref(1));
  // Nothing follows the gap any more, so the cursor is past the last entry, and one step back
  // finds d.
  EXPECT_EQ(db.key_current(c), std::nullopt);
  EXPECT_TRUE(db.key_prev(c));
  EXPECT_EQ(*db.key_current(c), kr("d", 1));
}

TEST_F(Trees, CursorPlacesAKeyHeldAgainUnderAnotherReference) {
  // Without duplicates the key under the cursor may be deleted and held
  // again with another reference; in (key, reference) order the new entry
  // comes after the old one when its reference is greater, before it when
  // smaller.
  const TreeHandle t = db.create_tree("subjs", 25, 4, false);
  struct Case {
    std::uint32_t again;
    KeyRef next, prev;
  };
  // The cursor stood on d/5. Held again as d/9 the entry lies after that place, so next gives d/9
  // and prev gives b/1. Held again as d/2 it lies before, so next gives f/1 and prev gives d/2.
  for (const Case& k : {Case{9, kr("d", 9), kr("b", 1)}, Case{2, kr("f", 1), kr("d", 2)}}) {
    SCOPED_TRACE(k.again);
    for (const char* key : {"b", "d", "f"}) db.key_insert(t, key, Ref(key[0] == 'd' ? 5 : 1));
    Cursor c = db.new_cursor(t);
    ASSERT_EQ(db.key_search(c, "d"), Ref(5));
    db.key_delete(t, "d", Ref(5));
    db.key_insert(t, "d", Ref(k.again));
    // Copied before the first step, so that next and prev both start from the place of the deleted
    // entry.
    Cursor back = c;
    ASSERT_TRUE(db.key_next(c));
    EXPECT_EQ(*db.key_current(c), k.next);
    ASSERT_TRUE(db.key_prev(back));
    EXPECT_EQ(*db.key_current(back), k.prev);
    EXPECT_FALSE(db.key_search_ref(t, "d", Ref(5)));
    // A search for the vanished pair d/5 lands on the entry that key_next reached.
    EXPECT_EQ(*db.key_current(t), k.next);
    // Empties the tree for the next round, because the same keys could not be inserted twice. The
    // reference is looked up since that of d differs between the rounds.
    for (const char* key : {"b", "d", "f"}) db.key_delete(t, key, *db.key_search(t, key));
  }
}

TEST_F(Trees, HandlesNamesAndDeletion) {
  const TreeHandle a = db.create_tree("type", 200, 4, true);
  // The name holds a quote and a statement; it must be kept as plain text and listed below exactly
  // as given.
  db.create_tree("x'; DROP TABLE keys; --", 10, 4, true);
  const TreeHandle a2 = db.open_tree("type");
  // Opening gives a new handle on the same entries, so a key inserted through one is found through
  // the other.
  EXPECT_NE(a, a2);
  db.key_insert(a, "k", Ref(1));
  EXPECT_EQ(db.key_search(a2, "k"), Ref(1));
  EXPECT_EQ(db.key_current(a), std::nullopt);  // each handle has its own cursor

  std::vector<std::string> names;
  // The callback returns false to be given the next name.
  db.tree_names([&](const std::string& n) { return names.push_back(n), false; });
  EXPECT_EQ(names, (std::vector<std::string>{"type", "x'; DROP TABLE keys; --"}));

  Cursor c = db.new_cursor(a);
  EXPECT_TRUE(db.delete_tree("type"));
  EXPECT_FALSE(db.delete_tree("type"));
  // Deleting the tree ends every handle and cursor made for it, also those opened separately;
  // using one throws.
  EXPECT_THROW(db.key_first(a), Error);
  EXPECT_THROW(db.key_first(a2), Error);
  EXPECT_THROW(db.key_next(c), Error);
  const TreeHandle fresh = db.create_tree("type", 200, 4, true);
  EXPECT_FALSE(db.key_first(fresh));  // no keys left over
  db.close_tree(fresh);
  // Closing ends only the handle. A second close and a search through it are both refused.
  EXPECT_THROW(db.close_tree(fresh), Error);
  EXPECT_THROW(db.key_search(fresh, "k"), Error);
}

TEST_F(Trees, StatisticsDescribeTheTree) {
  const TreeHandle t = db.create_tree("refs", 25, 4, true);
  TreeStats s = db.tree_stats(t);
  EXPECT_EQ(s.keys, 0u);
  // An empty tree still counts as one page and one level.
  EXPECT_EQ(s.pages, 1u);
  EXPECT_EQ(s.depth, 1u);
  EXPECT_EQ(s.key_length, 25u);
  EXPECT_EQ(s.order, 4u);
  EXPECT_EQ(s.page_size, 4096u);
  for (std::uint32_t i = 0; i < 5000; ++i) db.key_insert(t, std::to_string(i), Ref(i));
  s = db.tree_stats(t);
  EXPECT_EQ(s.keys, 5000u);
  // The page count is worked out at 33 bytes an entry and rounded up: 5000 * 33 = 165000 bytes,
  // which needs 41 pages of 4096. More than one page gives the second level below.
  EXPECT_EQ(s.pages, (5000u * 33 + 4095) / 4096);
  EXPECT_EQ(s.depth, 2u);
}

}  // namespace
}  // namespace velmor::extdb

namespace velmor::extdb {
namespace {

// The key asked for is itself left out: below "d" the answer is b/1 although d is held. Among
// duplicates the one with the greatest reference is the last, so below "e" it is d/5.
TEST_F(Trees, KeyLastBelowIsTheLastEntryWithASmallerKey) {
  for (const bool duplicates : {false, true}) {
    // Both trees live in the same database, so each round needs its own name.
    const TreeHandle t = db.create_tree(duplicates ? "dups" : "unique", 4, 4, duplicates);
    db.key_insert(t, "b", Ref(1));
    db.key_insert(t, "d", Ref(2));
    if (duplicates) db.key_insert(t, "d", Ref(5));
    Cursor c = db.new_cursor(t);
    db.key_first(c);
    EXPECT_EQ(db.key_last_below(t, "a"), std::nullopt);
    EXPECT_EQ(db.key_last_below(t, "b"), std::nullopt);
    EXPECT_EQ(db.key_last_below(t, "c"), kr("b", 1));
    EXPECT_EQ(db.key_last_below(t, "d"), kr("b", 1));
    EXPECT_EQ(db.key_last_below(t, "e"), duplicates ? kr("d", 5) : kr("d", 2));
    // Even after the cut the key is longer than "d" and so greater, which keeps d in the answer.
    EXPECT_EQ(db.key_last_below(t, "dzzzzz"), duplicates ? kr("d", 5) : kr("d", 2));  // cut to "dzzz"
    EXPECT_EQ(db.key_current(c), kr("b", 1)) << "no cursor moves";
  }
}

}  // namespace
}  // namespace velmor::extdb
