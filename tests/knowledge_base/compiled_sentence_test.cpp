// A stored clause's head read off its compiled pattern gives the very
// sentence its stored term gives: for every sentence of the grammar's table
// of readings, and for the labelled and negated phrases, calls and numbers
// the table holds few of.
#include <gtest/gtest.h>

#include <functional>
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

// The sentences "<Phrase> sees." of the simple noun phrases `phrases`,
// each read off its pattern into each one read before: it reads as stored,
// whatever was read there before, and a copy kept of the sentence before
// is not changed by the next reading. Compared whole, as the text leaves
// out the part's text of a noun.
void expect_each_reads_into_each_other(const Texts& phrases) {
  Symbols symbols;
  Pattern p(&symbols);
  std::vector<std::uint32_t> at;
  std::vector<grammar::sent> stored;
  for (const S& phrase : phrases) {
    const S typed = "s(s(n(" + chain({phrase}) + ")),p(vp(" + chain({"vp(" + w("see", "sees") + ",n,n,n,n)"}) +
                    ")),s(\"n\"))";
    const auto x = grammar::from_facts<grammar::sent>(facts::read_term(typed));
    ASSERT_TRUE(x) << typed;
    const auto g = conv::sent_list(*x);
    ASSERT_TRUE(g) << typed;
    at.push_back(p.add(*g));
    stored.push_back(*conv::sent_list(*g));
  }
  for (std::size_t a = 0; a < at.size(); ++a) {
    for (std::size_t b = 0; b < at.size(); ++b) {
      grammar::sent out;
      ASSERT_TRUE(pattern_sentence(p, at[a], out)) << grammar::to_text(stored[a]);
      // Every other time a copy is kept, so that the reading does not
      // read in place what the copy holds too.
      const bool keep = b % 2 == 0;
      const grammar::sent kept = keep ? out : grammar::sent{};
      ASSERT_TRUE(pattern_sentence(p, at[b], out)) << grammar::to_text(stored[b]);
      EXPECT_TRUE(out == stored[b]) << grammar::to_text(out) << " read into " << grammar::to_text(stored[a]);
      if (keep) {
        EXPECT_TRUE(kept == stored[a]) << grammar::to_text(kept) << " kept before " << grammar::to_text(stored[b]);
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
  Texts phrases;
  for (const S& word : words) phrases.push_back(np(word));
  expect_each_reads_into_each_other(phrases);
}

// Names of one length that differ in one letter (the first, a middle one
// or the last) read into one another: the letter is read again, whatever
// the length, as the texts are compared several letters at a time.
TEST_F(CompiledSentence, NamesDifferingInOneLetterReadIntoEachOtherReadAsStored) {
  for (const std::size_t n : {1, 3, 4, 6, 8, 11, 16, 17, 23}) {
    const S name(n, 'A');
    Texts phrases{np("p([\"" + name + "\"])")};
    for (const std::size_t k : {std::size_t{0}, n / 2, n - 1}) {
      S other = name;
      other[k] = 'B';
      phrases.push_back(np("p([\"" + other + "\"])"));
    }
    SCOPED_TRACE(n);
    expect_each_reads_into_each_other(phrases);
  }
}

// A relative part read into the relative part read there before, as the
// answers "the father of Tom", "the father of Ann" are: a prepositional
// phrase of another preposition or phrase, a relative clause, none.
TEST_F(CompiledSentence, RelativePartsReadIntoOtherRelativePartsReadAsStored) {
  const auto names = [](const Texts& each) {
    Texts heads;
    for (const S& name : each) heads.push_back(np("p([\"" + name + "\"])"));
    return "n(" + chain(heads) + ")";
  };
  const S rels[] = {
      "p(\"of\"," + names({"TOM"}) + ")",
      "p(\"of\"," + names({"ANN"}) + ")",
      "p(\"in\"," + names({"ANN", "BOB"}) + ")",
      "r(\"that\",vp(" + w("see", "sees") + ",n,n,n,n))",
      "n",
  };
  Texts phrases;
  for (const S& rel : rels) phrases.push_back("n(n," + w("father") + "," + rel + ")");
  expect_each_reads_into_each_other(phrases);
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

// Each reader tells a node by its form and, for a compound, its tag and
// count. Every form in every place of a sentence reads compiled as its
// stored term reads: the forms that read there, and those that read as
// nothing there (a form no alternative reads, the atom or the tag of
// another part, a known tag with another count, a chain with an end that
// place does not take).
std::vector<std::vector<S>> forms_in_places() {
  const S word = "w(\"dog\",\"dog\",n([]),1)";
  const auto np1 = [](const S& head) { return "c(\"np1\",[a(\"n\")," + head + ",a(\"n\")])"; };
  const auto one = [](const S& item, const S& end = "n") { return "ml(0,ll(\"\"," + item + "," + end + "))"; };
  const S np = "c(\"np\",[" + one(np1(word)) + "])";
  const auto vp1 = [&](const S& verb, const S& object, const S& adverbs, const S& indirect) {
    return "c(\"vp1\",[" + verb + "," + object + "," + adverbs + "," + indirect + ",a(\"n\")])";
  };
  const auto sentence = [&](const S& subject, const S& predicate, const S& type) {
    return "c(\"s\",[" + subject + "," + predicate + "," + type + "])";
  };
  const S subject = "c(\"sp\",[" + np + "])";
  const auto predicate = [&](const S& verb, const S& object, const S& adverbs, const S& indirect) {
    return "c(\"pp\",[c(\"vp\",[" + one(vp1(verb, object, adverbs, indirect)) + "])])";
  };
  const S plain = predicate(word, "a(\"n\")", "a(\"n\")", "a(\"n\")");
  const S type = "c(\"st\",[a(\"n\")])";
  // A sentence with `x` in one place.
  const std::vector<std::function<S(const S&)>> places = {
      [&](const S& x) { return sentence(x, plain, type); },
      [&](const S& x) { return sentence(subject, x, type); },
      [&](const S& x) { return sentence(subject, plain, x); },
      [&](const S& x) { return sentence("c(\"sp\",[" + x + "])", plain, type); },
      [&](const S& x) { return sentence("c(\"sp\",[c(\"np\",[" + one(np1(x)) + "])])", plain, type); },
      [&](const S& x) { return sentence(subject, "c(\"pp\",[" + x + "])", type); },
      [&](const S& x) { return sentence(subject, predicate(x, "a(\"n\")", "a(\"n\")", "a(\"n\")"), type); },
      [&](const S& x) { return sentence(subject, predicate(word, x, "a(\"n\")", "a(\"n\")"), type); },
      [&](const S& x) { return sentence(subject, predicate(word, "a(\"n\")", x, "a(\"n\")"), type); },
      [&](const S& x) { return sentence(subject, predicate(word, "a(\"n\")", "a(\"n\")", x), type); },
  };
  const S forms[] = {
      // Atoms and leaves.
      "a(\"n\")", "a(\"n1\")", "a(\"or\")", "a(\"x\")", "v(\"X\")", "i(3)", "r(2.5)", "s(\"x\")",
      "p([\"SMITH\",\"JOHN\"])", "e(c(\"+\",[i(1),i(2)]))", "le(c(\"a\",[i(1),i(2)]))", word,
      "no(\"not\"," + word + ")", "ml(0,n)",
      // The phrases of each place, and their tags with another count.
      subject, "c(\"fsp\",[s(\"L\")," + np + "])", "c(\"sp\",[])", plain,
      "c(\"fpp\",[s(\"P\"),c(\"vp\",[" + one(vp1(word, "a(\"n\")", "a(\"n\")", "a(\"n\")")) + "])])",
      "c(\"pp\",[" + np + "," + np + "])", np, "c(\"fnp\",[s(\"L\")," + one(np1(word)) + "])",
      "c(\"np\",[])", "c(\"vp\",[" + one(vp1(word, "a(\"n\")", "a(\"n\")", "a(\"n\")")) + "])",
      "c(\"fvp\",[s(\"V\")," + one(vp1(word, "a(\"n\")", "a(\"n\")", "a(\"n\")")) + "])",
      "c(\"do\",[" + np + "])", "c(\"fdo\",[s(\"X\")," + np + "])", "c(\"do\",[])",
      "c(\"io\",[" + one("c(\"pr\",[s(\"to\")," + np + "])") + "])", "c(\"fio\",[s(\"X\"),ml(0,n)])",
      "c(\"am\",[" + one("c(\"a1\",[" + word + ",s(\"t\")])") + "])", "c(\"fam\",[s(\"X\"),ml(0,n)])",
      type, "c(\"q\",[a(\"g\")])", "c(\"q\",[s(\"g\")])", "c(\"st\",[a(\"n\"),a(\"n\")])",
      // Chains of two links, and with the open end.
      "c(\"np\",[ml(0,ll(\"and\"," + np1(word) + ",ll(\"\"," + np1("p([\"ANN\"])") + ",n)))])",
      "c(\"np\",[" + one(np1(word), "n1") + "])",
      "c(\"vp\",[" + one(vp1(word, "a(\"n\")", "a(\"n\")", "a(\"n\")"), "n1") + "])",
  };
  std::vector<std::vector<S>> out;
  for (const auto& place : places) {
    out.emplace_back();
    for (const S& form : forms) out.back().push_back(place(form));
  }
  return out;
}

TEST_F(CompiledSentence, EveryFormInEveryPlaceReadsAsStored) {
  for (const auto& place : forms_in_places()) {
    for (const S& g : place) {
      const Read r = read_both(conv::testing::generic(g));
      EXPECT_EQ(text(r.compiled), text(r.stored)) << g;
    }
  }
}

// The sentences of each place, each compiled alone as a stored clause is,
// read one after another into one sentence with what it keeps of the one
// read last (conv::LastRead), as a question's answers are: the two first
// differ in that place, or not at all, and each reads as its stored term
// whatever was read before it; a copy kept of the sentence before is not
// changed by the next reading.
TEST_F(CompiledSentence, EveryFormInEveryPlaceReadIntoTheOneBeforeReadsAsStored) {
  Symbols symbols;
  for (const auto& place : forms_in_places()) {
    std::vector<Pattern> patterns;
    std::vector<std::optional<grammar::sent>> stored;
    for (const S& g : place) {
      const auto t = conv::testing::generic(g);
      patterns.emplace_back(&symbols).add(t);
      stored.push_back(conv::sent_list(t));
    }
    conv::LastRead last;
    grammar::sent out;
    std::optional<std::size_t> read;  // the sentence `out` holds
    for (std::size_t a = 0; a < patterns.size(); ++a) {
      for (std::size_t b = 0; b < patterns.size(); ++b) {
        for (const std::size_t k : {a, b}) {
          // Every other time a copy is kept, so that the reading does not
          // leave in place what the copy holds too.
          const bool keep = read && k % 2 == 0;
          const grammar::sent kept = keep ? out : grammar::sent{};
          const std::optional<std::size_t> before = read;
          read = pattern_sentence(patterns[k], 0, out, last) ? std::optional(k) : std::nullopt;
          ASSERT_EQ(read.has_value(), stored[k].has_value()) << place[k];
          if (read) {
            EXPECT_TRUE(out == *stored[k]) << grammar::to_text(out) << " read as " << place[k];
          }
          if (keep) {
            EXPECT_TRUE(kept == *stored[*before]) << grammar::to_text(kept) << " kept before " << place[k];
          }
        }
      }
    }
  }
}

// The object of a sentence whose predicate is one plain verb phrase.
const grammar::Box<grammar::dirobj>& object_of(const grammar::sent& x) {
  const auto& vps = x.as<grammar::sent::s>().predicate->as<grammar::predp::p>().vps;
  return vps->as<grammar::verbp::vp>().chain.links[0].elem->as<grammar::verbp1::vp>().object;
}

// Sentences that differ from one another in the texts of their nodes only
// (names, a string as a word, a label), or in their shape too, read one
// after another into one sentence as a question's answers are: each reads
// as its stored term, and a copy kept of the sentence before, or of its
// object alone, is not changed by the next reading.
TEST_F(CompiledSentence, SentencesDifferingInTheirTextsReadIntoTheOneBeforeReadAsStored) {
  const auto np1 = [](const S& head) { return "c(\"np1\",[a(\"n\")," + head + ",a(\"n\")])"; };
  const auto np = [&](const S& head) { return "c(\"np\",[ml(0,ll(\"\"," + np1(head) + ",n))])"; };
  const auto np_and = [&](const S& first, const S& second) {
    return "c(\"np\",[ml(0,ll(\"and\"," + np1(first) + ",ll(\"\"," + np1(second) + ",n)))])";
  };
  const auto sentence = [&](const S& subject, const S& object) {
    return "c(\"s\",[" + subject + ",c(\"pp\",[c(\"vp\",[ml(0,ll(\"\",c(\"vp1\",[w(\"likes\",\"like\",n([]),1),"
           "c(\"do\",[" + object + "]),a(\"n\"),a(\"n\"),a(\"n\")]),n))])]),c(\"st\",[a(\"n\")])])";
  };
  const auto subject = [&](const S& head) { return "c(\"sp\",[" + np(head) + "])"; };
  const auto labelled = [&](const S& label) { return "c(\"fsp\",[s(\"" + label + "\")," + np("p([\"ANN\"])") + "])"; };
  const S ann = subject("p([\"ANN\"])");
  const std::vector<S> cases = {
      sentence(ann, np("p([\"BOB\"])")),
      sentence(ann, np("p([\"CAROL\"])")),
      sentence(subject("p([\"DAN\"])"), np("p([\"ERIC\"])")),           // two places at once
      sentence(ann, np("p([\"SMITH\",\"JOHN\"])")),                     // another count
      sentence(ann, np("p([\"SMITH\",\"JANE\"])")),
      sentence(ann, np("s(\"x\")")),                                     // another form
      sentence(ann, np("s(\"y\")")),
      sentence(ann, np_and("p([\"TOM\"])", "p([\"BOB\"])")),            // a chain grown
      sentence(ann, np_and("p([\"DAN\"])", "p([\"BOB\"])")),
      sentence(labelled("L"), np("p([\"BOB\"])")),                       // a label
      sentence(labelled("M"), np("p([\"BOB\"])")),
  };
  Symbols symbols;
  std::vector<Pattern> patterns;
  std::vector<grammar::sent> stored;
  for (const S& g : cases) {
    const auto t = conv::testing::generic(g);
    patterns.emplace_back(&symbols).add(t);
    auto x = conv::sent_list(t);
    ASSERT_TRUE(x) << g;
    stored.push_back(std::move(*x));
  }
  enum class Keep { nothing, sentence, object };
  for (const Keep keep : {Keep::nothing, Keep::sentence, Keep::object}) {
    conv::LastRead last;
    grammar::sent out;
    std::optional<std::size_t> before;
    // Each case after each, and after itself, twice over.
    for (int round = 0; round < 2; ++round) {
      for (std::size_t a = 0; a < cases.size(); ++a) {
        for (const std::size_t k : {a, a, (a + 1) % cases.size(), a}) {
          const grammar::sent kept = before && keep == Keep::sentence ? out : grammar::sent{};
          const grammar::Box<grammar::dirobj> kept_object =
              before && keep == Keep::object ? object_of(out) : grammar::Box<grammar::dirobj>{};
          ASSERT_TRUE(pattern_sentence(patterns[k], 0, out, last)) << cases[k];
          EXPECT_TRUE(out == stored[k]) << grammar::to_text(out) << " read as " << cases[k];
          if (before && keep == Keep::sentence) {
            EXPECT_TRUE(kept == stored[*before]) << cases[*before];
          }
          if (before && keep == Keep::object) {
            EXPECT_TRUE(kept_object == object_of(stored[*before])) << cases[*before];
          }
          before = k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmor::kb::testing
