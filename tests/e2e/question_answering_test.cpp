// Questions typed into the Command bar and answered from the knowledge
// base: full and short answers, the answer file, amounts, how, when and
// where questions and what is known about a thing. Proper names are written
// as the writers write them (capitals), and "the" is not kept by the
// grammar, so the expected lines read " JOHN likes MARY.".
#include <gtest/gtest.h>

#include "support/answering_session.h"

namespace velmor {
namespace {

using testing::AnsweringSession;

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(Answering, WhQuestionInFullAndShortFormOneLinePerSolution) {
  AnsweringSession s;
  s.run("John likes Mary. John likes Ann. Whom does John like?");
  EXPECT_EQ(s.answer_file(), " JOHN likes MARY.\n JOHN likes ANN.\n") << s.run_messages();
  EXPECT_EQ(s.answers(), s.answer_file());  // the window shows every answer
  s.short_answers(true);
  s.run("Whom does John like?");
  EXPECT_EQ(s.answer_file(), " MARY\n ANN\n");
  // No answer at all: one empty line, and it is not "I don't know".
  s.run("Whom does Bob like?");
  EXPECT_EQ(s.answer_file(), "\n");
  EXPECT_FALSE(has(s.run_messages(), "know")) << s.run_messages();
  EXPECT_FALSE(s.dialogue().session.contains<dialogue::answer_flag>());
}

// Questions as people type them: "which" asks as "what" does, a subject
// question, and a compound question proved clause after clause (its
// answers are written as the placeholder of a compound sentence).
TEST(Answering, WhichSubjectAndCompoundQuestions) {
  AnsweringSession s;
  s.run("John likes Mary. Bob likes a girl. John likes a dog.");
  s.run("Which dog does John like?");
  EXPECT_EQ(s.answer_file(), " JOHN likes dog.\n");
  s.run("Who likes Mary?");
  EXPECT_EQ(s.answer_file(), " JOHN likes MARY.\n");
  const std::string text = "b([" + grammar::to_text(s.parse("Whom does John like?")) + "," +
                           grammar::to_text(s.parse("Who likes a girl?")) + "])";
  const auto both = grammar::from_facts<grammar::sent>(facts::read_term(text));
  ASSERT_TRUE(both) << text;
  s.run("");  // a run, so that the answer file is the current question's
  EXPECT_TRUE(s.qa.query_kb(s.dialogue(), *both));
  EXPECT_EQ(s.answer_file(), " <Compound sentence>\n <Compound sentence>\n");
}

TEST(Answering, AnswerFileHoldsTheLastQuestionUnlessAnswersAreAdded) {
  AnsweringSession s;
  s.run("John likes Mary. Bob likes Ann. Whom does John like? Whom does Bob like?");
  EXPECT_EQ(s.answer_file(), " BOB likes ANN.\n");
  s.add_answers(true);
  s.run("Whom does John like? Whom does Bob like?");
  EXPECT_EQ(s.answer_file(), " BOB likes ANN.\n JOHN likes MARY.\n BOB likes ANN.\n");
}

TEST(Answering, YesNoQuestionsAreProvedOnceAndWriteNoAnswer) {
  AnsweringSession s;
  s.run("John is tall. John is tall.");
  s.run("Is John tall? Is Mary tall?");
  EXPECT_EQ(s.run_messages(), "\n Yes.\n No.\nSet cursor in front of the sentence.");
  EXPECT_FALSE(s.answer_file_exists());
  // Typed as people type: a statement with "?" asks whether it holds, and
  // "which" asks as "what" does.
  s.run("John likes Mary. John likes Mary? John likes Ann?");
  EXPECT_TRUE(has(s.run_messages(), "\n Yes.\n No.")) << s.run_messages();
}

TEST(Answering, AmountsOverSeveralSolutions) {
  AnsweringSession s;
  s.run("John bought 5 books. John bought 3 books. How many books did John buy?");
  EXPECT_EQ(s.answer_file(), " JOHN bought 8 books.\n") << s.run_messages();
  const struct {
    const char* function;
    const char* line;
  } cases[] = {{"min", " JOHN bought 3 books.\n"}, {"max", " JOHN bought 5 books.\n"}, {"mean", " JOHN bought 4 books.\n"},
               {"amount", " JOHN bought 8 books.\n"}};
  for (const auto& c : cases) {
    s.run(std::string("Calculate #") + c.function + "(@X); John bought @X books.");
    EXPECT_EQ(s.run_messages(), std::string(c.line) + "\nOK.\nSet cursor in front of the sentence.") << c.function;
  }
  // An or-joined determiner gives no value; a goal without solutions one
  // empty line.
  s.run("John bought 5 or 6 books. Calculate #amount(@X); John bought @X books.");
  EXPECT_TRUE(has(s.run_messages(), " JOHN bought 8 books.\n\nOK.")) << s.run_messages();
  s.run("Calculate #max(@X); Mary bought @X books.");
  EXPECT_EQ(s.run_messages(), "\n\nOK.\nSet cursor in front of the sentence.");
  // A name outside the five is refused, not answered with the first value.
  s.run("Calculate #sum(@X); John bought @X books.");
  EXPECT_EQ(s.run_messages(), "\nUnknown function: sum.\nSet cursor in front of the sentence.");
}

// The value each solution gives: the numbers of its determiner added up,
// one for a determiner without numbers, nothing for no determiner or an
// or-joined one. Facts are stored as terms where the grammar reads no such
// determiner.
TEST(Answering, TheValueOfEachSolutionAndTheFolds) {
  AnsweringSession s;
  const std::string seven = grammar::to_text(s.parse("John bought 7 pens."));
  const auto store = [&](const std::string& det) {
    const std::string number = "ml(0,ll(\"\",i(7),n))";
    std::string text = seven;
    text.replace(text.find(number), number.size(), det);
    const auto x = grammar::from_facts<grammar::sent>(facts::read_term(text));
    ASSERT_TRUE(x) << text;
    s.program().kb.insert_kb(1, "general", *conv::sent_list(*x), grammar::sterm::a{"true"});
  };
  // The folds over the question's determiner variable.
  const auto fold = [&](const char* function, const std::string& question) {
    const grammar::sent g = s.parse(question);
    core::StringSink sink;
    core::OutputScope to(s.dialogue().output(), sink);
    s.qa.calc_amount(s.dialogue(), function, "Many", g);
    return sink.text();
  };
  EXPECT_EQ(fold("num", "How many pens did Mary buy?"), "\n");  // no solution
  s.run("John bought 7 pens.");
  store("ml(0,ll(\"and\",i(5),ll(\"\",i(3),n)))");                 // one value, 8
  store("ml(0,ll(\"\",w(\"some\",\"some\",n([]),1),n))");           // 1
  store("ml(1,ll(\"or\",i(5),ll(\"\",i(6),n)))");                  // nothing
  s.run("John bought pens.");                                          // nothing
  const struct {
    const char* function;
    const char* line;
  } cases[] = {{"amount", " JOHN bought 16 pens.\n"}, {"min", " JOHN bought 1 pens.\n"},
               {"max", " JOHN bought 8 pens.\n"},     {"mean", " JOHN bought 5.333333333 pens.\n"},
               {"num", " 5 .\n"}};
  for (const auto& c : cases) EXPECT_EQ(fold(c.function, "How many pens did John buy?"), c.line) << c.function;
}

TEST(Answering, AmountQuestionWithoutItsVariableIsNotKnown) {
  AnsweringSession s;
  std::string text = grammar::to_text(s.parse("How many books did John buy?"));
  const std::size_t at = text.find("f(\"Many\")");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 9, "n");
  const auto q = grammar::from_facts<grammar::sent>(facts::read_term(text));
  ASSERT_TRUE(q);
  s.dialogue().add_txt("old answer");
  EXPECT_FALSE(s.qa.query_kb(s.dialogue(), *q));
  EXPECT_EQ(s.answers(), "");
  EXPECT_FALSE(s.answer_file_exists());
}

TEST(Answering, HowWhenAndWhereQuestionsKeepTheAdverbialsOfTheirKind) {
  AnsweringSession s;
  s.run("John runs in the park. John runs quickly. John runs at noon. John runs into the house.");
  const struct {
    const char* question;
    const char* file;
  } cases[] = {
      {"Where does John run?", " JOHN runs in park.\n JOHN runs into house.\n"},
      {"When does John run?", " JOHN runs at noon.\n"},
      {"How does John run?", " JOHN runs quickly.\n"},
      {"When does Mary run?", "\n"},
  };
  for (const auto& c : cases) {
    s.run(c.question);
    EXPECT_EQ(s.answer_file(), c.file) << c.question << s.run_messages();
  }
  // A statement whose only adverbial is of another kind answers nothing.
  s.run("Mary sings loudly. When does Mary sing?");
  EXPECT_EQ(s.answer_file(), "\n");
  // The line is the whole answer, every adverbial of the solution kept.
  s.run("Ann sings loudly at noon. When does Ann sing?");
  EXPECT_EQ(s.answer_file(), " ANN sings loudly at noon.\n");
}

TEST(Answering, WhatIsKnownAboutANounPhrase) {
  AnsweringSession s;
  s.run("John likes Mary. Mary likes John. Bob is tall. John is happy if John is rich. John likes John.");
  // A stored question is no fact; a fact of a problem's chain is one.
  kb::KnowledgeBase& kb = s.program().kb;
  kb.insert_kb(1, "general", *conv::sent_list(s.parse("Does John like Ann?")), grammar::sterm::a{"true"});
  kb.insert_kb(1, "pr_sp_p", *conv::sent_list(s.parse("John likes Bob.")), grammar::sterm::a{"true"});
  s.run("What do you know about John?");
  EXPECT_EQ(s.answer_file(), " JOHN likes MARY.\n MARY likes JOHN.\n JOHN likes JOHN.\n JOHN likes BOB.\n")
      << s.run_messages();
  EXPECT_EQ(s.answers(), s.answer_file());
  s.run("What do you know about Ann?");
  EXPECT_EQ(s.answer_file(), "");
}

// A telling chain gets "\n" before a wh-question's answers; a yes/no
// question tells nothing.
TEST(Answering, AQuestionAskedWhileAChainIsToldPassesALineBreakToTheTelling) {
  struct Recorder : qa::Telling {
    void tell_sent3(const std::string& text) override { told += text; }
    std::string told;
  } telling;
  AnsweringSession s;
  s.qa.set_telling(&telling);
  s.dialogue().session.add(dialogue::tell_flag{});
  s.run("John likes Mary. Does John like Mary?");
  EXPECT_EQ(telling.told, "");
  s.run("Whom does John like?");
  EXPECT_EQ(telling.told, "\n");
}

// Break during the proof of a question ends the sentence with its error;
// the answers' device is given back, so later output reaches the window.
TEST(Answering, BreakInsideAnAnswerLeavesTheOutputOnTheMessageWindow) {
  AnsweringSession s;
  s.run("John likes Mary.");
  const grammar::sent q = s.parse("Whom does John like?");
  core::OutputSink* before = &s.dialogue().output().current();
  s.dialogue().session.add(dialogue::break_flag{});
  EXPECT_THROW(s.qa.query_kb(s.dialogue(), q), core::RuntimeError);
  EXPECT_EQ(&s.dialogue().output().current(), before);
}

}  // namespace
}  // namespace velmor
