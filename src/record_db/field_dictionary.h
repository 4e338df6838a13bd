// The field dictionary dialog ("Dictionary"): a window of nine consecutive
// keys of a field's dictionary tree, moved by a proportional scroll bar and
// by the list itself, from which one key becomes the field's value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform_layer/gui/gui.h"
#include "record_db/record_db.h"

namespace velmor::record_db {

// Control ids of the Dictionary dialog.
enum KeyListControl : int {
  kKeyEdit = 10043,
  kKeyScroll = 10044,
  kKeyLines = 10045,
};

// The nine lines shown of a dictionary tree and the selected key among them.
// The key set is never loaded: the list holds nine keys, and every move
// walks a cursor of its own one key per step from the selected key, so a
// jump of n keys costs n steps (and a refill nine more).
//
// Invariants between calls: the cursor stands on the selected key, which is
// line selected() of lines(); lines() holds nine lines, the keys in key
// order followed by empty lines; keyn() - selected() is the ordinal of the
// key on line 0. The selection rests on the last line only when it holds
// the tree's last key, on the first only when it holds its first key.
class KeyList {
 public:
  static constexpr int kLines = 9;
  // The scroll bar runs from 0 to this.
  static constexpr int kScrollRange = 1000;

  // The first nine keys of `tree`, line 0 selected; nullopt for an empty
  // tree. The database and the tree must stay open while the list is used.
  static std::optional<KeyList> open(extdb::Database& db, extdb::TreeHandle tree);

  const std::vector<std::string>& lines() const { return lines_; }
  int selected() const { return lastind_; }
  std::string selected_key() const { return lines_[static_cast<std::size_t>(lastind_)]; }
  // The 1-based ordinal of the selected key, the number of keys.
  long keyn() const { return keyn_; }
  long nkeys() const { return nkeys_; }
  double scroll_k() const { return scroll_k_; }
  // The thumb position of the selected key: nearest((keyn - 1) * K).
  int thumb() const;

  // The scroll bar's line down and line up: the next or previous key; at
  // either end nothing moves. True when the selection moved.
  bool line_down();
  bool line_up();
  // The thumb released at `pos`: the key nearest(pos / K + 1), clamped to
  // the tree, is selected and the list is filled anew from it.
  void thumb_released(int pos);
  // The list's selection moved to `line`; a line below the last key
  // selects the last key.
  void select_line(int line);

 private:
  KeyList(extdb::Database& db, extdb::Cursor c, long n);
  // Nine lines from the key after the cursor on; the cursor ends on the
  // last real key collected. Returns how many keys it collected.
  long bt_list();
  void shift(long n);
  void check_ind(int line);
  void refill();

  extdb::Database* db_;
  extdb::Cursor cursor_;
  long nkeys_;
  double scroll_k_;
  long keyn_ = 1;
  int lastind_ = 0;
  std::vector<std::string> lines_;
};

// Opens the Dictionary dialog for the field named by curr_field over the
// open record database and, on OK, makes its edit line the field's value
// (the fields "text", "authors" and "keywords" append it after ", ").
// False, with nothing shown, when there is no curr_field, no open tree of
// that name or an empty tree, and when the user cancels.
bool dlg_dbmenu(RecordStore& store, st::MainFacts& main, gui::Questions& questions);

// The dialog itself as the GUI shows it (the custom question "dbmenu";
// request field "field" names the tree): the final text of the edit line as
// field "10043" on OK, nullopt on Cancel or when the list cannot open.
std::optional<gui::Fields> run_dbmenu_dialog(gui::Gui& gui, RecordStore& store, const gui::CustomRequest& request);

}  // namespace velmor::record_db
