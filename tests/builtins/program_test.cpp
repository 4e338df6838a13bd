// The built-ins that touch files, the answer file and the run, in the
// running program: calls made from the sentences of a dialogue run.
#include <QTimer>

#include <filesystem>
#include <set>

#include "dialogue_loop/session_state.h"
#include "in_program.h"

namespace velmor::builtins::testing {
namespace {

namespace fs = std::filesystem;

// Calls built-ins by name with argument lists in a live session and compares each outcome as text:
// "s(\"\")" for success, "fail", or "error" with a number. Calls that need a run in progress are
// made inside during_run or from reaction.step; the others go straight to the idle session.
// Effects are then read from the messages, the files of the work folder and the sentences the run
// reached.
TEST_F(InProgram, OpenFileNeedsTheSwitchAndANameInsideTheWorkFolder) {
  EXPECT_EQ(call("open_file", list({s("out.txt")})), "fail");
  EXPECT_EQ(call("open_file", list({s("a.txt"), s("b.txt")})), "fail");
  // Holds only if the text appears twice with one character between: a single appearance would
  // make find and rfind equal.
  EXPECT_EQ(session.messages().find(kDisabled), session.messages().rfind(kDisabled) - kDisabled.size() - 1);
  EXPECT_EQ(session.messages().find("Can't open file."), std::string::npos);

  enable_file_io();
  shell::testing::TempFolder elsewhere;
  // A name through this link looks relative and inside, yet leads out of the work folder.
  fs::create_directory_symlink(elsewhere.path(), session.folder / "link");
  // The last name is refused for being absolute, although it points into the work folder.
  for (const std::string& name : {std::string("/tmp/x.txt"), std::string("../x.txt"), std::string("link/x.txt"),
                                 (session.folder / "in.txt").string()}) {
    const std::size_t before = session.messages().size();
    EXPECT_EQ(call("open_file", list({s(name)})), "fail") << name;
    EXPECT_EQ(session.messages().substr(before), "\nCan't open file.") << name;
  }
  EXPECT_EQ(call("open_file", list({s("a.txt"), s("b.txt")})), "fail");
  EXPECT_EQ(call("open_file", list({var()})), "error 1040");
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  EXPECT_FALSE(fs::exists(session.folder / "in.txt"));

  EXPECT_EQ(call("open_file", list({s("out.txt")})), "s(\"\")");
  EXPECT_NE(session.messages().find("\nOpen file " + work() + "out.txt"), std::string::npos);
  // Arguments are joined without separators: 3, " apples" and 2.5 give "3 apples2.5", and the
  // variable and col(1) together add just "_".
  EXPECT_EQ(call("write_file", list({i(3), s(" apples"), r(2.5), var(), col(1)})), "s(\"\")");
  // A second open closes the first file.
  EXPECT_EQ(call("open_file", list({s("second.txt")})), "s(\"\")");
  EXPECT_EQ(call("write_file", list({s("x")})), "s(\"\")");
  EXPECT_EQ(call("close_file", list({})), "s(\"\")");
  EXPECT_EQ(session.folder.read("out.txt"), "3 apples2.5_");
  EXPECT_EQ(session.folder.read("second.txt"), "x");
  // With no file open a write is an error, while a repeated close succeeds.
  EXPECT_EQ(call("write_file", list({s("y")})), "error 1002");
  EXPECT_EQ(call("close_file", list({})), "s(\"\")");
}

TEST_F(InProgram, WriteAnswerWritesTheAnswerFileAndShowsIt) {
  // Outside a run answers have no stream.
  EXPECT_EQ(call("write_answer", list({s("a")})), "fail");
  std::vector<std::string> outcomes;
  during_run([&] {
    outcomes.push_back(call("write_answer", list({s("a")})));
    outcomes.push_back(call("write_answer", list({s("a")})));
  });
  EXPECT_EQ(outcomes, (std::vector<std::string>{"s(\"\")", "s(\"\")"}));
  EXPECT_EQ(session.answer_file(), "a");
  EXPECT_EQ(session.answers(), "a");
  // Without this flag the second "a" replaced the first; with it both writes append, so "a" grows
  // to "abb".
  session.dialogue().session().add(dialogue::add_flag{});
  during_run([&] {
    call("write_answer", list({s("b")}));
    call("write_answer", list({s("b")}));
  });
  EXPECT_EQ(session.answer_file(), "abb");
  EXPECT_EQ(session.answers(), "abb");
}

TEST_F(InProgram, WriteAnswerInsideAnAnsweringStepWritesIntoItsOpenFile) {
  during_run([&] {
    dialogue::Dialogue& d = session.dialogue();
    // The stream is already open when write_answer runs, so its text must land between the two
    // direct writes.
    d.open_ansstream();
    d.output().write("first ");
    EXPECT_EQ(call("write_answer", list({s("rule "), i(1)})), "s(\"\")");
    d.output().write(" last");
    d.close_ansstream();
  });
  EXPECT_EQ(session.answer_file(), "first rule 1 last");
}

TEST_F(InProgram, StopEndsTheRunBeforeTheNextSentence) {
  reaction.step = [&](dialogue::Dialogue&, std::size_t n, const std::string&) {
    // n counts from 0, so stop comes during "Ann runs." and Bob's sentence is not reached.
    if (n == 1) {
      EXPECT_EQ(call("stop", list({})), "s(\"\")");
    }
  };
  session.run("Tom runs. Ann runs. Bob runs.");
  EXPECT_EQ(reaction.texts().size(), 2u);
}

TEST_F(InProgram, GotoJumpsInTheRunningCommandText) {
  reaction.step = [&](dialogue::Dialogue&, std::size_t n, const std::string&) {
    if (n == 0) {
      EXPECT_EQ(call("goto", list({s("b")})), "s(\"\")");
    }
  };
  session.run("Tom runs. Ann runs. %b. Bob runs.");
  // Tom's step jumps past Ann to the label, which adds no step itself; the size must hold before
  // index 1 is read.
  ASSERT_EQ(reaction.texts().size(), 2u);
  EXPECT_NE(reaction.texts()[1].find("Bob"), std::string::npos);
}

}  // namespace
}  // namespace velmor::builtins::testing
