// The sentence grammar over whole sentences: each example sentence of the
// table of readings with its exact sentence term, read once with a small
// fixture dictionary and once with the starter dictionary, and the
// sentences that must be refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grammar/readings_table.h"
#include "grammar/sentence_bench.h"

namespace velmor::grammar::testing {
namespace {

// Sentences that no reading accepts.
std::vector<S> refused_sentences() {
  return {
      "John likes Mary; Mary likes John; Ann likes Bob?",    // a ";" list must end with "."
      "John likes Mary; Mary likes John; Ann likes Bob the.",  // nor hold a further word
      "#f(1) John likes Mary.",          // the call commits; the words after it are left
      "@X := @Y + 1 John.",              // an assignment followed by words ending no clause
      "does John be a man?",             // no do-question with "be"
      "have you books?",                 // "any" is required after the subject
      "will John not come?",             // a negated phrase is no will-question
      "will John come and go?",          // nor are two verb phrases
      "remember: the the.",              // a command's argument that no reading accepts
      "John likes Mary if Ann likes Bob if Mary likes John.",  // a second "if" is left unread
      "John likes Mary if Ann likes Bob so as to buy a book.",  // so is the purpose clause
      "start block: if John is a man.",  // and a condition after an empty argument
      // Every word before a purpose connective belongs to the clauses.
      "#f(1) John likes Mary so as to buy a book.",
      "John likes Mary; the the so as to buy a book.",
  };
}

// ---- The two dictionaries, built once for the whole program ------------------------------

class ReadingsTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixture_ = std::make_unique<BuiltDictionary>(fixture_sources());
    if (std::filesystem::exists(starter_sources().back()))
      starter_ = std::make_unique<BuiltDictionary>(starter_sources());
  }
  static void TearDownTestSuite() {
    fixture_.reset();
    starter_.reset();
  }

  static void check_table(BuiltDictionary& dict) {
    ASSERT_EQ(dict.problems, std::vector<std::string>{});
    SentenceBench bench(dict);
    for (const Case& c : table_of_readings()) {
      Outcome o = bench.parse(c.sentence);
      EXPECT_EQ(o.text, c.term) << c.sentence;
      EXPECT_EQ(o.written, "") << c.sentence;
    }
    for (const S& sentence : refused_sentences()) {
      Outcome o = bench.parse(sentence);
      EXPECT_EQ(o.text, "refused") << sentence;
      EXPECT_EQ(o.written, "\nI don't understand this sentence.") << sentence;
    }
  }

  static std::unique_ptr<BuiltDictionary> fixture_;
  static std::unique_ptr<BuiltDictionary> starter_;
};

std::unique_ptr<BuiltDictionary> ReadingsTable::fixture_;
std::unique_ptr<BuiltDictionary> ReadingsTable::starter_;

TEST_F(ReadingsTable, FixtureDictionary) { check_table(*fixture_); }

// The starter dictionary knows far more words and readings; the readings of
// the example sentences stay the same.
TEST_F(ReadingsTable, StarterDictionary) {
  if (!starter_) GTEST_SKIP() << "no starter dictionary sources";
  check_table(*starter_);
}

// Where the large dictionary must change a reading: the order (alternative
// 19) is tried before the statement (21), and the starter dictionary gives
// many plural nouns a verb reading ("to dog"), so a plural subject followed
// by what can read as that verb's objects makes an order.
TEST_F(ReadingsTable, StarterDictionaryHomographsMakeOrders) {
  if (!starter_) GTEST_SKIP() << "no starter dictionary sources";
  SentenceBench bench(*starter_);
  EXPECT_EQ(bench.parse("dogs like cats.").text,
            sen("n", pred(vp(w("dogs", "dog", "v([512])", 5), "n", "n", ind("like", noun("cats", 2, "cat")))),
                kOrder));
  // With a verb that cannot take the rest as its objects, the statement reads.
  EXPECT_EQ(bench.parse("books are on the table.").text,
            sen("s(" + nps(np1(noun("books", 2, "book"))) + ")", pred(vp(be("are", 7), "n", "n", on_the_table)),
                kStatement));
}

// Every sentence of the table with one word dropped or doubled: each either
// reads, writing nothing, or is refused with the one message; none throws.
TEST_F(ReadingsTable, DamagedSentencesReadOrAreRefused) {
  SentenceBench bench(*fixture_);
  std::size_t read = 0, refused = 0;
  for (const Case& c : table_of_readings()) {
    std::vector<S> words;
    for (std::size_t at = 0, next; at < c.sentence.size(); at = next + 1) {
      next = c.sentence.find(' ', at);
      if (next == S::npos) next = c.sentence.size();
      words.push_back(c.sentence.substr(at, next - at));
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
      for (int doubled = 0; doubled < 2; ++doubled) {
        S text;
        for (std::size_t j = 0; j < words.size(); ++j) {
          if (j == i && !doubled) continue;
          text += words[j] + " ";
          if (j == i) text += words[j] + " ";
        }
        Outcome o;
        ASSERT_NO_THROW(o = bench.parse(text)) << text;
        if (o.text.starts_with("tokens:")) continue;  // a quote or call cut in half
        if (o.text == "refused") {
          ++refused;
          EXPECT_EQ(o.written, "\nI don't understand this sentence.") << text;
        } else {
          ++read;
          EXPECT_EQ(o.written, "") << text;
        }
      }
    }
  }
  EXPECT_GT(read, 0u);
  EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace velmor::grammar::testing
