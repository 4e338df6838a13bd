// Whole dialogue scripts through GO of the real program: what the
// sentence reaction stores, records, runs and writes, with the exact
// messages. Questions are answered by the program's question answering;
// orders by the program's command execution.
// Written sentences are as the English writers write them (names in
// capitals, articles left out).
#include <gtest/gtest.h>

#include "knowledge_base/kb_store.h"
#include "platform_layer/core/text_file.h"
#include "reaction/reaction_fixture.h"

namespace velmor {
namespace {

using testing::chain_shape;
using testing::DialogueSession;
using testing::FakeQuestions;

// The facts text of every clause of `chain`, in chain order.
std::vector<std::string> clauses(DialogueSession& s, std::string_view chain) {
  std::vector<std::string> out;
  s.program().kb.clause(chain, [&](const kb::Clause& c) {
    out.push_back(grammar::to_text(c.head) + " :- " + grammar::to_text(c.body));
    return false;
  });
  return out;
}

// Typed into the real program: statements stored, a yes/no question
// answered in the message window, a wh-question in "answer.txt" and the
// answer window, one empty line for a question without answer,
// and short answers.
TEST(ReactionScripts, TypedQuestionsAreAnswered) {
  DialogueSession s;
  s.run("John is tall. Is John tall? Is Mary tall?");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\n Yes.\n No.\nSet cursor in front of the sentence.");
  s.run("John likes Mary. John likes Ann. Whom does John like?");
  EXPECT_EQ(s.answer_file(), " JOHN likes MARY.\n JOHN likes ANN.\n");
  EXPECT_EQ(s.answers(), s.answer_file());
  s.run("Whom does Bob like?");
  EXPECT_EQ(s.answer_file(), "\n");
  // Short answers: the asked part alone, without a full stop.
  s.run("Turn on short answers. Turn on short answers. Whom does John like?");
  EXPECT_EQ(s.run_messages(), "\nOK.\nI already turned on short answers.\nSet cursor in front of the sentence.");
  EXPECT_EQ(s.answer_file(), " MARY\n ANN\n");
}

// A statement is stored in "general" as a fact of mood "n".
TEST(ReactionScripts, StatementsAreStoredInGeneral) {
  DialogueSession s;
  s.run("John is tall. Bob is old.");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\nAccepted.\nSet cursor in front of the sentence.");
  const auto general = clauses(s, "general");
  ASSERT_EQ(general.size(), 2u);
  for (const std::string& c : general) {
    EXPECT_NE(c.find("c(\"st\",[a(\"n\")])"), std::string::npos) << c;
    EXPECT_TRUE(c.ends_with(":- a(\"true\")")) << c;
  }
}

// Semantics statements add one fact each and nothing to the knowledge
// base; a determiner makes an ordinary statement of it, and so does the
// conscience.
TEST(ReactionScripts, SemanticsStatements) {
  DialogueSession s;
  s.dialogs.answerAsk(1);  // the changed semantics are not saved at the end
  s.run("Dogs are animals! Dogs are animals! A car equals an automobile! Big dogs are animals!");
  EXPECT_EQ(s.run_messages(),
            "\nSemantics accepted.\nSemantics accepted.\nSemantics accepted.\nAccepted."
            "\nSet cursor in front of the sentence.");
  grammar::Semantics& sem = s.program().semantics;
  std::size_t dog_animal = 0;
  sem.for_each<grammar::is0>([&](const grammar::is0& f) { return dog_animal += f.word == "dog" && f.kind == "animal", false; });
  EXPECT_EQ(dog_animal, 1u);
  EXPECT_TRUE(sem.contains<grammar::eq0>([](const grammar::eq0& f) { return f.first == "car" && f.second == "automobile"; }));
  EXPECT_EQ(clauses(s, "general").size(), 1u);  // only "Big dogs are animals!"
  // With the conscience on, a semantics statement is stored as a fact.
  const std::size_t facts = sem.count<grammar::is0>();
  s.run("Turn on conscience. A dog is an animal!");
  EXPECT_EQ(s.run_messages(), "\nOK.\nGot it.\nSet cursor in front of the sentence.");
  EXPECT_EQ(clauses(s, "general").size(), 2u);
  EXPECT_EQ(sem.count<grammar::is0>(), facts);
}

// A how-many question answers into "answer.txt"; the calculate order
// opens no answer stream, so its result line goes to the message window
// and the answer window and "answer.txt" keeps the question's answer.
TEST(ReactionScripts, AmountsAndCalculate) {
  DialogueSession s;
  s.run("John bought 5 books. John bought 3 books. How many books did John buy?");
  const std::string question_answer = " JOHN bought 8 books.\n";
  EXPECT_EQ(s.answer_file(), question_answer);
  const struct {
    const char* order;
    const char* line;
  } cases[] = {
      {"Calculate #min(@X); John bought @X books.", " JOHN bought 3 books.\n"},
      {"Calculate #max(@X); John bought @X books.", " JOHN bought 5 books.\n"},
      {"Calculate #mean(@X); John bought @X books.", " JOHN bought 4 books.\n"},
      {"Calculate #num(@X); John bought @X books.", " 2 .\n"},
      {"Calculate #num(@X); Mary bought @X books.", "\n"},
      {"John bought 5 or 6 books. Calculate #amount(@X); John bought @X books.", " JOHN bought 8 books.\n"},
  };
  for (const auto& c : cases) {
    s.run(c.order);
    EXPECT_TRUE(s.run_messages().ends_with(std::string(c.line) + "\nOK.\nSet cursor in front of the sentence."))
        << c.order << "\n  " << s.run_messages();
    EXPECT_EQ(s.answers(), c.line) << c.order;
    EXPECT_EQ(s.answer_file(), question_answer) << c.order;
  }
}

// Rules, remember and forget, with the counts of what was deleted.
TEST(ReactionScripts, RulesRememberAndForget) {
  DialogueSession s;
  s.run(
      "John is happy if John is rich. John is rich. "
      "forget sentence: John is happy if John is rich. "
      "remember: Ann is kind. forget: Ann is kind. forget: Ann is kind.");
  EXPECT_EQ(s.run_messages(),
            "\nRule accepted.\nAccepted.\nDeleted 1.\nAccepted.\nDeleted 1.\nDeleted 0."
            "\nSet cursor in front of the sentence.");
  const auto general = clauses(s, "general");
  ASSERT_EQ(general.size(), 1u);  // John is rich.
  EXPECT_NE(general[0].find("\"rich\""), std::string::npos) << general[0];
}

// forget deletes what unifies with the statement: a verb by its base form,
// a variable anything; another noun stays, and so does "a dog" for "an
// animal", whose article is another word.
TEST(ReactionScripts, ForgetDeletesWhatUnifiesWithTheStatement) {
  DialogueSession s;
  s.dialogs.answerAsk(1);  // the changed semantics are not saved at the end
  s.run("Dogs are animals! A dog barks. A cat barks. John likes Mary. John likes Ann. "
        "forget: An animal barks. forget: John likes @X.");
  EXPECT_EQ(s.run_messages(),
            "\nSemantics accepted.\nAccepted.\nAccepted.\nAccepted.\nAccepted.\nDeleted 0.\nDeleted 2."
            "\nSet cursor in front of the sentence.");
  EXPECT_EQ(clauses(s, "general").size(), 2u);
  s.run("John likes Mary. forget: John liked Mary. Does John like Mary?");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\nDeleted 1.\n No.\nSet cursor in front of the sentence.");
}

// A sentence that nothing accepts stops the run where it stands.
TEST(ReactionScripts, NoReactionStopsTheRun) {
  DialogueSession s;
  s.run("end block: \"subroutine\" \"nothing\". John is tall.");
  EXPECT_EQ(s.run_messages(), "\n No reaction for this sentence.");
  EXPECT_TRUE(clauses(s, "general").empty());
  EXPECT_EQ(s.caret(), 0u);
}

// With no order that stops the run, a call searches forward for a
// definition that comes later, returns after itself, and the text then
// falls into the definition a second time, whose end finds no call.
TEST(ReactionScripts, SubroutineDefinedAfterTheCall) {
  DialogueSession s;
  s.run(
      "call: \"greet\".\n"
      "write: John is happy.\n"
      "block: \"subroutine\" \"Greet\".\n"
      "write: Mary is happy.\n"
      "end block: \"subroutine\" \"greet\".\n");
  EXPECT_EQ(s.run_messages(),
            "\n MARY is happy.\n JOHN is happy.\n MARY is happy.\n No reaction for this sentence.");
}

// A subroutine called from inside another returns there, and the outer one
// returns after its own call.
TEST(ReactionScripts, NestedCallsReturnToTheirCallers) {
  DialogueSession s;
  s.run(
      "call: \"outer\". write: dogs are done. end block: \"subroutine\" \"none\".\n"
      "block: \"subroutine\" \"outer\". write: dogs are one. call: \"inner\". write: dogs are three.\n"
      "end block: \"subroutine\" \"outer\".\n"
      "block: \"subroutine\" \"inner\". write: dogs are two. end block: \"subroutine\" \"inner\".\n");
  EXPECT_EQ(s.run_messages(),
            "\n dogs are one.\n dogs are two.\n dogs are three.\n dogs are done.\n No reaction for this sentence.");
}

// Compile mode records sentences as steps (questions dropped,
// statements as facts) and run carries the steps out.
TEST(ReactionScripts, CompileAndRun) {
  DialogueSession s;
  s.run(
      "block: \"compile to\" \"prog\". write: John is old. Is John old? Ann is young. "
      "end block: \"compile\". run: \"prog\".");
  EXPECT_EQ(s.run_messages(), "\n JOHN is old.\nSet cursor in front of the sentence.");
  EXPECT_EQ(chain_shape(s, "prog"), "sc");
  EXPECT_TRUE(clauses(s, "general").empty());
}

// Compiling again over the same program starts it afresh; a chain of
// knowledge or a system chain is refused and stays as it was.
TEST(ReactionScripts, CompileRefusesAChainOfAnotherKind) {
  DialogueSession s;
  s.run("block: \"compile to\" \"prog\". write: John is old. end block: \"compile\". "
        "block: \"compile to\" \"prog\". write: Ann is old. end block: \"compile\".");
  EXPECT_EQ(chain_shape(s, "prog"), "s");
  s.run("John is tall. block: \"compile to\" \"general\". write: Mary is old.");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\nThe chain \"general\" holds other knowledge: choose another name.");
  EXPECT_EQ(chain_shape(s, "general"), "c");
  s.run("block: \"rules\" \"mine\". Ann is happy if Ann is rich. end block: \"rules\". "
        "start block: \"chapter\"; \"mine\"; Ann is a girl.");
  EXPECT_EQ(s.run_messages(), "\nRule accepted.\nThe chain \"mine\" holds other knowledge: choose another name.");
  EXPECT_EQ(chain_shape(s, "mine"), "c");
}

// A chapter with a sub-chapter, its table of contents and its telling.
TEST(ReactionScripts, ChapterContentsAndTelling) {
  DialogueSession s;
  s.run(
      "start block: \"chapter\"; \"intro\"; John is a boy.\n"
      "John likes Mary.\n"
      "start block: \"chapter\"; \"sub\"; Mary is a girl.\n"
      "end block: \"chapter\"; \"sub\".\n"
      "end block: \"chapter\"; \"intro\".\n"
      "contents: \"intro\".\n");
  EXPECT_EQ(s.answer_file(), "\n     JOHN is boy.\n       MARY is girl.");
  EXPECT_EQ(s.run_messages(), "\nOK.\nSet cursor in front of the sentence.");
  EXPECT_EQ(chain_shape(s, "intro"), "ccs");
  EXPECT_TRUE(clauses(s, "general").empty());
  s.run("use chapter: \"intro\".");
  EXPECT_EQ(s.answers(), "");
  EXPECT_EQ(s.answer_file(), "");
  EXPECT_EQ(s.run_messages(), "\nSet cursor in front of the sentence.");
}

// What is known about a noun phrase: every stored fact that mentions
// it, in the answer window and "answer.txt"; rules are not listed, and a
// noun that no fact mentions gives nothing at all.
TEST(ReactionScripts, KnowAbout) {
  DialogueSession s;
  s.run("John likes Mary. Mary likes John. Bob is tall. John is happy if John is rich. "
        "What do you know about John?");
  EXPECT_EQ(s.answer_file(), " JOHN likes MARY.\n MARY likes JOHN.\n");
  EXPECT_EQ(s.answers(), s.answer_file());
  s.run("What do you know about Ann?");
  EXPECT_EQ(s.answer_file(), "");
  EXPECT_EQ(s.run_messages(), "\nSet cursor in front of the sentence.");
}

// A problem ended with nothing typed in it: three messages in this
// order, the run stops, and no problem fact or chain is left.
TEST(ReactionScripts, ProblemWithoutAGoal) {
  DialogueSession s;
  s.run("solve problem: \"p\".\nend problem: \"p\".\nJohn is tall.");
  EXPECT_EQ(s.run_messages(), "\nI don't see a problem in p.\n Can't find solution: p.\n Can't solve problem: p.");
  const dialogue::SessionState& f = s.dialogue().session();
  EXPECT_EQ(f.count<dialogue::probl_id>() + f.count<dialogue::probl_id0>() + f.count<dialogue::bkgr_flag>() +
                f.count<dialogue::pr_sp>() + f.count<dialogue::probl_flag>(),
            0u);
  EXPECT_TRUE(clauses(s, "pr_sp_p").empty());
  EXPECT_TRUE(clauses(s, "general").empty());
}

// The forecast command with nothing after its colon writes a line
// break and its reply (empty without rules to forecast with).
TEST(ReactionScripts, EmptyForecast) {
  DialogueSession s;
  s.run("forecast:. John is tall.");
  EXPECT_EQ(s.run_messages(), "\n\nAccepted.\nSet cursor in front of the sentence.");
}

// An assignment to a variable no open block declares.
TEST(ReactionScripts, AssignmentWithoutDeclaration) {
  DialogueSession s;
  s.run("@Y := 1. John is tall.");
  EXPECT_EQ(s.run_messages(), "\n Variable is not defined: @Y.");
  EXPECT_TRUE(clauses(s, "general").empty());
}

// A yes/no question from the peer is also answered to the peer.
TEST(ReactionScripts, PeerYesNo) {
  class Peer : public dialogue::PeerLink {
   public:
    std::vector<std::string> sent;
    bool write(std::string_view text) override { return sent.emplace_back(text), true; }
  };
  DialogueSession s;
  Peer peer;
  FakeQuestions q;
  s.dialogue().set_peer(peer);
  s.program().reaction.set_questions(q);
  const std::size_t before = s.messages().size();
  s.dialogue().inet_dialogue("Is John tall?");
  q.answer = false;
  s.dialogue().inet_dialogue("Is Mary tall?");
  EXPECT_EQ(s.messages().substr(before),
            "\n Yes.\nSet cursor in front of the sentence.\n No.\nSet cursor in front of the sentence.");
  EXPECT_EQ(peer.sent, (std::vector<std::string>{"#msg(\"Yes\")", "#msg(\"No\")"}));
  // A local run sends nothing.
  s.run("Is John tall?");
  EXPECT_EQ(peer.sent.size(), 2u);
}

// With tracing on, a command shows its text before and after it is
// carried out, and waits in between for Continue.
TEST(ReactionScripts, TracedCommand) {
  DialogueSession s;
  s.trace_pressing(DialogueSession::TraceButton::Continue);
  s.run("remember: Ann is kind.");
  EXPECT_EQ(s.run_messages(),
            "\nTry:  remember: ANN is kind.\nSuccess:  remember: ANN is kind.\nAccepted."
            "\nSet cursor in front of the sentence.");
}

// The demo text shipped in data/ runs to its end.
TEST(ReactionScripts, TheDemoTextRunsToItsEnd) {
  DialogueSession s;
  s.dialogs.answerAsk(1);  // the changed semantics are not saved at the end
  const auto demo = core::read_text_file(std::string(VELMOR_SOURCE_DIR) + "/data/demo.txt");
  ASSERT_TRUE(demo);
  s.run(*demo);
  EXPECT_EQ(s.run_messages(),
            "\nAccepted.\nAccepted.\nAccepted.\nSemantics accepted.\nRule accepted.\n Yes."
            "\n visitors are welcome.\n dogs are friendly.\n JOHN has 1 apples.\n JOHN has 2 apples.\n JOHN has 3 apples."
            "\nOK.\nDeleted 1.\nSet cursor in front of the sentence.");
  EXPECT_EQ(s.answer_file(), "\n     animals are alive.\n       pets live with people.");
}

}  // namespace
}  // namespace velmor
