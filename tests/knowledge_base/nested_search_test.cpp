// A search nested in another, and deletions under a running search: the
// outer search goes on from where it stood, past the clauses deleted.
#include <gtest/gtest.h>

#include <vector>

#include "kb_fixture.h"

namespace velmor::kb::testing {
namespace {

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
