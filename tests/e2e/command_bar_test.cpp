// The Command bar as the user drives it: its windows, GO during a run,
// Break, Exit and timer ticks.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBrowser>

#include "app_shell/command_ids.h"
#include "support/dialogue_harness.h"
#include "platform_layer/core/runtime_error.h"
#include "support/recording_reaction.h"
#include "dialogue_loop/dialogue.h"
#include "platform_layer/gui/gui.h"
#include "platform_layer/gui/text_editor.h"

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

// GO is disabled once a run lets events through, which a click needs to
// come; a press during the run starts nothing, and a run that lets no
// events through leaves the button as it was.
TEST(CommandBar, GoIsDisabledDuringARunAndAPressThenStartsNothing) {
  for (const bool events : {true, false}) {
    SCOPED_TRACE(events ? "events let through" : "no events let through");
    DialogueSession s;
    RecordingReaction r;
    std::vector<bool> enabled;
    r.step = [&](dialogue::Dialogue& d, std::size_t i, const std::string&) {
      if (i == 0 && events) d.gui().processEvents();
      enabled.push_back(d.command_bar()->control(1)->enabled());
      if (i == 0) d.press_go();  // a click that arrives during the run
    };
    s.dialogue().set_reaction(r);
    s.run("Tom is a man. Ann is a woman.");
    EXPECT_EQ(enabled, (std::vector<bool>{!events, !events}));
    EXPECT_EQ(r.texts(), (std::vector<std::string>{"Tom is a man.", "Ann is a woman."}));
    EXPECT_TRUE(s.dialogue().command_bar()->control(1)->enabled());
  }
}

// The wait cursor is on the main window once a run lets events through,
// and the cursor from before the run is back at its end; a run that lets
// none through leaves the cursor as it was.
TEST(CommandBar, TheWaitCursorShowsOnceARunLetsEventsThrough) {
  DialogueSession s;
  gui::MainWindow* main = s.program().main_window();
  main->setCursor(gui::CursorShape::Cross);
  RecordingReaction r;
  std::vector<gui::CursorShape> seen;
  r.step = [&](dialogue::Dialogue& d, std::size_t i, const std::string&) {
    seen.push_back(main->cursor());
    if (i == 0) d.gui().processEvents();
  };
  s.dialogue().set_reaction(r);
  s.run("Tom is a man. Ann is a woman.");
  EXPECT_EQ(seen, (std::vector<gui::CursorShape>{gui::CursorShape::Cross, gui::CursorShape::Wait}));
  EXPECT_EQ(main->cursor(), gui::CursorShape::Cross);

  seen.clear();
  r.step = [&](dialogue::Dialogue&, std::size_t, const std::string&) { seen.push_back(main->cursor()); };
  s.run("Tom is a man.");
  EXPECT_EQ(seen, (std::vector<gui::CursorShape>{gui::CursorShape::Cross}));
  EXPECT_EQ(main->cursor(), gui::CursorShape::Cross);
}

TEST(CommandBar, ExitDuringARunAsksAndStopsTheRunOrLetsItGoOn) {
  {
    DialogueSession s;
    RecordingReaction r;
    r.step = [&](dialogue::Dialogue& d, std::size_t i, const std::string&) {
      if (i == 0) d.press_exit();
    };
    s.dialogue().set_reaction(r);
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
    s.dialogue().set_reaction(r);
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
  s.dialogue().set_reaction(r);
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
  s.dialogue().set_reaction(r);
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
  s.dialogue().set_reaction(r);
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

// Each run tells its own Break.
TEST(CommandBar, EachRunTellsItsOwnBreak) {
  DialogueSession s;
  RecordingReaction r;
  r.step = [&](dialogue::Dialogue& d, std::size_t, const std::string&) { d.request_break(); };
  s.dialogue().set_reaction(r);
  for (int run = 0; run < 2; ++run) {
    s.run("Tom is a man. Ann is a woman.");
    EXPECT_EQ(s.run_messages(), "\n Break.") << run;
  }
}

TEST(CommandBar, HelpIsThereInAFreshWorkFolder) {
  DialogueSession s;
  EXPECT_TRUE(s.folder.exists("help/index.html"));  // provided at start-up
  gui::MainWindow& main = *s.program().main_window();
  auto help_window = [&]() -> gui::Window* {
    for (gui::Window* w : main.children())
      if (w->title() == "Help") return w;
    return nullptr;
  };
  s.dialogue().command_bar()->control(3)->click();
  ASSERT_NE(help_window(), nullptr);
  auto* browser = help_window()->client()->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->source().fragment(), "dialogue");
  // Help > Local (F1) shows the same place while the dialogue is open.
  browser->setSource(QUrl());
  s.menu(shell::kHelpLocal);
  EXPECT_EQ(browser->source().fragment(), "dialogue");
  EXPECT_TRUE(s.dialogs.asked().empty());
}

TEST(CommandBar, GoHasKeysNamedInItsTipAndInTheHelp) {
  DialogueSession s;
  gui::Control* go = s.dialogue().command_bar()->control(1);
  ASSERT_NE(go, nullptr);
  const std::string tip = go->widget()->toolTip().toStdString();
  EXPECT_TRUE(has(tip, "Ctrl+Return") && has(tip, "F9")) << tip;
  const std::string help = s.folder.read("help/index.html");
  EXPECT_TRUE(has(help, "Ctrl+Return") && has(help, "F9"));

  QWidget* frame = s.program().main_window()->frame();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  gui::TextEditor& ed = s.command_editor();
  // Typed into the command window, the keys run its text: no line break is
  // added to it.
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::ControlModifier}, std::pair{Qt::Key_F9, Qt::NoModifier}}) {
    ed.setText("Tom is a man.");
    ed.setCaret(0);
    s.command_editor().setFocus();
    const std::size_t before = s.messages().size();
    QTest::keyClick(ed.widget(), key, Qt::KeyboardModifiers(modifiers));
    while (s.dialogue().running()) s.gui().processEvents();
    EXPECT_EQ(s.messages().substr(before), "\nAccepted.\nSet cursor in front of the sentence.") << key;
    EXPECT_EQ(ed.text(), "Tom is a man.") << key;
  }
}

namespace {
bool overlap(const gui::Rect& a, const gui::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
}  // namespace

// At the first start the Command bar's windows and the message window
// cover none of one another, the Trace bar leaves the Command bar free, and
// every editor window has its close box.
TEST(CommandBar, ItsWindowsCoverNoneOfEachOtherAndKeepTheirCloseBoxes) {
  DialogueSession s;
  dialogue::Dialogue& d = s.dialogue();
  gui::MainWindow& main = *s.program().main_window();
  auto obj = s.program().state.main_facts.first<state::obj_flag>();
  ASSERT_TRUE(obj);
  gui::Window* object = s.gui().find(obj->win);
  const std::vector<std::pair<const char*, gui::Rect>> windows = {
      {"bar", d.command_bar()->outerRect()},
      {"object", object->outerRect()},
      {"answers", d.answer_window()->outerRect()},
      {"command", d.command_window()->outerRect()},
      {"messages", main.messageWindow()->window().outerRect()}};
  for (std::size_t i = 0; i < windows.size(); ++i) {
    EXPECT_FALSE(windows[i].second.empty()) << windows[i].first;
    for (std::size_t j = i + 1; j < windows.size(); ++j)
      EXPECT_FALSE(overlap(windows[i].second, windows[j].second)) << windows[i].first << " and " << windows[j].first;
  }
  ASSERT_TRUE(d.dlg_continue_Create1());
  EXPECT_FALSE(overlap(d.trace_bar()->outerRect(), d.command_bar()->outerRect()));
  d.rmv_continue_dlog();

  for (gui::Window* w : {object, d.answer_window(), d.command_window()}) {
    const Qt::WindowFlags flags = w->frame()->windowFlags();
    EXPECT_TRUE(!(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint)) << w->title();
  }
  // The object window's close box closes it alone; the command window's
  // closes the dialogue, as Exit does.
  EXPECT_TRUE(object->close());
  EXPECT_FALSE(s.program().state.main_facts.contains<state::obj_flag>());
  ASSERT_NE(d.command_bar(), nullptr);
  d.command_window()->close();
  EXPECT_EQ(d.command_bar(), nullptr);
  EXPECT_EQ(d.command_window(), nullptr);
  EXPECT_EQ(d.answer_window(), nullptr);
}

}  // namespace
}  // namespace velmor
