// Questions typed as people type them, one of each kind, answered from a
// few statements: the answer lines in "answer.txt", as the English
// writers write them (names in capitals, articles left out).
#include "support/dialogue_harness.h"

namespace velmor::testing {
namespace {

constexpr std::string_view kEnd = "\nSet cursor in front of the sentence.";

// Each wh-question kind, with verbs that are nouns too ("love", "dog",
// "bark"): the question word and the auxiliary are read as the question
// they make, not as a subject and a main verb "does" or "dog".
TEST(Questions, EveryWhKindGivesItsAnswerLines) {
  DialogueSession s;
  s.run("John swims. A dog barks. Tom reads 2 books. John gives the book to Mary. John loves Ann. "
        "Mary can sing. John is tall. Tom loves 3 cats.");
  ASSERT_EQ(s.run_messages().find("understand"), std::string::npos) << s.run_messages();
  const struct {
    const char* question;
    const char* file;
  } cases[] = {
      {"Who swims?", " JOHN swims.\n"},
      {"What dog barks?", " dog barks.\n"},
      {"What barks?", " dog barks.\n"},
      {"What does John love?", " JOHN loves ANN.\n"},
      {"Whom does John love?", " JOHN loves ANN.\n"},
      {"What book does Tom read?", " TOM reads 2 books.\n"},
      {"How many books does Tom read?", " TOM reads 2 books.\n"},
      {"How many cats does Tom love?", " TOM loves 3 cats.\n"},
      {"To whom does John give the book?", " JOHN gives book to MARY.\n"},
      {"Whom did John give the book to?", " JOHN gives book to MARY.\n"},
      {"What can Mary do?", " MARY can sing.\n"},
      {"What is John like?", " JOHN is tall.\n"},
      {"To what man does John give the book?", "\n"},  // Mary is no noun "man"
  };
  for (const auto& c : cases) {
    s.run(c.question);
    EXPECT_EQ(s.run_messages(), kEnd) << c.question;
    EXPECT_EQ(s.answer_file(), c.file) << c.question;
    EXPECT_EQ(s.answers(), c.file) << c.question;
  }
}

TEST(Questions, YesNoQuestionsOfEveryAuxiliary) {
  DialogueSession s;
  s.run("John swims. Mary can sing. John loves Ann. John is tall.");
  const struct {
    const char* question;
    const char* reply;
  } cases[] = {
      {"Does John swim?", " Yes."},  {"Can Mary sing?", " Yes."},   {"Does John love Ann?", " Yes."},
      {"Is John tall?", " Yes."},    {"Does Ann love John?", " No."}, {"Can John sing?", " No."},
  };
  for (const auto& c : cases) {
    s.run(c.question);
    EXPECT_EQ(s.run_messages(), "\n" + std::string(c.reply) + std::string(kEnd)) << c.question;
  }
  EXPECT_FALSE(s.answer_file_exists());  // yes/no answers write no answer line
}

// "I" is a capitalised pronoun: in a question it is no name, and no word of
// a name with the capitalised auxiliary before it ("Do I").
TEST(Questions, TheCapitalIIsThePronounWhereverItStands) {
  DialogueSession s;
  s.run("I like Mary. I am tall. I know that Tom is ill. "
        "Do I like Mary? Am I tall? Do I know that Tom is ill? Does Bob like Mary?");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\nAccepted.\nAccepted.\n Yes.\n Yes.\n Yes.\n No." + std::string(kEnd));
  s.run("Whom do I like?");
  EXPECT_EQ(s.answer_file(), " i like MARY.\n");
}

// A passive statement is stored with its agent as the subject and written
// back in the passive, the "by" phrase first.
TEST(Questions, PassiveStatementsAnswerActiveAndPassiveQuestions) {
  DialogueSession s;
  s.run("Ann is loved by John. Is Ann loved by John? Does John love Ann? Does Ann love John?");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\n Yes.\n Yes.\n No." + std::string(kEnd));
  for (const char* q : {"Who loves Ann?", "What do you know about Ann?"}) {
    s.run(q);
    EXPECT_EQ(s.answer_file(), " ANN is loved by JOHN.\n") << q;
  }
}

}  // namespace
}  // namespace velmor::testing
