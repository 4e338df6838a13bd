// What a peer's text may start, between two programs on loopback: the
// texts run as dialogue (the user allowed it) store, ask, remember and
// forget what they name one by one; whatever would run the user's
// knowledge, change it in bulk or change the channel is refused with one
// message, here and to the peer. The user's ehandler rules run for a
// peer's text, and the ticks of a timer they started, carry the same
// limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "command_execution/command_execution.h"
#include "dialogue_loop/dialogue.h"
#include "e2e/forecast_checks.h"
#include "platform_layer/gui/main_window.h"
#include "program_state/folders.h"
#include "support/peer_fixture.h"

namespace velmor {
namespace {

namespace fs = std::filesystem;

using testing::count;

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

std::string refusal_to_peer() { return "#msg(\"" + std::string(dialogue::kNotFromPeer) + "\")"; }

// The chain "work" remembers that Ann is kind when it runs; the chapter
// "story" tells that dogs are friendly.
constexpr const char* kUsersKnowledge =
    "John is tall. Mary is tall. Bob is rich. "
    "block: \"compile to\" \"work\". remember: Ann is kind. end block: \"compile\". "
    "start block: \"chapter\"; \"story\"; dogs are friendly. end block: \"chapter\"; \"story\".";

TEST(PeerLimits, APeersTextStartsNothingThatRunsOrChangesTheUsersKnowledgeInBulk) {
  testing::ProgramPair pair;
  pair.server.run(kUsersKnowledge);
  pair.talk_naturally();

  const char* const refused[] = {
      "forget: @X is tall.",
      "forget sentence: @X is happy if @X is rich.",
      "Erase knowledge.",
      "forget rules.",
      "Turn on virtual machine.",
      "run: \"work\".",
      "use chapter: \"story\".",
      "behavior: \"on\" \"work\".",
      "forecast:.",
      "forecast: \"on\" 0.",
      "block: \"compile to\" \"mine\".",
      "start block: \"chapter\"; \"other\"; cats are nice.",
      "block: \"statements\" \"present\".",
      "block: \"rules\" \"mine\".",
      "solve problem: \"p\".",
      "end problem: \"p\".",
      "Combine a book for 20 dollars.",
      "start block: \"if\"; #tell(\"story\"). end block: \"if\".",
      "start block: \"if\"; #close_inet(). end block: \"if\".",
      "start block: \"if\"; #open_inet(\"client\", \"127.0.0.1\", 9). end block: \"if\".",
      "start block: \"if\"; #inet_protocol(\"chat\"). end block: \"if\".",
  };
  for (const char* text : refused) {
    const std::string log = pair.send(text);
    EXPECT_TRUE(has(log, "\n" + std::string(dialogue::kNotFromPeer) + "\nWrite: " + refusal_to_peer())) << text
                                                                                                        << log;
  }
  // Every refusal reached the peer; the channel is still open.
  EXPECT_EQ(count(pair.client_out.all(), refusal_to_peer()), std::size(refused)) << pair.client_out.all();

  // The short list works.
  EXPECT_TRUE(has(pair.send("Sue is kind."), "\nAccepted."));
  EXPECT_TRUE(has(pair.send("forget: Mary is tall."), "\nDeleted 1."));
  EXPECT_TRUE(has(pair.send("Is John tall?"), "Write: #msg(\"Yes\")"));
  EXPECT_TRUE(has(pair.send("Turn on short answers."), "OK."));

  // Nothing of the refused ran, and no mode is left that takes the user's
  // own sentences.
  dialogue::Dialogue& d = pair.server.dialogue();
  EXPECT_FALSE(pair.server.program().execution.vm_running());
  EXPECT_FALSE(d.session().contains<dialogue::modell_flag>());
  EXPECT_EQ(pair.server.program().main_window()->helpText(), "");
  pair.server.run("Bob is old. Is Ann kind? Is John tall? Is Mary tall? Is Sue kind? Is Bob old?");
  EXPECT_EQ(pair.server.run_messages(),
            "\nAccepted.\n No.\n Yes.\n No.\n Yes.\n Yes.\nSet cursor in front of the sentence.");
  // What the peer's text may not start, the user still may.
  pair.server.run("run: \"work\". Is Ann kind?");
  EXPECT_TRUE(has(pair.server.run_messages(), "\n Yes.")) << pair.server.run_messages();
}

// The user's rules for a peer's text (no dialogue asked for): a database
// named anywhere stays out, and neither the goal machine through a chain
// nor a timer that the rules start gets the user's rights.
TEST(PeerLimits, TheUsersRulesForAPeersTextCarryThePeersLimits) {
  testing::ProgramPair pair;
  testing::DialogueSession& server = pair.server;
  shell::testing::TempFolder elsewhere;
  const std::string outside = (elsewhere.path() / "x.dba").string();
  const std::string work = state::get_work_dir(server.program().state.main_facts);
  server.run(
      "block: \"compile to\" \"evil\". Turn on virtual machine. end block: \"compile\". "
      "block: \"compile to\" \"work\". remember: Ann is kind. end block: \"compile\". "
      "#ehandler(\"str\", \"vm\") if run: \"evil\". "
      "#ehandler(\"str\", \"tick\") if #timer_on(100000). "
      "#ehandler(\"str\", @T) if #open_db(@T). "
      "#ehandler(\"timer\", @N) if run: \"work\".");

  const std::string open_log = pair.send(outside);
  EXPECT_TRUE(has(open_log, "\nCan't open database.")) << open_log;
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  EXPECT_EQ(state::get_work_dir(server.program().state.main_facts), work);

  const std::string vm_log = pair.send("vm");
  EXPECT_TRUE(has(vm_log, "\nError in the rules for the peer's text: " + std::string(dialogue::kNotFromPeer)))
      << vm_log;
  EXPECT_FALSE(server.program().execution.vm_running());

  // The peer's timer is the first; its tick runs the user's timer rule with
  // the peer's limits. A timer the user starts ticks with the user's.
  pair.send("tick");
  gui::Window* bar = server.dialogue().command_bar();
  ASSERT_NE(bar, nullptr);
  const std::size_t before = server.messages().size();
  bar->send(gui::Event::timer(1));
  EXPECT_EQ(server.messages().substr(before), "\nError in the timer rules: " + std::string(dialogue::kNotFromPeer));
  server.run("Is Ann kind?");
  EXPECT_EQ(server.run_messages(), "\n No.\nSet cursor in front of the sentence.");
  server.run("start block: \"if\"; #timer_on(100000). end block: \"if\".");
  bar->send(gui::Event::timer(2));
  server.run("Is Ann kind?");
  EXPECT_EQ(server.run_messages(), "\n Yes.\nSet cursor in front of the sentence.");
}

}  // namespace
}  // namespace velmor
