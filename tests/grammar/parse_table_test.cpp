// The sentence grammar over whole sentences: each example sentence with its
// exact sentence term, read once with a small fixture dictionary and once
// with the starter dictionary, and the sentences that must be refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grammar/sentence_bench.h"

namespace velmor::grammar::testing {
namespace {

// ---- Pieces of the expected terms, in the facts notation ----------------------------

using S = std::string;

S q(const S& s) { return "\"" + s + "\""; }
S w(const S& surface, const S& base, const S& part, int form) {
  return "w(" + q(surface) + "," + q(base) + "," + part + "," + std::to_string(form) + ")";
}
const S kBe = "v([258,259,260,261,262,263,264,265])";
const S kIrregular = "v([258,260])";  // buy, give, see, sing, come, write, do ...
S be(const S& surface, int form) { return w(surface, "be", kBe, form); }
S noun(const S& word, int form = 1, const S& base = "") {
  return w(word, base.empty() ? word : base, "n([])", form);
}
S name(const S& upper) { return "p([" + q(upper) + "])"; }
S pro(const S& word, const S& group) { return w(word, word, "pro(" + q(group) + ")", 1); }

// One noun phrase n(Det, Noun, Rel), and a list of one: one(X).
S np1(const S& noun_word, const S& det = "n", const S& rel = "n") {
  return "n(" + det + "," + noun_word + "," + rel + ")";
}
S one(const S& x) { return "ml(0,ll(\"\"," + x + ",n))"; }
S nps(const S& x) { return "n(" + one(x) + ")"; }
S subj(const S& noun_word) { return "s(" + nps(np1(noun_word)) + ")"; }
S obj(const S& noun_word) { return "d(" + nps(np1(noun_word)) + ")"; }
S vp(const S& verb, const S& o = "n", const S& adv = "n", const S& ind = "n", const S& mod = "n") {
  return "vp(" + verb + "," + o + "," + adv + "," + ind + "," + mod + ")";
}
S pred(const S& one_vp) { return "p(vp(" + one(one_vp) + "))"; }
S ind(const S& prep, const S& noun_word) {
  return "i(" + one("p(" + q(prep) + "," + nps(np1(noun_word)) + ")") + ")";
}
S sen(const S& s, const S& p, const S& type) { return "s(" + s + "," + p + "," + type + ")"; }
const S kStatement = "s(\"n\")";
const S kOrder = "o";
S kind(const S& k) { return "q(" + q(k) + ")"; }

const S John = name("JOHN");
const S Mary = name("MARY");
const S likes = w("likes", "like", "v([])", 5);
const S john_likes_mary = sen(subj(John), pred(vp(likes, obj(Mary))), kStatement);
const S is = be("is", 5);
const S book = noun("book");
const S table = noun("table");
const S bought = w("bought", "buy", kIrregular, 2);
const S gave = w("gave", "give", kIrregular, 2);
const S on_the_table = ind("on", table);
const S the_book = obj(book);
S john_is(const S& what) { return sen(subj(John), pred(vp(is, obj(what))), kStatement); }
const S man = w("man", "man", "n([258])", 1);
const S boy = noun("boy");

struct Case {
  S sentence;
  S term;
};

// Every example sentence of the sentence grammar, with its reading.
std::vector<Case> table_of_readings() {
  return {
      // Statements, orders and moods.
      {"John likes Mary.", john_likes_mary},
      {"John likes Mary and Ann or Bob.",
       sen(subj(John),
           pred(vp(likes, "d(n(ml(1,ll(\"and\"," + np1(Mary) + ",ll(\"or\"," + np1(name("ANN")) +
                              ",ll(\"\"," + np1(name("BOB")) + ",n))))))")),
           kStatement)},
      {"open the door.", sen("n", pred(vp(w("open", "open", "v([])", 1), obj(noun("door")))), kOrder)},
      {"open the door!", sen("n", pred(vp(w("open", "open", "v([])", 1), obj(noun("door")))), kOrder)},
      {"the door is open!", sen(subj(noun("door")), pred(vp(is, obj(noun("open")))), "s(\"e\")")},
      {"there is a book on the table!", sen(subj(book), pred(vp(is, "n", "n", on_the_table)), "s(\"e\")")},
      {"there is a book on the table.", sen(subj(book), pred(vp(is, "n", "n", on_the_table)), kStatement)},
      {"there is a book on the table?", sen(subj(book), pred(vp(is, "n", "n", on_the_table)), kStatement)},
      {".", "s(n,n,o)"},
      {"", "s(n,n,o)"},
      {"John does not like Mary.",
       sen(subj(John), pred("no(\"does\"," + vp(w("like", "like", "v([])", 1), obj(Mary)) + ")"), kStatement)},
      // A formal subject that reads is the only subject reading: no order.
      {"@spX.", "s(s(f(\"@X\")),n,s(\"n\"))"},
      {"remember John.", sen("n", pred(vp(w("remember", "remember", "v([])", 1), obj(John))), kOrder)},
      // A clause used as a noun goes through the clause rule s_stat3.
      {"John knows that Mary likes Bob.",
       sen(subj(John),
           pred(vp(w("knows", "know", kIrregular, 5),
                   "d(" + nps("cn(sc(\"that\"," + subj(Mary) + "," + pred(vp(likes, obj(name("BOB")))) + "))") +
                       ")")),
           kStatement)},
      // Calls, assignments, logical expressions.
      {"#f(1).", "fun(\"f\",[i(1)])"},
      {"_p(1).", "pred(\"p\",[i(1)])"},
      {"@X := @Y + 1.", "comm2(\":=\",[s(\"@X\"),c(\"+\",[v(\"@Y\"),i(1)])])"},
      {"@X := 1; @Y := 2.", "b([comm2(\":=\",[s(\"@X\"),i(1)]),comm2(\":=\",[s(\"@Y\"),i(2)])])"},
      {"@X := 1 if John is a man.", "c(comm2(\":=\",[s(\"@X\"),i(1)]),[" + john_is(man) + "])"},
      {"@X > 2 and @Y < 5.", "l(c(\"a\",[c(\">\",[v(\"@X\"),i(2)]),c(\"<\",[v(\"@Y\"),i(5)])]))"},
      // Compounds.
      {"John is a man if John is a boy; John is young.",
       "c(" + john_is(man) + ",[" + john_is(boy) + "," + john_is(noun("young")) + "])"},
      {"John likes Mary; Mary likes John; Ann likes Bob.",
       "b([" + john_likes_mary + "," + sen(subj(Mary), pred(vp(likes, obj(John))), kStatement) + "," +
           sen(subj(name("ANN")), pred(vp(likes, obj(name("BOB")))), kStatement) + "])"},
      {"John works so as to buy the book.",
       "c(" + sen("n", pred(vp(w("buy", "buy", kIrregular, 1), the_book)), kOrder) + ",[" +
           sen(subj(John), pred(vp(w("works", "work", "v([])", 5))), kStatement) + "])"},
      {"John works; Mary sings in order to buy a book.",
       "c(" + sen("n", pred(vp(w("buy", "buy", kIrregular, 1), the_book)), kOrder) + ",[" +
           sen(subj(John), pred(vp(w("works", "work", "v([])", 5))), kStatement) + "," +
           sen(subj(Mary), pred(vp(w("sings", "sing", kIrregular, 5))), kStatement) + "])"},
      // The ";" reading fails (the rest after B is no "."), the purpose reading takes over.
      {"John works; Mary sings so as to buy a book.",
       "c(" + sen("n", pred(vp(w("buy", "buy", kIrregular, 1), the_book)), kOrder) + ",[" +
           sen(subj(John), pred(vp(w("works", "work", "v([])", 5))), kStatement) + "," +
           sen(subj(Mary), pred(vp(w("sings", "sing", kIrregular, 5))), kStatement) + "])"},
      {"if the door is open.", sen(subj(noun("door")), pred(vp(is, obj(noun("open")))), kStatement)},
      // Commands.
      {"remember: John likes Mary.", "comm(\"remember\"," + john_likes_mary + ")"},
      {"write:.", "comm(\"write\",n)"},
      {"run: work.", "comm1(\"run\",[t(\"work\")])"},
      {"run: work if John is ready.",
       "c(comm1(\"run\",[t(\"work\")]),[" + john_is(noun("ready")) + "])"},
      {"block: \"rules\".", "comm1(\"block\",[s(\"rules\")])"},
      {"block: John likes Mary.", "comm(\"block\"," + john_likes_mary + ")"},
      {"remember sentence: John is a man if John is a boy.",
       "comm(\"remember sentence\",c(" + john_is(man) + ",[" + john_is(boy) + "]))"},
      {"end block: \"rules\".", "comm1(\"end block\",[s(\"rules\")])"},
      {"start block:.", "comm(\"start block\",n)"},
      // General questions.
      {"does John like Mary?", sen(subj(John), pred(vp(likes, obj(Mary))), kind("g"))},
      {"do they like Mary?",
       sen(subj(pro("they", "pers")), pred(vp(w("like", "like", "v([])", 1), obj(Mary))), kind("g"))},
      {"does John have not a book?",
       sen(subj(John), pred("no(\"\"," + vp(w("has", "have", "v([258,260,261])", 5), the_book) + ")"), kind("g"))},
      {"does John like a man?", sen(subj(John), pred(vp(likes, obj(man))), kind("g"))},
      {"is there a book on the table?", sen(subj(book), pred(vp(is, "n", "n", on_the_table)), kind("g"))},
      {"is the letter written by John?",
       sen(subj(John), pred(vp(w("written", "write", kIrregular, 0x8005), obj(noun("letter")))),
           kind("g"))},
      {"have you any books?",
       sen(subj(pro("you", "pers")),
           pred(vp(w("have", "have", "v([258,260,261])", 1), obj(noun("books", 2, "book")))), kind("g"))},
      {"can you swim?",
       sen(subj(pro("you", "pers")),
           pred(vp(w("can", "can", "v([3,4,258,261])", 1),
                   "d(" + nps(vp(w("swim", "swim", "v([258,260,512])", 0))) + ")")),
           kind("g"))},
      {"will John come?", sen(subj(John), pred(vp(w("come", "come", kIrregular, 10))), kind("g"))},
      // "Is there?" has no subject for the there-question; it reads as an order.
      {"is there?",
       sen("n", pred(vp(is, "n", "n", "n", "a(" + one("a(a(" + w("there", "there", "adv([2,3])", 1) + "),\"unknown\")") + ")")),
           kOrder)},
      // Subject and predicate questions.
      {"who is John?", sen("f(\"Who\")", pred(vp(is, obj(John))), kind("sp"))},
      {"what is on the table?", sen("f(\"What\")", pred(vp(is, "n", "n", on_the_table)), kind("sp"))},
      {"who wrote the letter?",
       sen("f(\"Who\")", pred(vp(w("wrote", "write", kIrregular, 2), obj(noun("letter")))), kind("sp"))},
      // A lone passive verb is made active: the asked subject becomes the object.
      {"what was written by John?",
       sen(subj(John), pred(vp(w("written", "write", kIrregular, 0x8002), "f(\"What\")")), kind("sp"))},
      {"what book is on the table?",
       sen("s(" + nps(np1(book, "f(\"Determ\")")) + ")", pred(vp(is, "n", "n", on_the_table)), kind("sd"))},
      {"how many books are on the shelf?",
       sen("s(" + nps(np1(noun("books", 2, "book"), "f(\"Many\")")) + ")",
           pred(vp(be("are", 7), "n", "n", ind("on", w("shelf", "shelf", "n([258])", 1)))), kind("sa"))},
      {"how many red books are on the shelf?",
       sen("s(" +
               nps(np1(noun("books", 2, "book"),
                       "fd(\"Many\",ml(0,ll(\"\",f(\"Determ1\"),ll(\"\"," + w("red", "red", "adj([512])", 1) +
                           ",n))))")) +
               ")",
           pred(vp(be("are", 7), "n", "n", ind("on", w("shelf", "shelf", "n([258])", 1)))), kind("sa"))},
      {"how much water is in the glass?",
       sen("s(" + nps(np1(noun("water"), "f(\"Much\")")) + ")", pred(vp(is, "n", "n", ind("in", noun("glass")))),
           kind("sa"))},
      {"what does John do?", sen(subj(John), "fp(\"Does\",vp(" + one(vp("n")) + "))", kind("pp"))},
      {"what did John do yesterday?",
       sen(subj(John),
           "fp(\"Did\",vp(" +
               one(vp("n", "n", "n", "n",
                      "a(" + one("a(a(" + w("yesterday", "yesterday", "adv([2,3])", 1) + "),\"unknown\")") + ")")) +
               "))",
           kind("pp"))},
      {"what will John do?", sen(subj(John), "fp(\"Will\",vp(" + one(vp("n")) + "))", kind("pp"))},
      // Object questions.
      {"what does John like?", sen(subj(John), pred(vp(likes, "f(\"What\")")), kind("do"))},
      {"what did John buy?", sen(subj(John), pred(vp(bought, "f(\"What\")")), kind("do"))},
      {"whom did John see?",
       sen(subj(John), pred(vp(w("saw", "see", kIrregular, 2), "f(\"Whom\")")), kind("do"))},
      {"what is it like?", sen(subj(pro("it", "pers")), pred(vp(is, "f(\"What\")")), kind("do"))},
      {"what can you do?",
       sen(subj(pro("you", "pers")),
           pred(vp(w("can", "can", "v([3,4,258,261])", 1), "fd(\"What\"," + nps(vp("n")) + ")")), kind("do"))},
      {"what book did John buy?",
       sen(subj(John), pred(vp(bought, "d(" + nps(np1(book, "f(\"Determ\")")) + ")")), kind("dod"))},
      {"how many books did John buy?",
       sen(subj(John), pred(vp(bought, "d(" + nps(np1(noun("books", 2, "book"), "f(\"Many\")")) + ")")),
           kind("doa"))},
      {"how many books does John have?",
       sen(subj(John),
           pred(vp(w("has", "have", "v([258,260,261])", 5),
                   "d(" + nps(np1(noun("books", 2, "book"), "f(\"Many\")")) + ")")),
           kind("doa"))},
      // Indirect-object questions.
      {"to whom did John give the book?", sen(subj(John), pred(vp(gave, the_book)), kind("io"))},
      {"by whom was the letter written?",
       sen("f(\"Whom\")", pred(vp(w("written", "write", kIrregular, 0x8002), obj(noun("letter")))), kind("io"))},
      {"whom did John give the book to?",
       sen(subj(John),
           pred(vp(gave, the_book, "n",
                   "fi(\"Whom\"," + one("fp(\"Prepp1\",p(\"to\"," + nps("f(\"Nounp1\")") + "))") + ")")),
           kind("io"))},
      {"whom does John speak to?",
       sen(subj(John),
           pred(vp(w("speaks", "speak", kIrregular, 5), "n", "n",
                   "fi(\"Whom\"," + one("fp(\"Prepp1\",p(\"to\"," + nps("f(\"Nounp1\")") + "))") + ")")),
           kind("io"))},
      {"to what person did John give the book?",
       sen(subj(John),
           pred(vp(gave, the_book, "n", "i(" + one("p(\"to\"," + nps(np1(noun("person"), "f(\"Determ\")")) + ")") + ")")),
           kind("iod"))},
      {"to how many people did John give the book?",
       sen(subj(John),
           pred(vp(gave, the_book, "n", "i(" + one("p(\"to\"," + nps(np1(noun("people"), "f(\"Many\")")) + ")") + ")")),
           kind("ioa"))},
      // Adverbial questions.
      {"how does John sing?", sen(subj(John), pred(vp(w("sings", "sing", kIrregular, 5), "n", "f(\"Advm\")")), kind("amm"))},
      {"when did John come?",
       sen(subj(John), pred(vp(w("came", "come", kIrregular, 2), "n", "n", "n", "f(\"Advm\")")), kind("amt"))},
      {"where is John?", sen(subj(John), pred(vp(is, "n", "n", "n", "f(\"Advm\")")), kind("amp"))},
      {"where did John sing yesterday?",
       sen(subj(John),
           pred(vp(w("sang", "sing", kIrregular, 2), "n", "n", "n",
                   "fa(\"Advm\",ml(0,ll(\"\",fa(\"Advm1\",f(\"Advm2\"),\"p\"),ll(\"\",a(a(" +
                       w("yesterday", "yesterday", "adv([2,3])", 1) + "),\"unknown\"),n))))")),
           kind("amp"))},
      // A what-sentence that fits no question shape is read by the later
      // alternatives: here the statement, with a clause as its subject.
      {"what does John do and say?",
       sen("s(" + nps("cn(sc(\"what\",n," + pred(vp(w("does", "do", kIrregular, 5), obj(John))) + "))") + ")",
           "p(vp(ml(0,ll(\"and\"," + vp(w("do", "do", kIrregular, 1)) + ",ll(\"\"," +
               vp(w("say", "say", kIrregular, 1)) + ",n)))))",
           kStatement)},
  };
}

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
