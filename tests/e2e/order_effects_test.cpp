// Orders typed into the Command bar and carried out by command execution:
// the answer orders, forgetting rules, erasing the knowledge base, the
// user's own actions, calculate, and the reply when nothing can execute an
// order.
#include <QTimer>
#include <gtest/gtest.h>

#include "command_execution/command_execution.h"
#include "e2e/order_replies.h"
#include "knowledge_base/kb_store.h"
#include "support/dialogue_harness.h"

namespace velmor {
namespace {

using testing::count;
using testing::DialogueSession;
using testing::kCannot;
using testing::kEnd;
using testing::lines;

// "Add answer." keeps the answers of later questions and shows the whole
// answer file; "Overwrite answer." makes the next answer replace it. Both
// are exact two-word orders.
TEST(Orders, AddAndOverwriteAnswers) {
  DialogueSession s;
  s.run("John likes Mary. Bob likes Ann. Whom does John like?");
  s.run("Add answer. Add answers. Whom does Bob like?");
  EXPECT_EQ(s.run_messages(), lines({"OK.", "OK."}) + std::string(kEnd));
  EXPECT_EQ(s.answer_file(), " JOHN likes MARY.\n BOB likes ANN.\n");
  EXPECT_EQ(s.answers(), s.answer_file());
  s.run("Overwrite answer. Whom does John like?");
  EXPECT_EQ(count<dialogue::add_flag>(s), 0u);
  EXPECT_EQ(s.answer_file(), " JOHN likes MARY.\n");
  for (const char* order : {"add full answer.", "add answer and note.", "John adds answer."}) {
    s.run(order);
    EXPECT_EQ(count<dialogue::add_flag>(s), 0u) << order;
  }
  // With no answer file yet, "add the answer." makes an empty one and
  // shows it.
  DialogueSession fresh;
  fresh.run("add the answer.");
  EXPECT_EQ(fresh.run_messages(), "\nOK." + std::string(kEnd));
  EXPECT_TRUE(fresh.answer_file_exists());
  EXPECT_EQ(fresh.answers(), "");
}

// "Forget rules." asks, then deletes the rules of the chain and counts
// them; facts stay, and "Cancel" deletes nothing.
TEST(Orders, ForgetRules) {
  DialogueSession s;
  s.run("John is happy if John is rich. Ann is happy if Ann is rich. John is rich.");
  s.dialogs.answerAsk(1);
  s.run("Forget rules.");
  EXPECT_EQ(s.run_messages(), "\n0 rules deleted." + std::string(kEnd));
  const gui::Question& q = s.dialogs.last();
  EXPECT_EQ(q.title, "Warning");
  EXPECT_EQ(q.text, "Erase all rules from chain \"general\"?");
  EXPECT_EQ(q.buttons, (std::vector<std::string>{"OK", "Cancel"}));
  s.run("Is John happy?");
  EXPECT_EQ(s.run_messages(), "\n Yes." + std::string(kEnd));
  s.dialogs.answerAsk(0);
  s.run("Forget rules. Is John happy? Is John rich?");
  EXPECT_EQ(s.run_messages(), lines({"2 rules deleted.", " No.", " Yes."}) + std::string(kEnd));
  // A chain that does not exist is asked about all the same.
  s.dialogs.answerAsk(0);
  s.run("Forget rules from \"nothing\".");
  EXPECT_EQ(s.dialogs.last().text, "Erase all rules from chain \"nothing\"?");
  EXPECT_EQ(s.run_messages(), "\n0 rules deleted." + std::string(kEnd));
}

// The rules of the chain named after "from" go, those of other chains
// stay; the names of the knowledge base's own chains are no way to reach
// them, and retrieval works as before.
TEST(Orders, ForgetRulesFromOneChain) {
  DialogueSession s;
  kb::KnowledgeBase& kb = s.program().kb;
  s.run("John is happy if John is rich. Ann is kind if Ann is rich. John is rich. Ann is rich.");
  std::vector<kb::Clause> rules;
  kb.clause("general", [&](const kb::Clause& c) { return c.body != grammar::sterm{grammar::sterm::a{"true"}} && (rules.push_back(c), false); });
  ASSERT_EQ(rules.size(), 2u);
  kb.insert_kb(1, "farm", rules[0].head, rules[0].body);
  for (const char* chain : {"farm", "chains", "duplicate_numbers"}) {
    s.dialogs.answerAsk(0);
    s.run(std::string("Forget rules from \"") + chain + "\".");
    EXPECT_EQ(s.run_messages(), std::string(chain == std::string("farm") ? "\n1 rules deleted." : "\n0 rules deleted.") +
                                    std::string(kEnd)) << chain;
  }
  EXPECT_TRUE(kb.chain_empty("farm"));
  s.run("Is John happy? Is Ann kind?");
  EXPECT_EQ(s.run_messages(), lines({" Yes.", " Yes."}) + std::string(kEnd));
}

// "Erase knowledge." asks about the open knowledge base; either way the
// text is read no further. After "OK" the knowledge base is empty and
// stores and answers at once; after "Cancel" it is as it was.
TEST(Orders, EraseKnowledge) {
  DialogueSession s;
  s.run("John is tall.");
  s.dialogs.answerAsk(1);
  s.run("Erase knowledge. Ann is kind.");
  EXPECT_EQ(s.run_messages(), "\nKnowledge base was not erased.");
  const gui::Question& q = s.dialogs.last();
  EXPECT_EQ(q.title, "Warning");
  EXPECT_EQ(q.text, "Erase " + s.program().kb.file() + "?");
  EXPECT_TRUE(q.text.ends_with("inf.kbo?")) << q.text;
  EXPECT_EQ(q.buttons, (std::vector<std::string>{"OK", "Cancel"}));
  s.run("Is John tall? Is Ann kind?");
  EXPECT_EQ(s.run_messages(), lines({" Yes.", " No."}) + std::string(kEnd));
  s.dialogs.answerAsk(0);
  s.run("Erase knowledge. Ann is kind.");
  EXPECT_EQ(s.run_messages(), "\nKnowledge base was erased.");
  s.run("Is John tall? Bob is old. Is Bob old?");
  EXPECT_EQ(s.run_messages(), lines({" No.", "Accepted.", " Yes."}) + std::string(kEnd));
  s.run("Erase old knowledge.");
  EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kEnd));
}

// A running program reads the knowledge base: an erase inside it is
// refused without a question, and the knowledge stays.
TEST(Orders, EraseIsRefusedWhileAProgramRuns) {
  DialogueSession s;
  s.run("John is tall. block: \"compile to\" \"prog\". Erase knowledge. end block: \"compile\".");
  const std::size_t asked = s.dialogs.asked().size();
  s.run("run: \"prog\".");
  EXPECT_EQ(s.run_messages(), "\n" + std::string(exec::kKbInUse));
  EXPECT_EQ(s.dialogs.asked().size(), asked);
  s.run("Is John tall?");
  EXPECT_EQ(s.run_messages(), "\n Yes." + std::string(kEnd));
}

// An order that no built-in command takes is the user's own action: proved
// once against the stored rules, whose bodies do the work; nothing is
// written for it. Without a proof it cannot be executed.
TEST(Orders, TheUsersOwnActions) {
  DialogueSession s;
  s.run("Go home.");
  EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kEnd));
  s.run("Open the door if #note(\"a\", \"first\"); John is rich. Open the door if #note(\"a\", \"second\").");
  EXPECT_EQ(s.run_messages(), lines({"Rule accepted.", "Rule accepted."}) + std::string(kEnd));
  s.run("Open the door.");
  EXPECT_EQ(s.run_messages(), std::string(kEnd));
  std::vector<std::string> notes;
  for (const gui::Question& q : s.dialogs.asked())
    if (q.kind == gui::QuestionKind::Note) notes.push_back(q.text);
  // The first rule's note stays shown though its body failed after it.
  EXPECT_EQ(notes, (std::vector<std::string>{" \"first\"", " \"second\""}));
  // A lone call is run as a built-in; a compound whose second order has no
  // proof cannot be executed.
  s.run("#wait(0). Open the door; go home.");
  EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kEnd));
}

// Calculate folds the numbers of the goal after it into one result line,
// in the message and answer windows; it opens no answer stream, so no
// answer file is written. With the trace on, the order is shown and waits
// for Continue before the result is written.
TEST(Orders, Calculate) {
  DialogueSession s;
  s.run("John bought 5 books. John bought 3 books. Calculate #amount(@X); John bought @X books.");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\nAccepted. JOHN bought 8 books.\n\nOK." + std::string(kEnd));
  EXPECT_EQ(s.answers(), " JOHN bought 8 books.\n");
  EXPECT_FALSE(s.answer_file_exists());
  s.run("Calculate #sum(@X); John bought @X books.");
  EXPECT_EQ(s.run_messages(), "\nUnknown function: sum." + std::string(kEnd));
  // Not a one-variable call: not the calculate command.
  s.run("Calculate #amount(3); John bought @X books.");
  EXPECT_EQ(s.run_messages(), std::string(kCannot) + std::string(kEnd));

  QTimer press;  // Continue, whenever the trace waits
  std::string answers_at_first_wait;
  bool waited = false;
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (!s.dialogue().session().contains<dialogue::wait_click_flag>()) return;
    if (!waited) answers_at_first_wait = s.answers(), waited = true;
    if (gui::Window* bar = s.dialogue().trace_bar()) bar->control(1)->click();
  });
  press.start(1);
  s.run("Turn on trace. Calculate #max(@X); John bought @X books.");
  EXPECT_TRUE(s.run_messages().starts_with("\nOK.\nTry: ")) << s.run_messages();
  EXPECT_TRUE(s.run_messages().ends_with(" JOHN bought 5 books.\n\nOK." + std::string(kEnd))) << s.run_messages();
  EXPECT_TRUE(waited);
  EXPECT_EQ(answers_at_first_wait.find("5 books"), std::string::npos) << answers_at_first_wait;
  EXPECT_EQ(s.answers(), " JOHN bought 5 books.\n");
  EXPECT_FALSE(s.answer_file_exists());
}

}  // namespace
}  // namespace velmor
