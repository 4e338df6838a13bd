// The answer stream into "answer.txt" and the answer window, the Trace bar
// and the small services of the dialogue, as the user drives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app_shell/program.h"
#include "platform_layer/gui/main_window.h"
#include "program_state/folders.h"
#include "support/dialogue_harness.h"
#include "support/recording_reaction.h"

namespace velmor {
namespace {

using testing::DialogueSession;
using testing::RecordingReaction;

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// An answering step as the reaction performs it: the answer file opened,
// a line written, closed, and shown in the answer window.
void answer(dialogue::Dialogue& d, const std::string& line) {
  d.open_ansstream();
  d.output().write(line);
  d.close_ansstream();
  d.show_answers();
}

TEST(AnswerStream, EachAnswerReplacesTheLastUnlessAnswersAreAdded) {
  DialogueSession s;
  RecordingReaction r;
  r.step = [&](dialogue::Dialogue& d, std::size_t i, const std::string&) { answer(d, "Answer " + std::to_string(i) + ".\n"); };
  s.dialogue().set_reaction(r);
  s.run("Tom is a man. Ann is a woman.");
  EXPECT_EQ(s.answer_file(), "Answer 1.\n");
  EXPECT_EQ(s.answers(), "Answer 1.\n");
  // The answers went to the file, not the message window.
  EXPECT_FALSE(has(s.run_messages(), "Answer")) << s.run_messages();

  s.dialogue().session().add(dialogue::add_flag{});
  s.run("Tom is a man. Ann is a woman. Tom is a man.");
  EXPECT_EQ(s.answer_file(), "Answer 1.\nAnswer 2.\nAnswer 3.\nAnswer 4.\n");
  EXPECT_EQ(s.answers(), s.answer_file());
  // A window the user edited meanwhile is shown whole again.
  s.dialogue().answer_window()->editor()->setText("typed");
  s.run("Tom is a man.");
  EXPECT_EQ(s.answers(), s.answer_file());
}

// Questions typed one after another: each one's answers replace the last
// one's in the file and the window, a shorter text over a longer one too.
TEST(AnswerStream, EachQuestionsAnswersReplaceTheLastOnes) {
  DialogueSession s;
  s.run("Tom likes Mary. Tom likes Ann. Tom likes Sue. Ann likes Tom.");
  s.run("Whom does Tom like?");
  const std::string three = s.answer_file();
  EXPECT_TRUE(has(three, "MARY") && has(three, "ANN") && has(three, "SUE")) << three;
  EXPECT_EQ(s.answers(), three);
  s.run("Whom does Ann like?");
  const std::string one = s.answer_file();
  EXPECT_TRUE(has(one, "TOM")) << one;
  EXPECT_FALSE(has(one, "MARY") || has(one, "SUE")) << one;
  EXPECT_LT(one.size(), three.size());
  EXPECT_EQ(s.answers(), one);
  s.run("Whom does Tom like?");
  EXPECT_EQ(s.answer_file(), three);
  EXPECT_EQ(s.answers(), three);
}

// "answer.txt" as a symbolic link is followed inside the work folder only:
// one that leads out, to a file or to a name not made yet, is neither
// written nor emptied, and the run stops with a message.
TEST(AnswerStream, AnAnswerFileLinkOutOfTheWorkFolderIsNeverWritten) {
  namespace fs = std::filesystem;
  DialogueSession s;
  RecordingReaction r;
  r.step = [&](dialogue::Dialogue& d, std::size_t, const std::string&) { answer(d, "Answer.\n"); };
  s.dialogue().set_reaction(r);
  shell::testing::TempFolder elsewhere;
  elsewhere.write("kept.txt", "kept");
  for (const char* target : {"kept.txt", "new.txt"}) {
    fs::remove(s.folder / "answer.txt");
    fs::create_symlink(elsewhere.path() / target, s.folder / "answer.txt");
    s.run("Tom is a man.");
    ASSERT_FALSE(s.dialogs.asked().empty());
    EXPECT_TRUE(has(s.dialogs.asked().back().text, "leads out of it")) << s.dialogs.asked().back().text;
  }
  EXPECT_EQ(elsewhere.read("kept.txt"), "kept");
  EXPECT_FALSE(elsewhere.exists("new.txt"));

  fs::remove(s.folder / "answer.txt");
  fs::create_symlink(s.folder / "answers.log", s.folder / "answer.txt");
  s.run("Tom is a man.");
  EXPECT_EQ(s.folder.read("answers.log"), "Answer.\n");
  EXPECT_EQ(s.answers(), "Answer.\n");
}

// Whether the program holds `file` open.
bool held_open(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path wanted = fs::weakly_canonical(file, ec);
  for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec))
    if (fs::read_symlink(fd.path(), ec) == wanted) return true;
  return false;
}

// Every question writes where "answer.txt" leads at the time: into a file
// put in its place, into a new one after it was removed, never out of the
// work folder through a link, into that of the work folder set then (also
// back in the first one); and no handle on it outlives the Command bar.
TEST(AnswerStream, EachQuestionWritesWhereTheAnswerFileNameLeadsThen) {
  namespace fs = std::filesystem;
  DialogueSession s;
  RecordingReaction r;
  int n = 0;
  r.step = [&](dialogue::Dialogue& d, std::size_t, const std::string&) {
    answer(d, "Answer " + std::to_string(++n) + ".\n");
  };
  s.dialogue().set_reaction(r);
  s.run("Tom is a man.");
  EXPECT_EQ(s.answer_file(), "Answer 1.\n");

  fs::create_hard_link(s.folder / "answer.txt", s.folder / "old.txt");
  s.folder.write("new.txt", "new");
  fs::rename(s.folder / "new.txt", s.folder / "answer.txt");
  s.run("Tom is a man.");
  EXPECT_EQ(s.answer_file(), "Answer 2.\n");
  EXPECT_EQ(s.answers(), "Answer 2.\n");
  EXPECT_EQ(s.folder.read("old.txt"), "Answer 1.\n");

  fs::remove(s.folder / "answer.txt");
  s.run("Tom is a man.");
  EXPECT_EQ(s.answer_file(), "Answer 3.\n");
  EXPECT_EQ(s.answers(), "Answer 3.\n");

  shell::testing::TempFolder elsewhere;
  elsewhere.write("kept.txt", "kept");
  fs::remove(s.folder / "answer.txt");
  fs::create_symlink(elsewhere.path() / "kept.txt", s.folder / "answer.txt");
  s.run("Tom is a man.");
  ASSERT_FALSE(s.dialogs.asked().empty());
  EXPECT_TRUE(has(s.dialogs.asked().back().text, "leads out of it")) << s.dialogs.asked().back().text;
  EXPECT_EQ(elsewhere.read("kept.txt"), "kept");

  fs::remove(s.folder / "answer.txt");
  s.run("Tom is a man.");
  EXPECT_EQ(s.answer_file(), "Answer 5.\n");

  auto& facts = s.program().state.main_facts;
  const std::string first = state::get_work_dir(facts);
  facts.replace(state::work_dir{state::folder_text(elsewhere.path())});
  s.run("Tom is a man.");
  EXPECT_EQ(elsewhere.read("answer.txt"), "Answer 6.\n");
  EXPECT_EQ(s.answers(), "Answer 6.\n");
  EXPECT_EQ(s.folder.read("answer.txt"), "Answer 5.\n");
  facts.replace(state::work_dir{first});
  s.run("Tom is a man.");
  EXPECT_EQ(s.folder.read("answer.txt"), "Answer 7.\n");
  EXPECT_EQ(s.answers(), "Answer 7.\n");
  EXPECT_EQ(elsewhere.read("answer.txt"), "Answer 6.\n");
  s.dialogue().command_bar()->destroy();
  EXPECT_FALSE(held_open(s.folder / "answer.txt"));
}

TEST(AnswerStream, StreamTextIsTheAnswerFileAndEmptyOutsideALocalRun) {
  DialogueSession s;
  dialogue::Dialogue& d = s.dialogue();
  EXPECT_EQ(d.stream_str(), std::string());  // no run: nothing collected
  std::optional<std::string> during;
  RecordingReaction r;
  r.step = [&](dialogue::Dialogue& dd, std::size_t, const std::string&) { during = dd.stream_str(); };
  d.set_reaction(r);
  ASSERT_FALSE(s.answer_file_exists());
  s.run("Tom is a man.");
  EXPECT_EQ(during, std::string());
  EXPECT_TRUE(s.answer_file_exists());  // made empty by stream_str
  EXPECT_TRUE(d.chk_write_inet("#msg(\"Yes\")"));  // a local run sends nothing
}

TEST(AnswerStream, WriteStreamShowsTheLineInTheAnswerWindow) {
  DialogueSession s;
  RecordingReaction r;
  r.step = [&](dialogue::Dialogue& d, std::size_t, const std::string&) {
    d.open_ansstream();
    EXPECT_TRUE(d.write_stream("John likes Mary."));
    d.close_ansstream();
  };
  s.dialogue().set_reaction(r);
  s.run("Tom is a man.");
  EXPECT_EQ(s.answers(), "John likes Mary.");
  EXPECT_EQ(s.answer_file(), "John likes Mary.");
}

// An editor window of the main window's besides the answer window, with no
// facts of its own.
gui::Window& editor_window(DialogueSession& s) {
  gui::ChildSpec child;
  child.title = "Description";
  child.content = gui::ChildContent::Editor;
  return s.program().main_window()->createChild(child, [](gui::Window&, const gui::Event&) { return false; });
}

// Each line goes where the facts say when it is written, also when they
// change between two lines of one step: to the window txt_flag names then,
// and back to the peer once the stream facts say "inet".
TEST(AnswerStream, EachLineGoesWhereTheFactsSayThen) {
  DialogueSession s;
  gui::Window& other = editor_window(s);
  gui::Window* answers = nullptr;
  bool local_sent = false, inet_sent = true;
  RecordingReaction r;
  r.step = [&](dialogue::Dialogue& d, std::size_t, const std::string&) {
    answers = d.answer_window();
    d.open_ansstream();
    EXPECT_TRUE(d.write_stream("First.\n"));
    d.main_facts().replace(state::txt_flag{other.id()});
    EXPECT_TRUE(d.write_stream("Second.\n"));
    d.close_ansstream();
    local_sent = d.chk_write_inet("#msg(\"Yes\")");
    d.session().add(dialogue::stream_type{facts::Symbol("inet")});
    inet_sent = d.chk_write_inet("#msg(\"Yes\")");  // no peer to take it
    d.session().remove_all<dialogue::stream_type>([](const dialogue::stream_type& t) { return t.kind.text == "inet"; });
  };
  s.dialogue().set_reaction(r);
  s.run("Tom is a man.");
  ASSERT_NE(answers, nullptr);
  EXPECT_EQ(s.dialogue().answer_window(), &other);
  EXPECT_EQ(answers->editor()->text(), "First.\n");
  EXPECT_EQ(other.editor()->text(), "Second.\n");
  EXPECT_EQ(s.answer_file(), "First.\nSecond.\n");
  EXPECT_TRUE(local_sent);
  EXPECT_FALSE(inet_sent);
}

// The window a line goes to is found anew once a window has gone, also when
// the facts still name it: a line written after the answer window's close
// is in "answer.txt" only.
TEST(AnswerStream, NoLineGoesToAWindowClosedSinceTheLastOne) {
  DialogueSession s;
  gui::Window& other = editor_window(s);
  std::vector<bool> shown;
  RecordingReaction r;
  r.step = [&](dialogue::Dialogue& d, std::size_t, const std::string&) {
    d.main_facts().replace(state::txt_flag{other.id()});
    d.open_ansstream();
    shown.push_back(d.write_stream("First.\n"));
    other.destroy();
    shown.push_back(d.write_stream("Second.\n"));
    d.close_ansstream();
  };
  s.dialogue().set_reaction(r);
  s.run("Tom is a man.");
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  EXPECT_EQ(s.dialogue().answer_window(), nullptr);
  EXPECT_EQ(s.answer_file(), "First.\nSecond.\n");
}

// The answers are put in the window when events next go through, without
// anyone reading the window; with answers added, lines written to the
// window between answers join the answer file's text once each, and a line
// written after the last answer follows it.
TEST(AnswerStream, TheWindowShowsTheAnswerFileOnceEventsGoThrough) {
  DialogueSession s;
  RecordingReaction r;
  r.step = [&](dialogue::Dialogue& d, std::size_t i, const std::string&) {
    d.open_ansstream();
    EXPECT_TRUE(d.write_stream("Line " + std::to_string(i) + ".\n"));
    d.close_ansstream();
    d.show_answers();
  };
  s.dialogue().set_reaction(r);
  const auto shown = [&] {
    s.gui().processEvents();
    const auto f = s.program().state.main_facts.first<state::txt_flag>();
    gui::Window* w = f ? s.gui().find(f->win) : nullptr;
    return w != nullptr ? w->editor()->text() : std::string("(no window)");
  };
  s.run("Tom is a man. Ann is a woman.");
  EXPECT_EQ(shown(), "Line 1.\n");
  s.dialogue().session().add(dialogue::add_flag{});
  s.run("Tom is a man. Ann is a woman. Tom is a man.");
  EXPECT_EQ(s.answer_file(), "Line 1.\nLine 2.\nLine 3.\nLine 4.\n");
  EXPECT_EQ(shown(), s.answer_file());
  s.run("Ann is a woman.");
  EXPECT_EQ(shown(), s.answer_file());
  // A line written to the window after the last answer follows it.
  r.step = [&](dialogue::Dialogue& d, std::size_t, const std::string&) {
    d.open_ansstream();
    d.output().write("Line.\n");
    d.close_ansstream();
    d.show_answers();
    EXPECT_TRUE(d.write_stream("Note.\n"));
  };
  s.run("Tom is a man.");
  EXPECT_EQ(shown(), s.answer_file() + "Note.\n");
}

TEST(TraceBar, OpensOnceClosesAtTheRunsEndAndItsCloseBoxReleasesTheWait) {
  DialogueSession s;
  dialogue::Dialogue& d = s.dialogue();
  RecordingReaction r;
  r.step = [&](dialogue::Dialogue& dd, std::size_t i, const std::string&) {
    ASSERT_TRUE(dd.dlg_continue_Create1());
    ASSERT_TRUE(dd.dlg_continue_Create1());  // a second trace step finds it open
    gui::Window* bar = dd.trace_bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->title(), "   Trace");
    dd.session().add(dialogue::wait_click_flag{});
    if (i == 0) {
      bar->control(1)->click();  // Continue
      EXPECT_FALSE(dd.session().contains<dialogue::wait_click_flag>());
      EXPECT_NE(dd.trace_bar(), nullptr);
    } else {
      bar->close();  // the close box acts as Continue
      EXPECT_FALSE(dd.session().contains<dialogue::wait_click_flag>());
      EXPECT_EQ(dd.trace_bar(), nullptr);
    }
  };
  d.set_reaction(r);
  s.run("Tom is a man. Ann is a woman.");
  EXPECT_EQ(r.texts().size(), 2u);
  EXPECT_EQ(d.trace_bar(), nullptr);
  EXPECT_FALSE(d.session().contains<dialogue::dlg_continue_flag>());
}

TEST(TraceBar, BreakReleasesTheWaitSetsBreakAndCloses) {
  DialogueSession s;
  dialogue::Dialogue& d = s.dialogue();
  ASSERT_TRUE(d.dlg_continue_Create1());
  d.session().add(dialogue::wait_click_flag{});
  d.trace_bar()->control(2)->click();
  EXPECT_TRUE(d.session().contains<dialogue::break_flag>());
  EXPECT_FALSE(d.session().contains<dialogue::wait_click_flag>());
  EXPECT_EQ(d.trace_bar(), nullptr);
}

TEST(SmallServices, YesNoWithHelpAsksAgainAndSaveWritesTheCombination) {
  DialogueSession s;
  dialogue::Dialogue& d = s.dialogue();
  s.dialogs.answerList(2);  // Help
  s.dialogs.answerList(2);  // Help
  s.dialogs.answerList(1);  // No
  EXPECT_EQ(d.yes_no(1, 1), 2);
  int notes = 0;
  for (const auto& q : s.dialogs.asked()) notes += q.text == "  Help file is not available.";
  EXPECT_EQ(notes, 2);

  RecordingReaction r;
  std::vector<bool> stops;
  r.step = [&](dialogue::Dialogue& dd, std::size_t, const std::string&) {
    dd.open_ansstream();
    stops.push_back(dd.yes_no_comb({"apples", "pears"}, 2.5));  // Save
    dd.output().write("\nNext combination?");                     // still to the answer file
    stops.push_back(dd.yes_no_comb({"plums"}, 1.0));            // Yes: go on
    stops.push_back(dd.yes_no_comb({"figs"}, 1.0));             // closed: stop
    dd.close_ansstream();
  };
  d.set_reaction(r);
  s.dialogs.answerList(2);
  s.dialogs.answerList(0);
  s.dialogs.answerList(-1);
  s.run("Tom is a man.");
  EXPECT_EQ(stops, (std::vector<bool>{false, false, true}));
  // The saved copy is appended through its own handle; the answer stream
  // stays the current output and goes on after it.
  EXPECT_EQ(s.answer_file(), "\napples\npears\n        Rest: 2.5\n******************\nNext combination?");
  EXPECT_FALSE(has(s.run_messages(), "Next combination?")) << s.run_messages();
}

}  // namespace
}  // namespace velmor
