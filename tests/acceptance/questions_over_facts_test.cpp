// Questions about a small world of typed facts, asked as people ask them:
// counts of names and of phrases with and without numbers, which-questions
// in short form, rules whose conditions are joined by "and". The answers
// are read from "answer.txt", the answer window and the message window.
#include "support/dialogue_harness.h"

namespace velmor::testing {
namespace {

constexpr std::string_view kEnd = "\nSet cursor in front of the sentence.";

// A session whose semantics statements are not saved when it ends.
struct WorldSession : DialogueSession {
  WorldSession() { dialogs.answerAsk(1); }
};

// Boys and girls are kinds of the world: "Which boys" finds Tom and Bob.
constexpr std::string_view kKinds = "Tom is a boy! Bob is a boy! Ann is a girl! Sue is a girl!";

// Each phrase of an answer that the question asks about counts: a name or
// a singular noun (whose article the grammar drops) as one, a determiner
// as its numbers; a plain plural says no number and counts nothing.
TEST(QuestionsOverFacts, HowManyCountsNamesArticlesAndNumbers) {
  const struct {
    const char* facts;
    const char* question;
    const char* file;
  } cases[] = {
      {"Ann likes Tom. Ann likes Bob.", "How many boys does Ann like?", " ANN likes 2 boys.\n"},
      {"Sue likes Tom and Bob.", "How many boys does Sue like?", " SUE likes 2 boys.\n"},
      {"Tom likes Ann. Bob likes Ann. Tom likes Sue.", "How many boys like Ann?", " 2 boys like ANN.\n"},
      {"Bob gives a book to Ann. Bob gives a book to Sue.", "To how many girls does Bob give a book?",
       " BOB gives book to 2 girls.\n"},
      {"Bob bought an apple.", "How many apples did Bob buy?", " BOB bought 1 apples.\n"},
      {"Bob bought an apple. Bob bought 3 apples.", "How many apples did Bob buy?", " BOB bought 4 apples.\n"},
      {"Bob bought 5 and 3 pears.", "How many pears did Bob buy?", " BOB bought 8 pears.\n"},
      {"Bob bought apples.", "How many apples did Bob buy?", "\n"},
      {"Bob bought 2 cakes. Bob bought cakes.", "How many cakes did Bob buy?", " BOB bought 2 cakes.\n"},
      {"Bob bought some figs.", "How many figs did Bob buy?", "\n"},
      {"Bob bought 2 figs.", "How many apples did Bob buy?", "\n"},
  };
  for (const auto& c : cases) {
    WorldSession s;
    s.run(std::string(kKinds) + " " + c.facts);
    s.run(c.question);
    EXPECT_EQ(s.run_messages(), kEnd) << c.question;
    EXPECT_EQ(s.answer_file(), c.file) << c.facts << " " << c.question;
    EXPECT_EQ(s.answers(), c.file) << c.question;
  }
}

// The calculate order counts the same solutions as the question.
TEST(QuestionsOverFacts, CountOrderAgreesWithTheQuestion) {
  WorldSession s;
  s.run(std::string(kKinds) + " Ann likes Tom. Ann likes Bob.");
  s.run("How many boys does Ann like? Calculate #num(@X); Ann likes @X.");
  EXPECT_EQ(s.answer_file(), " ANN likes 2 boys.\n");
  EXPECT_EQ(s.run_messages(), " 2 .\n\nOK." + std::string(kEnd));
}

// A which-question's short answer is the determiner the matching phrase
// has ("2 dogs": 2); where it has none (a name, a noun whose article was
// dropped) it is the matching phrase itself. Full answers are the facts.
TEST(QuestionsOverFacts, WhichQuestionsAnswerShortWithThePhraseFound) {
  WorldSession s;
  s.run(std::string(kKinds) +
        " Ann likes Tom. Ann likes Bob. Ann likes a cat. Sue likes Tom and Bob. John likes 2 dogs. "
        "Bob gives a book to Sue.");
  const struct {
    const char* question;
    const char* full;
    const char* short_answer;
  } cases[] = {
      {"Which boys does Ann like?", " ANN likes TOM.\n ANN likes BOB.\n", " TOM\n BOB\n"},
      {"Which boys does Sue like?", " SUE likes TOM and BOB.\n", " TOM and BOB\n"},
      {"Which cat does Ann like?", " ANN likes cat.\n", " cat\n"},
      {"Which dogs does John like?", " JOHN likes 2 dogs.\n", " 2\n"},
      {"Which girl likes Ann?", "\n", "\n"},
      {"Which girls does Ann like?", "\n", "\n"},
      {"To which girl does Bob give a book?", " BOB gives book to SUE.\n", " SUE\n"},
  };
  for (const auto& c : cases) {
    s.run(c.question);
    EXPECT_EQ(s.answer_file(), c.full) << c.question;
  }
  s.run("Turn on short answers.");
  for (const auto& c : cases) {
    s.run(c.question);
    EXPECT_EQ(s.run_messages(), kEnd) << c.question;
    EXPECT_EQ(s.answer_file(), c.short_answer) << c.question;
    EXPECT_EQ(s.answers(), c.short_answer) << c.question;
  }
}

// "And" between whole clauses of a rule's condition is ";": the rule is
// stored as the one typed with ";" (forgetting that one deletes it), and a
// phrase list stays a list, also beside a joined clause.
TEST(QuestionsOverFacts, AndJoinsTheClausesOfARuleCondition) {
  const struct {
    const char* rule;
    const char* same_rule;
  } cases[] = {
      {"@X is near @Y if @X borders @Z and @Z borders @Y.", "@X is near @Y if @X borders @Z; @Z borders @Y."},
      {"@X is glad if @X likes Tom and Bob and @X is rich.", "@X is glad if @X likes Tom and Bob; @X is rich."},
      {"@X is calm if Ann is rich and @X likes Tom and Bob.", "@X is calm if Ann is rich; @X likes Tom and Bob."},
      {"@X is fond if @X likes Tom and Bob.", "@X is fond if @X likes Tom and Bob."},
      {"@X is kind if @X helps @Y and @Y is ill and @X is rich.",
       "@X is kind if @X helps @Y; @Y is ill; @X is rich."},
  };
  for (const auto& c : cases) {
    DialogueSession s;
    s.run(c.rule);
    EXPECT_EQ(s.run_messages(), "\nRule accepted." + std::string(kEnd)) << c.rule;
    s.run(std::string("forget sentence: ") + c.same_rule);
    EXPECT_EQ(s.run_messages(), "\nDeleted 1." + std::string(kEnd)) << c.rule;
  }
  DialogueSession s;
  s.run("@X is near @Y if @X borders @Z and @Z borders @Y. @X is fond if @X likes Tom and Bob. "
        "France borders Spain. Spain borders Portugal. Ann likes Tom and Bob. Sue likes Tom.");
  s.run("Is France near Portugal? Is Portugal near France? Is Ann fond? Is Sue fond?");
  EXPECT_EQ(s.run_messages(), "\n Yes.\n No.\n Yes.\n No." + std::string(kEnd));
}

}  // namespace
}  // namespace velmor::testing
