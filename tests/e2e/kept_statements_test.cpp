// Typed statements and a killed program: whenever the program lets events
// through, which is when its "Accepted." lines can be seen, the
// knowledge-base file that a kill would leave holds every statement stored
// so far. The file and its log are copied while the program runs, as a kill
// at that moment would leave them.
#include <gtest/gtest.h>

#include <filesystem>

#include "knowledge_base/kb_store.h"
#include "platform_layer/extdb/extdb.h"
#include "support/dialogue_harness.h"

namespace velmor {
namespace {

using testing::DialogueSession;

namespace fs = std::filesystem;

int stored(DialogueSession& s) {
  int n = 0;
  s.program().kb.clause("general", [&](const kb::Clause&) { return ++n, false; });
  return n;
}

int kept_after_a_kill(DialogueSession& s) {
  const std::string file = s.program().kb.file();
  const std::string copy = (s.folder / "killed.kbo").string();
  for (const char* side : {"", "-wal"}) {
    std::error_code ec;
    fs::remove(copy + side, ec);
    if (fs::exists(file + side)) fs::copy_file(file + side, copy + side);
  }
  extdb::Registry r;
  int n = 0;
  r.open("copy", extdb::Place::in_file, copy).chain_terms("general", [&](extdb::Ref, const facts::Term&) {
    return ++n, false;
  });
  return n;
}

// Events go through once the run has worked a while (the GUI's event
// clock), so a fast build may store a few hundred statements before the
// first: the run is made again, ten times longer, until events went
// through midway.
TEST(KeptStatements, EveryStatementStoredBeforeEventsGoThroughSurvivesAKill) {
  for (int count = 300;; count *= 10) {
    DialogueSession s;
    // Made after the program's own calls, so it runs after them, just
    // before the events (and the message window's new text) go through.
    std::vector<std::pair<int, int>> at_events;  // stored, kept after a kill
    const gui::BeforeEvents check = s.gui().beforeEvents([&] {
      if (s.program().kb.is_open()) at_events.emplace_back(stored(s), kept_after_a_kill(s));
    });
    std::string text;
    for (int i = 0; i < count; ++i) text += i % 2 ? "Tom is a man. " : "Mary has a book. ";
    s.run(text);
    ASSERT_EQ(stored(s), count) << s.run_messages().substr(0, 200);
    int midway = 0;
    for (const auto& [n, kept] : at_events) {
      EXPECT_EQ(kept, n);
      if (n > 0 && n < count) ++midway;
    }
    // Once the last "Accepted." is shown, every statement is in that file.
    EXPECT_TRUE(s.messages().ends_with("\nAccepted.\nSet cursor in front of the sentence."));
    EXPECT_EQ(kept_after_a_kill(s), count);
    if (midway > 0) break;
    ASSERT_LT(count, 30000) << "the run let no events through";
  }
}

}  // namespace
}  // namespace velmor
