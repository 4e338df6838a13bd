// Questions answered on the answering session, whose small reaction folds
// "Calculate ...": the calculate order's fold (typed through GO it is tested
// with the acceptance scripts), and the answers to sentence terms that
// cannot be typed.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dialogue_loop/dialogue.h"
#include "grammar/sentence_term.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/runtime_error.h"
#include "platform_layer/facts/term_text.h"
#include "question_answering/question_answering.h"
#include "support/answering_session.h"
#include "term_conversion/conversion.h"

namespace velmor {
namespace {

using testing::AnsweringSession;

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// ---- Folds and sentence terms that cannot be typed yet ----------------------------------

TEST(Answering, CalculateFoldsTheSolutionsOfItsGoal) {
  AnsweringSession s;
  s.run("John bought 5 books. John bought 3 books.");
  const struct {
    const char* function;
    const char* line;
  } cases[] = {{"min", " JOHN bought 3 books.\n"}, {"max", " JOHN bought 5 books.\n"},
               {"mean", " JOHN bought 4 books.\n"}, {"amount", " JOHN bought 8 books.\n"},
               {"num", " 2 .\n"}};
  for (const auto& c : cases) {
    s.run(std::string("Calculate #") + c.function + "(@X); John bought @X books.");
    EXPECT_EQ(s.run_messages(), std::string(c.line) + "\nOK.\nSet cursor in front of the sentence.") << c.function;
  }
  // A goal without solutions: one empty line, the count included.
  for (const char* function : {"max", "num"}) {
    s.run(std::string("Calculate #") + function + "(@X); Mary bought @X books.");
    EXPECT_EQ(s.run_messages(), "\n\nOK.\nSet cursor in front of the sentence.") << function;
  }
  // An or-joined determiner gives no value; one of several numbers gives
  // their sum.
  s.run("John bought 5 or 6 books. Calculate #amount(@X); John bought @X books.");
  EXPECT_TRUE(has(s.run_messages(), " JOHN bought 8 books.\n\nOK.")) << s.run_messages();
  s.run("John bought 5 and 3 books. Calculate #amount(@X); John bought @X books. "
        "Calculate #max(@X); John bought @X books. Calculate #num(@X); John bought @X books.");
  EXPECT_EQ(s.run_messages(),
            "\nAccepted. JOHN bought 16 books.\n\nOK. JOHN bought 8 books.\n\nOK. 3 .\n\nOK."
            "\nSet cursor in front of the sentence.");
  // A name outside the five is refused, not answered with the first value.
  s.run("Calculate #sum(@X); John bought @X books.");
  EXPECT_EQ(s.run_messages(), "\nUnknown function: sum.\nSet cursor in front of the sentence.");
}

// The value each solution gives: the numbers of its determiner added up,
// one for a determiner without numbers, nothing for no determiner or an
// or-joined one. Facts are stored as terms, so that each determiner is
// exactly the one named, whatever the grammar reads.
TEST(Answering, TheValueOfEachSolutionAndTheFolds) {
  AnsweringSession s;
  const std::string seven = grammar::to_text(s.parse("John bought 7 pens."));
  const auto store = [&](const std::string& det, const std::string& base) {
    const std::string number = "ml(0,ll(\"\",i(7),n))";
    std::string text = base;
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
  store("ml(0,ll(\"and\",i(5),ll(\"\",i(3),n)))", seven);        // one value, 8
  store("ml(0,ll(\"\",w(\"some\",\"some\",n([]),1),n))", seven);  // 1
  store("ml(1,ll(\"or\",i(5),ll(\"\",i(6),n)))", seven);         // nothing
  store("ml(0,ll(\"\",p([\"ANN\"]),n))", seven);                  // a lone name, 1
  s.run("John bought pens.");                                 // nothing
  const struct {
    const char* function;
    const char* line;
  } cases[] = {{"amount", " JOHN bought 17 pens.\n"}, {"min", " JOHN bought 1 pens.\n"},
               {"max", " JOHN bought 8 pens.\n"},     {"mean", " JOHN bought 4.25 pens.\n"},
               {"num", " 6 .\n"}};
  for (const auto& c : cases) EXPECT_EQ(fold(c.function, "How many pens did John buy?"), c.line) << c.function;
  // An or-joined determiner alone: nothing read, one empty line.
  store("ml(1,ll(\"or\",i(5),ll(\"\",i(6),n)))", grammar::to_text(s.parse("Bob bought 7 pens.")));
  EXPECT_EQ(fold("amount", "How many pens did Bob buy?"), "\n");
  // The mean of 1 and 2.
  s.run("Ann bought 1 pens. Ann bought 2 pens.");
  EXPECT_EQ(fold("mean", "How many pens did Ann buy?"), " ANN bought 1.5 pens.\n");
}

// A compound question is proved clause after clause; its answers are
// written as the placeholder of a compound sentence.
TEST(Answering, CompoundQuestionGivesOneLinePerSolution) {
  AnsweringSession s;
  s.run("John likes Mary. Bob likes a girl. John likes a dog.");
  const std::string text = "b([" + grammar::to_text(s.parse("Whom does John like?")) + "," +
                           grammar::to_text(s.parse("Who likes a girl?")) + "])";
  const auto both = grammar::from_facts<grammar::sent>(facts::read_term(text));
  ASSERT_TRUE(both) << text;
  s.run("");  // a run, so that the answer file is the current question's
  EXPECT_TRUE(s.qa.query_kb(s.dialogue(), *both));
  EXPECT_EQ(s.answer_file(), " <Compound sentence>\n <Compound sentence>\n");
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

// A question whose asked object stands only under "not" ("Whom does John
// not like?", which the grammar does not read yet) has no answer to look
// for: it is not known, the window is cleared and nothing is written.
TEST(Answering, QuestionAskingOnlyUnderNegationIsNotKnown) {
  AnsweringSession s;
  s.run("John likes Mary.");
  std::string text = grammar::to_text(s.parse("Whom does John like?"));
  const std::size_t vp = text.find("ll(\"\",vp(");
  const std::size_t end = text.find(",n,n,n),n)", vp);
  ASSERT_TRUE(vp != std::string::npos && end != std::string::npos) << text;
  text.insert(end + 7, ")");
  text.insert(vp + 6, "no(\"does\",");
  const auto q = grammar::from_facts<grammar::sent>(facts::read_term(text));
  ASSERT_TRUE(q) << text;
  s.dialogue().add_txt("old answer");
  EXPECT_FALSE(s.qa.query_kb(s.dialogue(), *q));
  EXPECT_EQ(s.answers(), "");
  EXPECT_FALSE(s.answer_file_exists());
}

// Break during the proof of a question ends the sentence with its error;
// the answers' device is given back, so later output reaches the window.
TEST(Answering, BreakInsideAnAnswerLeavesTheOutputOnTheMessageWindow) {
  AnsweringSession s;
  s.run("John likes Mary.");
  const grammar::sent q = s.parse("Whom does John like?");
  core::OutputSink* before = &s.dialogue().output().current();
  s.dialogue().session().add(dialogue::break_flag{});
  EXPECT_THROW(s.qa.query_kb(s.dialogue(), q), core::RuntimeError);
  EXPECT_EQ(&s.dialogue().output().current(), before);
}

}  // namespace
}  // namespace velmor
