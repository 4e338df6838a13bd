// Orders in a text from the peer: those that would change or block the
// local program (erase the knowledge base, forget rules, start the goal
// machine) are refused without asking the local user; the others run.
#include "command_execution/command_execution.h"
#include "command_execution/exec_fixture.h"

namespace velmor {
namespace {

using testing::DialogueSession;

class Peer : public dialogue::PeerLink {
 public:
  std::vector<std::string> sent;
  bool write(std::string_view text) override { return sent.emplace_back(text), true; }
};

TEST(PeerOrders, DestructiveOrdersAreRefusedAndOthersRun) {
  DialogueSession s;
  Peer peer;
  s.dialogue().set_peer(peer);
  s.run("John is tall. John is rich. John is happy if John is rich.");
  const std::size_t asked = s.dialogs.asked().size();
  for (const char* order : {"Erase knowledge.", "forget rules.", "Turn on virtual machine."}) {
    const std::size_t before = s.messages().size();
    s.dialogue().inet_dialogue(order);
    EXPECT_EQ(s.messages().substr(before).substr(0, dialogue::kNotFromPeer.size() + 1),
              "\n" + std::string(dialogue::kNotFromPeer))
        << order;
  }
  EXPECT_EQ(s.dialogs.asked().size(), asked);
  EXPECT_FALSE(s.program().execution.vm_running());
  s.dialogue().inet_dialogue("Turn on short answers.");
  EXPECT_TRUE(s.dialogue().session().contains<dialogue::flag>());
  s.run("Is John tall? Is John happy?");
  EXPECT_EQ(s.run_messages(), "\n Yes.\n Yes.\nSet cursor in front of the sentence.");
}

}  // namespace
}  // namespace velmor
