// A question asked again is answered from the knowledge base and the
// semantics as they stand then, as the question asked for the first time
// would be: what it was proved with before is no answer now.
#include <gtest/gtest.h>

#include <string>

#include "grammar/semantics.h"
#include "app_shell/program.h"
#include "support/dialogue_harness.h"

namespace velmor {
namespace {

using testing::DialogueSession;

// The same question again after the facts it is proved from changed, and
// a question of the same form that differs in a name.
TEST(AskedAgain, AnswersFollowTheKnowledgeBase) {
  DialogueSession s;
  s.run("@X is an ancestor of @Y if @X is a parent of @Y. "
        "@X is an ancestor of @Y if @X is a parent of @Z and @Z is an ancestor of @Y. "
        "Ann is a parent of Bob. Bob is a parent of Cid.");
  const auto answers = [&](const char* question) {
    s.run(question);
    return s.answer_file();
  };
  const std::string of_cid = " BOB is ancestor of CID.\n ANN is ancestor of CID.\n";
  EXPECT_EQ(answers("Who is an ancestor of Cid?"), of_cid);
  EXPECT_EQ(answers("Who is an ancestor of Cid?"), of_cid);
  s.run("Eve is a parent of Ann.");
  EXPECT_EQ(answers("Who is an ancestor of Cid?"), of_cid + " EVE is ancestor of CID.\n");
  EXPECT_EQ(answers("Who is an ancestor of Bob?"), " ANN is ancestor of BOB.\n EVE is ancestor of BOB.\n");
  s.run("Cid is a parent of Dan.");
  EXPECT_EQ(answers("Who is an ancestor of Dan?"),
            " CID is ancestor of DAN.\n ANN is ancestor of DAN.\n BOB is ancestor of DAN.\n EVE is ancestor of DAN.\n");
}

// A question whose indirect object is also looked for among the modifiers
// reads the semantics: whether "in" means a place decides where "in the
// hills" may stand, and the question asked again follows the change.
TEST(AskedAgain, AnIndirectObjectFollowsTheSemantics) {
  DialogueSession s;
  s.run("The river rises in the hills.");
  s.run("What does the river rise in?");
  EXPECT_EQ(s.answer_file(), " river rises in hills.\n");
  s.dialogs.answerAsk(1);  // the changed semantics are not saved at the end
  s.program().semantics.remove_all<grammar::means>([](const grammar::means& m) { return m.word == "in"; });
  s.run("What does the river rise in?");
  EXPECT_EQ(s.answer_file(), "\n");
}

}  // namespace
}  // namespace velmor
