// The record screen: the current record shown in a record dialog (its Type
// field and mark box) and in the record's two windows, the description
// editor and the object window, and read back from them.
#pragma once

#include <string>
#include <string_view>

#include "platform_layer/gui/window.h"
#include "record_db/record_db.h"

namespace velmor::record_db {

// Control ids of the record dialogs that show the current record.
inline constexpr int kRecordTypeField = 10048;  // the Type field
inline constexpr int kRecordMarkBox = 10049;    // checked for a marked record

// The record's two windows as the record dialogs keep them, children of the
// window the dialog was opened in: the description editor, which holds one
// line "#Name: Value" per field, and the object window.
class RecordWindows {
 public:
  // The open description editor / object window; nullptr when none is.
  virtual gui::Window* description() = 0;
  virtual gui::Window* object_window() = 0;
  // Afterwards the description editor is open and shows `text`.
  virtual void show_description(const std::string& text) = 0;
  // Afterwards the object window open is the one of the object kind `kind`
  // ("graphics": the chart window; any other: the object editor showing the
  // record's object text), in place of the one open before.
  virtual void show_object(std::string_view kind) = 0;

 protected:
  ~RecordWindows() = default;
};

// How read_screen takes the object window: by the object kind of the type
// now typed (the Add dialog, the main window), or also by the type the
// record had when it was shown (the Browse dialog, where the window shown
// may be of the old kind).
enum class ReadMode { current, with_prev };

class RecordScreen {
 public:
  RecordScreen(RecordStore& store, RecordWindows& windows) : store_(store), windows_(windows) {}

  // Shows the current record in `dlg` and its windows: the type, the mark,
  // the object window of the record's object kind and the description.
  // The fields stay in the current record as well, so that the record is
  // whole while its windows are hidden. False, with the dialog shown as far
  // as it got, when the record has no type (nothing shown), its mark is not
  // a whole number (after the type), or no description editor is open
  // (after the type and the mark).
  bool update_screen(gui::Window& dlg);

  // Reads `dlg` and the record's windows back into the current record: the
  // type shown becomes prevtype, the Type field the type, the mark box the
  // mark ("1" or "0"), the object window the object (read_obj) and the
  // description editor the fields. A window that is not open leaves its
  // part of the record as it was.
  void read_screen(gui::Window& dlg, ReadMode mode);

  // The description editor made anew from the current fields; false when
  // none is open.
  bool update_txt();
  // The object window made anew for the record's object kind; false when
  // none is open.
  bool update_obj();
  // Removes the record's object, then update_obj.
  bool clear_obj();
  // The key cr of a search shows nothing further.
  void show_txt() {}
  // Appends a field for every item of the open description editor's text
  // (parse_descr); removes none. Nothing when no editor is open.
  void read_descr();
  // The object window's text becomes the record's object, unless the window
  // is read as a chart (graphics), whose data stays in the object. The kind
  // read under is the object kind of the type; in with_prev mode, where
  // the window shown was made for the previous type: "text" for a graphics
  // type whose previous type was "text", the previous type for a text type
  // whose previous type was another. Without an object editor open the
  // object stays.
  void read_obj(ReadMode mode);

 private:
  RecordStore& store_;
  RecordWindows& windows_;
};

}  // namespace velmor::record_db
