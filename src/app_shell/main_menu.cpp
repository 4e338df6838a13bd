// The menu, accelerator and toolbar descriptions of the main window.
#include "app_shell/main_menu.h"

#include "app_shell/command_ids.h"

namespace velmor::shell {

using gui::MenuItem;

// Builds the main window's menu tree, key table and button bar as plain values that carry command
// ids and no handlers. Program::start puts the menu and the accelerators into the MainWindowSpec
// before it creates the window; a Menu event later brings an id back to task_win_eh, which passes
// it to run_command. The ids are the one link between the three lists, so a command offered in
// several of them must use the same constant in each. Nothing is kept between calls: each call
// builds a new vector, and changing a returned one leaves later calls as they were.
std::vector<MenuItem> main_menu() {
  // Each entry with the text the help line shows while it is highlighted.
  auto item = [](int id, const char* text, const char* help, const char* shortcut = "") {
    // The last two arguments change places here: entries above give help before shortcut, so that
    // the shortcut can be left out, while MenuItem::item takes shortcut before help. Both are
    // strings, so a mix-up would still compile. New database passes its help text and then "F7",
    // and reaches MenuItem::item as id, text, "F7", help. An entry without a shortcut passes "".
    return MenuItem::item(id, text, shortcut, help);
  };
  // Short name for the static function, which keeps the nested lists readable. A submenu takes a
  // text and its children but no id, so only the entries inside it name a command.
  auto sub = MenuItem::submenu;
  // Needs its parentheses at every use, since each call makes a new entry for that place in the
  // list.
  auto sep = MenuItem::separator;
  return {
      sub("&File",
          {item(kDialogue, "&Dialogue", "Open the Command bar to talk with the program in English"), sep(),
           item(kNewDatabase, "&New database", "Create an empty record database", "F7"),
           item(kOpenDatabase, "&Open database", "Open a record database, or create it when it does not exist", "F8"),
           item(kSaveDatabaseAs, "Save database &as...", "Copy the record database to another file"),
           item(kChangeWorkDir, "Change &work directory", "Choose the folder of answers, scripts and user files"),
           sep(), item(kConnect, "Connect", "Connect to another running program, or wait for one to connect"),
           item(kDisconnect, "Disconnect", "Close the connection to the other program"), sep(),
           item(kExit, "E&xit", "Save the settings and end the program")}),
      sub("&Browse",
          {item(kAddRecord, "&Add record", "Type new records into the record database"),
           item(kSearchEditRecord, "&Search/Edit record", "Find records by a template, then browse and edit them"),
           sep(),
           sub("&Command",
               {item(kNotebook, "&Notebook", "Open the Command bar"), sep(),
                item(kEraseKb, "&Erase knowledge base", "Delete everything the knowledge base holds"),
                item(kLoadKb, "&Load knowledge base", "Work on another knowledge base file"),
                item(kSaveKb, "&Save knowledge base", "Copy the knowledge base to another file"), sep(),
                item(kLoadSemantics, "&Load semantics", "Read the word meanings from a file"),
                item(kSaveSemantics, "&Save semantics", "Write the word meanings to a file"), sep(),
                sub("&Miscellaneous",
                    {item(kShowWordForms, "&Show word forms", "List the forms of words as the dictionary makes them"),
                     item(kShowDirectories, "&Show directories",
                          "Show the work folder, the dictionary and the knowledge base in use"),
                     item(kLoadDictionary, "&Load dictionary", "Work with another dictionary"),
                     item(kSaveDictionary, "&Save dictionary", "Copy the dictionary to other files")})})}),
      sub("&Report",
          {item(kChooseThesaurus, "Choose thesaurus of property names",
                "Choose the file that maps the field names of imported files"),
           sub("&Generate report",
               {item(kReportExportAscii, "&Export ASCII", "Write the marked records as plain text"),
                item(kReportWithText, "&With text", "Write the marked records with their texts"),
                item(kReportWithoutText, "With&out text", "Write the marked records without their texts"),
                item(kReportTable, "&Table format", "Write the marked records as a table"),
                item(kReportBiblio, "&Bibliographic references",
                     "Write the marked records as bibliographic references")}),
           sep(), item(kImport, "Import", "Read records from text or HTML files into the record database"),
           item(kExport, "Export", "Write the records that match a template to a file")}),
      sub("&Miscellaneous",
          {item(kEditor, "Editor", "Open an empty text editor"), sep(),
           item(kMarkSelected, "Mark selected records", "Mark the records that match a template"),
           item(kMarkAll, "Mark all records", "Mark every record of the database"),
           item(kUnmarkAll, "Unmark all records", "Take the mark off every record"), sep(),
           item(kGenerateDics, "Generate database dictionaries", "Build the field dictionaries of the database anew")}),
      sub("&Settings",
          {item(kSimplifiedStart, "&Simplified start", "Choose a dialogue script that File > Dialogue runs at once"),
           item(kIndexing, "Inde&xing", "Keep the word indexes of the knowledge base up to date"), sep(),
           item(kImportSettings, "&Import", "Settings of the import into the record database"),
           item(kReportSettings, "Re&port", "Settings of the reports"), sep(),
           item(kRememberWindows, "&Remember windows", "Open windows again where they were last"),
           item(kListSeparator, "&List separator", "The separator of values in a field of an imported file"),
           item(kEnableFileIo, "&Enable file I/O", "Let rules read and write files"),
           item(kInterrupts, "I&nterrupts", "Keep the windows answering during long runs"),
           sub("Send strings over Internet",
               {item(kSendUnpacked, "Unpacked", "Send texts to the other program as they are"),
                item(kSendPacked, "Packed", "Send texts with their length and markers"),
                item(kSendNullTerminated, "Null-terminated", "Send texts each ended by a zero byte")})}),
      sub("&Help", {item(kHelpContents, "&Contents", "Show the program's help", "Ctrl-F1"),
                    item(kHelpLocal, "&Local", "Show the help about the window in use", "F1"), sep(),
                    item(kAbout, "&About", "The program's name and version")}),
  };
}

// Key bindings are held apart from the shortcut texts in main_menu, so moving a command to another
// key means changing both. The editor commands bound here have no entry in that menu.
std::vector<gui::Accelerator> main_accelerators() {
  // Each pair is key first, then command. A command may have several keys, as F8 and F3 both give
  // kOpenDatabase, but each key stands here once. Modifiers make a different key: F3 opens a
  // database, Ctrl+F3 searches in the editor and Shift+F3 searches again.
  return {{"F7", kNewDatabase},      {"F8", kOpenDatabase},      {"F3", kOpenDatabase},
          {"Alt+F3", kEditorOpenAs}, {"F2", kEditorSave},        {"Alt+F2", kSaveDatabaseAs},
          {"Shift+Del", kEditorCut}, {"Ctrl+Ins", kEditorCopy},  {"Shift+Ins", kEditorPaste},
          {"Alt+Del", kEditorDelete}, {"Ctrl+F3", kEditorSearch}, {"Shift+F3", kEditorSearchAgain},
          {"F4", kEditorReplace},    {"Ctrl+F1", kHelpContents}, {"F1", kHelpLocal}};
}

// Mixes database and editor commands: New and Open carry the ids of the File menu entries, while
// Save is kEditorSave and not kSaveDatabaseAs. Undo and Redo appear in neither the menu nor the
// accelerators.
std::vector<gui::ToolbarItem> main_toolbar() {
  using gui::ToolbarItem;
  // Takes the id, then one string whose two parts are split by a semicolon, then the icon name.
  auto button = ToolbarItem::button;
  // A ToolbarItem, not the MenuItem separator used in main_menu; the two lists have different
  // element types.
  auto sep = ToolbarItem::separatorItem;
  // The order here is the order of the buttons. The icon strings are standard desktop theme names,
  // so a new button needs a name that themes know, or it falls back to its text. The two
  // separators in a row before Help belong to the layout that the header describes.
  return {button(kNewDatabase, "New;New file", "document-new"),
          button(kOpenDatabase, "Open;Open file", "document-open"),
          button(kEditorSave, "Save;File save", "document-save"),
          sep(),
          button(kEditorUndo, "Undo;Undo", "edit-undo"),
          button(kEditorRedo, "Redo;Redo", "edit-redo"),
          sep(),
          button(kEditorCut, "Cut;Cut to clipboard", "edit-cut"),
          button(kEditorCopy, "Copy;Copy to clipboard", "edit-copy"),
          button(kEditorPaste, "Paste;Paste from clipboard", "edit-paste"),
          sep(),
          sep(),
          button(kHelpContents, "Help;Help", "help-contents")};
}

}  // namespace velmor::shell
