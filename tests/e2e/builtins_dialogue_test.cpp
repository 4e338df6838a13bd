// Built-in calls typed in the command window and run with GO, in the
// conditions of if-blocks (which the inference engine proves): the user
// file and the answer file, timers on the Command bar, a wait ended by
// Break, the network calls with a peer on a plain socket, stop, goto and
// tell in the running text, and what a text run for the peer may do.
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include "app_shell/command_ids.h"
#include "program_state/folders.h"
#include "support/dialogue_harness.h"
#include "support/peer_fixture.h"

namespace velmor {
namespace {

using testing::DialogueSession;

namespace fs = std::filesystem;

// The sentence that calls `calls` as the condition of an if-block whose
// body stores `body` when they all succeed.
std::string if_calls(const std::string& calls, const std::string& body) {
  return "start block: \"if\"; " + calls + ". " + body + " end block: \"if\".";
}

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(BuiltinsTyped, TheUserFileIsWrittenInTheWorkFolderOnly) {
  DialogueSession s;
  const std::string write = "#open_file(\"out.txt\"); #write_file(\"x is \", 3, \" and \", 2.5); #close_file()";
  s.run(if_calls(write, "John is tall."));
  EXPECT_TRUE(has(s.run_messages(), "\nFile Input/Output disabled. See menu Settings\\Enable file I/O."))
      << s.run_messages();
  EXPECT_FALSE(s.folder.exists("out.txt"));
  EXPECT_FALSE(has(s.run_messages(), "Accepted."));

  s.menu(shell::kEnableFileIo);
  s.run(if_calls(write, "John is tall.") + " " + if_calls(write, "Ann is tall."));
  EXPECT_EQ(s.folder.read("out.txt"), "x is 3 and 2.5x is 3 and 2.5");
  EXPECT_TRUE(has(s.run_messages(), "\nOpen file " + s.folder.path().string() + "/out.txt\nAccepted."))
      << s.run_messages();

  // Names that leave the work folder are refused, and the body is skipped;
  // so is a link out of it whose target does not exist yet ("link").
  shell::testing::TempFolder elsewhere;
  fs::create_directory_symlink(elsewhere.path(), s.folder / "away");
  fs::create_symlink(elsewhere.path() / "new.txt", s.folder / "link");
  const std::string beside = s.folder.path().filename().string() + "-beside.txt";
  for (const std::string& name : {"../" + beside, "sub/../../" + beside, (elsewhere.path() / "x.txt").string(),
                                 std::string("away/x.txt"), std::string("link")}) {
    s.run(if_calls("#open_file(\"" + name + "\"); #write_file(\"x\")", "Bob is tall."));
    EXPECT_EQ(s.run_messages(), "\nCan't open file.\nSet cursor in front of the sentence.") << name;
  }
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  EXPECT_FALSE(fs::exists(s.folder.path().parent_path() / beside));
  // A link that stays inside is followed to its target, made when missing.
  fs::create_symlink(s.folder / "real.txt", s.folder / "mine.txt");
  s.run(if_calls("#open_file(\"mine.txt\"); #write_file(\"y\"); #close_file()", "Bob is tall."));
  EXPECT_EQ(s.folder.read("real.txt"), "y");
}

TEST(BuiltinsTyped, WriteAnswerFillsTheAnswerFileAndWindow) {
  DialogueSession s;
  s.run(if_calls("#write_answer(\"the answer is \", 42)", ""));
  EXPECT_EQ(s.answer_file(), "the answer is 42");
  EXPECT_EQ(s.answers(), "the answer is 42");
}

TEST(BuiltinsTyped, ATimerStartedInTheTextTicksUntilTimerOffOrTheBarCloses) {
  DialogueSession s;
  s.run(if_calls("#timer_on(10)", "John is tall."));
  EXPECT_TRUE(has(s.run_messages(), "Accepted.")) << s.run_messages();
  gui::Window* bar = s.dialogue().command_bar();
  EXPECT_TRUE(bar->timerActive(1));
  s.run(if_calls("#timer_off()", ""));
  EXPECT_FALSE(bar->timerActive(1));
  s.run(if_calls("#timer_on(10); #timer_on(20)", ""));
  EXPECT_TRUE(bar->timerActive(2));
  EXPECT_TRUE(bar->timerActive(3));
  // Without the Command bar there is nothing to tick on.
  bar->destroy();
  s.gui().processEvents();
  s.menu(10098);
  ASSERT_NE(s.dialogue().command_bar(), nullptr);
  EXPECT_FALSE(s.dialogue().command_bar()->timerActive(2));
  EXPECT_FALSE(s.dialogue().command_bar()->timerActive(3));
}

TEST(BuiltinsTyped, BreakEndsALongWaitAndTheRun) {
  DialogueSession s;
  bool pressed = false;
  QTimer::singleShot(0, [&] {
    s.dialogue().press_break();
    pressed = true;
  });
  // A wait of more than a day.
  s.run(if_calls("#wait_t(100000); #wait()", "John is tall.") + " Ann is tall.");
  EXPECT_TRUE(pressed);
  // The run ends with Break, told in the message window, before the body
  // and the next sentence.
  EXPECT_TRUE(s.dialogs.asked().empty());
  EXPECT_EQ(s.run_messages(), "\n Break.");
  EXPECT_FALSE(s.dialogue().session().contains<dialogue::wait_flag1>());
}

TEST(BuiltinsTyped, StopGotoAndTellSteerTheRunningText) {
  DialogueSession s;
  s.run(if_calls("#stop()", "") + " Bob is tall.");
  EXPECT_EQ(s.run_messages(), "");  // no sentence after the call is read
  s.run(if_calls("#goto(\"b\")", "") + " Ann is tall. %b. Mary is tall.");
  EXPECT_EQ(s.run_messages(), "\nAccepted.\nSet cursor in front of the sentence.");
  s.run("Is Bob tall? Is Ann tall? Is Mary tall?");
  EXPECT_EQ(s.run_messages(), "\n No.\n No.\n Yes.\nSet cursor in front of the sentence.");
  s.run(if_calls("#goto(\"nowhere\")", "Carl is tall."));
  EXPECT_EQ(s.run_messages(), "\nSet cursor in front of the sentence.");

  s.run("block: \"compile to\" \"story\". dogs are friendly. end block: \"compile\". " +
        if_calls("#tell(\"story\")", ""));
  EXPECT_TRUE(has(s.answers(), "dogs are friendly.")) << s.answers();
}

// A peer's text (run as the "natural" protocol runs it) opens a database
// inside the work folder only, and goto searches the peer's text, not the
// command window's.
TEST(BuiltinsTyped, APeersTextKeepsItsDatabaseInTheWorkFolderAndGotoInItsOwnText) {
  DialogueSession s;
  shell::testing::TempFolder elsewhere;
  const std::string outside = (elsewhere.path() / "x.dba").string();
  const std::string work = state::get_work_dir(s.program().state.main_facts);
  s.dialogue().inet_dialogue(if_calls("#open_db(\"" + outside + "\")", ""));
  EXPECT_TRUE(has(s.messages(), "\nCan't open database.")) << s.messages();
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  EXPECT_EQ(state::get_work_dir(s.program().state.main_facts), work);
  s.dialogue().inet_dialogue(if_calls("#open_db(\"mine.dba\"); #close_db()", ""));
  EXPECT_TRUE(s.folder.exists("mine.dba"));

  s.run("Dan is tall. %b. Carl is tall.");  // the command window's text has the label too
  s.dialogue().inet_dialogue(if_calls("#goto(\"b\")", "") + " Bob is tall. %b. Ann is tall.");
  s.run("Is Bob tall? Is Ann tall?");
  EXPECT_EQ(s.run_messages(), "\n No.\n Yes.\nSet cursor in front of the sentence.");

  // Typed here, the same name opens the database there; the work folder,
  // which keeps the user files, goes with it only when the user agrees.
  s.dialogs.answerAsk(1);  // No
  s.run(if_calls("#open_db(\"" + outside + "\"); #close_db()", ""));
  EXPECT_TRUE(fs::exists(outside));
  ASSERT_EQ(s.dialogs.pending(), 0u);
  EXPECT_TRUE(has(s.dialogs.asked().back().text, "lies outside the work folder")) << s.dialogs.asked().back().text;
  EXPECT_EQ(state::get_work_dir(s.program().state.main_facts), work);
  s.dialogs.answerAsk(0);  // Yes
  s.run(if_calls("#open_db(\"" + outside + "\")", ""));
  EXPECT_EQ(state::get_work_dir(s.program().state.main_facts), state::folder_text(elsewhere.path()));
}

TEST(BuiltinsTyped, NetworkCallsListenSendAndClose) {
  DialogueSession s;
  testing::set_framing(s, msg::Framing::packed);
  s.run(if_calls("#open_inet(\"server\", \"\", 70000)", "John is tall."));
  EXPECT_EQ(s.run_messages(), "\nNot able to create Socket\nSet cursor in front of the sentence.");
  s.run(if_calls("#write_inet(\"hello\")", "John is tall."));
  EXPECT_EQ(s.run_messages(), "\nSet cursor in front of the sentence.");  // no session: fails quietly

  s.run(if_calls("#open_inet(\"server\", \"\", 0)", ""));
  EXPECT_TRUE(has(s.run_messages(), "\nListening...")) << s.run_messages();
  const int port = s.program().peer_channel.listen_port();
  ASSERT_GT(port, 0);
  testing::RawPeer peer(port);
  ASSERT_TRUE(peer.connected());
  ASSERT_TRUE(testing::pump_until(
      [&] { return s.program().peer_channel.sessions().contains<dialogue::sock>(); }));

  s.run(if_calls("#write_inet(\"hello\"); #inet_protocol(\"chat\")", "John is tall."));
  EXPECT_TRUE(has(s.run_messages(), "\nWrite: hello\nWrite: #inet_protocol(\"chat\")\nAccepted."))
      << s.run_messages();
  const std::string expected = testing::packed_bytes("hello") + testing::packed_bytes("#inet_protocol(\"chat\")");
  EXPECT_TRUE(testing::pump_until([&] { return peer.received().size() >= expected.size(); }));
  EXPECT_EQ(peer.received(), expected);

  s.run(if_calls("#close_inet()", ""));
  EXPECT_TRUE(has(s.run_messages(), "\nClosed.")) << s.run_messages();
  EXPECT_FALSE(s.program().peer_channel.sessions().contains<dialogue::sock>());
}

}  // namespace
}  // namespace velmor
