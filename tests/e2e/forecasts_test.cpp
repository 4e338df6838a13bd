// Forecasts and the modelling loop, typed into the real program through GO
// (the combination search and the assignment are in combinations_test.cpp).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command_execution/forecasts.h"
#include "dialogue_loop/dialogue.h"
#include "e2e/forecast_checks.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/gui/questions.h"
#include "reaction/reaction_fixture.h"

namespace velmor {
namespace {

using testing::DialogueSession;
using testing::count;
using testing::has;
using testing::heads;

// The scripted questions, with a hook run at every note that the rules'
// #note calls show: it stands for what the user does while a step runs.
class NoteHook : public gui::ScriptedQuestions {
 public:
  std::function<void(int)> on_note;  // given the number of the note, from 1
  int notes = 0;
  void note(const std::string& title, const std::string& text) override {
    ScriptedQuestions::note(title, text);
    ++notes;
    if (on_note) on_note(notes);
  }
};

// A session whose questions go through a NoteHook.
struct HookedSession {
  HookedSession() { s.gui().use(&hook); }
  ~HookedSession() { s.gui().use(&s.dialogs); }
  DialogueSession s;
  NoteHook hook;
};

// ---- Forecasts ---------------------------------------------------------------------

// A rule whose head is in the future tense tells its head in the present
// tense, the verb agreeing with the subject; a rule whose head is in the
// present tense tells nothing; "forecast:" writes its empty reply as a line
// break of its own.
TEST(Forecasts, FutureConsequencesAreToldInThePresentTense) {
  DialogueSession s;
  s.run("John will eat apples if John is hungry. Dogs will bark if John is hungry. "
        "Mary is sad if John is hungry. John is hungry.");
  s.run("forecast:.");
  EXPECT_EQ(s.run_messages(), "\n JOHN eats apples.\n dogs bark.\n\nSet cursor in front of the sentence.");
  // Not remembered: nothing was stored, and the present chain is the
  // (empty) future chain of before.
  EXPECT_TRUE(heads(s, "work1").empty());
  EXPECT_TRUE(heads(s, "work2").empty());
  EXPECT_EQ(s.program().kb.get_work_chain("present"), "work2");
}

// Remembered consequences go to the future chain, take no part in the step
// that made them and become the present for the next step, whose own
// consequences follow from them; each step deletes the present it began
// with.
TEST(Forecasts, RememberedConsequencesBecomeThePresent) {
  DialogueSession s;
  s.run("John will eat apples if John is hungry. Bob will sleep if John eats apples. "
        "John is hungry. Remember the forecast.");
  EXPECT_TRUE(has(s.run_messages(), "\nOK.")) << s.run_messages();
  s.run("forecast:.");
  EXPECT_EQ(s.run_messages(), "\n JOHN eats apples.\n\nSet cursor in front of the sentence.");
  ASSERT_EQ(heads(s, "work2").size(), 1u);
  EXPECT_TRUE(has(heads(s, "work2")[0], "\"eats\"")) << heads(s, "work2")[0];
  s.run("forecast:.");
  EXPECT_TRUE(has(s.run_messages(), "\n JOHN eats apples.\n BOB sleeps.\n")) << s.run_messages();
  EXPECT_TRUE(heads(s, "work2").empty());  // the present of step 2 is gone
  EXPECT_EQ(heads(s, "work1").size(), 2u);
  // The remembered facts are indexed once they are the present: a question
  // finds them.
  s.run("Does Bob sleep?");
  EXPECT_TRUE(has(s.run_messages(), " Yes.")) << s.run_messages();
  s.run("Forget the forecast. forecast:.");
  EXPECT_TRUE(heads(s, "work2").empty());
}

// While a problem is open both work chains are its chain: the step is
// refused and the problem's statements stay.
TEST(Forecasts, RefusedWhileAProblemIsOpen) {
  DialogueSession s;
  s.program().kb.set_problem_setup("p");
  s.run("John is hungry. forecast:.");
  EXPECT_TRUE(has(s.run_messages(), "\nNo forecast while a problem is being solved.\n")) << s.run_messages();
  EXPECT_EQ(heads(s, "pr_sp_p").size(), 1u);
}

// A consequence that is a call is carried out once for every proof of its
// rule, and nothing is written for it; Break in the middle of the pass ends
// it with "Break." once, and the work chains are exchanged all the same.
TEST(Forecasts, CallsAreCarriedOutAndBreakEndsThePass) {
  HookedSession h;
  DialogueSession& s = h.s;
  s.run("#note(\"step\", \"tick\") if John is hungry. John is hungry. remember: John is hungry.");
  s.run("forecast:.");
  EXPECT_EQ(h.hook.notes, 2);
  EXPECT_EQ(s.run_messages(), "\n\nSet cursor in front of the sentence.");
  h.hook.on_note = [&](int) { s.dialogue().press_break(); };
  const std::string present = s.program().kb.get_work_chain("present");
  s.run("forecast:.");
  EXPECT_EQ(h.hook.notes, 3);
  EXPECT_EQ(count(s.run_messages(), "Break."), 1u) << s.run_messages();
  EXPECT_NE(s.program().kb.get_work_chain("present"), present);
}

// ---- The modelling loop ---------------------------------------------------------

// The loop steps until a dialogue run inside it (the peer's) switches it
// off; a second "on" in there is refused, the peer's as not taken from the
// peer; the loop's flag is gone afterwards.
TEST(ModellingLoop, RunsUntilSwitchedOffAndRefusesASecondLoop) {
  HookedSession h;
  DialogueSession& s = h.s;
  std::string inner;
  h.hook.on_note = [&](int n) {
    dialogue::Dialogue& d = s.dialogue();
    EXPECT_TRUE(d.session().contains<dialogue::modell_flag>());
    if (n == 2) {
      exec::forecast(s.program().execution, "on", 0.0);
      d.inet_dialogue("forecast: \"on\" 0.");
    }
    if (n == 3) d.inet_dialogue("forecast: \"off\".");
  };
  s.run("#note(\"step\", \"tick\") if John is hungry. John is hungry. forecast: \"on\" 0.");
  EXPECT_EQ(h.hook.notes, 3);  // the step of the "off" ends the loop
  EXPECT_EQ(count(s.messages(), "The modelling loop is running already."), 1u) << s.messages();
  EXPECT_EQ(count(s.messages(), dialogue::kNotFromPeer), 1u) << s.messages();
  EXPECT_FALSE(s.dialogue().session().contains<dialogue::modell_flag>());
  ASSERT_TRUE(s.dialogue().session().first<dialogue::wait_t>());
  EXPECT_EQ(s.dialogue().session().first<dialogue::wait_t>()->hundredths, 0u);
}

// A rule whose body switches the loop off ends it in its first step (its
// head is told in that step all the same).
TEST(ModellingLoop, ARuleSwitchesItOff) {
  DialogueSession s;
  s.run("Dogs will bark if forecast: \"off\". forecast: \"on\" 0.");
  EXPECT_EQ(count(s.run_messages(), " dogs bark."), 1u) << s.run_messages();
  EXPECT_FALSE(s.dialogue().session().contains<dialogue::modell_flag>());
}

// Break ends the loop in the step it breaks (two proofs a step: the
// second one sees it); "off" while no loop runs succeeds; a mode other than
// "on" and "off" (case counts), a missing or an extra argument is not a
// forecast switch.
TEST(ModellingLoop, BreakEndsItAndOtherArgumentsAreNoSwitch) {
  HookedSession h;
  DialogueSession& s = h.s;
  h.hook.on_note = [&](int n) {
    if (n == 3) s.dialogue().press_break();
  };
  s.run("#note(\"step\", \"tick\") if John is hungry. John is hungry. remember: John is hungry. "
        "forecast: \"on\" 0.5. John is tall.");
  EXPECT_EQ(h.hook.notes, 3);
  EXPECT_EQ(count(s.run_messages(), "Break."), 1u) << s.run_messages();
  EXPECT_FALSE(s.dialogue().session().contains<dialogue::modell_flag>());
  EXPECT_EQ(s.dialogue().session().first<dialogue::wait_t>()->hundredths, 50u);
  h.hook.on_note = nullptr;
  s.run("forecast: \"off\" \"now\" 3.");
  EXPECT_EQ(s.run_messages(), "\n\nSet cursor in front of the sentence.");
  for (const char* text : {"forecast: \"On\" 1.", "forecast: \"on\".", "forecast: \"on\" 1 2.", "forecast: \"x\" 1."}) {
    s.run(text);
    EXPECT_EQ(s.run_messages(), "\n No reaction for this sentence.") << text;
  }
  EXPECT_EQ(h.hook.notes, 3);
}

// The forecast and the assignment as goals of a rule's body: the step is
// made, the assignment counts, an undeclared name stops the run.
TEST(Forecasts, AsGoalsOfRules) {
  DialogueSession s;
  s.run("John will eat apples if John is hungry. John is hungry. Look ahead if forecast:. "
        "variables: \"real\" \"@N\". Count the dogs if @N := @N + 1.");
  // The step's pass proves the body of every rule: the step that "Look
  // ahead" asks for inside it is refused (that body fails), and the
  // counting rule counts once there too.
  s.run("Look ahead. Count the dogs. Count the dogs. write: dogs are @N.");
  EXPECT_EQ(s.run_messages(),
            "\n JOHN eats apples.\nNo forecast inside a forecast step.\n dogs are 3.\nSet cursor in front of the sentence.");
  s.run("Count the cats if @Q := 1. Count the cats. John is tall.");
  EXPECT_EQ(s.run_messages(), "\nRule accepted.\n Variable is not defined: @Q.");
}

}  // namespace
}  // namespace velmor
