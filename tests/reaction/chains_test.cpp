// Running stored chains: what is carried out and what passed over,
// nesting, Break and errors inside steps, a chain that changes under its
// run, and chapters that use themselves.

#include "platform_layer/core/runtime_error.h"
#include "reaction/reaction_fixture.h"

namespace velmor {
namespace {

using testing::compile;
using testing::DialogueSession;
using testing::breaks;
using testing::errors;
using testing::FakeExecution;
using testing::kNoRunState;
using testing::run_state;

TEST(ChainRunner, StepsRunInOrderAndStoredFactsArePassedOver) {
  DialogueSession s;
  s.run(compile("inner", "write: cats are two.") +
        compile("outer", "write: cats are one. Ann is rich. run: \"inner\". write: cats are three.") +
        "run: \"outer\". run: \"nothing\". write: cats are four.");
  EXPECT_EQ(s.run_messages(),
            "\n cats are one.\n cats are two.\n cats are three.\n cats are four.\nSet cursor in front of the sentence.");
  EXPECT_EQ(run_state(s), kNoRunState);
  EXPECT_EQ(testing::chain_shape(s, "general"), "");  // the fact stays in its chain
}

// A sentence without reaction ends the run of its chain, and of the chain
// that ran it, and the dialogue stops there.
TEST(ChainRunner, NoReactionStopsEveryLevel) {
  DialogueSession s;
  s.run(compile("inner", "write: cats are two. end block: \"subroutine\" \"x\". write: cats are never.") +
        compile("outer", "run: \"inner\". write: cats are never.") + "run: \"outer\". write: cats are never.");
  EXPECT_EQ(s.run_messages(), "\n cats are two.\n No reaction for this sentence.");
  EXPECT_EQ(run_state(s), kNoRunState);
}

// Break during a two-level run: it is told once, no sentence of
// either chain runs after it, and nothing of the runs is left behind, so
// that the next run works.
TEST(ChainRunner, BreakInANestedRunLeavesNothingBehind) {
  DialogueSession s;
  FakeExecution e;
  e.step = [](dialogue::Dialogue& d, const grammar::sent&) {
    d.session().add(dialogue::break_flag{});
    return std::string();
  };
  s.program().reaction.set_execution(e);
  s.run(compile("inner", "Go home. write: cats are never.") + compile("outer", "run: \"inner\". write: cats are never.") +
        "run: \"outer\".");
  EXPECT_TRUE(errors(s).empty());
  EXPECT_EQ(breaks(s), 1u);
  EXPECT_EQ(s.run_messages().find("never"), std::string::npos) << s.run_messages();
  EXPECT_EQ(run_state(s), kNoRunState);
  e.step = nullptr;
  s.run("run: \"inner\".");
  EXPECT_EQ(s.run_messages(), "\nOK.\n cats are never.\nSet cursor in front of the sentence.");
}

TEST(ChainRunner, AnErrorInAStepIsReportedOnceAndEndsTheRun) {
  DialogueSession s;
  FakeExecution e;
  e.step = [](dialogue::Dialogue&, const grammar::sent&) -> std::string {
    throw core::RuntimeError(1234, "The order failed.");
  };
  s.program().reaction.set_execution(e);
  s.run(compile("c", "Go home. write: cats are never.") + "run: \"c\". write: cats are never.");
  EXPECT_EQ(errors(s), (std::vector<std::string>{"The order failed."}));
  EXPECT_EQ(s.run_messages().find("never"), std::string::npos) << s.run_messages();
  EXPECT_EQ(run_state(s), kNoRunState);
}

// A chain deleted while it runs ends its run with a message.
TEST(ChainRunner, AChainDeletedUnderItsRunEndsIt) {
  DialogueSession s;
  FakeExecution e;
  e.step = [&](dialogue::Dialogue&, const grammar::sent&) {
    s.program().kb.del_chain(1, "c");
    return std::string();
  };
  s.program().reaction.set_execution(e);
  s.run(compile("c", "Go home. write: cats are never.") + "run: \"c\". Bob is old.");
  EXPECT_NE(s.run_messages().find("was changed"), std::string::npos) << s.run_messages();
  EXPECT_EQ(s.run_messages().find("never"), std::string::npos) << s.run_messages();
  EXPECT_EQ(run_state(s), kNoRunState);
}

// A chain that runs itself, and a chapter that uses itself, stop at the
// nesting limit with a message; the contents of such a chapter list it once.
TEST(ChainRunner, SelfReferenceStopsAtTheNestingLimit) {
  DialogueSession s;
  s.run(compile("loop", "run: \"loop\".") + "run: \"loop\".");
  EXPECT_NE(s.run_messages().find("nest more than 64 deep"), std::string::npos) << s.run_messages();
  EXPECT_EQ(run_state(s), kNoRunState);

  s.run(
      "start block: \"chapter\"; \"me\"; cats are nice. use chapter: \"me\". end block: \"chapter\"; \"me\". "
      "contents: \"me\".");
  EXPECT_EQ(s.answer_file(), "\n     cats are nice.");
  s.run("use chapter: \"me\".");
  EXPECT_NE(s.run_messages().find("nest more than 64 deep"), std::string::npos) << s.run_messages();
  EXPECT_EQ(run_state(s), kNoRunState);
}

// A subroutine in a chain: called before its definition, it is searched
// from the chain's start, and the run goes on after the call.
TEST(ChainRunner, SubroutineInAChain) {
  DialogueSession s;
  s.run(compile("c",
                "call: \"s\". write: cats are two. end block: \"subroutine\" \"none\". "
                "block: \"subroutine\" \"s\". write: cats are one. end block: \"subroutine\" \"s\".") +
        "run: \"c\".");
  EXPECT_EQ(s.run_messages(), "\n cats are one.\n cats are two.\n No reaction for this sentence.");
  EXPECT_EQ(run_state(s), kNoRunState);
}

TEST(ChainRunner, BreakInTheTraceBarEndsTheWait) {
  DialogueSession s;
  s.trace_pressing(DialogueSession::TraceButton::Break);
  s.run(compile("c", "write: cats are one. write: cats are never.") + "run: \"c\". Bob is old.");
  EXPECT_TRUE(errors(s).empty());
  EXPECT_EQ(breaks(s), 1u);
  EXPECT_EQ(s.run_messages().find("never"), std::string::npos) << s.run_messages();
  EXPECT_EQ(s.run_messages().find("Accepted"), std::string::npos) << s.run_messages();
  EXPECT_EQ(run_state(s), kNoRunState);
}

}  // namespace
}  // namespace velmor
