// The first dialogue of the user's guide (docs/user-guide.md), typed as the
// guide shows it, gives the replies the guide shows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/dialogue_harness.h"

namespace velmor::testing {
namespace {

// The code blocks of the section `heading` of a Markdown text, in order.
std::vector<std::string> code_blocks(const std::string& text, const std::string& heading) {
  std::vector<std::string> blocks;
  std::size_t at = text.find("\n" + heading + "\n");
  if (at == std::string::npos) return blocks;
  const std::size_t end = text.find("\n## ", at + 1);
  for (;;) {
    const std::size_t open = text.find("\n```\n", at);
    if (open == std::string::npos || open > end) break;
    const std::size_t close = text.find("\n```\n", open + 4);
    if (close == std::string::npos || close > end) break;
    blocks.push_back(text.substr(open + 5, close - open - 4));
    at = close + 4;
  }
  return blocks;
}

TEST(UserGuide, TheFirstDialogueGivesTheRepliesShown) {
  std::ifstream in(std::string(VELMOR_SOURCE_DIR) + "/docs/user-guide.md");
  std::stringstream guide;
  guide << in.rdbuf();
  const std::vector<std::string> blocks = code_blocks(guide.str(), "## A first dialogue");
  ASSERT_EQ(blocks.size(), 2u) << "the guide's first dialogue and its replies";
  DialogueSession s;
  s.dialogs.answerAsk(1);  // the semantics taught: not saved at the end
  s.run(blocks[0]);
  // The replies as the message window shows them, each on a new line.
  std::string replies = blocks[1];
  replies.pop_back();  // the block's last line end
  EXPECT_EQ(s.run_messages(), "\n" + replies);
  EXPECT_EQ(s.answers(), " MARY likes books.\n");
}

}  // namespace
}  // namespace velmor::testing
