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

class ReadingsTable : public BothDictionaries {
 protected:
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

};

TEST_F(ReadingsTable, FixtureDictionary) { check_table(*fixture_); }

// A capitalised first word is read both as a name and as the word; a word
// added through the dialogue while the sentence is tokenized reads as added
// in both.
TEST_F(ReadingsTable, AWordAddedWhileTheSentenceIsReadIsKnownToBothReadings) {
  SentenceBench bench(*fixture_);
  for (const char* sentence : {"Who likes the book?", "Books are on the table."}) {
    const Outcome as_built = bench.parse(sentence);
    ASSERT_TRUE(as_built.sentence) << sentence;
    fixture_->withheld = {"likes", "are"};
    fixture_->unknown.clear();
    EXPECT_EQ(bench.parse(sentence).text, as_built.text) << sentence;
    EXPECT_EQ(fixture_->unknown.size(), 1u) << sentence;
    fixture_->withheld.clear();
  }
  fixture_->unknown.clear();
}

// The starter dictionary knows far more words and readings; the readings of
// the example sentences stay the same.
TEST_F(ReadingsTable, StarterDictionary) {
  if (!starter_) GTEST_SKIP() << "no starter dictionary sources";
  check_table(*starter_);
}

// The starter dictionary gives many nouns a verb reading ("to dog", "to
// people"). An order's verb must be imperative, and a first word that the
// dictionary reads as a noun before its verb starts a statement when one
// reads; otherwise the order stands.
TEST_F(ReadingsTable, StarterDictionaryHomographs) {
  if (!starter_) GTEST_SKIP() << "no starter dictionary sources";
  SentenceBench bench(*starter_);
  EXPECT_EQ(bench.parse("books are on the table.").text,
            sen("s(" + nps(np1(noun("books", 2, "book"))) + ")", pred(vp(be("are", 7), "n", "n", on_the_table)),
                kStatement));
  EXPECT_EQ(bench.parse("book a table.").text,
            sen("n", pred(vp(w("book", "book", "v([])", 1), obj(table))), kOrder));
}

// ---- English as it is typed -----------------------------------------------------------

S adj(const S& word, const S& anomalies = "[]") { return w(word, word, "adj(" + anomalies + ")", 1); }
const S tall = adj("tall");
S stated_as(const S& subject, const S& predicate) { return sen(subject, predicate, kStatement); }

struct TypedCase {
  S sentence;
  S term;  // the whole term, or only its sentence type: "o", s("n"), q("..")
};

// The sentences as people type them: a capital first word, an adjective
// after "be", orders only with an imperative verb, statements typed with
// "?", and "which" questions.
std::vector<TypedCase> typed_sentences() {
  const S is_tall = pred(vp(is, obj(tall)));
  return {
      // A capitalised closed-class or inflected first word is the word ...
      {"Is John tall?", sen(subj(John), is_tall, kind("g"))},
      {"Does Anna Smith sing?",
       sen("s(" + nps(np1("p([\"SMITH\",\"ANNA\"])")) + ")", pred(vp(w("sings", "sing", kIrregular, 5))), kind("g"))},
      {"Who owns the red car?", kind("sp")},
      {"The dog sees a cat.",
       stated_as(subj(noun("dog")), pred(vp(w("sees", "see", kIrregular, 5), obj(noun("cat")))))},
      {"Dogs are animals!",
       sen(subj(noun("dogs", 2, "dog")), pred(vp(be("are", 7), obj(noun("animals", 2, "animal")))), "s(\"e\")")},
      // ... and so is a verb that makes an order where the name has no predicate.
      {"Continue.", sen("n", pred(vp(w("continue", "continue", "v([259])", 1))), kOrder)},
      {"Turn on trace.", sen("n", pred(vp(w("turn", "turn", "v([])", 1), "n", "n", ind("on", noun("trace")))), kOrder)},
      // Otherwise the name, with the capitalised words after it ...
      {"John likes Mary.", john_likes_mary},
      {"Turkey borders Greece.",
       stated_as(subj(name("TURKEY")), pred(vp(w("borders", "border", "v([])", 5), obj(name("GREECE")))))},
      {"Bill pays Ann.", stated_as(subj(name("BILL")), pred(vp(w("pays", "pay", kIrregular, 5), obj(name("ANN")))))},
      {"Big Ben is old.", stated_as(subj("p([\"BEN\",\"BIG\"])"), pred(vp(is, obj(adj("old")))))},
      // A run of capitalised words is one name, an inflected first word too.
      {"United Kingdom borders Ireland.",
       stated_as(subj("p([\"KINGDOM\",\"UNITED\"])"),
                 pred(vp(w("borders", "border", "v([])", 5), obj(name("IRELAND")))))},
      {"New York is big.", stated_as(subj("p([\"YORK\",\"NEW\"])"), pred(vp(is, obj(adj("big", "[512]")))))},
      // ... and the name where the preferred word does not read.
      {"Will is tall.", stated_as(subj(name("WILL")), is_tall)},
      {"May likes John.", stated_as(subj(name("MAY")), pred(vp(likes, obj(John))))},
      // An adjective after "be" is the head of its object.
      {"John is tall.", stated_as(subj(John), is_tall)},
      {"is John tall?", sen(subj(John), is_tall, kind("g"))},
      {"John is happy if John is rich.",
       "c(" + stated_as(subj(John), pred(vp(is, obj(adj("happy"))))) + ",[" +
           stated_as(subj(John), pred(vp(is, obj(adj("rich"))))) + "])"},
      // An order's verb is imperative.
      {"dogs like cats.",
       stated_as(subj(noun("dogs", 2, "dog")), pred(vp(w("like", "like", "v([])", 1), obj(noun("cats", 2, "cat")))))},
      {"dogs bark.", stated_as(subj(noun("dogs", 2, "dog")), pred(vp(w("bark", "bark", "v([])", 1))))},
      {"people like cats.",
       stated_as(subj(noun("people")), pred(vp(w("like", "like", "v([])", 1), obj(noun("cats", 2, "cat")))))},
      {"do not stop.", sen("n", pred("no(\"do\"," + vp(w("stop", "stop", "v([512])", 1)) + ")"), kOrder)},
      // A statement typed with "?" asks.
      {"Peru borders Chile?",
       sen(subj(name("PERU")), pred(vp(w("borders", "border", "v([])", 5), obj(name("CHILE")))), kind("g"))},
      {"there is a book on the table?", sen(subj(book), pred(vp(is, "n", "n", on_the_table)), kind("g"))},
  };
}

TEST_F(ReadingsTable, StarterDictionaryReadsEnglishAsTyped) {
  if (!starter_) GTEST_SKIP() << "no starter dictionary sources";
  SentenceBench bench(*starter_);
  for (const TypedCase& c : typed_sentences()) {
    Outcome o = bench.parse(c.sentence);
    if (c.term == "refused" || c.term.starts_with("s(") || c.term.starts_with("c("))
      EXPECT_EQ(o.text, c.term) << c.sentence;
    else
      EXPECT_TRUE(o.text.ends_with("," + c.term + ")")) << c.sentence << "\n  " << o.text;
  }
  EXPECT_EQ(starter_->unknown, std::vector<std::string>{});
}

// A capitalised first word that is both a word and a name: the orders of
// the program typed as people type them read as orders, and statements
// about a name that is also a word stay statements.
TEST_F(ReadingsTable, StarterDictionaryCapitalisedOrdersAndNames) {
  if (!starter_) GTEST_SKIP() << "no starter dictionary sources";
  SentenceBench bench(*starter_);
  const struct {
    const char* sentence;
    S type;
  } cases[] = {
      {"Add answer.", kOrder},
      {"Add answers.", kOrder},
      {"Overwrite answer.", kOrder},
      {"Remember forecast.", kOrder},
      {"Forget forecast.", kOrder},
      {"Forget rules.", kOrder},
      {"Forget rules from sports.", kOrder},
      {"Erase knowledge.", kOrder},
      {"Turn on trace.", kOrder},
      {"Open the door.", kOrder},
      {"Praise Ann.", kOrder},
      {"Call John Smith.", kOrder},
      {"Bill likes Mary.", kStatement},
      {"Mark reads books.", kStatement},
      {"Bob runs.", kStatement},
      {"Will is tall.", kStatement},
      {"Sue likes Mary.", kStatement},
      {"Frank likes Ann.", kStatement},
  };
  for (const auto& c : cases) {
    const S text = bench.parse(c.sentence).text;
    EXPECT_TRUE(text.ends_with("," + c.type + ")")) << c.sentence << "\n  " << text;
  }
}

// The names list decides: a verb that is no name of it starts an order,
// and the same word read as a name once the list has it (as the add-word
// dialogue puts it there).
TEST_F(ReadingsTable, TheNamesListTellsANameFromAnOrderVerb) {
  if (!starter_) GTEST_SKIP() << "no starter dictionary sources";
  SentenceBench bench(*starter_);
  // (No other test of the suite starts a sentence with "Obey", which this
  // test makes a name of the shared dictionary.)
  EXPECT_TRUE(bench.parse("Obey runs.").text.ends_with("," + kOrder + ")"));
  starter_->add_name("obey");
  EXPECT_EQ(bench.parse("Obey runs.").text,
            stated_as(subj(name("OBEY")), pred(vp(w("runs", "run", "v([258,260,512])", 5)))));
  EXPECT_TRUE(bench.parse("obey runs.").text.ends_with("," + kOrder + ")"));
}

// "which" asks as "what" does, and a question finds its statement: the
// question's subject and predicate are the statement's.
TEST_F(ReadingsTable, StarterDictionaryQuestionsMatchTheirStatements) {
  if (!starter_) GTEST_SKIP() << "no starter dictionary sources";
  SentenceBench bench(*starter_);
  const struct {
    const char* which;
    const char* what;
    const char* kind;
  } pairs[] = {
      {"which countries border Peru?", "what countries border Peru?", "sd"},
      {"which city is the capital of Peru?", "what city is the capital of Peru?", "sd"},
      {"which book did John buy?", "what book did John buy?", "dod"},
      {"to which person did John give the book?", "to what person did John give the book?", "iod"},
  };
  for (const auto& p : pairs) {
    const S which = bench.parse(p.which).text;
    EXPECT_TRUE(which.ends_with("," + kind(p.kind) + ")")) << p.which << "\n  " << which;
    EXPECT_EQ(which, bench.parse(p.what).text) << p.which;
  }
  const struct {
    const char* question;
    const char* statement;
  } asked[] = {
      {"Is John tall?", "John is tall."},
      {"Is John a man?", "John is a man."},
      {"Peru borders Chile?", "Peru borders Chile."},
      {"Does John like Mary?", "John likes Mary."},
  };
  for (const auto& a : asked) {
    S question = bench.parse(a.question).text;
    const S statement = bench.parse(a.statement).text;
    ASSERT_TRUE(question.ends_with("," + kind("g") + ")")) << a.question << "\n  " << question;
    ASSERT_TRUE(statement.ends_with("," + kStatement + ")")) << a.statement << "\n  " << statement;
    EXPECT_EQ(question.substr(0, question.size() - kind("g").size() - 1),
              statement.substr(0, statement.size() - kStatement.size() - 1))
        << a.question;
  }
}

// A capitalised first word read both ways: a sentence that reads neither
// way is reported once, and the second reading asks nothing.
TEST_F(ReadingsTable, CapitalisedFirstWordThatReadsNeitherWay) {
  SentenceBench bench(*fixture_);
  Outcome o = bench.parse("The the the.");
  EXPECT_EQ(o.text, "refused");
  EXPECT_EQ(o.written, "\nI don't understand this sentence.");
  fixture_->unknown.clear();
  o = bench.parse("Does John zorble?");
  EXPECT_EQ(o.written, "\n>> Unknown word: zorble");
  EXPECT_EQ(fixture_->unknown, std::vector<std::string>{"zorble"});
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
