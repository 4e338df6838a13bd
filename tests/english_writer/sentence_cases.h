// The cases of the whole-sentence tests: a sentence term with the exact
// English it is written as, the words they are built of, and the fixture.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "english_writer/writer_fixture.h"

namespace velmor::english::testing {

struct Case {
  S term;
  S text;  // exact output from In "", or "fails"
};

inline const S John = name("JOHN");
inline const S Mary = name("MARY");
inline const S he = pro("he");
inline const S likes = verb("likes", "like", 5);
inline const S swims = verb("swims", "swim", 5);
inline const S swim0 = verb("swim", "swim", 0);
inline const S can = verb("can", "can", 1);
inline const S loved = verb("loved", "love", 0x8005);
inline const S happy = w("happy", "happy", "adj([])", 1);
inline S be(const S& surface, int form) { return w(surface, "be", kBe, form); }

inline void check(WriterTest& t, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(t.sentence(c.term), c.text) << c.term;
}

class Sentences : public WriterTest {};

}  // namespace velmor::english::testing
