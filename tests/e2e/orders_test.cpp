// Orders typed into the Command bar and carried out by command execution:
// the switches and Stop, Pause and Continue, each with its exact reply and
// its "already" reply, and the shapes each one is recognised by.
#include <gtest/gtest.h>

#include "dialogue_loop/dialogue.h"
#include "e2e/order_replies.h"
#include "support/dialogue_harness.h"

namespace velmor {
namespace {

using testing::count;
using testing::DialogueSession;
using testing::kCannot;
using testing::kEnd;
using testing::lines;

// Stop ends the text at once; the first order of the table that a sentence
// holds is the one carried out.
TEST(Orders, StopPauseAndContinue) {
  DialogueSession s;
  s.run("Stop. John is tall.");
  EXPECT_EQ(s.run_messages(), "\nStop.");
  EXPECT_EQ(count<dialogue::edit_flag>(s), 1u);
  for (const char* both : {"Pause and stop. John is tall.", "Stop and pause. John is tall."}) {
    s.run(both);
    EXPECT_EQ(s.run_messages(), "\nStop.") << both;
  }
  // Inside a running chain the chain ends, and the text goes on.
  s.run("block: \"compile to\" \"prog\". Stop. write: John is old. end block: \"compile\". "
        "run: \"prog\". write: Ann is old.");
  EXPECT_EQ(s.run_messages(), "\nStop.\n ANN is old." + std::string(kEnd));
  s.run("Pause. Pause.");
  EXPECT_EQ(s.run_messages(), lines({"Pause.", "Pause."}) + std::string(kEnd));
  EXPECT_EQ(count<dialogue::pause_flag>(s), 2u);
  s.run("Pause. Continue.");
  EXPECT_EQ(s.run_messages(), lines({"Pause.", "Continue."}) + std::string(kEnd));
  EXPECT_EQ(count<dialogue::pause_flag>(s), 0u);
}

// Short and full answers: one mode is left by turning on the other, and
// turning on the mode that is on says so.
TEST(Orders, ShortAndFullAnswers) {
  DialogueSession s;
  s.run("Turn on full answers. Turn on short answers. Turn on short answers.");
  EXPECT_EQ(s.run_messages(),
            lines({"I already turned on full answers.", "OK.", "I already turned on short answers."}) +
                std::string(kEnd));
  s.run("John likes Mary. Whom does John like?");
  EXPECT_EQ(s.answer_file(), " MARY\n");
  s.run("Turn on full answers. Turn on full answers. Whom does John like?");
  EXPECT_EQ(s.run_messages(), lines({"OK.", "I already turned on full answers."}) + std::string(kEnd));
  EXPECT_EQ(s.answer_file(), " JOHN likes MARY.\n");
}

// The answer switch needs "turn", "on", exactly one determiner word and the
// noun; an article does not count, and the noun is read by its base form.
// There is no order to turn answers off.
TEST(Orders, TheAnswerSwitchIsRecognisedByItsShape) {
  const struct {
    const char* order;
    bool taken;
  } cases[] = {
      {"Turn on the short answers.", true}, {"Turn on short answer.", true},
      {"Turn on answers.", false}, {"Turn off short answers.", false},
  };
  for (const auto& c : cases) {
    DialogueSession s;
    s.run(c.order);
    EXPECT_EQ(s.run_messages(), std::string(c.taken ? "\nOK." : kCannot) + std::string(kEnd)) << c.order;
    EXPECT_EQ(s.dialogue().session().contains<dialogue::flag>(), c.taken) << c.order;
  }
}

// The switches without a modifier: each order leaves exactly one flag or
// none, however often it is given; a determiner word before the noun is
// not the switch.
TEST(Orders, SwitchesLeaveOneFlagOrNone) {
  DialogueSession s;
  s.run("Turn on conscience. Turn on conscience. Turn on trace. Turn off trace. Turn on sound. Turn on sound. "
        "Turn on object. Turn on object. Remember forecast. remember the forecasts.");
  EXPECT_EQ(s.run_messages(), lines({"OK.", "OK.", "OK.", "OK.", "OK.", "OK.", "OK.", "OK.", "OK.", "OK."}) +
                                  std::string(kEnd));
  EXPECT_EQ(count<dialogue::conscience_flag>(s), 1u);
  EXPECT_EQ(count<dialogue::trace_flag>(s), 0u);
  EXPECT_EQ(count<dialogue::beep_flag>(s), 1u);
  EXPECT_EQ(count<dialogue::object_flag>(s), 1u);
  EXPECT_EQ(count<dialogue::remem_forec_flag>(s), 1u);
  s.run("Turn off conscience. Turn off sound. Forget forecast. Turn off object.");
  EXPECT_EQ(count<dialogue::conscience_flag>(s), 0u);
  EXPECT_EQ(count<dialogue::beep_flag>(s), 0u);
  EXPECT_EQ(count<dialogue::remem_forec_flag>(s), 0u);
  EXPECT_EQ(count<dialogue::object_flag>(s), 0u);
  for (const char* order : {"Turn on full trace.", "Turn on good conscience."}) {
    s.run(order);
    EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kEnd)) << order;
  }
}

// A sentence with two switches turns on the one the table meets first:
// the trace before the sound, the sound before the object view.
TEST(Orders, TwoSwitchesInOneSentence) {
  const struct {
    const char* order;
    bool trace, sound;
  } cases[] = {
      {"Turn on trace and sound.", true, false},
      {"Turn on sound and trace.", true, false},
      {"Turn on object and sound.", false, true},
  };
  for (const auto& c : cases) {
    DialogueSession s;
    s.run(c.order);
    EXPECT_EQ(s.run_messages(), "\nOK." + std::string(kEnd)) << c.order;
    EXPECT_EQ(s.dialogue().session().contains<dialogue::trace_flag>(), c.trace) << c.order;
    EXPECT_EQ(s.dialogue().session().contains<dialogue::beep_flag>(), c.sound) << c.order;
    EXPECT_FALSE(s.dialogue().session().contains<dialogue::object_flag>()) << c.order;
  }
}

}  // namespace
}  // namespace velmor
