// Whole sentences as English: statements in every tense, negation, passive
// order, chains, orders and moods; yes/no and wh-questions of every kind;
// calls, commands and logical expressions; and the flags of one call.
#include <gtest/gtest.h>

#include <vector>

#include "english_writer/writer_fixture.h"

namespace velmor::english::testing {
namespace {

struct Case {
  S term;
  S text;  // exact output from In "", or "fails"
};

const S John = name("JOHN");
const S Mary = name("MARY");
const S he = pro("he");
const S likes = verb("likes", "like", 5);
const S swims = verb("swims", "swim", 5);
const S swim0 = verb("swim", "swim", 0);
const S can = verb("can", "can", 1);
const S loved = verb("loved", "love", 0x8005);
const S happy = w("happy", "happy", "adj([])", 1);
S be(const S& surface, int form) { return w(surface, "be", kBe, form); }

void check(WriterTest& t, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(t.sentence(c.term), c.text) << c.term;
}

class Sentences : public WriterTest {};

TEST_F(Sentences, StatementsInEveryTenseAndMood) {
  check(*this, {
      {sen(subj(John), pred(vp(likes, obj(Mary)))), " JOHN likes MARY."},
      {sen(subj(John), pred(vp(verb("liked", "like", 2), obj(Mary)))), " JOHN liked MARY."},
      {sen(subj(John), pred(vp(verb("come", "come", 10)))), " JOHN will come."},
      {sen(subj(John), pred(vp(likes, obj(Mary))), "s(\"e\")"), " JOHN likes MARY!"},
      {sen(subj(John), pred(vp(likes, obj(Mary))), "s(\"x\")"), "fails"},
      // An order has no subject text.
      {sen("n", pred(vp(verb("open", "open", 1), obj(the("door")))), "o"), " open the door."},
      // The infinitive particle is spelt "tu".
      {sen(subj(John), pred(vp(verb("wants", "want", 5), obj(vp(swim0))))), " JOHN wants tu swim."},
      {sen(subj(John), pred(vp(can, obj(vp(swim0))))), " JOHN can swim."},
      {sen(subj(John), pred(vp(verb("swims", "swim", 5), "n",
                               advs("a(ap(" + adv("often") + "),\"m\")"), ind("in", noun("lake")),
                               advs("a(a(" + adv("today") + "),\"t\")")))),
       " JOHN often swims in lake today."},
      {"n", "fails"},
  });
}

TEST_F(Sentences, NegationByTheKindOfVerb) {
  check(*this, {
      {sen(subj(John), pred("no(\"does\"," + vp(verb("like", "like", 1), obj(Mary)) + ")")),
       " JOHN does not like MARY."},
      // can, may, must, have and be keep the negation after themselves.
      {sen(subj(John), pred("no(\"\"," + vp(can, obj(vp(swim0))) + ")")), " JOHN can nt swim."},
      {sen(subj(John), pred("no(\"does\"," + vp(be("is", 5), obj(np1(happy))) + ")")),
       " JOHN is nt happy."},
      // A negated infinitive reads "not" first.
      {sen(subj(John), pred(vp(verb("wants", "want", 5), obj("no(\"\"," + vp(swim0) + ")")))),
       " JOHN wants not tu swim."},
      {sen(subj(John), pred("no(\"\",f(\"X\"))")), "fails"},
  });
}

TEST_F(Sentences, PassiveVerbsAreWrittenInPassiveOrder) {
  check(*this, {
      // Stored in active order: she loves him.
      {sen(subj(pro("she")), pred(vp(loved, obj(pro("him"))))), " he is loved by her."},
      {sen("n", pred(vp(verb("written", "write", 0x8002), obj(the("letter"))))), " the letter was written."},
      {sen(subj(John), pred(vp(verb("seen", "see", 0x8004), obj(Mary), "n", ind("in", noun("park"))))),
       " MARY been seen by JOHN, in park."},
      // Written as stored: a formal subject, two verb phrases, a negated one.
      {sen("f(\"X\")", pred(vp(loved, obj(pro("him"))))), " X is loved him."},
      {sen(subj(pro("she")), "p(vp(" + chain({{"and", vp(loved, obj(pro("him")))}, {"", vp(swims)}}) + "))"),
       " she is loved him and swims."},
  });
  forms.no_be = true;
  EXPECT_EQ(sentence(sen(subj(pro("she")), pred(vp(loved, obj(pro("him")))))), " he loved by her.");
}

TEST_F(Sentences, ChainsKeepTheSeparatorsAsTyped) {
  auto subject = [](const S& chain_text) { return "s(n(" + chain_text + "))"; };
  const S A = np1(name("ANN")), B = np1(name("BOB")), C = np1(name("CARL"));
  const S works = pred(vp(verb("work", "work", 1)));
  check(*this, {
      {sen(subject(chain({{"", A}, {"and", B}, {"", C}})), works), " ANN, BOB and CARL work."},
      {sen(subject(chain({{"and", A}, {"and", B}, {"", C}})), works), " ANN and BOB and CARL work."},
      {sen(subject(chain({{"or", A}, {"", B}}, "n", 1)), works), " ANN or BOB work."},
      {sen(subject(chain({{"but", A}, {"", B}})), works), " ANN but BOB work."},
      {sen(subject(chain({{"", A}, {"", B}}, "n1")), works), " ANN, BOB| work."},
      // A last link whose Conj is not empty loses nothing before the open end.
      {sen(subject(chain({{"", A}, {"and", B}}, "n1")), works), " ANN, BOB| work."},
      {sen(subject(chain({{"and", A}})), works), " ANN work."},
  });
}

TEST_F(Sentences, YesNoQuestions) {
  check(*this, {
      {sen(subj(he), pred(vp(swims)), kind("g")), " does he swim?"},
      {sen(subj(he), pred(vp(verb("swam", "swim", 2))), kind("g")), " did he swim?"},
      {sen(subj(pro("they")), pred(vp(verb("swim", "swim", 1))), kind("g")), " do they swim?"},
      {sen(subj(he), pred(vp(verb("swim", "swim", 10))), kind("g")), " will he swim?"},
      {sen(subj(he), pred(vp(can, obj(vp(swim0)))), kind("g")), " can he swim?"},
      {sen(subj(he), pred(vp(verb("could", "can", 2), obj(vp(swim0)))), kind("g")), " could he swim?"},
      {sen(subj(John), pred(vp(w("has", "have", "v([])", 5), obj(noun("book")))), kind("g")),
       " does JOHN have book?"},
      // A form of "be" goes first, whatever sentence was read last.
      {sen(subj(he), pred(vp(be("is", 5), obj(np1(happy)))), kind("g")), " is he happy?"},
      {sen(subj(he), pred(vp(be("was", 2), obj(np1(happy)))), kind("g")), " was he happy?"},
      {sen(subj(pro("they")), pred(vp(be("are", 7), obj(np1(happy)))), kind("g")), " are they happy?"},
      {sen(subj(pro("i")), pred(vp(be("am", 6), obj(np1(happy)))), kind("g")), " am i happy?"},
      // The passive: the form of "be", the subject, the rest.
      {sen(subj(Mary), pred(vp(loved, obj(pro("him")))), kind("g")), " is he loved by MARY?"},
      {sen(subj(Mary), pred(vp(loved, obj(pro("him")), advs("a(ap(" + adv("often") + "),\"m\")"))),
           kind("g")),
       " is he often loved by MARY?"},
      // Not one plain verb phrase.
      {sen(subj(he), "p(vp(" + chain({{"and", vp(swims)}, {"", vp(verb("runs", "run", 5))}}) + "))", kind("g")),
       "fails"},
      {sen(subj(he), pred("no(\"does\"," + vp(verb("swim", "swim", 1)) + ")"), kind("g")), "fails"},
      {sen(subj(he), "n", kind("g")), "fails"},
      // A verb form that has no form of "do".
      {sen(subj(he), pred(vp(verb("swim", "swim", 0))), kind("g")), "fails"},
  });
  forms.no_be = true;
  EXPECT_EQ(sentence(sen(subj(Mary), pred(vp(loved, obj(pro("him")))), kind("g"))), "fails");
}

TEST_F(Sentences, WhQuestionsOfEveryKind) {
  const S reads = verb("reads", "read", 5), gives = verb("gives", "give", 5);
  const S book = noun("book"), books = w("books", "book", "n([])", 2);
  check(*this, {
      {sen("f(\"Who\")", pred(vp(swims)), kind("sp")), " who swims?"},
      {sen(subj(np1(noun("dog"), "f(\"Determ\")")), pred(vp(verb("barks", "bark", 5))), kind("sd")),
       " what dog barks?"},
      {sen(subj(np1(w("dogs", "dog", "n([])", 2), "f(\"Many\")")), pred(vp(verb("bark", "bark", 1))), kind("sa")),
       " how many dogs bark?"},
      {sen(subj(he), "fp(\"Does\",vp(" + one(vp("n")) + "))", kind("pp")), " what does he do?"},
      {sen(subj(he), "fp(\"Will\",vp(" + one(vp("n")) + "))", kind("pp")), " what will he do?"},
      {sen(subj(he), pred(vp(verb("loves", "love", 5), "f(\"What\")")), kind("do")), " what does he love?"},
      {sen(subj(he), pred(vp(be("is", 5), "f(\"What\")")), kind("do")), " what is he like?"},
      {sen(subj(he), pred(vp(can, "fd(\"What\"," + nps(vp("n")) + ")")), kind("do")), " what can he do?"},
      {sen(subj(pro("you")), pred(vp(can, "fd(\"What\"," + nps(vp(verb("see", "see", 0))) + ")")), kind("do")),
       " what can you see?"},
      {sen(subj(he), pred(vp(reads, obj(np1(book, "f(\"Determ\")")))), kind("dod")), " what book does he read?"},
      {sen(subj(he), pred(vp(reads, obj(np1(books, "f(\"Many\")")))), kind("doa")),
       " how many books does he read?"},
      {sen(subj(he),
           pred(vp(gives, obj(the("book")), "n",
                   "fi(\"Whom\"," + one("fp(\"Prepp1\",p(\"to\"," + nps("f(\"Nounp1\")") + "))") + ")")),
           kind("io")),
       " to whom does he give the book?"},
      {sen(subj(he), pred(vp(gives, obj(the("book")), "n", ind("to", np1(noun("man"), "f(\"Determ\")")))),
           kind("iod")),
       " to what man does he give the book?"},
      {sen(subj(he),
           pred(vp(gives, obj(np1(books)), "n", ind("to", np1(w("men", "man", "n([])", 2), "f(\"Many\")")))),
           kind("ioa")),
       " to how many men does he give books?"},
      {sen(subj(he), pred(vp(swims, "n", "f(\"Advm\")")), kind("amm")), " how does he swim?"},
      {sen(subj(he), pred(vp(swims, "n", "n", "n", "f(\"Advm\")")), kind("amt")), " when does he swim?"},
      {sen(subj(he),
           pred(vp(verb("swam", "swim", 2), "n", "n", "n",
                   "fa(\"Advm\"," + chain({{"", "fa(\"Advm1\",f(\"Advm2\"),\"p\")"},
                                           {"", "a(a(" + adv("yesterday") + "),\"t\")"}}) + ")")),
           kind("amp")),
       " where did he swim yesterday?"},
      // Shapes a kind does not take.
      {sen(subj(he), pred(vp(swims)), kind("zz")), "fails"},
      {sen(subj(he), "p(vp(" + chain({{"and", vp(reads, "f(\"What\")")}, {"", vp(swims)}}) + "))", kind("do")),
       "fails"},
      {sen("s(n(" + chain({{"and", np1(books, "f(\"Many\")")}, {"", np1(noun("pen"))}}) + "))",
           pred(vp(verb("lie", "lie", 1))), kind("sa")),
       "fails"},
      {sen(subj(he), pred(vp(reads, obj(book))), kind("do")), "fails"},
      {sen("f(\"\")", pred(vp(swims)), kind("sp")), "fails"},
  });
}

TEST_F(Sentences, CallsCommandsAndLogicalExpressions) {
  check(*this, {
      {"fun(\"wait\",[i(100)])", " #wait( 100)"},
      {"fun(\"wait\",[])", " #wait()"},
      {"pred(\"wait\",[i(1),i(2)])", " _wait( 1, 2)"},
      // Arguments that are no word are written "_X_"; strings keep their quotes.
      {"fun(\"f\",[c(\"np\",[]),a(\"n\"),s(\"a\\\"b\"),v(\"@X\"),r(2.5)])", " #f( _X_, _X_, \"a\\\"b\", @X, 2.5)"},
      {"comm(\"variables\",n)", " variables:"},
      {"comm(\"remember\"," + sen(subj(he), pred(vp(swims)), kind("g")) + ")", " remember: does he swim?"},
      {"comm(\"remember\"," + sen(subj(he), "n", kind("g")) + ")", "fails"},
      {"comm2(\":=\",[i(1),i(2)])", " :=: 1, 2."},
      {"comm2(\":=\",[s(\"@X\"),i(1)])", " :=: \"@X\", 1."},
      {"comm2(\":=\",[])", " :=:."},
      {"comm1(\"run\",[t(\"remember\"),t(\"contents\")])", " run: remember, contents."},
      {"comm1(\"run\",[])", " run:."},
      {"comm1(\"block\",[s(\"rules\"),comma,ge,r(2.5),f(\"@X\",\"np\"),p([\"YORK\",\"NEW\"]),eol])",
       " block: \"rules\", ,, >=, 2.5, @npX, NEW YORK, |."},
      {"comm1(\"run\",[fun(\"f\",[])])", "fails"},
      {"l(a(\"true\"))", " true"},
      {"l(a(\"false\"))", "fails"},
      {"l(a(\"True\"))", "fails"},
      {"l(c(\">\",[v(\"@X\"),i(2)]))", "fails"},
      {"c(s(n,n,o),[])", " <Rule>"},
      {"b([])", " <Compound sentence>"},
  });
}

// A listing shows every sentence: one without text shows its placeholder.
TEST_F(Sentences, ListingsShowAPlaceholderForWhatHasNoText) {
  EXPECT_EQ(writer.sentence_text(term<grammar::sent>("l(c(\">\",[v(\"@X\"),i(2)]))"), "  "), "   <Condition>");
  EXPECT_EQ(writer.sentence_text(grammar::sent::n{}), " <Sentence>");
  EXPECT_EQ(writer.sentence_text(term<grammar::sent>(sen(subj(he), pred(vp(swims))))), " he swims.");
}

// The text so far is kept in front.
TEST_F(Sentences, TextSoFarComesFirst) {
  EXPECT_EQ(writer.write_sent(term<grammar::sent>(sen(subj(he), pred(vp(swims)))), "  "), "   he swims.");
}

// The two flags belong to one call: a modal question leaves nothing that
// changes the next text, and an error inside a wh-question leaves no flag.
TEST_F(Sentences, FlagsLiveForOneCallOnly) {
  const S modal_question = sen(subj(he), pred(vp(can, obj(vp(swim0)))), kind("g"));
  const sentterm predicate = sentterm::stpredp{term<grammar::predp>(pred(vp("n", obj(vp(swim0)))))};
  EXPECT_EQ(sentence(modal_question), " can he swim?");
  EXPECT_EQ(writer.write_sentterm(predicate), " tu swim");

  values.unbound = true;
  const S failing_question = sen("f(\"Who\")", pred(vp(swims, obj(np1("e(i(1))")))), kind("sp"));
  try {
    sentence(failing_question);
    ADD_FAILURE() << "no error";
  } catch (const core::RuntimeError& e) {
    EXPECT_EQ(e.code(), 1040);
  }
  EXPECT_EQ(sentence(sen("f(\"X\")", pred(vp(swims)))), " X swims.");
}

// A term nested deeper than any stored term is refused with an error, not
// a crash.
TEST_F(Sentences, DeepNestingIsBounded) {
  grammar::words1 word = grammar::words1::n{};
  for (int k = 0; k < 3 * facts::kMaxTermDepth; ++k) word = grammar::words1::no{"", word};
  EXPECT_THROW(writer.write_sentterm(sentterm::stword{word}), core::LimitError);
  grammar::words1 shallow = grammar::words1::n{};
  for (int k = 0; k < 3; ++k) shallow = grammar::words1::no{"", shallow};
  EXPECT_EQ(writer.write_sentterm(sentterm::stword{shallow}), " not not not");

  // Noun phrases nested through relative clauses: "man who likes man who ...".
  auto nested = [&](int levels) {
    using namespace grammar;
    const auto man = term<words1>(noun("man"));
    const auto likes_word = term<words1>(likes);
    nounp1 np = nounp1::n{determ::n{}, man, relcl::n{}};
    for (int k = 0; k < levels; ++k) {
      verbp1 who = verbp1::vp{likes_word, dirobj::d{nounp::n{nounps::single(np)}}, adv_m::n{}, indirobj::n{}, adv_m::n{}};
      np = nounp1::n{determ::n{}, man, relcl::r{"who", who}};
    }
    return np;
  };
  // Each level is three nested phrases (noun phrase, relative verb phrase,
  // its verb phrase).
  auto text = writer.write_nounp1(0, nested(facts::kMaxTermDepth / 4));
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with(" man who likes man who likes"));
  EXPECT_THROW(writer.write_nounp1(0, nested(facts::kMaxTermDepth / 2)), core::LimitError);
}

}  // namespace
}  // namespace velmor::english::testing
