// Whole sentences as English: statements in every tense, negation, passive
// order, chains, orders and moods; calls, commands and logical expressions;
// and the flags of one call.
#include <gtest/gtest.h>

#include "english_writer/sentence_cases.h"

namespace velmor::english::testing {
namespace {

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
