// Forecasts, the modelling loop, the combination search with prices and the
// assignment to declared variables, typed into the real program through GO.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "knowledge_base/kb_store.h"
#include "platform_layer/gui/questions.h"
#include "reaction/reaction_fixture.h"

namespace velmor {
namespace {

using testing::DialogueSession;

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

std::size_t count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The facts text of every clause head of `chain`, in chain order.
std::vector<std::string> heads(DialogueSession& s, std::string_view chain) {
  std::vector<std::string> out;
  s.program().kb.clause(chain, [&](const kb::Clause& c) { return out.push_back(grammar::to_text(c.head)), false; });
  return out;
}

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

// The loop steps until a dialogue run inside it switches it off; a second
// "on" in there is refused; the loop's flag is gone afterwards.
TEST(ModellingLoop, RunsUntilSwitchedOffAndRefusesASecondLoop) {
  HookedSession h;
  DialogueSession& s = h.s;
  std::string inner;
  h.hook.on_note = [&](int n) {
    dialogue::Dialogue& d = s.dialogue();
    EXPECT_TRUE(d.session.contains<dialogue::modell_flag>());
    if (n == 2) d.inet_dialogue("forecast: \"on\" 0.");
    if (n == 3) d.inet_dialogue("forecast: \"off\".");
  };
  s.run("#note(\"step\", \"tick\") if John is hungry. John is hungry. forecast: \"on\" 0.");
  EXPECT_EQ(h.hook.notes, 3);  // the step of the "off" ends the loop
  EXPECT_EQ(count(s.messages(), "The modelling loop is running already."), 1u) << s.messages();
  EXPECT_FALSE(s.dialogue().session.contains<dialogue::modell_flag>());
  ASSERT_TRUE(s.dialogue().session.first<dialogue::wait_t>());
  EXPECT_EQ(s.dialogue().session.first<dialogue::wait_t>()->hundredths, 0u);
}

// A rule whose body switches the loop off ends it in its first step (its
// head is told in that step all the same).
TEST(ModellingLoop, ARuleSwitchesItOff) {
  DialogueSession s;
  s.run("Dogs will bark if forecast: \"off\". forecast: \"on\" 0.");
  EXPECT_EQ(count(s.run_messages(), " dogs bark."), 1u) << s.run_messages();
  EXPECT_FALSE(s.dialogue().session.contains<dialogue::modell_flag>());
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
  EXPECT_FALSE(s.dialogue().session.contains<dialogue::modell_flag>());
  EXPECT_EQ(s.dialogue().session.first<dialogue::wait_t>()->hundredths, 50u);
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

// ---- Combinations with prices ---------------------------------------------------

// Two items with two offers each, all affordable: four combinations, the
// offer of the second item changing first and written first, each with
// what is left of the budget; "Save" appends the combination to
// "answer.txt" once more and the search goes on in the answer file; an
// offer that is not priced in dollars is never chosen.
TEST(Combinations, EveryPairingWithinTheBudgetWithSave) {
  DialogueSession s;
  s.run("Tom sells a book for 10 dollars. Ann sells a book for 12 dollars. "
        "Tom sells a pen for 3 dollars. Bob sells a pen for 5 dollars. Bob sells a pen for 2 euros.");
  s.dialogs.answerList(0);  // Yes
  s.dialogs.answerList(2);  // Save
  s.dialogs.answerList(0);  // Yes
  s.dialogs.answerList(0);  // Yes: there is no fifth
  s.run("Combine a book and a pen for 20 dollars.");
  const std::string block =
      "\n******************\n     Next combination?";
  const std::string first = "\n TOM sells pen for 3 dollars.\n TOM sells book for 10 dollars.\n        Rest: 7";
  const std::string second = "\n BOB sells pen for 5 dollars.\n TOM sells book for 10 dollars.\n        Rest: 5";
  const std::string third = "\n TOM sells pen for 3 dollars.\n ANN sells book for 12 dollars.\n        Rest: 5";
  const std::string fourth = "\n BOB sells pen for 5 dollars.\n ANN sells book for 12 dollars.\n        Rest: 3";
  EXPECT_EQ(s.answer_file(), first + block + second + block + second + "\n******************" + third + block +
                                 fourth + block);
  EXPECT_EQ(s.answers(), s.answer_file());
  EXPECT_TRUE(has(s.run_messages(), "\nOK.")) << s.run_messages();
  for (const gui::Question& q : s.dialogs.asked()) {
    EXPECT_EQ(q.title, "Choose");
    EXPECT_EQ(q.items, (std::vector<std::string>{"Yes", "No", "Save"}));
  }
}

// An offer priced at exactly what is left is taken (rest 0, also where
// binary fractions would fall short); "No" ends the search; a rule whose
// body has two proofs gives two combinations with the rule's own text; an
// order without a budget searches nothing.
TEST(Combinations, ExactRestNoAndRuleOffers) {
  DialogueSession s;
  s.run("Tom sells a cup for 0.1 dollars. Ann sells a pot for 0.2 dollars.");
  s.dialogs.answerList(1);  // No
  s.run("Combine a cup and a pot for 0.3 dollars.");
  EXPECT_EQ(s.answer_file(),
            "\n ANN sells pot for 0.2 dollars.\n TOM sells cup for 0.1 dollars.\n        Rest: 0"
            "\n******************\n     Next combination?");
  s.run("@X sells a lamp for 4 dollars if @X is a shop. Ikea is a shop. Habitat is a shop.");
  s.dialogs.answerList(0);
  s.dialogs.answerList(0);
  s.run("Combine a lamp for 4 dollars.");
  EXPECT_EQ(count(s.answer_file(), "@X sells lamp for 4 dollars.\n        Rest: 0"), 2u) << s.answer_file();
  const std::size_t asked = s.dialogs.asked().size();
  s.run("Combine a lamp.");
  EXPECT_EQ(s.answer_file(), "");
  EXPECT_EQ(s.dialogs.asked().size(), asked);
  EXPECT_TRUE(has(s.run_messages(), "\nOK.")) << s.run_messages();
}

// ---- Assignment ------------------------------------------------------------------------

// An expression is evaluated by the inference engine with the variable's
// old value; a text goes to a text variable; the innermost declaration
// changes and an outer one keeps its value; a variable declared twice is
// left with one declaration.
TEST(Assignment, ExpressionsAndTheInnermostDeclaration) {
  DialogueSession s;
  s.run("variables: \"real\" \"@x\" \"@X\". variables: \"string\" \"@t\". "
        "@X := 5. @X := @X * 2 + 1. @T := \"dogs\". write: @T have @X legs.");
  EXPECT_EQ(s.run_messages(), "\n dogs have 11 legs.\nSet cursor in front of the sentence.");
  std::size_t xs = 0;
  s.dialogue().session.for_each<dialogue::proc_var>([&](const dialogue::proc_var& v) { return xs += v.label == "@X", false; });
  EXPECT_EQ(xs, 1u);
  s.run("variables: \"real\" \"@y\". @Y := 1. "
        "start block: \"cycle\"; \"@i\"; \"1\"; \"1\"; @I < 2. variables: \"real\" \"@y\". "
        "@Y := @Y + 10. write: dogs have @Y legs. end block: \"cycle\"; \"@I\". write: cats have @Y legs.");
  EXPECT_EQ(s.run_messages(), "\n dogs have 10 legs.\n cats have 1 legs.\nSet cursor in front of the sentence.");
}

// No declaration, a text for a number, an expression without a text for a
// text: the message, the value kept, and the run stops there.
TEST(Assignment, UndeclaredAndInvalidStopTheRun) {
  DialogueSession s;
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"@Y := 1. John is tall.", "\n Variable is not defined: @Y."},
      {"@X := \"ten\". John is tall.", "\n Invalid expression."},
      {"@T := 3 + 4. John is tall.", "\n Invalid expression."},
  };
  s.run("variables: \"real\" \"@X\". variables: \"string\" \"@T\". @X := 2. @T := \"a\".");
  for (const auto& c : cases) {
    s.run(c.text);
    EXPECT_EQ(s.run_messages(), c.message) << c.text;
  }
  s.run("write: @T have @X legs.");
  EXPECT_TRUE(has(s.run_messages(), " a have 2 legs.")) << s.run_messages();
  EXPECT_TRUE(heads(s, "general").empty());
}

}  // namespace
}  // namespace velmor
