// The Command bar as the user drives it: its windows, GO during a run,
// Break, Exit, timer ticks, and the answer stream into "answer.txt" and the
// answer window.
#include <gtest/gtest.h>

#include "app_shell/command_ids.h"
#include "support/dialogue_harness.h"
#include "platform_layer/core/runtime_error.h"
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

TEST(CommandBar, OpensItsWindowsAndClosesThemWithExit) {
  DialogueSession s;
  dialogue::Dialogue& d = s.dialogue();
  gui::MainWindow* main = s.program().main_window();
  ASSERT_NE(d.command_bar(), nullptr);
  ASSERT_NE(d.command_window(), nullptr);
  ASSERT_NE(d.answer_window(), nullptr);
  EXPECT_EQ(d.command_bar()->title(), "Command");
  EXPECT_EQ(d.command_window()->title(), "Command");
  EXPECT_EQ(d.answer_window()->title(), "Description");
  EXPECT_EQ(main->state(), gui::WindowState::Maximized);
  for (const char* m : {"File", "Browse", "Report", "Miscellaneous"}) EXPECT_FALSE(main->topMenuEnabled(m)) << m;
  // The answer window right of the object window, both above the command window.
  const gui::Rect a = d.answer_window()->outerRect();
  auto obj = s.program().state.main_facts.first<state::obj_flag>();
  ASSERT_TRUE(obj);
  const gui::Rect o = s.gui().find(obj->win)->outerRect();
  EXPECT_LT(o.right, a.left);
  EXPECT_LT(a.top, d.command_window()->outerRect().top);

  s.dialogue().press_exit();
  EXPECT_EQ(d.command_bar(), nullptr);
  EXPECT_EQ(d.command_window(), nullptr);
  EXPECT_EQ(d.answer_window(), nullptr);
  EXPECT_FALSE(s.program().state.main_facts.contains<state::obj_flag>());
  EXPECT_NE(main->state(), gui::WindowState::Maximized);
  for (const char* m : {"File", "Browse", "Report", "Miscellaneous"}) EXPECT_TRUE(main->topMenuEnabled(m)) << m;
  // The bar's place is remembered for its next opening.
  EXPECT_TRUE(s.program().state.screen_settings.contains<state::commrect>(
      [](const state::commrect& r) { return r.win_name.text == "commdlg"; }));
}

TEST(CommandBar, GoIsDisabledDuringARunAndAPressThenStartsNothing) {
  DialogueSession s;
  RecordingReaction r;
  bool enabled_during_run = true;
  r.step = [&](dialogue::Dialogue& d, std::size_t i, const std::string&) {
    if (i != 0) return;
    enabled_during_run = d.command_bar()->control(1)->enabled();
    d.press_go();  // a click that arrives during the run
  };
  s.dialogue().set_reaction(&r);
  s.run("Tom is a man. Ann is a woman.");
  EXPECT_FALSE(enabled_during_run);
  EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man.", "Ann is a woman."}));
  EXPECT_TRUE(s.dialogue().command_bar()->control(1)->enabled());
}

TEST(CommandBar, ExitDuringARunAsksAndStopsTheRunOrLetsItGoOn) {
  {
    DialogueSession s;
    RecordingReaction r;
    r.step = [&](dialogue::Dialogue& d, std::size_t i, const std::string&) {
      if (i == 0) d.press_exit();
    };
    s.dialogue().set_reaction(&r);
    s.dialogs.answerAsk(1);  // No: the run goes on
    s.run("Tom is a man. Ann is a woman.");
    EXPECT_EQ(r.texts().size(), 2u);
    EXPECT_TRUE(has(s.run_messages(), "\nPlease wait...")) << s.run_messages();
    EXPECT_NE(s.dialogue().command_bar(), nullptr);
  }
  {
    DialogueSession s;
    RecordingReaction r;
    r.step = [&](dialogue::Dialogue& d, std::size_t i, const std::string&) {
      if (i == 0) d.press_exit();
    };
    s.dialogue().set_reaction(&r);
    s.dialogs.answerAsk(0);  // Yes: the run stops, then the bar closes
    std::string text;
    for (int i = 0; i < 100; ++i) text += "Tom is a man. ";
    s.run(text);
    EXPECT_LT(r.texts().size(), 100u);
    EXPECT_EQ(s.dialogue().command_bar(), nullptr);
    EXPECT_EQ(s.dialogue().command_window(), nullptr);
    EXPECT_FALSE(s.dialogue().running());
  }
}

TEST(CommandBar, ClosingTheProgramDuringARunStopsTheRunAndKeepsTheProgram) {
  DialogueSession s;
  RecordingReaction r;
  bool closed = true;
  r.step = [&](dialogue::Dialogue&, std::size_t i, const std::string&) {
    if (i == 0) closed = s.program().main_window()->close();
  };
  s.dialogue().set_reaction(&r);
  s.run("Tom is a man. Ann is a woman. Bob is a man.");
  EXPECT_FALSE(closed);
  ASSERT_NE(s.program().main_window(), nullptr);
  EXPECT_EQ(r.texts().size(), 1u);
  EXPECT_EQ(s.dialogs.last().text, " Break.");
  EXPECT_EQ(s.caret(), 14u);  // the sentence the run stopped before
}

TEST(CommandBar, BreakStopsALongRunAndTheNextGoStartsClean) {
  DialogueSession s;
  RecordingReaction r;
  r.step = [&](dialogue::Dialogue& d, std::size_t i, const std::string&) {
    if (i == 2) d.press_break();
  };
  s.dialogue().set_reaction(&r);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "Tom is a man. ";
  s.run(text);
  EXPECT_LT(r.texts().size(), 200u);
  ASSERT_FALSE(s.dialogs.asked().empty());
  EXPECT_EQ(s.dialogs.last().kind, gui::QuestionKind::Error);
  EXPECT_EQ(s.dialogs.last().text, " Break.");
  // The caret stands at the sentence the run stopped before.
  EXPECT_EQ(s.caret(), 14 * r.texts().size());

  // Break pressed while nothing runs does not stop the next run.
  r.step = nullptr;
  r.seen.clear();
  s.dialogue().press_break();
  s.run("Tom is a man. Ann is a woman.");
  EXPECT_EQ(r.texts().size(), 2u);
}

TEST(CommandBar, TimerTicksReachTheEventRulesAndTheirErrorsAreTrapped) {
  DialogueSession s;
  RecordingReaction r;
  std::vector<int> ticks;
  r.tick = [&](dialogue::Dialogue&, int id) {
    ticks.push_back(id);
    if (ticks.size() == 2) throw core::RuntimeError(1040, "Free variable.");
    return true;
  };
  s.dialogue().set_reaction(&r);
  gui::Window* bar = s.dialogue().command_bar();
  bar->send(gui::Event::timer(7));
  bar->send(gui::Event::timer(7));
  EXPECT_EQ(ticks, (std::vector<int>{7, 7}));
  EXPECT_TRUE(has(s.messages(), "Free variable.")) << s.messages();
  EXPECT_NE(s.dialogue().command_bar(), nullptr);
}

TEST(AnswerStream, EachAnswerReplacesTheLastUnlessAnswersAreAdded) {
  DialogueSession s;
  RecordingReaction r;
  r.step = [&](dialogue::Dialogue& d, std::size_t i, const std::string&) { answer(d, "Answer " + std::to_string(i) + ".\n"); };
  s.dialogue().set_reaction(&r);
  s.run("Tom is a man. Ann is a woman.");
  EXPECT_EQ(s.answer_file(), "Answer 1.\n");
  EXPECT_EQ(s.answers(), "Answer 1.\n");
  // The answers went to the file, not the message window.
  EXPECT_FALSE(has(s.run_messages(), "Answer")) << s.run_messages();

  s.dialogue().session.add(dialogue::add_flag{});
  s.run("Tom is a man. Ann is a woman. Tom is a man.");
  EXPECT_EQ(s.answer_file(), "Answer 1.\nAnswer 2.\nAnswer 3.\nAnswer 4.\n");
  EXPECT_EQ(s.answers(), s.answer_file());
  // A window the user edited meanwhile is shown whole again.
  s.dialogue().answer_window()->editor()->setText("typed");
  s.run("Tom is a man.");
  EXPECT_EQ(s.answers(), s.answer_file());
}

TEST(AnswerStream, StreamTextIsTheAnswerFileAndEmptyOutsideALocalRun) {
  DialogueSession s;
  dialogue::Dialogue& d = s.dialogue();
  EXPECT_EQ(d.stream_str(), std::string());  // no run: nothing collected
  std::optional<std::string> during;
  RecordingReaction r;
  r.step = [&](dialogue::Dialogue& dd, std::size_t, const std::string&) { during = dd.stream_str(); };
  d.set_reaction(&r);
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
  s.dialogue().set_reaction(&r);
  s.run("Tom is a man.");
  EXPECT_EQ(s.answers(), "John likes Mary.");
  EXPECT_EQ(s.answer_file(), "John likes Mary.");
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
    dd.session.add(dialogue::wait_click_flag{});
    if (i == 0) {
      bar->control(1)->click();  // Continue
      EXPECT_FALSE(dd.session.contains<dialogue::wait_click_flag>());
      EXPECT_NE(dd.trace_bar(), nullptr);
    } else {
      bar->close();  // the close box acts as Continue
      EXPECT_FALSE(dd.session.contains<dialogue::wait_click_flag>());
      EXPECT_EQ(dd.trace_bar(), nullptr);
    }
  };
  d.set_reaction(&r);
  s.run("Tom is a man. Ann is a woman.");
  EXPECT_EQ(r.texts().size(), 2u);
  EXPECT_EQ(d.trace_bar(), nullptr);
  EXPECT_FALSE(d.session.contains<dialogue::dlg_continue_flag>());
}

TEST(TraceBar, BreakReleasesTheWaitSetsBreakAndCloses) {
  DialogueSession s;
  dialogue::Dialogue& d = s.dialogue();
  ASSERT_TRUE(d.dlg_continue_Create1());
  d.session.add(dialogue::wait_click_flag{});
  d.trace_bar()->control(2)->click();
  EXPECT_TRUE(d.session.contains<dialogue::break_flag>());
  EXPECT_FALSE(d.session.contains<dialogue::wait_click_flag>());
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
  d.set_reaction(&r);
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

TEST(CommandBar, SimplifiedStartRunsTheScriptWithDialogue) {
  DialogueSession s(false);
  s.folder.write("start.scp", "Tom is a man. Tom is a blorf.");
  s.program().state.screen_settings.replace(state::simpl_start{(s.folder / "start.scp").string()});
  s.dialogs.answerCustom(std::nullopt);  // refuses the unknown word
  s.menu(shell::kDialogue);
  EXPECT_EQ(s.command_editor().text(), "Tom is a man. Tom is a blorf.");
  EXPECT_TRUE(has(s.messages(), "Unknown word: blorf")) << s.messages();
  EXPECT_EQ(s.caret(), 14u);
}

}  // namespace
}  // namespace velmor
