// What a user sees of the proofs behind the dialogue: a rule that calls
// itself first stops with a message and gives its memory back, a traced
// question shows its steps, a word whose index numbers ran out stops the
// run.
#include <QTimer>

#include <fstream>

#include "app_shell/program.h"
#include "dialogue_loop/dialogue.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/gui/window.h"
#include "support/dialogue_harness.h"

namespace velmor::testing {
namespace {

constexpr std::string_view kEnd = "\nSet cursor in front of the sentence.";

// The resident memory of the process, in KiB.
long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

TEST(ProofDialogue, ARuleThatCallsItselfFirstStopsWithAMessage) {
  DialogueSession s;
  s.run("Sue likes @X if @X likes Sue.");
  ASSERT_EQ(s.run_messages(), "\nRule accepted." + std::string(kEnd));
  long first = 0;
  for (int k = 0; k < 10; ++k) {
    s.run("Whom does Sue like?");
    ASSERT_EQ(s.dialogs.asked().size(), k + 1u) << k;
    EXPECT_TRUE(s.dialogs.asked().back().text.starts_with("The rules call themselves too deeply: "))
        << s.dialogs.asked().back().text;
    if (k == 0) first = resident_kib();
  }
#if !defined(__SANITIZE_ADDRESS__)
  // Each proof gives back what it took: ten of them hold no more than the
  // first. (AddressSanitizer keeps freed memory in quarantine, so there the
  // figure says nothing.)
  EXPECT_LT(resident_kib() - first, 16 * 1024) << "KiB more after ten proofs";
#else
  (void)first;
#endif
  // The dialogue goes on.
  s.run("Sue likes Tom. Does Sue like Tom?");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\n Yes." + std::string(kEnd));
}

TEST(ProofDialogue, BreakEndsARuleThatCallsItselfFirst) {
  DialogueSession s;
  s.run("Sue likes @X if @X likes Sue.");
  // Break as soon as the proof lets the window's events through.
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (s.dialogue().running()) s.dialogue().press_break();
  });
  press.start(0);
  s.run("Whom does Sue like? Sue likes Ann.");
  press.stop();
  EXPECT_TRUE(s.dialogs.asked().empty());
  EXPECT_EQ(s.run_messages(), "\n Break.");
  s.run("Does Sue like Ann?");
  EXPECT_EQ(s.run_messages(), "\n No." + std::string(kEnd));
}

TEST(ProofDialogue, ATracedQuestionShowsItsStepsInTheMessageWindow) {
  DialogueSession s;
  s.run("Ann is kind. Turn on trace.");
  QTimer press;  // Continue, whenever the trace waits
  int waits = 0;
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (!s.dialogue().session().contains<dialogue::wait_click_flag>()) return;
    ++waits;
    if (gui::Window* bar = s.dialogue().trace_bar()) bar->control(1)->click();
  });
  press.start(1);
  s.run("Is Ann kind?");
  press.stop();
  const std::string m = s.run_messages();
  EXPECT_NE(m.find("\nSample:  ANN is kind."), std::string::npos) << m;
  EXPECT_NE(m.find("\nOutput:  ANN is kind."), std::string::npos) << m;
  EXPECT_GE(waits, 2);
  EXPECT_TRUE(m.ends_with("\n Yes." + std::string(kEnd))) << m;
  // The trace's entries are no answers.
  EXPECT_EQ(s.answers().find("Sample"), std::string::npos) << s.answers();
}

TEST(ProofDialogue, AWordWhoseIndexNumbersRanOutStopsTheRun) {
  DialogueSession s;
  s.run("Tom is a man.");
  // A key with the last number stands for a word whose numbers ran out.
  extdb::Database& d = s.program().kb.db();
  const extdb::TreeHandle subjs = d.open_tree("subjs");
  d.key_insert(subjs, kb::word_key("cat", 2147483647), extdb::Ref(1));
  d.close_tree(subjs);
  s.quit();
  s.start();
  s.menu(10098);  // File > Dialogue
  s.run("The cat sees the dog. John is tall.");
  EXPECT_EQ(s.run_messages(),
            "\nIndexing error. Max number of duplicate keys (2147483647) is reached.\nAccepted.\n Break.");
  s.run("Does the cat see the dog? Is John tall?");
  EXPECT_EQ(s.run_messages(), "\n Yes.\n No." + std::string(kEnd));
}

}  // namespace
}  // namespace velmor::testing
