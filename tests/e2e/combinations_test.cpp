// The combination search of a "combine" order with prices, and the
// assignment to declared variables, typed into the real program through GO.
#include <gtest/gtest.h>

#include <string>

#include "e2e/forecast_checks.h"
#include "knowledge_base/kb_store.h"
#include "reaction/reaction_fixture.h"

namespace velmor {
namespace {

using testing::DialogueSession;
using testing::count;
using testing::has;
using testing::heads;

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
  s.dialogue().session().for_each<dialogue::proc_var>([&](const dialogue::proc_var& v) { return xs += v.label == "@X", false; });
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
