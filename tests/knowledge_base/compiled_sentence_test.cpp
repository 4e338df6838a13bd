// A stored clause's head read off its compiled pattern gives the very
// sentence its stored term gives: for every sentence of the grammar's table
// of readings, and for the labelled and negated phrases, calls and numbers
// the table holds few of.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grammar/readings_table.h"
#include "grammar/sentence_bench.h"
#include "kb_fixture.h"
#include "term_conversion/notation.h"

namespace velmor::kb::testing {
namespace {

using conv::testing::text;

// The sentence of the head `g`, read from its pattern in place, and read
// from the term itself.
struct Read {
  std::optional<grammar::sent> compiled, stored;
};
Read read_both(const grammar::sterm& g) {
  Symbols symbols;
  Pattern p(&symbols);
  const std::uint32_t head = p.add(g);
  grammar::sent read;
  const bool compiled = CompiledClause{p, head, 0, true, Ref{}}.head_sentence(read);
  return {compiled ? std::optional(std::move(read)) : std::nullopt, conv::sent_list(g)};
}

class CompiledSentence : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dict_ = std::make_unique<grammar::testing::BuiltDictionary>(grammar::testing::fixture_sources());
  }
  static void TearDownTestSuite() { dict_.reset(); }
  static std::unique_ptr<grammar::testing::BuiltDictionary> dict_;
};
std::unique_ptr<grammar::testing::BuiltDictionary> CompiledSentence::dict_;

TEST_F(CompiledSentence, EveryReadingOfTheTableReadsAsItsStoredTerm) {
  grammar::testing::SentenceBench bench(*dict_, [](const grammar::sent& x) { return conv::sent_list(x); });
  int read = 0;
  for (const auto& c : grammar::testing::table_of_readings()) {
    auto o = bench.parse(c.sentence);
    if (!o.sentence) continue;
    const auto g = conv::sent_list(*o.sentence);
    if (!g) continue;  // rules, compounds and commands of no generic form
    const Read r = read_both(*g);
    ASSERT_TRUE(r.stored) << c.sentence;
    EXPECT_EQ(text(r.compiled), text(r.stored)) << c.sentence;
    ++read;
  }
  EXPECT_GT(read, 60);
}

// Heads read one after another into one sentence, as a question's answers
// are: each reads as its stored term whatever was read there before, and a
// copy kept of the sentence before is not changed by the next reading.
TEST_F(CompiledSentence, EachReadingReadIntoAnotherReadsAsItsStoredTerm) {
  grammar::testing::SentenceBench bench(*dict_, [](const grammar::sent& x) { return conv::sent_list(x); });
  std::vector<grammar::sterm> heads;
  for (const auto& c : grammar::testing::table_of_readings()) {
    auto o = bench.parse(c.sentence);
    if (!o.sentence) continue;
    if (auto g = conv::sent_list(*o.sentence)) heads.push_back(std::move(*g));
  }
  ASSERT_GT(heads.size(), 60u);
  Symbols symbols;
  Pattern p(&symbols);
  std::vector<std::uint32_t> at;
  std::vector<std::string> stored;
  for (const auto& g : heads) {
    at.push_back(p.add(g));
    stored.push_back(text(conv::sent_list(g)));
  }
  for (std::size_t a = 0; a < heads.size(); ++a) {
    for (std::size_t b = 0; b < heads.size(); ++b) {
      grammar::sent out;
      ASSERT_TRUE(pattern_sentence(p, at[a], out)) << stored[a];
      const grammar::sent kept = b % 2 == 0 ? out : grammar::sent{};
      ASSERT_TRUE(pattern_sentence(p, at[b], out)) << stored[b];
      EXPECT_EQ(grammar::to_text(out), stored[b]) << "read into " << stored[a];
      if (b % 2 == 0) {
        EXPECT_EQ(grammar::to_text(kept), stored[a]) << "kept before " << stored[b];
      }
    }
  }
}

// A word read into the word read there before keeps nothing of it: a name
// of two names read into one of one name and back, a part with a text or
// with forms read into one with neither, a text and a formal word into a
// dictionary word.
TEST_F(CompiledSentence, WordsReadIntoOtherWordsReadAsStored) {
  const S words[] = {
      "p([\"SMITH\",\"JOHN\"])",       "p([\"ANN\"])",
      "w(\"cats\",\"cat\",n([2,3]),2)",   "w(\"cat\",\"cat\",n([]),1)",
      "w(\"him\",\"he\",pro(\"pers\"),1)", "w(\"the\",\"the\",art(\"the\"),0)",
      "s(\"x\")",                       "f(\"N\")",
  };
  Symbols symbols;
  Pattern p(&symbols);
  std::vector<std::uint32_t> at;
  std::vector<grammar::sent> stored;
  for (const S& word : words) {
    const S typed = "s(s(n(" + chain({np(word)}) + ")),p(vp(" + chain({"vp(" + w("see", "sees") + ",n,n,n,n)"}) +
                    ")),s(\"n\"))";
    const auto x = grammar::from_facts<grammar::sent>(facts::read_term(typed));
    ASSERT_TRUE(x) << typed;
    const auto g = conv::sent_list(*x);
    ASSERT_TRUE(g) << typed;
    at.push_back(p.add(*g));
    stored.push_back(*conv::sent_list(*g));
  }
  // Compared whole, as the text leaves out the part's text of a noun.
  for (std::size_t a = 0; a < at.size(); ++a) {
    for (std::size_t b = 0; b < at.size(); ++b) {
      grammar::sent out;
      ASSERT_TRUE(pattern_sentence(p, at[a], out)) << grammar::to_text(stored[a]);
      ASSERT_TRUE(pattern_sentence(p, at[b], out)) << grammar::to_text(stored[b]);
      EXPECT_TRUE(out == stored[b]) << grammar::to_text(out) << " read into " << grammar::to_text(stored[a]);
    }
  }
}

TEST_F(CompiledSentence, LabelledAndNegatedPhrasesCallsAndNumbersReadAsStored) {
  const S cat = np(w("cat"));
  const S dog = np(w("dog"));
  const S sees = w("see", "sees");
  const auto with = [](const S& subject, const S& predicate) { return "s(" + subject + "," + predicate + ",s(\"n\"))"; };
  const auto vp = [](const S& verb, const S& object) { return "vp(" + verb + "," + object + ",n,n,n)"; };
  const S plain = "p(vp(" + chain({vp(sees, "d(n(" + chain({dog}) + "))")}) + "))";
  const S cases[] = {
      // A labelled subject, noun phrase (compiled with its phrase after
      // its arguments), predicate and verb phrase.
      with("fs(\"S\",n(" + chain({cat}) + "))", plain),
      with("s(n(" + chain({"fn(\"X\"," + cat + ")"}) + "))", plain),
      with("s(n(" + chain({cat}) + "))", "fp(\"P\",vp(" + chain({vp(sees, "n")}) + "))"),
      with("s(n(" + chain({cat}) + "))", "p(fvp(\"V\"," + chain({vp(sees, "n")}) + "))"),
      // A negated verb phrase and a negated noun phrase.
      with("s(n(" + chain({cat}) + "))", "p(vp(" + chain({"no(\"does\"," + vp(sees, "n") + ")"}) + "))"),
      with("s(n(" + chain({"no(\"a\"," + cat + ")"}) + "))", plain),
      // Numbers, a string, a name and a call as words of a determiner.
      with("s(n(" + chain({"n(d(" + chain({"i(3)", "r(2.5)", "s(\"x\")"}) + ")," + w("cat") + ",n)"}) + "))", plain),
      with("s(n(" + chain({np("p([\"SMITH\",\"JOHN\"])")}) + "))", plain),
      // An expression, a twice negated word and a formal word, each read
      // in place like any other word.
      with("s(n(" + chain({"n(d(" + chain({"e(c(\"+\",[v(\"@X\"),i(1)]))", "no(\"not\",no(\"\"," + w("red") + "))",
                                           "f(\"N\")"}) +
                           ")," + w("cat") + ",n)"}) +
               "))",
           plain),
      "fun(\"f\",[i(1),s(\"a\")])",
      "comm(\"list\",n)",
  };
  for (const S& typed : cases) {
    const auto x = grammar::from_facts<grammar::sent>(facts::read_term(typed));
    ASSERT_TRUE(x) << typed;
    const auto g = conv::sent_list(*x);
    ASSERT_TRUE(g) << typed;
    const Read r = read_both(*g);
    ASSERT_TRUE(r.stored) << typed;
    EXPECT_EQ(text(r.compiled), text(r.stored)) << typed;
  }
}

}  // namespace
}  // namespace velmor::kb::testing
