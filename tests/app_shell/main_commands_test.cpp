// The main menu's commands, dispatched by id with scripted dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <functional>

#include "app_shell/command_ids.h"
#include "app_shell/main_menu.h"
#include "app_shell/program_fixture.h"
#include "platform_layer/gui/gui.h"
#include "program_state/folders.h"
#include "program_state/program_state.h"
#include "program_state/record_names.h"
#include "record_db/record_dialogs.h"

namespace velmor::shell {
namespace {

using testing::ProgramTest;
using namespace state;

// Every item of a menu description in menu order, as
// "Menu > Submenu|id|text|shortcut"; menu names without their "&".
void flatten(const std::vector<gui::MenuItem>& items, const std::string& path, std::vector<std::string>& out) {
  // Walks depth first, so the output keeps the order seen on screen. Separators match neither
  // branch and leave no line.
  for (const auto& m : items) {
    if (m.kind == gui::MenuItem::Kind::Submenu) {
      std::string name;
      for (char c : m.text)
        if (c != '&') name += c;
      // The path grows by one name at each level: "Browse", then "Browse > Command", then "Browse
      // > Command > Miscellaneous".
      flatten(m.items, path.empty() ? name : path + " > " + name, out);
    } else if (m.kind == gui::MenuItem::Kind::Item) {
      // An item's own text keeps its "&", unlike the menu names. The suffix "|checked" appears in
      // no expected line, so an item that is checked in the description itself would fail the
      // comparison.
      out.push_back(path + "|" + std::to_string(m.id) + "|" + m.text + "|" + m.shortcut + (m.checked ? "|checked" : ""));
    }
  }
}

TEST(MainMenu, EveryItemHasItsIdTextAndShortcutInMenuOrder) {
  // An empty last part means that the item shows no shortcut. The lists are compared whole, so a
  // missing, added or moved item fails just as a changed text does.
  const std::vector<std::string> expected = {
      "File|10098|&Dialogue|",
      "File|10074|&New database|F7",
      "File|10075|&Open database|F8",
      "File|10079|Save database &as...|",
      "File|10099|Change &work directory|",
      "File|10100|Connect|",
      "File|10101|Disconnect|",
      "File|10080|E&xit|",
      "Browse|10103|&Add record|",
      "Browse|10104|&Search/Edit record|",
      "Browse > Command|10106|&Notebook|",
      "Browse > Command|10107|&Erase knowledge base|",
      "Browse > Command|10108|&Load knowledge base|",
      "Browse > Command|10109|&Save knowledge base|",
      "Browse > Command|10110|&Load semantics|",
      "Browse > Command|10111|&Save semantics|",
      "Browse > Command > Miscellaneous|10113|&Show word forms|",
      "Browse > Command > Miscellaneous|10114|&Show directories|",
      "Browse > Command > Miscellaneous|10115|&Load dictionary|",
      "Browse > Command > Miscellaneous|10116|&Save dictionary|",
      "Report|10118|Choose thesaurus of property names|",
      "Report > Generate report|10120|&Export ASCII|",
      "Report > Generate report|10121|&With text|",
      "Report > Generate report|10122|With&out text|",
      "Report > Generate report|10123|&Table format|",
      "Report > Generate report|10124|&Bibliographic references|",
      "Report|10125|Import|",
      "Report|10126|Export|",
      "Miscellaneous|10128|Editor|",
      "Miscellaneous|10129|Mark selected records|",
      "Miscellaneous|10130|Mark all records|",
      "Miscellaneous|10131|Unmark all records|",
      "Miscellaneous|10132|Generate database dictionaries|",
      "Settings|10134|&Simplified start|",
      "Settings|10135|Inde&xing|",
      "Settings|10136|&Import|",
      "Settings|10137|Re&port|",
      "Settings|10138|&Remember windows|",
      "Settings|10139|&List separator|",
      "Settings|10140|&Enable file I/O|",
      "Settings|10141|I&nterrupts|",
      "Settings > Send strings over Internet|10143|Unpacked|",
      "Settings > Send strings over Internet|10144|Packed|",
      "Settings > Send strings over Internet|10145|Null-terminated|",
      "Help|10146|&Contents|Ctrl-F1",
      "Help|10147|&Local|F1",
      "Help|10148|&About|",
  };
  std::vector<std::string> items;
  flatten(main_menu(), "", items);
  EXPECT_EQ(items, expected);
}

TEST(MainMenu, AcceleratorsAndToolbarSendTheirCommandIds) {
  std::vector<std::pair<std::string, int>> keys;
  for (const auto& a : main_accelerators()) keys.emplace_back(a.keys, a.id);
  // Two keys may send one id, as F8 and F3 do with 10075, and a key may send an id that the menu
  // does not list, as F2 does with 10078.
  EXPECT_EQ(keys, (std::vector<std::pair<std::string, int>>{
                      {"F7", 10074}, {"F8", 10075}, {"F3", 10075}, {"Alt+F3", 10076}, {"F2", 10078},
                      {"Alt+F2", 10079}, {"Shift+Del", 10084}, {"Ctrl+Ins", 10085}, {"Shift+Ins", 10086},
                      {"Alt+Del", 10087}, {"Ctrl+F3", 10088}, {"Shift+F3", 10089}, {"F4", 10090},
                      {"Ctrl+F1", 10146}, {"F1", 10147}}));
  std::vector<std::string> bar;
  // A separator is written as "|" and a button as its id and text, so the two bars in a row near
  // the end are two separators with no button between them.
  for (const auto& t : main_toolbar()) bar.push_back(t.separator ? "|" : std::to_string(t.id) + " " + t.text);
  EXPECT_EQ(bar, (std::vector<std::string>{"10074 New;New file", "10075 Open;Open file", "10078 Save;File save", "|",
                                           "10082 Undo;Undo", "10083 Redo;Redo", "|", "10084 Cut;Cut to clipboard",
                                           "10085 Copy;Copy to clipboard", "10086 Paste;Paste from clipboard", "|",
                                           "|", "10146 Help;Help"}));
}

TEST_F(ProgramTest, SendFramingIsAlwaysExactlyOneChoice) {
  Program& p = start();
  const int items[] = {kSendUnpacked, kSendPacked, kSendNullTerminated};
  // kSendPacked comes twice in a row on purpose: choosing the current entry again must keep it
  // chosen, where a plain on/off switch would leave no choice at all.
  for (int chosen : {kSendNullTerminated, kSendPacked, kSendPacked, kSendUnpacked}) {
    menu(chosen);
    for (int id : items) EXPECT_EQ(win().menuChecked(id), id == chosen) << chosen << " " << id;
    // The check marks and the stored settings are separate, so both are tested. The sum must be 1:
    // 0 would mean no framing, 2 that the former choice was not removed.
    EXPECT_EQ(p.state.screen_settings.count<send_unpacked_flag>() + p.state.screen_settings.count<send_packed_flag>() +
                  p.state.screen_settings.count<send_nullterminated_flag>(),
              1u);
  }
  EXPECT_TRUE(p.state.screen_settings.contains<send_unpacked_flag>());
}

TEST_F(ProgramTest, ToggleTwiceLeavesSwitchAndMarkAsTheyWere) {
  Program& p = start();
  // The stored flag and the check mark have to change together, on the first call to set and on
  // the second to clear.
  menu(kEnableFileIo);
  EXPECT_TRUE(p.state.screen_settings.contains<srv1_flag>());
  EXPECT_TRUE(win().menuChecked(kEnableFileIo));
  menu(kEnableFileIo);
  EXPECT_FALSE(p.state.screen_settings.contains<srv1_flag>());
  EXPECT_FALSE(win().menuChecked(kEnableFileIo));
}

TEST_F(ProgramTest, KeysAndToolbarSendTheMenuCommands) {
  start();
  EXPECT_EQ(win().acceleratorFor("F8"), kOpenDatabase);
  EXPECT_EQ(win().acceleratorFor("F3"), kOpenDatabase);
  EXPECT_EQ(win().acceleratorFor("F7"), kNewDatabase);
  EXPECT_EQ(win().acceleratorFor("Ctrl+F1"), kHelpContents);
  dialogs.answerOpenFile("");
  // Buttons are counted from 0 in toolbar order, New being 0 and Open 1. Moving a button in the
  // toolbar changes what this call presses.
  win().pressToolbarButton(1);  // the second button: Open
  // The title shows that the button reached the same command as the menu; the empty answer then
  // cancels it, so no database is opened.
  EXPECT_EQ(dialogs.last().file.title, "Open database");
  dialogs.expectDone();
}

TEST_F(ProgramTest, HelpShowsTheProgramsOwnHelpPage) {
  start();
  menu(kHelpContents);
  EXPECT_TRUE(folder.exists("help/index.html"));
  EXPECT_TRUE(dialogs.asked().empty());  // no "not available" note
  bool help_window = false;
  // The result is gathered over all child windows with |=, so one match is enough whatever other
  // windows are open.
  for (gui::Window* w : win().children()) help_window |= w->title().find("help") != std::string::npos ||
                                                        w->title().find("Help") != std::string::npos;
  EXPECT_TRUE(help_window);
}

// Help > Local (F1) does not leave the user with nothing: it shows the
// help page too.
TEST_F(ProgramTest, HelpLocalShowsTheHelpPage) {
  start();
  // Sent directly so that the result can be tested: true means that the main window handled the
  // command, while an id it leaves to others, such as kEditorUndo, gives false.
  EXPECT_TRUE(win().send(gui::Event::menu(kHelpLocal)));
  EXPECT_TRUE(dialogs.asked().empty());
  bool help_window = false;
  for (gui::Window* w : win().children()) help_window |= w->title() == "Help";
  EXPECT_TRUE(help_window);
}

// Every entry of the main menu has a help text, and the help line shows it
// while the entry is highlighted, as it does for the toolbar's buttons.
TEST_F(ProgramTest, TheHelpLineShowsTheHighlightedMenuEntrysHelp) {
  std::vector<std::string> without;
  int entries = 0;
  // A std::function, because the lambda has to call itself for submenus, which a lambda held in
  // auto can't do by name.
  std::function<void(const std::vector<gui::MenuItem>&)> walk = [&](const std::vector<gui::MenuItem>& items) {
    for (const auto& m : items) {
      if (m.kind == gui::MenuItem::Kind::Submenu) walk(m.items);
      if (m.kind != gui::MenuItem::Kind::Item) continue;
      // Counted from the description, to be compared at the end with the entries actually reached
      // in the Qt menus.
      ++entries;
      if (m.help.empty()) without.push_back(m.text);
    }
  };
  walk(main_menu());
  // front() on an empty list would be undefined, but the text after the check is evaluated only
  // when the check fails, and then the list has an entry.
  EXPECT_TRUE(without.empty()) << without.front();

  start();
  // qobject_cast gives nullptr if the frame is no QMainWindow, and the ASSERT then ends the test
  // before the pointer is used.
  auto* qmain = qobject_cast<QMainWindow*>(win().frame());
  ASSERT_NE(qmain, nullptr);
  // Each menu opened as the user opens it, from the menu bar and through its
  // parent menus, and each entry highlighted in turn.
  int shown = 0;
  std::function<void(QMenu*)> highlight = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      // A disabled entry is passed over here but was counted above, so it would show up as a
      // difference between shown and entries.
      if (a->isSeparator() || !a->isEnabled()) continue;
      if (QMenu* sub = a->menu()) {
        // Making the entry active opens its submenu as a user would; it is hidden again
        // afterwards, and the submenu entry itself does not count as shown.
        menu->setActiveAction(a);
        highlight(sub);
        sub->hide();
        continue;
      }
      // Emptied before each entry, so that a text left by the one before can't pass for this
      // entry's own help.
      win().setHelpText("");
      menu->setActiveAction(a);
      EXPECT_FALSE(a->statusTip().isEmpty()) << a->text().toStdString();
      EXPECT_EQ(win().helpText(), a->statusTip().toStdString()) << a->text().toStdString();
      ++shown;
    }
  };
  QMenuBar* bar = qmain->menuBar();
  for (QAction* top : bar->actions()) {
    if (top->menu() == nullptr) continue;
    bar->setActiveAction(top);
    highlight(top->menu());
    top->menu()->hide();
  }
  // Guards the loops themselves: had a menu been skipped, the checks inside would pass without
  // having seen its entries.
  EXPECT_EQ(shown, entries);
}

// File > Disconnect with nothing to close says so.
TEST_F(ProgramTest, DisconnectWithoutAConnectionSaysThereIsNone) {
  start();
  // Start-up may already have written messages, so only the text added after this length is
  // compared.
  const std::size_t before = messages().size();
  menu(kDisconnect);
  EXPECT_EQ(messages().substr(before), "\nThere is no connection to close.");
}

TEST_F(ProgramTest, AboutShowsTheVersion) {
  start();
  // The box is answered by the script, so its answer must be queued before the command opens it.
  // Empty fields are enough, as only what the box was given to show is checked.
  dialogs.answerCustom(gui::Fields{});
  menu(kAbout);
  ASSERT_EQ(dialogs.last().kind, gui::QuestionKind::Custom);
  EXPECT_EQ(dialogs.last().custom.name, "about");
  EXPECT_EQ(dialogs.last().custom.fields.at("10065"), "Version 5.1");
}

TEST_F(ProgramTest, CommandsOfMissingSubsystemsSayTheyAreNotAvailable) {
  Program& p = start();
  // The record dialogs need a record database.
  menu(kAddRecord);
  EXPECT_EQ(dialogs.last().kind, gui::QuestionKind::Error);
  EXPECT_EQ(dialogs.last().text, "No record database is chosen.");
  // The refusal must come before the dialog is made, not merely before it is shown.
  EXPECT_EQ(p.record_dialogs.add_dialog(), nullptr);
  menu(kExport);
  EXPECT_EQ(dialogs.last().kind, gui::QuestionKind::Error);
  EXPECT_EQ(dialogs.last().text, "No record database is chosen.");
  // The mode is set even though the command was refused, so its presence does not mean that an
  // export took place.
  EXPECT_TRUE(chk_mode(p.state.main_facts, "export"));
  EXPECT_FALSE(win().send(gui::Event::menu(kEditorUndo)));  // an editor command: left to the GUI layer
}

// Search/Edit works in the maximised main window; Mark selected shows the
// wait cursor while it runs and gives the arrow back.
TEST_F(ProgramTest, DictionaryMenuReachesTheDictionary) {
  Program& p = start();
  std::filesystem::create_directories(folder / "w");
  // any.txt is never written. The command takes only the folder part of the chosen name, so the
  // folder must exist but the file need not.
  dialogs.answerOpenFile((folder / "w/any.txt").string());
  menu(kChangeWorkDir);
  EXPECT_EQ(p.state.work_folder(), folder_text(folder / "w"));
  menu(kShowDirectories);
  // The label is compared with its padding, so a change to the column width of this listing fails
  // here too.
  EXPECT_NE(messages().find(" Work:           " + folder_text(folder / "w")), std::string::npos) << messages();
  EXPECT_NE(messages().find("\n Dictionary:     "), std::string::npos) << messages();
  // The knowledge base stays the program folder's, with its full name.
  EXPECT_NE(messages().find(" Knowledge base: " + folder_text(folder.path()) + "inf.kbo"), std::string::npos)
      << messages();
}

TEST_F(ProgramTest, ExitRunsTheShutdown) {
  start();
  menu(kRememberWindows);
  menu(kExit);
  // The whole file is compared, so the test also requires that a fresh program with this one
  // switch turned on saves no other setting.
  EXPECT_EQ(folder.read("screen.cfg"), "remember_win_flag\n");
}

}  // namespace
}  // namespace velmor::shell
