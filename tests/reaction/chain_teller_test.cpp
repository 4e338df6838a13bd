// Telling stored chains, and the behaviours that run or tell a chain.
#include <QImage>
#include <QTimer>

#include "reaction/reaction_fixture.h"
#include "support/fake_pump.h"

namespace velmor {
namespace {

using testing::compile;
using testing::DialogueSession;
using testing::errors;
using testing::FakeExecution;
using testing::FakePump;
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
  s.dialogue().session().add(dialogue::add_flag{});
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
      if (!d.session().contains<dialogue::tell_flag>()) return;
      if (fires++ == 0) d.session().add(dialogue::pause_flag{});
      if (fires < 5) return;
      if (breaks) {
        d.request_break();
      } else if (d.session().remove_all<dialogue::pause_flag>() > 0) {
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
      {"behavior: \"off\" \"now\" \"greet\".", "\nNo chain \"greet\" is running.", ""},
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

// "off" stops the named behaviour with the runs it started; the run it
// runs in goes on, and a name that runs nowhere is told and stops nothing.
TEST(Behaviours, OffStopsOnlyTheNamedChain) {
  struct Case {
    const char* chain;
    const char* messages;
  };
  const Case cases[] = {
      {"outer", "\n cats are one.\n dogs are two."},   // inner stops itself
      {"outer2", "\n cats are one."},                  // inner stops the outer run
      {"lone", "\nNo chain \"ghost\" is running.\n cats are one."},
  };
  for (const Case& c : cases) {
    DialogueSession s;
    s.run(compile("inner", "write: cats are one. behavior: \"off\" \"x\" \"inner\". write: cats are never.") +
          compile("outer", "run: \"inner\". write: dogs are two.") +
          compile("inner2", "write: cats are one. behavior: \"off\" \"x\" \"outer2\". write: cats are never.") +
          compile("outer2", "run: \"inner2\". write: dogs are never.") +
          compile("lone", "behavior: \"off\" \"x\" \"ghost\". write: cats are one."));
    s.run("run: \"" + std::string(c.chain) + "\". write: cats are never.");
    EXPECT_EQ(s.run_messages(), c.messages) << c.chain;
    EXPECT_EQ(run_state(s), kNoRunState) << c.chain;
  }
}

// A told chain pauses wait_t after each told text and twice after a
// picture, on the program's wait pump, however the telling is started;
// Break ends the pause and the telling.
TEST(ChainTeller, ToldTextsPauseAndAPictureTwice) {
  for (const char* start : {"use chapter: \"c\".", "#tell(\"c\").", "behavior: \"on\" \"conversation\" \"c\"."}) {
    DialogueSession s;
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(pic.save(QString::fromStdString((s.folder / "pic.png").string())));
    FakePump pump;
    std::vector<std::string> shown;  // the answer window at each pass of a pause
    pump.on_pass = [&](int) { shown.push_back(s.answers()); };
    s.dialogue().use_pump(&pump);
    s.run("#wait_t(2). start block: \"chapter\"; \"c\"; cats are nice. #show(\"picture\", \"pic.png\"). "
          "dogs are nice. end block: \"chapter\"; \"c\".");
    ASSERT_TRUE(pump.asked.empty());
    s.run(start);
    EXPECT_EQ(pump.asked, (std::vector<std::int64_t>{2000, 2000, 2000, 2000})) << start;
    EXPECT_EQ(shown.size(), 4u) << start;
    if (shown.size() == 4u) {
      EXPECT_TRUE(shown[0].ends_with(" cats are nice.\n")) << start << ": " << shown[0];
      EXPECT_EQ(shown[1], shown[0]) << start;
      EXPECT_EQ(shown[2], shown[0]) << start;
      EXPECT_TRUE(shown[3].ends_with(" dogs are nice.")) << start << ": " << shown[3];
    }

    // Break in the first pause: nothing more is told.
    pump.asked.clear();
    pump.on_pass = [&](int) { s.dialogue().request_break(); };
    s.run(start);
    EXPECT_EQ(pump.asked.size(), 1u) << start;
    EXPECT_TRUE(errors(s).empty()) << start;
    EXPECT_EQ(breaks(s), 1u) << start;
    EXPECT_TRUE(s.answers().ends_with(" cats are nice.\n")) << start;
    EXPECT_EQ(run_state(s), kNoRunState) << start;
    s.dialogue().use_pump(nullptr);
  }
}

}  // namespace
}  // namespace velmor
