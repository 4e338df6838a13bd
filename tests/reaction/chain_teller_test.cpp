// Telling stored chains, and the behaviours that run or tell a chain.
#include <QTimer>

#include "reaction/reaction_fixture.h"

namespace velmor {
namespace {

using testing::compile;
using testing::DialogueSession;
using testing::errors;
using testing::FakeExecution;
using testing::kNoRunState;
using testing::run_state;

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
    EXPECT_TRUE(errors(s).empty()) << breaks;
    EXPECT_EQ(testing::breaks(s), breaks ? 1u : 0u) << breaks;
    EXPECT_EQ(s.answers(), breaks ? "\n cats are nice.\n" : " dogs are nice.") << breaks;
    EXPECT_EQ(testing::chain_shape(s, "general"), breaks ? "" : "c") << breaks;
    EXPECT_EQ(run_state(s), kNoRunState);
  }
}

// The trace waits for the Trace bar; its Break ends the wait and the run.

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
