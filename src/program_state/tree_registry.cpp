// The registry of open B+trees.
#include "program_state/tree_registry.h"

namespace velmor::state {

// Maps a database selector and a tree name to the id of an open tree, kept as bt_sel facts.
// put_bt_sel removes the pair's earlier entries before adding, so get_bt_sel's first match is the
// handle put last.
void put_bt_sel(MainFacts& f, std::string_view db, std::string_view name, extdb::TreeHandle tree) {
  f.remove_all<bt_sel>([&](const bt_sel& b) { return b.db.text == db && b.tree == name; });
  f.add(bt_sel{Symbol(std::string(db)), std::string(name), tree.id});
}

std::optional<extdb::TreeHandle> get_bt_sel(const MainFacts& f, std::string_view db, std::string_view name) {
  auto found = f.first<bt_sel>([&](const bt_sel& b) { return b.db.text == db && b.tree == name; });
  if (!found) return std::nullopt;
  return extdb::TreeHandle{found->handle};
}

}  // namespace velmor::state
