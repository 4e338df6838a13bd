// Problems: the space that takes the sentences of an open problem, the
// search of a plan by the inference engine and the run of its steps, the
// messages of a problem that cannot be solved, and the clean-up on every
// way out, which never touches a chain the problem did not make.
#include <QTimer>

#include "reaction/reaction_fixture.h"

namespace velmor {
namespace {

using testing::chain_shape;
using testing::DialogueSession;
using testing::breaks;
using testing::errors;

// Every fact a problem leaves in the session, as a count.
std::size_t problem_facts(DialogueSession& s) {
  const dialogue::SessionState& f = s.dialogue().session();
  return f.count<dialogue::probl_id>() + f.count<dialogue::probl_id0>() + f.count<dialogue::bkgr_flag>() +
         f.count<dialogue::pr_sp>() + f.count<dialogue::probl_flag>() + f.count<dialogue::find_solu_flag>();
}

// A problem that cannot be solved: its messages in order, the run stops
// after them, and nothing of the problem stays (one with nothing typed in
// it is a dialogue script of its own).
TEST(Problems, UnsolvedProblemsSayWhyAndLeaveNothing) {
  struct Case {
    const char* script;
    const char* messages;
  };
  const Case cases[] = {
      // A rule first: the goal must be a fact.
      {"solve problem: \"p\". the box is red if the box is new. end problem: \"p\".",
       "\nRule accepted.\nI don't see a problem in p.\n Can't find solution: p.\n Can't solve problem: p."},
      // A goal that nothing proves.
      {"solve problem: \"p\". the box is red. end problem: \"p\".",
       "\nAccepted.\n Can't find solution: p.\n Can't solve problem: p."},
      // No problem of that name is open.
      {"end problem: \"q\".", "\n Can't solve problem: q."},
  };
  for (const Case& c : cases) {
    DialogueSession s;
    s.run(std::string(c.script) + " Bob is old.");
    EXPECT_EQ(s.run_messages(), c.messages) << c.script;
    EXPECT_EQ(problem_facts(s), 0u) << c.script;
    EXPECT_EQ(chain_shape(s, "pr_sp_p"), "") << c.script;
    EXPECT_EQ(chain_shape(s, "general"), "") << c.script;  // Bob is old. did not run
  }
}

// The goal is proved through an action rule ("... if I do it"): its head,
// instantiated, becomes the step of the plan, which then runs as a
// sentence typed after the problem (here a statement, stored in "general"
// once the problem is closed); the space and the plan are gone afterwards.
// A question in the problem is not stored there.
TEST(Problems, ThePlanOfTheProofRuns) {
  DialogueSession s;
  s.run(
      "solve problem: \"tidy\". John is happy. Is Ann rich? "
      "John is happy if John is rich. John is rich if I do it. "
      "end problem: \"tidy\". Is John rich?");
  EXPECT_EQ(s.run_messages(),
            "\nAccepted.\n No.\nRule accepted.\nRule accepted.\nAccepted.\n Yes.\nSet cursor in front of the sentence.");
  EXPECT_EQ(chain_shape(s, "pr_sp_tidy"), "");
  EXPECT_EQ(chain_shape(s, "tidy"), "");
  EXPECT_EQ(chain_shape(s, "general"), "c");
  EXPECT_EQ(problem_facts(s), 0u);
}

// A problem may not take the name of a chain of other knowledge, nor of
// one of the program's own chains: "solve problem" refuses it and stops,
// "end problem" for it deletes nothing.
TEST(Problems, ANameInUseIsRefusedAndKeptWhole) {
  DialogueSession s;
  s.run("John is tall. block: \"compile to\" \"prog\". write: Ann is old. end block: \"compile\". "
        "start block: \"chapter\"; \"chap\"; Ann is a girl. end block: \"chapter\"; \"chap\".");
  for (const char* name : {"general", "prog", "chap", "conscience"}) {
    const std::string shape = chain_shape(s, name);
    s.run("solve problem: \"" + std::string(name) + "\". Bob is old.");
    EXPECT_EQ(s.run_messages(), "\nProblem name in use: " + std::string(name) + ".") << name;
    s.run("end problem: \"" + std::string(name) + "\".");
    EXPECT_EQ(s.run_messages(), "\n Can't solve problem: " + std::string(name) + ".") << name;
    EXPECT_EQ(chain_shape(s, name), shape) << name;
    EXPECT_EQ(problem_facts(s), 0u) << name;
  }
}

// Break while the plan runs: the problem is cleaned up all the same, so
// that the next one can be opened and solved.
TEST(Problems, BreakInThePlanLeavesNoProblemBehind) {
  DialogueSession s;
  // With Interrupts on, the run lets events through before each step; the
  // user presses Break as soon as the plan runs.
  s.program().state.screen_settings.add(state::interr_flag{});
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (s.dialogue().session().contains<dialogue::run_chain_flag>()) s.dialogue().request_break();
  });
  press.start(0);
  const auto problem = [](const std::string& who) {
    return "solve problem: \"p\". " + who + " is happy. " + who + " is happy if " + who + " is rich. " + who +
           " is rich if I do it. end problem: \"p\".";
  };
  s.run(problem("John") + " Bob is old.");
  EXPECT_TRUE(errors(s).empty());
  EXPECT_EQ(breaks(s), 1u);
  EXPECT_EQ(s.run_messages().find("Bob"), std::string::npos);
  EXPECT_EQ(problem_facts(s), 0u);
  EXPECT_EQ(chain_shape(s, "pr_sp_p"), "");
  EXPECT_EQ(chain_shape(s, "p"), "");
  press.stop();
  s.run(problem("Ann"));
  EXPECT_EQ(s.run_messages(), "\nAccepted.\nRule accepted.\nRule accepted.\nAccepted.\nSet cursor in front of the sentence.");
  EXPECT_EQ(problem_facts(s), 0u);
}

// Nested problems: the inner one takes the statements until it ends, then
// the outer one again; a new Command bar ends every open problem.
TEST(Problems, NestedProblemsAndANewCommandBar) {
  DialogueSession s;
  s.run("solve problem: \"a\". John is tall. solve problem: \"b\". Ann is rich. Bob is old.");
  EXPECT_EQ(chain_shape(s, "pr_sp_a"), "c");
  EXPECT_EQ(chain_shape(s, "pr_sp_b"), "cc");
  s.run("end problem: \"b\".");
  EXPECT_EQ(s.run_messages(), "\n Can't find solution: b.\n Can't solve problem: b.");
  s.run("Mary is kind.");
  EXPECT_EQ(chain_shape(s, "pr_sp_a"), "cc");
  EXPECT_EQ(chain_shape(s, "pr_sp_b"), "");

  s.dialogue().command_bar()->destroy();
  s.menu(10098);
  EXPECT_EQ(problem_facts(s), 0u);
  EXPECT_EQ(chain_shape(s, "pr_sp_a"), "");
  s.run("Mary is kind.");
  EXPECT_EQ(chain_shape(s, "general"), "c");
}

}  // namespace
}  // namespace velmor
