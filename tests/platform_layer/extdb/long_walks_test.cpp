// Chains long enough to be walked in the table's own order, among the terms
// of another chain: the walk keeps the chain's order through appends,
// deletions, inserts and rolled-back changes, before it and while it runs;
// and the reader by reference finds what a lookup of each reference finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform_layer/extdb/extdb.h"
#include "platform_layer/extdb/term_codec.h"

namespace velmor::extdb {
namespace {

using facts::Term;
using Ints = std::vector<std::int64_t>;

Term num(std::int64_t i) { return Term::integer(i); }

Ints range(std::int64_t from, std::int64_t to) {
  Ints out;
  for (std::int64_t i = from; i <= to; ++i) out.push_back(i);
  return out;
}

Ints cat(std::initializer_list<Ints> parts) {
  Ints out;
  for (const Ints& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Chain "c" of the terms 0..99, a term of chain "other" after each.
struct LongChains {
  Registry reg;
  Database& db = reg.create("kb", Place::in_memory, "long.kbo");
  std::vector<Ref> c;

  LongChains() {
    for (int i = 0; i < 100; ++i) {
      c.push_back(db.chain_append("c", num(i)));
      db.chain_append("other", num(1000 + i));
    }
  }
};

TEST(LongWalks, KeepTheChainOrderThroughChanges) {
  struct Case {
    const char* name;
    std::function<void(LongChains&)> before;                 // may be empty
    std::function<void(LongChains&, std::int64_t)> during;  // after the walk met each term
    int from;                                                // walk after c[from]; -1 whole
    Ints want;
  };
  auto none = [](LongChains&, std::int64_t) {};
  const Case cases[] = {
      {"as appended", {}, none, -1, range(0, 99)},
      {"from the middle", {}, none, 40, range(41, 99)},
      {"an insert ahead while walking", {},
       [](LongChains& t, std::int64_t v) {
         if (v == 10) t.db.chain_insert_after("c", t.c[50], num(500));
       },
       -1, cat({range(0, 50), {500}, range(51, 99)})},
      {"the held term deleted and an insert behind it", {},
       [](LongChains& t, std::int64_t v) {
         if (v != 20) return;
         t.db.term_delete(t.c[20]);
         t.db.chain_insert_after("c", t.c[5], num(600));
       },
       -1, range(0, 99)},
      {"a term ahead deleted and terms appended", {},
       [](LongChains& t, std::int64_t v) {
         if (v != 10) return;
         t.db.term_delete(t.c[11]);
         t.db.chain_append("c", num(700));
         t.db.chain_append("other", num(701));
         t.db.chain_append("c", num(702));
       },
       -1, cat({range(0, 10), range(12, 99), {700, 702}})},
      {"a rolled-back append while walking", {},
       [](LongChains& t, std::int64_t v) {
         if (v != 30) return;
         EXPECT_THROW(t.db.atomically([&] {
           t.db.chain_append("c", num(900));
           throw Error("refused");
         }),
                      Error);
       },
       -1, range(0, 99)},
      {"out of order before the walk",
       [](LongChains& t) {
         t.db.chain_insert_after("c", t.c[0], num(800));
         t.db.chain_insert_after("c", t.c[97], num(801));
       },
       none, -1, cat({{0, 800}, range(1, 97), {801, 98, 99}})},
      {"out of order, from the middle",
       [](LongChains& t) { t.db.chain_insert_after("c", t.c[97], num(801)); }, none, 40,
       cat({range(41, 97), {801, 98, 99}})},
      {"the first half thinned before the walk",
       [](LongChains& t) {
         for (int i = 0; i < 50; i += 2) t.db.term_delete(t.c[static_cast<std::size_t>(i)]);
       },
       none, -1,
       [] {
         Ints w;
         for (int i = 1; i < 50; i += 2) w.push_back(i);
         return cat({w, range(50, 99)});
       }()},
  };
  for (const Case& k : cases) {
    LongChains t;
    if (k.before) k.before(t);
    Ints seen;
    auto visit = [&](Ref, std::string_view bytes) {
      const std::int64_t v = decode_term(bytes).as_int();
      seen.push_back(v);
      k.during(t, v);
      return false;
    };
    if (k.from < 0) {
      t.db.chain_encoded("c", visit);
    } else {
      t.db.chain_encoded_after(t.c[static_cast<std::size_t>(k.from)], visit);
    }
    EXPECT_EQ(seen, k.want) << k.name;
    // The other chain, walked after, is whole and alone.
    Ints other;
    t.db.chain_terms("other", [&](Ref, const Term& v) {
      if (v.as_int() != 701) other.push_back(v.as_int());
      return false;
    });
    EXPECT_EQ(other, range(1000, 1099)) << k.name;
  }
}

TEST(LongWalks, ReaderByReferenceFindsWhatALookupFinds) {
  LongChains t;
  Database& db = t.db;
  const std::vector<Ref>& c = t.c;
  std::vector<Ref> all;
  db.chain_names([&](const std::string& name) {
    for (auto r = db.chain_first(name); r; r = db.chain_next(*r)) all.push_back(*r);
    return false;
  });
  std::sort(all.begin(), all.end());
  const Ref beyond(all.back().value() + 50);
  // Every term in order, every seventh, some backwards, one twice, one past
  // the last term and the last term again.
  std::vector<Ref> asked = all;
  for (std::size_t i = 0; i < all.size(); i += 7) asked.push_back(all[i]);
  for (std::size_t i = 30; i > 20; --i) asked.push_back(all[i]);
  asked.insert(asked.end(), {all[5], all[5], all.back(), beyond, all.back(), Ref(), all[0]});
  RefReader reader = db.ref_reader();
  auto lookup = [&](Ref r) -> std::optional<std::string> {
    try {
      std::string b;
      db.term_encoded(r, b);
      return b;
    } catch (const RefError&) {
      return std::nullopt;
    }
  };
  auto check = [&](Ref r) {
    const std::optional<std::string_view> got = reader.read(r);
    const std::optional<std::string> want = lookup(r);
    ASSERT_EQ(got.has_value(), want.has_value()) << ref_to_text(r);
    if (want) {
      EXPECT_EQ(std::string(*got), *want) << ref_to_text(r);
    }
  };
  for (Ref r : asked) check(r);
  // Changes are seen at the next read: a term appended past the last one,
  // a deleted term, a replaced one.
  check(beyond);
  const Ref added = db.chain_append("c", num(5000));
  check(added);
  check(all.back());
  db.term_delete(c[3]);
  check(c[3]);
  db.term_replace(c[4], num(4444));
  check(c[4]);
  EXPECT_EQ(decode_term(*reader.read(c[4])).as_int(), 4444);
}

}  // namespace
}  // namespace velmor::extdb
