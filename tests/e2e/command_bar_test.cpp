// The Command bar as the user drives it: its windows, GO during a run,
// Break, Exit and timer ticks.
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
  for (const gui::Question& q : s.dialogs.asked()) EXPECT_NE(q.kind, gui::QuestionKind::Error) << q.text;
  EXPECT_TRUE(s.run_messages().ends_with("\n Break.")) << s.run_messages();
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
  // Break is the user's own act: the message window tells it, and no box
  // asks to be closed.
  EXPECT_TRUE(s.dialogs.asked().empty());
  EXPECT_EQ(s.run_messages(), "\n Break.");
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
