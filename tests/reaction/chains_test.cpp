// Running and telling stored chains: what is carried out and what passed
// over, nesting, Break and errors inside steps, a chain that changes under
// its run, and chapters that use themselves.
#include <QTimer>

#include "platform_layer/core/runtime_error.h"
#include "reaction/reaction_fixture.h"

namespace velmor {
namespace {

using testing::DialogueSession;
using testing::errors;
using testing::FakeExecution;
using testing::kNoRunState;
using testing::run_state;

// Compiles `body` into chain `name`.
std::string compile(std::string_view name, std::string_view body) {
  return "block: \"compile to\" \"" + std::string(name) + "\". " + std::string(body) + " end block: \"compile\". ";
}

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

// Break during a two-level run: each level reports it once, no sentence of
// either chain runs after it, and nothing of the runs is left behind, so
// that the next run works.
TEST(ChainRunner, BreakInANestedRunLeavesNothingBehind) {
  DialogueSession s;
  FakeExecution e;
  e.step = [](dialogue::Dialogue& d, const grammar::sent&) {
    d.session.add(dialogue::break_flag{});
    return std::string();
  };
  s.program().reaction().set_execution(&e);
  s.run(compile("inner", "Go home. write: cats are never.") + compile("outer", "run: \"inner\". write: cats are never.") +
        "run: \"outer\".");
  EXPECT_EQ(errors(s), (std::vector<std::string>{" Break.", " Break."}));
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
  s.program().reaction().set_execution(&e);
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
  s.program().reaction().set_execution(&e);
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

// Telling: stored facts replace each other in the answer window; the first
// is a heading with a line break before and after it.
TEST(ChainTeller, FactsAreShownOneAfterTheOther) {
  DialogueSession s;
  s.run("start block: \"chapter\"; \"c\"; cats are nice. dogs are nice. end block: \"chapter\"; \"c\". "
        "use chapter: \"c\".");
  EXPECT_EQ(s.answers(), " dogs are nice.");
  EXPECT_EQ(s.answer_file(), " dogs are nice.");
  EXPECT_EQ(run_state(s), kNoRunState);
  s.dialogue().session.add(dialogue::add_flag{});
  s.run("use chapter: \"c\".");
  EXPECT_EQ(s.answers(), " dogs are nice.\n cats are nice.\n dogs are nice.");
}

// "pause" holds a telling in the wait for the user: what ends the pause
// (here a timer's rules) lets it go on, and Break ends it.
TEST(ChainTeller, APauseWaitsUntilItEndsOrBreak) {
  for (const bool breaks : {false, true}) {
    DialogueSession s;
    int fires = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      dialogue::Dialogue& d = s.dialogue();
      if (!d.session.contains<dialogue::tell_flag>()) return;
      if (fires++ == 0) d.session.add(dialogue::pause_flag{});
      if (fires < 5) return;
      if (breaks) {
        d.request_break();
      } else if (d.session.remove_all<dialogue::pause_flag>() > 0) {
        d.wake_waits();
      }
    });
    user.start(0);
    s.run("start block: \"chapter\"; \"c\"; cats are nice. dogs are nice. end block: \"chapter\"; \"c\". "
          "use chapter: \"c\". Bob is old.");
    EXPECT_GE(fires, 5);
    EXPECT_EQ(errors(s), breaks ? std::vector<std::string>{" Break."} : std::vector<std::string>{}) << breaks;
    EXPECT_EQ(s.answers(), breaks ? "\n cats are nice.\n" : " dogs are nice.") << breaks;
    EXPECT_EQ(testing::chain_shape(s, "general"), breaks ? "" : "c") << breaks;
    EXPECT_EQ(run_state(s), kNoRunState);
  }
}

// The trace waits for the Trace bar; its Break ends the wait and the run.
TEST(ChainRunner, BreakInTheTraceBarEndsTheWait) {
  DialogueSession s;
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (!s.dialogue().session.contains<dialogue::wait_click_flag>()) return;
    if (gui::Window* bar = s.dialogue().trace_bar()) bar->control(2)->click();
  });
  press.start(0);
  s.dialogue().session.add(dialogue::trace_flag{});
  s.run(compile("c", "write: cats are one. write: cats are never.") + "run: \"c\". Bob is old.");
  EXPECT_EQ(errors(s), (std::vector<std::string>{" Break."}));
  EXPECT_EQ(s.run_messages().find("never"), std::string::npos) << s.run_messages();
  EXPECT_EQ(s.run_messages().find("Accepted"), std::string::npos) << s.run_messages();
  EXPECT_EQ(run_state(s), kNoRunState);
}

// The behaviour command: "on" runs a chain, "on" "conversation" tells one,
// "off" stops what runs; each ends the dialogue run after it. A form that
// does not apply gets no reaction.
TEST(Behaviours, TheirFormsAndWhatEachDoes) {
  struct Case {
    const char* command;
    const char* messages;
    const char* answers;
  };
  const Case cases[] = {
      {"behavior: \"on\" \"greet\" \"ignored\".", "\n cats are one.", ""},
      {"behavior: \"on\" \"conversation\" \"story\".", "", " dogs are nice."},
      {"behavior: \"off\" \"now\" \"greet\".", "", ""},
      // Inside a running chain "off" stops it, and the run around it.
      {"run: \"stopper\".", "\n cats are one.", ""},
      {"behavior: \"on\" \"nothing\".", "\n No reaction for this sentence.", ""},
      {"behavior: \"off\" \"greet\".", "\n No reaction for this sentence.", ""},
      {"behavior: \"on\".", "\n No reaction for this sentence.", ""},
  };
  for (const Case& c : cases) {
    DialogueSession s;
    s.run(compile("greet", "write: cats are one.") +
          compile("stopper", "write: cats are one. behavior: \"off\" \"x\" \"stopper\". write: cats are never.") +
          "start block: \"chapter\"; \"story\"; cats are nice. dogs are nice. end block: \"chapter\"; \"story\".");
    s.run(std::string(c.command) + " write: cats are never.");
    EXPECT_EQ(s.run_messages(), c.messages) << c.command;
    EXPECT_EQ(s.answers(), c.answers) << c.command;
    EXPECT_EQ(run_state(s), kNoRunState) << c.command;
  }
}

}  // namespace
}  // namespace velmor
