// The field dictionary dialog: the nine-line key list over a dictionary
// tree, the modal dialog that shows it, and the field value it chooses.
#include "record_db/field_dictionary.h"

#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

#include "program_state/text_utils.h"

namespace velmor::record_db {

namespace {

// Halves go away from zero (std::lround).
long nearest(double r) { return std::lround(r); }

}  // namespace

// scroll_k_ is the number of scroll units per key. n must not be 0, which open sees to before it
// constructs a list.
KeyList::KeyList(extdb::Database& db, extdb::Cursor c, long n)
    : db_(&db), cursor_(c), nkeys_(n), scroll_k_(static_cast<double>(kScrollRange) / static_cast<double>(n)) {}

std::optional<KeyList> KeyList::open(extdb::Database& db, extdb::TreeHandle tree) {
  const auto n = static_cast<long>(db.tree_stats(tree).keys);
  if (n == 0) return std::nullopt;
  KeyList list(db, db.new_cursor(tree), n);
  list.refill();  // from before the first key
  return list;
}

// Key 1 is at 0 and the last key one key's share below the end: of 10 keys the tenth stands at
// nine tenths of the range. thumb_released is the inverse.
int KeyList::thumb() const { return static_cast<int>(nearest(static_cast<double>(keyn_ - 1) * scroll_k_)); }

// Reads the keys behind the cursor and returns how many there were, leaving the cursor on the last
// one read. With four keys left, four lines are filled, the other five are blank and the result is
// 4.
long KeyList::bt_list() {
  lines_.clear();
  long count = 0;
  for (int i = 0; i < kLines; ++i) {
    db_->key_next(cursor_);
    if (auto k = db_->key_current(cursor_)) {
      lines_.push_back(k->key);
      ++count;
    } else {
      db_->key_prev(cursor_);  // back onto the last key
      lines_.emplace_back();
    }
  }
  return count;
}

// Moves the cursor by n keys, backwards for a negative n. It does not touch keyn_, which the
// callers keep in step.
void KeyList::shift(long n) {
  for (; n > 0 && db_->key_next(cursor_); --n) {
  }
  for (; n < 0 && db_->key_prev(cursor_); ++n) {
  }
}

void KeyList::refill() {
  // From the key before the selected one (or from before the first key),
  // nine lines; then back onto the selected key.
  db_->key_prev(cursor_);
  const long count = bt_list();
  // Example: with key 5 of 20 selected, the lines are 5 to 13 and the cursor stands on 13; eight
  // steps back return it to 5.
  shift(-(count - 1));
  lastind_ = 0;
  // Brings the key before the selected one into view, if there is one: the lines become 4 to 12
  // with key 5 on the second.
  check_ind(0);
}

void KeyList::check_ind(int line) {
  if (line == kLines - 1) {
    if (db_->key_next(cursor_)) {
      const std::string next = db_->key_current(cursor_)->key;
      db_->key_prev(cursor_);
      lines_.erase(lines_.begin());
      lines_.push_back(next);
      lastind_ = kLines - 2;
    } else {
      // The failed step left the last key, so this one returns to it.
      db_->key_prev(cursor_);
      lastind_ = kLines - 1;
    }
    return;
  }
  if (line == 0) {
    if (db_->key_prev(cursor_)) {
      const std::string prev = db_->key_current(cursor_)->key;
      db_->key_next(cursor_);
      lines_.pop_back();
      lines_.insert(lines_.begin(), prev);
      lastind_ = 1;
    } else {
      db_->key_next(cursor_);
      lastind_ = 0;
    }
    return;
  }
  lastind_ = line;
}

// Moves cursor, keyn_ and line together. The bottom line is selected only on the last key, where
// key_next fails, so lastind_ + 1 stays within the list.
bool KeyList::line_down() {
  if (!db_->key_next(cursor_)) {
    db_->key_prev(cursor_);
    return false;
  }
  ++keyn_;
  check_ind(lastind_ + 1);
  return true;
}

bool KeyList::line_up() {
  if (!db_->key_prev(cursor_)) {
    db_->key_next(cursor_);
    return false;
  }
  --keyn_;
  check_ind(lastind_ - 1);
  return true;
}

void KeyList::thumb_released(int pos) {
  // With 10 keys, half the range gives 5 + 1 = key 6. The full range would give 11, which the
  // clamp brings back to 10.
  const long target = std::clamp(nearest(static_cast<double>(pos) / scroll_k_ + 1.0), 1L, nkeys_);
  // The distance counts from the old keyn_, so this must come before the assignment.
  shift(target - keyn_);
  keyn_ = target;
  refill();
}

void KeyList::select_line(int line) {
  line = std::clamp(line, 0, kLines - 1);
  long delta = line - lastind_;
  if (keyn_ + delta > nkeys_) delta = nkeys_ - keyn_;
  keyn_ += delta;
  shift(delta);
  check_ind(lastind_ + static_cast<int>(delta));
}

// ---- The dialog ----

bool dlg_dbmenu(RecordStore& store, st::MainFacts& main, gui::Questions& questions) {
  // Each return of false comes before the record is changed.
  auto field = main.first<st::curr_field>();
  if (!field || !store.is_open()) return false;
  auto tree = store.get_bt_sel("bib", field->field);
  if (!tree || store.bib().tree_stats(*tree).keys == 0) return false;
  auto answer = questions.custom({"dbmenu", "Dictionary", {{"field", field->field}}});
  if (!answer) return false;
  auto edit = answer->find(std::to_string(kKeyEdit));
  const std::string text = state::cutspaces(edit == answer->end() ? std::string() : edit->second);
  const std::string name = field->field;
  // make_value may turn the text into the field's own form; without a result the text is used as
  // it stands.
  const std::string value = store.make_value(RecordStore::mkval_mode(name), name, text).value_or(text);
  CurrentRecord& rec = store.current;
  // All values under exactly this name go, and the chosen one is put last in field order, so the
  // name occurs once.
  std::erase_if(rec.values, [&](const Field& f) { return f.name == name; });
  rec.values.push_back({name, value});
  return true;
}

namespace {

gui::ControlSpec control(gui::ControlKind kind, int id, int x, int y, int w, int h, unsigned flags = 0) {
  gui::ControlSpec c;
  c.kind = kind;
  c.id = id;
  c.rect = gui::fromDialogUnits(x, y, w, h);
  c.flags = flags;
  return c;
}

}  // namespace

// Lets the user pick a key, and returns the edit line's text at OK or nullopt otherwise. The
// KeyList holds the selection; the controls only mirror it through show.
std::optional<gui::Fields> run_dbmenu_dialog(gui::Gui& gui, RecordStore& store, const gui::CustomRequest& request) {
  auto field = request.fields.find("field");
  if (field == request.fields.end() || !store.is_open()) return std::nullopt;
  auto tree = store.get_bt_sel("bib", field->second);
  if (!tree) return std::nullopt;
  std::optional<KeyList> list = KeyList::open(store.bib(), *tree);
  if (!list) return std::nullopt;

  gui::DialogSpec desc;
  desc.title = request.title.empty() ? "Dictionary" : request.title;
  desc.rect = gui::fromDialogUnits(50, 40, 239, 139);
  gui::ControlSpec edit = control(gui::ControlKind::EditLine, kKeyEdit, 4, 5, 226, 12);
  gui::ControlSpec lines = control(gui::ControlKind::ListBox, kKeyLines, 4, 28, 210, 73);
  lines.items = list->lines();
  gui::ControlSpec scroll = control(gui::ControlKind::ScrollBar, kKeyScroll, 221, 28, 9, 73);
  scroll.minimum = 0;
  scroll.maximum = KeyList::kScrollRange;
  gui::ControlSpec ok = control(gui::ControlKind::PushButton, 1, 106, 119, 40, 12, gui::kControlDefault);
  ok.text = "OK";
  gui::ControlSpec cancel = control(gui::ControlKind::PushButton, 2, 148, 119, 40, 12);
  cancel.text = "Cancel";
  gui::ControlSpec help = control(gui::ControlKind::PushButton, 3, 190, 119, 40, 12);
  help.text = "Help";
  // The specs are copied here, so they have to be complete by now.
  desc.controls = {edit, lines, scroll, ok, cancel, help};

  std::optional<gui::Fields> result;
  // The handler's own updates of the list and the scroll bar send no
  // events; the user's do.
  auto show = [&](gui::Window& dlg, bool thumb) {
    gui::Control* l = dlg.control(kKeyLines);
    if (l->items() != list->lines()) l->setItems(list->lines());
    l->setSelected(list->selected());
    if (thumb) dlg.control(kKeyScroll)->setValue(list->thumb());
    dlg.control(kKeyEdit)->setText(list->selected_key());
  };
  // The bar's value after the last event handled. Only the difference from it tells a line step
  // from a drag.
  int last_scroll = 0;
  gui.runModal(desc, [&](gui::Window& dlg, const gui::Event& e) {
    if (e.kind == gui::EventKind::Create) {
      // The arrow keys move the list from the start.
      dlg.control(kKeyLines)->setSelected(0);
      dlg.control(kKeyLines)->setFocus();
      // A drag of the thumb moves the list where it is released, not at
      // every position on the way.
      if (auto* bar = qobject_cast<QScrollBar*>(dlg.control(kKeyScroll)->widget())) bar->setTracking(false);
      return true;
    }
    if (e.kind != gui::EventKind::Control) return false;
    switch (e.id) {
      case 1:
        result = gui::Fields{{std::to_string(kKeyEdit), dlg.control(kKeyEdit)->text()}};
        dlg.endModal(1);
        return true;
      case kKeyScroll: {
        // A step of one unit is a line step; any other change a thumb
        // release at the new position.
        const int pos = dlg.control(kKeyScroll)->value();
        const int step = pos - last_scroll;
        if (step == 1 || step == -1) {
          if (step == 1) list->line_down(); else list->line_up();
          show(dlg, true);
        } else if (step != 0) {
          list->thumb_released(pos);
          show(dlg, false);
        }
        // Read back from the bar, since show may have set it to the key's own position, more than
        // one unit away.
        last_scroll = dlg.control(kKeyScroll)->value();
        return true;
      }
      case kKeyLines:
        if (e.notify != gui::Notify::SelChanged) return false;
        // Negative means no line is selected. The line already selected needs no move.
        if (const int line = dlg.control(kKeyLines)->selected(); line >= 0 && line != list->selected()) {
          list->select_line(line);
          show(dlg, true);
          last_scroll = dlg.control(kKeyScroll)->value();
        }
        return true;
      default:
        return false;  // Cancel closes; Help does nothing
    }
  });
  return result;
}

}  // namespace velmor::record_db
