// The main window: menu by id, check marks, accelerators, toolbar, help
// line, routing of commands, shutdown.
#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <fstream>

#include "gui_fixture.h"

namespace velmor::gui {
namespace {

using testing::GuiTest;

// Works the main window through its calls and through real key presses, then reads back its menu,
// toolbar, help line and events. Menu choices, accelerators and toolbar buttons all arrive as Menu
// events carrying a command id. The fixture's handler records them before asking reply, and
// menuIds() picks out the ids in order of arrival. sampleSpec() supplies the nested menu and the
// key table most command tests share. Commands may go to an active child instead, and closing the
// window takes its children down first.
MainWindowSpec sampleSpec() {
  MainWindowSpec s;
  s.title = "Velmor demo";
  s.menu = {
      MenuItem::submenu("&File", {MenuItem::item(10098, "&Dialogue"), MenuItem::item(10074, "&New database", "F7"),
                                  MenuItem::separator(),
                                  MenuItem::submenu("Command", {MenuItem::item(10106, "&Notebook")})}),
      MenuItem::submenu("&Settings", {MenuItem::item(10138, "&Remember windows"), MenuItem::item(10135, "Inde&xing")}),
  };
  // Several keys may give one command, as F8 and F3 do for 10075. An id here need not be in the
  // menu: 10075, 10086 and 10146 are not.
  s.accelerators = {{"F7", 10074}, {"F8", 10075}, {"F3", 10075}, {"Shift+Ins", 10086}, {"Ctrl+F1", 10146}};
  return s;
}

TEST_F(GuiTest, MenuItemsAreFoundByIdAtAnyDepth) {
  MainWindow& w = makeMain(sampleSpec());
  EXPECT_EQ(w.title(), "Velmor demo");
  // This item lies two levels down, under File and then Command.
  EXPECT_TRUE(w.hasMenuItem(10106));
  // The text keeps its "&" but not the F7 shortcut, which is a separate part of the item.
  EXPECT_EQ(w.menuText(10074), "&New database");
  EXPECT_FALSE(w.hasMenuItem(4242));
  EXPECT_EQ(w.menuText(4242), "");
  w.checkMenu(4242, true);  // an unknown id changes nothing
  EXPECT_FALSE(w.menuChecked(4242));
}

TEST_F(GuiTest, ChoosingAnItemDeliversItsIdAndTheCheckMarkFollowsTheProgram) {
  MainWindow& w = makeMain(sampleSpec());
  w.activateMenu(10106);
  w.checkMenu(10138, true);
  w.activateMenu(10138);  // a click must not take the mark away by itself
  EXPECT_TRUE(w.menuChecked(10138));
  w.checkMenu(10138, false);
  // The same click on an unmarked item must not add a mark either.
  w.activateMenu(10138);
  EXPECT_FALSE(w.menuChecked(10138));
  // Three activations give three events, so moving the mark with checkMenu sends none of its own.
  EXPECT_EQ(menuIds(), (std::vector<int>{10106, 10138, 10138}));
  // The handler is the one that moves the mark, as the toggles do.
  reply = [](Window& win, const Event& e) {
    // The cast holds because only the handler set by makeMain calls reply, and that handler
    // belongs to the main window.
    auto& m = static_cast<MainWindow&>(win);
    if (e.kind != EventKind::Menu) return false;
    m.checkMenu(e.id, !m.menuChecked(e.id));
    return true;
  };
  w.activateMenu(10135);
  EXPECT_TRUE(w.menuChecked(10135));
  w.activateMenu(10135);
  EXPECT_FALSE(w.menuChecked(10135));
}

TEST_F(GuiTest, DisabledItemsAndTopMenusByTitle) {
  MainWindow& w = makeMain(sampleSpec());
  w.enableMenu(10098, false);
  EXPECT_FALSE(w.menuEnabled(10098));
  w.activateMenu(10098);
  // A disabled item sends nothing, even when it is activated from code.
  EXPECT_TRUE(menuIds().empty());
  EXPECT_TRUE(w.enableTopMenu("File", false));  // found without its "&"
  EXPECT_FALSE(w.topMenuEnabled("File"));
  EXPECT_TRUE(w.topMenuEnabled("&Settings"));
  EXPECT_TRUE(w.enableTopMenu("File", true));
  EXPECT_TRUE(w.topMenuEnabled("File"));
  // No top menu has this title, and the false result says so.
  EXPECT_FALSE(w.enableTopMenu("Browse", false));
}

TEST_F(GuiTest, AcceleratorsGiveTheirCommandIds) {
  MainWindow& w = makeMain(sampleSpec());
  EXPECT_EQ(w.acceleratorFor("F8"), 10075);
  EXPECT_EQ(w.acceleratorFor("F3"), 10075);
  // Key names are matched without regard to case: the table has "Ctrl+F1".
  EXPECT_EQ(w.acceleratorFor("ctrl+f1"), 10146);
  // 0 means that no command is bound to the key.
  EXPECT_EQ(w.acceleratorFor("F5"), 0);
  // A real key press reaches the handler as the menu command.
  QWidget* frame = w.frame();
  frame->activateWindow();
  // Activation is asynchronous, and shortcuts work only in an active window, so the keys must wait
  // for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  QTest::keyClick(frame, Qt::Key_F8);
  QTest::keyClick(frame, Qt::Key_F7);
  // F7 stands both in the menu item and in the accelerator table, yet it must arrive once. Qt does
  // not trigger an action whose key is ambiguous, so binding it twice would lose the command.
  EXPECT_EQ(menuIds(), (std::vector<int>{10075, 10074}));
}

TEST_F(GuiTest, ToolbarButtonsSendMenuCommandsWithTipAndHelpText) {
  MainWindow& w = makeMain(sampleSpec());
  // The part before ";" becomes the tool tip and the part after it the status text. Without a ";",
  // as in "Help", one text serves for both.
  const WindowId tb = w.createToolbar({ToolbarItem::button(10074, "New;New file"),
                                       ToolbarItem::button(10075, "Open;Open file"), ToolbarItem::separatorItem(),
                                       ToolbarItem::button(10146, "Help")});
  EXPECT_NE(tb, 0u);
  EXPECT_EQ(w.toolbarId(), tb);
  // Buttons are counted from 0 with separators included, so 1 is Open and 3 is Help.
  w.pressToolbarButton(1);
  w.pressToolbarButton(2);  // a separator: nothing
  w.pressToolbarButton(3);
  EXPECT_EQ(menuIds(), (std::vector<int>{10075, 10146}));
  const auto actions = w.frame()->findChild<QToolBar*>()->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->toolTip(), "New");
  EXPECT_EQ(actions[0]->statusTip(), "New file");
  EXPECT_EQ(actions[3]->toolTip(), "Help");
  EXPECT_EQ(actions[3]->statusTip(), "Help");
  EXPECT_GT(w.toolbarRect().height(), 0);
}

TEST_F(GuiTest, HelpLineKeepsItsText) {
  MainWindow& w = makeMain();
  w.createToolbar({ToolbarItem::button(10074, "New;New file")});
  const WindowId id = w.createHelpLine();
  // A second call returns the existing line's id instead of making another line.
  EXPECT_EQ(w.createHelpLine(), id);
  w.setHelpText("Ready");
  EXPECT_EQ(w.helpText(), "Ready");
  EXPECT_GT(w.helpLineRect().height(), 0);
  EXPECT_GT(w.helpLineRect().top, w.toolbarRect().bottom);  // at the bottom
}

TEST_F(GuiTest, CommandsOfAnActiveChildsOwnMenuGoToTheChild) {
  MainWindow& w = makeMain(sampleSpec());
  std::vector<int> child_ids;
  ChildSpec cs;
  cs.title = "Editor";
  cs.content = ChildContent::Editor;
  cs.menu = {MenuItem::submenu("&Edit", {MenuItem::item(10086, "&Paste", "Shift+Ins")})};
  Window& child = w.createChild(cs, [&](Window&, const Event& e) {
    if (e.kind == EventKind::Menu) child_ids.push_back(e.id);
    return e.kind == EventKind::Menu;
  });
  // Focus makes the child active, which is what lets its menu take the command.
  child.setFocus();
  w.createToolbar({ToolbarItem::button(10086, "Paste;Paste from clipboard"),
                   ToolbarItem::button(10074, "New;New file")});
  w.pressToolbarButton(0);
  w.pressToolbarButton(1);  // not in the child's menu: the main window's
  EXPECT_EQ(child_ids, std::vector<int>{10086});
  // The main window did not see 10086, so a command taken by the child is not delivered twice.
  EXPECT_EQ(menuIds(), std::vector<int>{10074});
}

TEST_F(GuiTest, ClosingTheMainWindowDestroysChildrenFirstAndEndsTheEventLoop) {
  MainWindow& w = makeMain();
  std::vector<std::string> order;
  w.createChild(testing::titled("Child"), [&](Window&, const Event& e) {
    if (e.kind == EventKind::Destroy) order.push_back("child");
    return false;
  });
  reply = [&](Window&, const Event& e) {
    if (e.kind == EventKind::Destroy) order.push_back("main");
    return false;
  };
  // exec() blocks, so the close is queued first and happens inside the running loop.
  QTimer::singleShot(0, [&w] { w.close(); });
  const int rc = QCoreApplication::exec();  // returns because the main window went away
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"child", "main"}));
  // The pointer is cleared as well, so TearDown finds no window whose handlers it must drop.
  EXPECT_EQ(gui->mainWindow(), nullptr);
}

TEST_F(GuiTest, HelpWindowShowsAnHtmlFileAndIsReused) {
  MainWindow& w = makeMain();
  const auto file = std::filesystem::temp_directory_path() / "velmor_gui_help_test.htm";
  // The stream is a temporary: it closes at the end of this statement, so the file is complete
  // before showHelp reads it.
  std::ofstream(file) << "<html><body><h1>Contents</h1></body></html>";
  EXPECT_TRUE(w.showHelp(file));
  EXPECT_TRUE(w.showHelp(file));
  int help_windows = 0;
  for (Window* c : w.children()) help_windows += c->title() == "Help";
  // Two calls leave one window titled "Help", so the second call reused the first one's.
  EXPECT_EQ(help_windows, 1);
  // A path with no file behind it is reported by the result.
  EXPECT_FALSE(w.showHelp(file.string() + ".missing"));
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace velmor::gui
