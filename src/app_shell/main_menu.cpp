// The menu, accelerator and toolbar descriptions of the main window.
#include "app_shell/main_menu.h"

#include "app_shell/command_ids.h"

namespace velmor::shell {

using gui::MenuItem;

std::vector<MenuItem> main_menu() {
  auto item = [](int id, const char* text, const char* shortcut = "") {
    return MenuItem::item(id, text, shortcut);
  };
  auto sub = MenuItem::submenu;
  auto sep = MenuItem::separator;
  return {
      sub("&File",
          {item(kDialogue, "&Dialogue"), sep(), item(kNewDatabase, "&New database", "F7"),
           item(kOpenDatabase, "&Open database", "F8"), item(kSaveDatabaseAs, "Save database &as..."),
           item(kChangeWorkDir, "Change &work directory"), sep(), item(kConnect, "Connect"),
           item(kDisconnect, "Disconnect"), sep(), item(kExit, "E&xit")}),
      sub("&Browse",
          {item(kAddRecord, "&Add record"), item(kSearchEditRecord, "&Search/Edit record"), sep(),
           sub("&Command",
               {item(kNotebook, "&Notebook"), sep(), item(kEraseKb, "&Erase knowledge base"),
                item(kLoadKb, "&Load knowledge base"), item(kSaveKb, "&Save knowledge base"), sep(),
                item(kLoadSemantics, "&Load semantics"), item(kSaveSemantics, "&Save semantics"), sep(),
                sub("&Miscellaneous",
                    {item(kShowWordForms, "&Show word forms"), item(kShowDirectories, "&Show directories"),
                     item(kLoadDictionary, "&Load dictionary"),
                     item(kSaveDictionary, "&Save dictionary")})})}),
      sub("&Report",
          {item(kChooseThesaurus, "Choose thesaurus of property names"),
           sub("&Generate report",
               {item(kReportExportAscii, "&Export ASCII"), item(kReportWithText, "&With text"),
                item(kReportWithoutText, "With&out text"), item(kReportTable, "&Table format"),
                item(kReportBiblio, "&Bibliographic references")}),
           sep(), item(kImport, "Import"), item(kExport, "Export")}),
      sub("&Miscellaneous",
          {item(kEditor, "Editor"), sep(), item(kMarkSelected, "Mark selected records"),
           item(kMarkAll, "Mark all records"), item(kUnmarkAll, "Unmark all records"), sep(),
           item(kGenerateDics, "Generate database dictionaries")}),
      sub("&Settings",
          {item(kSimplifiedStart, "&Simplified start"), item(kIndexing, "Inde&xing"), sep(),
           item(kImportSettings, "&Import"), item(kReportSettings, "Re&port"), sep(),
           item(kRememberWindows, "&Remember windows"), item(kListSeparator, "&List separator"),
           item(kEnableFileIo, "&Enable file I/O"), item(kInterrupts, "I&nterrupts"),
           sub("Send strings over Internet",
               {item(kSendUnpacked, "Unpacked"), item(kSendPacked, "Packed"),
                item(kSendNullTerminated, "Null-terminated")})}),
      sub("&Help", {item(kHelpContents, "&Contents", "Ctrl-F1"), item(kHelpLocal, "&Local", "F1"), sep(),
                    item(kAbout, "&About")}),
  };
}

std::vector<gui::Accelerator> main_accelerators() {
  return {{"F7", kNewDatabase},      {"F8", kOpenDatabase},      {"F3", kOpenDatabase},
          {"Alt+F3", kEditorOpenAs}, {"F2", kEditorSave},        {"Alt+F2", kSaveDatabaseAs},
          {"Shift+Del", kEditorCut}, {"Ctrl+Ins", kEditorCopy},  {"Shift+Ins", kEditorPaste},
          {"Alt+Del", kEditorDelete}, {"Ctrl+F3", kEditorSearch}, {"Shift+F3", kEditorSearchAgain},
          {"F4", kEditorReplace},    {"Ctrl+F1", kHelpContents}, {"F1", kHelpLocal}};
}

std::vector<gui::ToolbarItem> main_toolbar() {
  using gui::ToolbarItem;
  auto button = ToolbarItem::button;
  auto sep = ToolbarItem::separatorItem;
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
