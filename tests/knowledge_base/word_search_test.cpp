// A word search against a sorted-set model: random inserts and deletes
// interleaved with the steps of several suspended searches, each of which
// must yield the smallest entry of its word after the one it yielded last,
// in the tree as it stands.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <utility>

#include "kb_fixture.h"

namespace velmor::kb::testing {
namespace {

using Entry = std::pair<std::string, std::uint32_t>;  // key, ref

struct ModelSearch {
  std::string field;
  std::optional<Entry> last;
  bool done = false;
};

// The model's answer: the smallest entry of the word after `last`.
std::optional<Entry> model_next(const std::set<Entry>& tree, const ModelSearch& s) {
  auto it = s.last ? tree.upper_bound(*s.last) : tree.lower_bound({s.field + "0000000000", 0});
  if (it == tree.end() || it->first.compare(0, 15, s.field) != 0) return std::nullopt;
  return *it;
}

TEST(WordSearch, MatchesTheSortedSetModelUnderRandomChanges) {
  TempDir dir;
  extdb::Registry dbs;
  extdb::Database& d = dbs.create("kb", extdb::Place::in_memory, "model");
  const extdb::TreeHandle t = d.create_tree("subjs", 25, 4, false);
  const char* const words[] = {"cat", "dog", "@", "cow"};
  std::mt19937 rng(20261226);
  for (int round = 0; round < 20; ++round) {
    std::set<Entry> model;
    std::vector<std::unique_ptr<WordSearch>> searches;
    std::vector<ModelSearch> expected;
    std::uint32_t next_ref = 1;
    for (int step = 0; step < 400; ++step) {
      const int op = static_cast<int>(rng() % 10);
      const std::string word = words[rng() % 4];
      if (op < 4) {  // insert a key of a random word and number
        const Entry e{word_key(word, 1 + rng() % 30), next_ref++};
        bool taken = false;
        for (const Entry& m : model) taken = taken || m.first == e.first;
        if (taken) continue;
        d.key_insert(t, e.first, Ref(e.second));
        model.insert(e);
      } else if (op < 6 && !model.empty()) {  // delete a random entry
        auto it = model.begin();
        std::advance(it, rng() % model.size());
        d.key_delete(t, it->first, Ref(it->second));
        model.erase(it);
      } else if (op < 7 || searches.empty()) {  // start a search
        searches.push_back(std::make_unique<WordSearch>(d, t, word));
        expected.push_back({word_field(word), std::nullopt, false});
      } else {  // step one of the suspended searches
        const std::size_t i = rng() % searches.size();
        if (expected[i].done) continue;
        const auto want = model_next(model, expected[i]);
        const auto got = searches[i]->next();
        ASSERT_EQ(got != nullptr, want.has_value()) << "round " << round << " step " << step;
        if (!want) {
          expected[i].done = true;
          continue;
        }
        ASSERT_EQ(got->key, want->first);
        ASSERT_EQ(got->ref.value(), want->second);
        expected[i].last = want;
      }
    }
    while (!model.empty()) {
      d.key_delete(t, model.begin()->first, Ref(model.begin()->second));
      model.erase(model.begin());
    }
  }
}

using NestedSearch = KbTest;

TEST_F(NestedSearch, AnOuterSearchGoesOnAfterANestedOneAndAfterDeletions) {
  indexing(true);
  const S cat_eats = statement({w("cat")}, w("eat"));
  std::vector<Ref> refs;
  for (int i = 0; i < 4; ++i) refs.push_back(fact(cat_eats));
  std::vector<Ref> outer;
  kb.ind_clause(sentence(cat_eats), [&](const Clause& c) {
    outer.push_back(c.ref);
    if (outer.size() == 2) {
      // A nested search of the same word to its end, then the clause the
      // outer search stands on and the one after it are deleted.
      EXPECT_EQ(candidates(cat_eats), refs);
      kb.del_kb(sentence(cat_eats), [&](const Clause& d) { return d.ref == refs[1] || d.ref == refs[2]; });
    }
    return false;
  });
  EXPECT_EQ(outer, (std::vector<Ref>{refs[0], refs[1], refs[3]}));
}

}  // namespace
}  // namespace velmor::kb::testing
