// Verb agreement over the starter dictionary: a statement typed with its
// verb in the "will" form gets the verb its subject calls for.
#include <gtest/gtest.h>

#include "grammar/forms.h"
#include "grammar/sentence_term.h"
#include "platform_layer/facts/term_text.h"
#include "question_answering/question_answering.h"
#include "support/answering_session.h"
#include "term_conversion/pickers.h"

namespace velmor {
namespace {

using testing::AnsweringSession;

// The verb of the first verb phrase, as the facts notation writes it.
std::string first_verb(const grammar::sent& s) {
  const grammar::words1* verb = nullptr;
  conv::get_pred(s, [&](const grammar::words1& w) {
    verb = &w;
    return true;
  });
  return verb != nullptr ? grammar::to_text(*verb) : "none";
}

TEST(Agreement, TheVerbAgreesWithTheSubject) {
  AnsweringSession s;
  const struct {
    const char* statement;
    const char* verb;
  } cases[] = {
      {"The dog will run.", R"(w("runs","run",v([258,260,512]),5))"},
      {"The dogs will run.", R"(w("run","run",v([258,260,512]),1))"},
      {"John will run.", R"(w("runs","run",v([258,260,512]),5))"},
      {"I will run.", R"(w("run","run",v([258,260,512]),1))"},
      {"They will run.", R"(w("run","run",v([258,260,512]),1))"},
      {"He will run.", R"(w("runs","run",v([258,260,512]),5))"},
      {"The dog will be an animal.", R"(w("is","be",v([258,259,260,261,262,263,264,265]),5))"},
      {"The dogs will be animals.", R"(w("are","be",v([258,259,260,261,262,263,264,265]),7))"},
      {"I will be a man.", R"(w("am","be",v([258,259,260,261,262,263,264,265]),6))"},
      {"You will be men.", R"(w("are","be",v([258,259,260,261,262,263,264,265]),7))"},
  };
  for (const auto& c : cases) {
    const grammar::sent x = s.parse(c.statement);
    EXPECT_EQ(first_verb(qa::agree_pred(x, s.forms)), c.verb) << c.statement << "\n" << grammar::to_text(x);
  }
}

// The first subject noun phrase that gives an agreement decides; a verb
// phrase that is negated keeps its form, and so does a sentence that is no
// statement.
TEST(Agreement, FirstAgreeingSubjectDecidesAndOtherShapesStayAsTheyAre) {
  AnsweringSession s;
  const grammar::words1 run{grammar::words1::w{"run", "run", lexicon::Part::verb({}), 1}};
  EXPECT_FALSE(qa::agree_verb(grammar::words1{grammar::words1::i{3}}, run, s.forms));
  EXPECT_EQ(grammar::to_text(*qa::agree_verb(grammar::words1{grammar::words1::p{{"JOHN"}}}, run, s.forms)),
            R"(w("runs","run",v([]),5))");
  const grammar::sent negated = s.parse("The dog does not run.");
  EXPECT_EQ(qa::agree_pred(negated, s.forms), negated);
  const grammar::sent question = s.parse("Whom does John like?");
  EXPECT_EQ(first_verb(qa::agree_pred(question, s.forms)), first_verb(question));
  // "3 and the dog will run": the number gives no agreement, the dog does.
  std::string text = grammar::to_text(s.parse("The dog will run."));
  const std::string dog = R"(ll("",n(n,w("dog","dog",n([]),1),n),n))";
  ASSERT_NE(text.find(dog), std::string::npos) << text;
  text.replace(text.find(dog), dog.size(), R"(ll("and",n(n,i(3),n),)" + dog + ")");
  const auto two = grammar::from_facts<grammar::sent>(facts::read_term(text));
  ASSERT_TRUE(two) << text;
  EXPECT_EQ(first_verb(qa::agree_pred(*two, s.forms)), R"(w("runs","run",v([258,260,512]),5))");
}

}  // namespace
}  // namespace velmor
