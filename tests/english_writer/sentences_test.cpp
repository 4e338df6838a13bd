// Whole sentences as English: statements in every tense, negation, passive
// order, chains, orders and moods.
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


}  // namespace
}  // namespace velmor::english::testing
