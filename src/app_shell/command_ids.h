// The command ids of the main menu (resource 10097), its accelerators and
// its toolbar, with the numbers they have always had.
#pragma once

namespace velmor::shell {

enum CommandId : int {
  kMainMenu = 10097,
  // File
  kDialogue = 10098,
  kNewDatabase = 10074,
  kOpenDatabase = 10075,
  kSaveDatabaseAs = 10079,
  kChangeWorkDir = 10099,
  kConnect = 10100,
  kDisconnect = 10101,
  kExit = 10080,
  // Browse
  kAddRecord = 10103,
  kSearchEditRecord = 10104,
  kNotebook = 10106,
  kEraseKb = 10107,
  kLoadKb = 10108,
  kSaveKb = 10109,
  kLoadSemantics = 10110,
  kSaveSemantics = 10111,
  kShowWordForms = 10113,
  kShowDirectories = 10114,
  kLoadDictionary = 10115,
  kSaveDictionary = 10116,
  // Report
  kChooseThesaurus = 10118,
  kReportExportAscii = 10120,
  kReportWithText = 10121,
  kReportWithoutText = 10122,
  kReportTable = 10123,
  kReportBiblio = 10124,
  kImport = 10125,
  kExport = 10126,
  // Miscellaneous
  kEditor = 10128,
  kMarkSelected = 10129,
  kMarkAll = 10130,
  kUnmarkAll = 10131,
  kGenerateDics = 10132,
  // Settings
  kSimplifiedStart = 10134,
  kIndexing = 10135,
  kImportSettings = 10136,
  kReportSettings = 10137,
  kRememberWindows = 10138,
  kListSeparator = 10139,
  kEnableFileIo = 10140,
  kInterrupts = 10141,
  kSendUnpacked = 10143,
  kSendPacked = 10144,
  kSendNullTerminated = 10145,
  // Help
  kHelpContents = 10146,
  kHelpLocal = 10147,
  kAbout = 10148,
  // Commands of the editor windows that the toolbar and accelerators share.
  kEditorOpenAs = 10076,
  kEditorSave = 10078,
  kEditorUndo = 10082,
  kEditorRedo = 10083,
  kEditorCut = 10084,
  kEditorCopy = 10085,
  kEditorPaste = 10086,
  kEditorDelete = 10087,
  kEditorSearch = 10088,
  kEditorSearchAgain = 10089,
  kEditorReplace = 10090,
  // The help line's text field.
  kHelpLineField = 10168,
};

}  // namespace velmor::shell
