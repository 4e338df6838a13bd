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

// A table of questions over one world, each answered in full and in short
// form: the lines of "answer.txt" (and of the answer window), the message
// window holding nothing but the end of the run.
struct Asked {
  const char* question;
  const char* full;
  const char* short_answer;
};

void expect_answers(DialogueSession& s, const Asked* begin, const Asked* end) {
  for (bool short_form : {false, true}) {
    s.run(short_form ? "Turn on short answers." : "Turn on full answers.");
    for (const Asked* c = begin; c != end; ++c) {
      s.run(c->question);
      const char* expected = short_form ? c->short_answer : c->full;
      EXPECT_EQ(s.run_messages(), kEnd) << c->question;
      EXPECT_EQ(s.answer_file(), expected) << c->question << (short_form ? " (short)" : "");
      EXPECT_EQ(s.answers(), expected) << c->question << (short_form ? " (short)" : "");
    }
  }
}

template <std::size_t N>
void expect_answers(DialogueSession& s, const Asked (&cases)[N]) {
  expect_answers(s, cases, cases + N);
}

// Yes/no questions: the reply in the message window.
void expect_replies(DialogueSession& s, std::initializer_list<std::pair<const char*, const char*>> cases) {
  for (const auto& [question, reply] : cases) {
    s.run(question);
    EXPECT_EQ(s.run_messages(), "\n" + std::string(reply) + std::string(kEnd)) << question;
  }
}

// A relative clause is a condition on the phrase it follows: the phrase
// matches without it, and the clause holds of what it matched. A stored
// phrase with the same relative clause still answers as it stands.
TEST(QuestionsOverFacts, RelativeClausesAreConditionsOnTheirPhrase) {
  WorldSession s;
  s.run("Tom is a man! Jim is a man! Emma is a book! Ulysses is a book! "
        "Tom swims. Jim sings. Tom knows Ann. Jim knows Ann. Ann knows Tom. Sue knows Jim. "
        "Ann reads Emma. Tom reads Ulysses. Emma is on the shelf. Emma is the title of the book. "
        "A girl that swims knows Tom.");
  ASSERT_EQ(s.run_messages().find("understand"), std::string::npos) << s.run_messages();
  expect_replies(s, {{"Does a man that swims know Ann?", " Yes."},
                     {"Does a man that sings know Ann?", " Yes."},
                     {"Does a man that sings know Tom?", " No."},
                     {"Does a girl that swims know Tom?", " Yes."},
                     {"Does a girl that sings know Tom?", " No."}});
  const Asked cases[] = {
      {"Who knows a man that swims?", " ANN knows TOM.\n girl that swims knows TOM.\n", " ANN\n girl that swims\n"},
      {"Who knows a man that does not swim?", " SUE knows JIM.\n", " SUE\n"},
      {"Which books that are on the shelf does Ann read?", " ANN reads EMMA.\n", " EMMA\n"},
      {"Which books that are on the shelf does Tom read?", "\n", "\n"},
      {"Which books that Ann reads are on the shelf?", " EMMA is on shelf.\n", " EMMA\n"},
      {"Which man that swims knows Ann?", " TOM knows ANN.\n", " TOM\n"},
      {"What is the title of a book that Ann reads?", " EMMA is title of book.\n", " EMMA\n"},
      {"How many men that swim does Ann know?", " ANN knows 1 men that swim.\n", " ANN knows 1 men that swim.\n"},
  };
  expect_answers(s, cases);
}

// Each element of a question's "and" list must hold, in one stored
// statement or in several; "or" needs one of them.
TEST(QuestionsOverFacts, AndInAQuestionHoldsWhenEachElementHolds) {
  DialogueSession s;
  s.run("Ann likes Tom. Ann likes Jim. Sue likes Tom and Jim. Tom swims. Jim swims.");
  expect_replies(s, {{"Does Ann like Tom and Jim?", " Yes."},
                     {"Does Sue like Tom and Jim?", " Yes."},
                     {"Does Ann like Tom and Sue?", " No."},
                     {"Do Tom and Jim swim?", " Yes."},
                     {"Do Tom and Ann swim?", " No."},
                     {"Does Ann like Sue or Jim?", " Yes."}});
  const Asked cases[] = {
      {"Who likes Tom and Jim?", " ANN likes TOM and JIM.\n SUE likes TOM and JIM.\n", " ANN\n SUE\n"},
      {"Who likes Tom and Ann?", "\n", "\n"},
  };
  expect_answers(s, cases);
}

// A negated part is proved against the whole knowledge base (negation as
// failure), after the parts that find the asked values.
TEST(QuestionsOverFacts, NotInAQuestionIsNegationAsFailure) {
  DialogueSession s;
  s.run("Ann is in the club. Tom is in the club. Tom plays chess. Tom reads books. Ann swims.");
  expect_replies(s, {{"Is Ann not in the club?", " No."},
                     {"Is Sue not in the club?", " Yes."},
                     {"Is Ann in the club?", " Yes."}});
  const Asked cases[] = {
      {"Who is in the club and does not play chess?", " ANN is in club and does not play chess.\n", " ANN\n"},
      {"Who is in the club and reads books?", " TOM is in club and reads books.\n", " TOM\n"},
      {"Who swims and does not play chess?", " ANN swims and does not play chess.\n", " ANN\n"},
  };
  expect_answers(s, cases);
}

// A subject question whose every part is negated is answered with the
// subjects of the stored facts for which the part is not proved, each once,
// and never with the unrelated facts themselves.
TEST(QuestionsOverFacts, WhoDoesNotAsksAboutTheKnownSubjects) {
  WorldSession s;
  s.run("Who does not swim?");
  EXPECT_EQ(s.answer_file(), "\n");
  s.run("Tom is a boy! Jim is a boy! Ann swims. Tom is in the club. Jim sings. Jim likes Ann. Tom likes Jim.");
  const Asked cases[] = {
      {"Who does not swim?", " TOM does not swim.\n JIM does not swim.\n", " TOM\n JIM\n"},
      {"Who does not sing?", " ANN does not sing.\n TOM does not sing.\n", " ANN\n TOM\n"},
      {"Which boys do not swim?", " TOM does not swim.\n JIM does not swim.\n", " TOM\n JIM\n"},
      {"Which boy does not sing?", " TOM does not sing.\n", " TOM\n"},
      {"How many boys do not swim?", " 2 boys do not swim.\n", " 2 boys do not swim.\n"},
  };
  expect_answers(s, cases);
}

// A question's prepositional phrase meets the statement's whichever slot
// the grammar gave each: an indirect object asked for is also looked for
// among the modifiers, where a phrase of place, direction or time goes.
TEST(QuestionsOverFacts, PrepositionalPhrasesMeetInEitherSlot) {
  DialogueSession s;
  s.run("The river flows through the town. The river rises in the hills. John gives the book to Mary.");
  const Asked cases[] = {
      {"What does the river flow through?", " river flows through town.\n", " through town\n"},
      {"What does the river rise in?", " river rises in hills.\n", " in hills\n"},
      {"Through which town does the river flow?", " river flows through town.\n", " town\n"},
      {"What does the river rise through?", "\n", "\n"},
      {"Where does the river rise?", " river rises in hills.\n", " in hills\n"},
      {"Where does the river flow?", " river flows through town.\n", " through town\n"},
      {"Whom does John give the book to?", " JOHN gives book to MARY.\n", " to MARY\n"},
  };
  expect_answers(s, cases);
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
