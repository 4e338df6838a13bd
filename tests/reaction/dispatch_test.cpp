// The dispatcher: which alternative takes a sentence, what it writes, and
// how it hands questions and orders to the parts that answer and execute.
#include "reaction/reaction_fixture.h"

namespace velmor {
namespace {

using testing::DialogueSession;
using testing::FakeExecution;
using testing::FakeQuestions;

// One sentence in a fresh session, with the program's question answering
// and no order execution: the message it gets and whether the run went on
// to the next sentence. A wh-question writes its (empty) answer in the
// answer window, not in the message window.
TEST(Dispatch, EachFormOfSentenceTakesItsAlternative) {
  struct Case {
    const char* sentence;
    const char* message;
    bool goes_on;
  };
  const Case cases[] = {
      {"John is tall.", "\nAccepted.", true},
      {"Dogs are animals!", "\nSemantics accepted.", true},
      {"John is happy if John is rich.", "\nRule accepted.", true},
      {"Is John tall?", "\n No.", true},
      {"Who is tall?", "", true},
      {"Go home.", "\nNow I can't execute this action.", true},
      {"#wait(1).", "\nNow I can't execute this action.", true},
      {"John is tall; Ann is rich.", "\nNow I can't execute this action.", true},
      {"remember sentence: Ann is kind.", "\n No reaction for this sentence.", false},
      {"block: \"Subroutine\" \"a\".", "\n No reaction for this sentence.", false},
      {"block: \"statements\".", "\n No reaction for this sentence.", false},
      {"start block: \"chapter\"; \"a\".", "\n No reaction for this sentence.", false},
      {"start block: \"Chapter\"; \"a\"; John is tall.", "\n No reaction for this sentence.", false},
      {"start block: \"chapter\"; \"a\"; John is tall; Ann is tall.", "\n No reaction for this sentence.", false},
      {"end block: \"if\".", "", true},
      {"variables: \"real\" \"x\".", "", true},
      // A misspelt keyword or type is no command: the run stops there.
      {"end block: \"anything\".", "\n No reaction for this sentence.", false},
      {"end block: \"cycel\"; \"@i\".", "\n No reaction for this sentence.", false},
      {"variables: \"complex\" \"x\".", "\n No reaction for this sentence.", false},
      {"variables: \"reals\" \"x\".", "\n No reaction for this sentence.", false},
      {"variables: \"real\" \"x\" 3.", "\n No reaction for this sentence.", false},
  };
  for (const Case& c : cases) {
    DialogueSession s;
    reaction::OrderExecution none;  // carries out nothing
    s.program().reaction.set_execution(none);
    s.dialogs.answerAsk(1);  // semantics statements: not saved at the end
    s.run(std::string(c.sentence) + " Bob is old.");
    const std::string after = c.goes_on ? "\nAccepted.\nSet cursor in front of the sentence." : "";
    EXPECT_EQ(s.run_messages(), c.message + after) << c.sentence;
  }
}

TEST(Dispatch, QuestionsGoToTheQuestionAnswering) {
  DialogueSession s;
  FakeQuestions q;
  s.program().reaction.set_questions(q);
  s.run("Is John tall? Who is tall? What do you know about Mary?");
  EXPECT_EQ(s.run_messages(), "\n Yes.\nSet cursor in front of the sentence.");
  ASSERT_EQ(q.asked.size(), 2u);  // know-about is not an ordinary question
  ASSERT_EQ(q.about.size(), 1u);
  EXPECT_NE(q.about[0].find("MARY"), std::string::npos) << q.about[0];
  // What know_about wrote is in the answer file and the answer window.
  EXPECT_EQ(s.answer_file(), " known.\n");
  EXPECT_EQ(s.answers(), " known.\n");

  q.answer = false;
  s.run("Is John tall? Who is tall?");
  EXPECT_EQ(s.run_messages(), "\n No.\n I don't know.\nSet cursor in front of the sentence.");
}

// A know-about question of another shape is an ordinary question.
TEST(Dispatch, KnowAboutWithTwoPhrasesIsAnOrdinaryQuestion) {
  DialogueSession s;
  FakeQuestions q;
  s.program().reaction.set_questions(q);
  s.run("What do you know about Mary and about John?");
  EXPECT_TRUE(q.about.empty());
  EXPECT_EQ(q.asked.size(), 1u);
}

TEST(Dispatch, OrdersCallsAndCompoundsGoToTheExecution) {
  DialogueSession s;
  FakeExecution e;
  e.step = [](dialogue::Dialogue&, const grammar::sent& x) {
    return x.is<grammar::sent::b>() ? std::string() : std::string("Done.");
  };
  s.program().reaction.set_execution(e);
  s.run("Go home. #wait(1). John is tall; Ann is rich.");
  // An empty reply writes nothing.
  EXPECT_EQ(s.run_messages(), "\nDone.\nDone.\nSet cursor in front of the sentence.");
  EXPECT_EQ(e.executed.size(), 3u);
}

// The rule of an open rules block goes to its chain; after the end of the
// block, to "general" again. Statements of a statements block go to the
// chain of its section.
TEST(Dispatch, RulesAndStatementsFollowTheirBlocks) {
  DialogueSession s;
  s.run(
      "block: \"rules\" \"mine\". John is happy if John is rich. end block: \"rules\". "
      "Ann is happy if Ann is rich. "
      "block: \"statements\" \"present\". John is rich. end block: \"statements\". Ann is rich.");
  EXPECT_EQ(testing::chain_shape(s, "mine"), "c");
  EXPECT_EQ(testing::chain_shape(s, "general"), "cc");
  EXPECT_EQ(testing::chain_shape(s, "work1"), "c");
}

// Declared variables: assigned numbers and texts are written in place of
// the variable; an expression is evaluated by the inference engine.
TEST(Dispatch, AssignmentsToDeclaredVariables) {
  DialogueSession s;
  s.run("variables: \"real\" \"@x\". @X := 5. write: dogs have @X legs. @X := @X + 1. write: dogs have @X legs.");
  EXPECT_EQ(s.run_messages(), "\n dogs have 5 legs.\n dogs have 6 legs.\nSet cursor in front of the sentence.");
}

// With the conscience on, statements are stored without becoming
// semantics and answered "Got it."; the conscience rules' new conclusions
// go to chain "conscience" once, and a pass that brings nothing new ends it.
TEST(Dispatch, TheConscienceStoresWhatFollows) {
  DialogueSession s;
  s.run("block: \"rules\" \"consc_rules\". John is happy if John is rich. Mary is happy if John is happy. "
        "end block: \"rules\".");
  s.dialogue().session().add(dialogue::conscience_flag{});
  const std::size_t words = s.program().semantics.count<grammar::is0>();
  s.run("John is rich. A dog is an animal! Ann is kind.");
  EXPECT_EQ(s.run_messages(), "\nGot it.\nGot it.\nGot it.\nSet cursor in front of the sentence.");
  EXPECT_EQ(testing::chain_shape(s, "conscience"), "cc");  // John is happy, Mary is happy
  EXPECT_EQ(testing::chain_shape(s, "general"), "ccc");
  EXPECT_EQ(s.program().semantics.count<grammar::is0>(), words);
}

// A conclusion already stored, typed before or concluded by an earlier run,
// is not stored again, wherever it is kept.
TEST(Dispatch, TheConscienceKeepsNoConclusionTwice) {
  DialogueSession s;
  s.run("block: \"rules\" \"consc_rules\". John is happy if John is rich. Mary is happy if John is happy. "
        "end block: \"rules\".");
  s.run("Mary is happy.");
  s.dialogue().session().add(dialogue::conscience_flag{});
  s.run("John is rich.");
  EXPECT_EQ(testing::chain_shape(s, "conscience"), "c");  // John is happy
  s.run("John is rich.");
  EXPECT_EQ(testing::chain_shape(s, "conscience"), "c");
  EXPECT_EQ(testing::chain_shape(s, "general"), "ccc");
}

}  // namespace
}  // namespace velmor
