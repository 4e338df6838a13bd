// Parse, write, parse: every sentence of the grammar's readings table is
// written back as English with the dictionary's forms of "be" and "do",
// and the text read again gives the same sentence term.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "english_writer/writer_fixture.h"
#include "grammar/readings_table.h"
#include "grammar/sentence_bench.h"
#include "platform_layer/core/text_case.h"

namespace velmor::english::testing {
namespace {

using grammar::testing::BuiltDictionary;
using grammar::testing::SentenceBench;

// The written text of each sentence whose text does not come back as it
// was typed (names come back upper-cased, which is not counted): articles
// are not kept in the sentence term, a question is written in the order of
// its kind, and "there is" is not kept either.
const std::map<S, S>& written_otherwise() {
  static const std::map<S, S> texts = {
      {"open the door.", "open door."},
      {"open the door!", "open door."},
      {"the door is open!", "door is open!"},
      {"there is a book on the table!", "book is on table!"},
      {"there is a book on the table.", "book is on table."},
      {"there is a book on the table?", "is book on table?"},
      {".", ""},
      {"", ""},
      {"John knows that Mary likes Bob.", "JOHN knows that MARY likes BOB."},
      {"John is a man if John is a boy; John is young.", "<Rule>"},
      {"@X := 1 if John is a man.", "<Rule>"},
      {"John works so as to buy the book.", "<Rule>"},
      {"John works; Mary sings in order to buy a book.", "<Rule>"},
      {"John works; Mary sings so as to buy a book.", "<Rule>"},
      {"run: work if John is ready.", "<Rule>"},
      {"remember sentence: John is a man if John is a boy.", "remember sentence: <Rule>"},
      {"@X := 1; @Y := 2.", "<Compound sentence>"},
      {"John likes Mary; Mary likes John; Ann likes Bob.", "<Compound sentence>"},
      {"if the door is open.", "door is open."},
      {"write:.", "write:"},
      {"start block:.", "start block:"},
      {"does John like a man?", "does JOHN like man?"},
      {"is there a book on the table?", "is book on table?"},
      {"is the letter written by John?", "is letter written by JOHN?"},
      {"have you any books?", "do you have books?"},
      {"what is on the table?", "what is on table?"},
      {"who wrote the letter?", "who wrote letter?"},
      {"what book is on the table?", "what book is on table?"},
      {"how many books are on the shelf?", "how many books are on shelf?"},
      {"how many red books are on the shelf?", "how many red books are on shelf?"},
      {"how much water is in the glass?", "how much water is in glass?"},
      {"to whom did John give the book?", "fails"},
      {"by whom was the letter written?", "fails"},
      {"whom did John give the book to?", "to whom did JOHN give book?"},
      {"whom does John speak to?", "to whom does JOHN speak?"},
      {"to what person did John give the book?", "to what person did JOHN give book?"},
      {"to how many people did John give the book?", "to how many people did JOHN give book?"},
      // Read as a question of two verb phrases, which has no text.
      {"what does John do and say?", "fails"},
      {"@spX.", "@X."},
      {"#f(1).", "#f( 1)"},
      {"_p(1).", "_p( 1)"},
      {"@X := @Y + 1.", ":=: \"@X\", _X_."},
      {"@X > 2 and @Y < 5.", "fails"},
      {"does John have not a book?", "fails"},
      {"remember: John likes Mary.", "remember: JOHN likes MARY."},
      {"block: John likes Mary.", "block: JOHN likes MARY."},
  };
  return texts;
}

// Sentences whose written text reads as another sentence term, and why.
const std::set<S>& read_otherwise() {
  static const std::set<S> sentences = {
      "@spX.",                          // a formal subject is written as its bare name
      "@X := @Y + 1.",                  // an expression argument is written "_X_"
      // The io question is written with its preposition first; the grammar
      // reads that form with no indirect object at all (and so the two
      // sentences typed in that form have no io question to write).
      "whom did John give the book to?",
      "whom does John speak to?",
  };
  return sentences;
}

class RoundTrip : public grammar::testing::BothDictionaries {
 public:
  static void check_table(BuiltDictionary& dict) {
    ASSERT_EQ(dict.problems, std::vector<std::string>{});
    SentenceBench bench(dict);
    NoWordValues values;
    EnglishWriter writer(dict, values);
    for (const auto& c : grammar::testing::table_of_readings()) {
      const S first = bench.parse(c.sentence).text;
      ASSERT_EQ(first, c.term) << c.sentence;
      auto text = writer.write_sent(term<grammar::sent>(first));
      auto expected = written_otherwise().find(c.sentence);
      if (!text) {
        EXPECT_TRUE(expected != written_otherwise().end() && expected->second == "fails")
            << "not written: " << c.sentence;
        continue;
      }
      const S written = text->empty() ? S() : text->substr(1);
      if (expected != written_otherwise().end())
        EXPECT_EQ(written, expected->second) << c.sentence;
      else
        EXPECT_EQ(core::to_lower(written), core::to_lower(c.sentence)) << c.sentence;
      if (written.find('<') != S::npos) continue;  // a placeholder is no sentence to read
      const S again = bench.parse(written).text;
      if (read_otherwise().count(c.sentence))
        EXPECT_NE(again, first) << c.sentence << " / " << written;
      else
        EXPECT_EQ(again, first) << c.sentence << " / " << written;
    }
  }
};

TEST_F(RoundTrip, ReadingsTableWithTheFixtureDictionary) { check_table(*fixture_); }

TEST_F(RoundTrip, ReadingsTableWithTheStarterDictionary) {
  if (!starter_) GTEST_SKIP() << "no starter dictionary sources";
  check_table(*starter_);
}

// A string written by the writers reads back as the same string.
TEST_F(RoundTrip, StringsReadBackTheSame) {
  SentenceBench bench(*fixture_);
  NoWordValues values;
  EnglishWriter writer(*fixture_, values);
  for (const S text : {"plain", "say \"hi\"", "a\\b", "\"", "x\\\"y"}) {
    const S call = "fun(\"f\",[s(" + grammar::string_literal(text) + ")])";
    auto written = writer.write_sent(term<grammar::sent>(call));
    ASSERT_TRUE(written) << text;
    EXPECT_EQ(bench.parse(written->substr(1) + ".").text, call) << *written;
  }
}

}  // namespace
}  // namespace velmor::english::testing
