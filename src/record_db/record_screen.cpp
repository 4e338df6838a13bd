// The current record moved between its facts and a record dialog with the
// record's windows.
#include "record_db/record_screen.h"

#include "platform_layer/core/numbers.h"
#include "platform_layer/gui/text_editor.h"

namespace velmor::record_db {

namespace {

// The text of the window's editor; nullopt for a window without one (the
// chart window).
std::optional<std::string> editor_text(gui::Window* w) {
  if (w == nullptr || w->editor() == nullptr) return std::nullopt;
  return w->editor()->text();
}

}  // namespace

bool RecordScreen::update_screen(gui::Window& dlg) {
  CurrentRecord& rec = store_.current;
  if (!rec.type) return false;
  if (gui::Control* t = dlg.control(kRecordTypeField)) t->setText(*rec.type);
  const auto mark = rec.mark ? core::parse_int(*rec.mark) : std::nullopt;
  if (!mark) return false;
  if (gui::Control* m = dlg.control(kRecordMarkBox)) m->setChecked(*mark != 0);
  if (windows_.description() == nullptr) return false;
  windows_.show_object(store_.get_objtype());
  CurrentRecord shown = rec;  // get_descr consumes the fields it writes
  windows_.show_description(get_descr(shown));
  return true;
}

void RecordScreen::read_screen(gui::Window& dlg, ReadMode mode) {
  CurrentRecord& rec = store_.current;
  // Has to come before the type is replaced: read_obj compares the new object kind with the type
  // shown until now.
  rec.put_prevtype();
  const gui::Control* t = dlg.control(kRecordTypeField);
  rec.type = t ? t->text() : std::string();
  const gui::Control* m = dlg.control(kRecordMarkBox);
  rec.mark = m && m->checked() ? "1" : "0";
  read_obj(mode);
  if (windows_.description() != nullptr) {
    // parse_descr appends, so without this each field still in the editor would stand twice.
    rec.values.clear();
    read_descr();
  }
}

bool RecordScreen::update_txt() {
  if (windows_.description() == nullptr) return false;
  CurrentRecord shown = store_.current;
  windows_.show_description(get_descr(shown));
  return true;
}

bool RecordScreen::update_obj() {
  if (windows_.object_window() == nullptr) return false;
  windows_.show_object(store_.get_objtype());
  return true;
}

bool RecordScreen::clear_obj() {
  // The object is gone even when update_obj then returns false for want of a window.
  store_.current.obj.reset();
  return update_obj();
}

void RecordScreen::read_descr() {
  if (auto text = editor_text(windows_.description())) parse_descr(*text, store_.current);
}

void RecordScreen::read_obj(ReadMode mode) {
  const std::string kind = store_.get_objtype();
  std::string read_as = kind;
  if (mode == ReadMode::with_prev) {
    // A missing previous type counts as "", which differs from "text": a text kind is then read as
    // "", and the editor's text is still taken.
    const std::string prev = store_.current.prevtype.value_or("");
    if (kind == "graphics" && prev == "text")
      read_as = "text";
    else if (kind == "text" && prev != "text")
      read_as = prev;
  }
  // When the type changes from "text" to a graphics kind, the window is still an editor and its
  // text is kept. From "graphics" to a text kind, read_as becomes "graphics" and the chart's
  // object stays untouched.
  if (read_as == "graphics") return;
  if (auto text = editor_text(windows_.object_window())) store_.current.obj = std::move(*text);
}

}  // namespace velmor::record_db
