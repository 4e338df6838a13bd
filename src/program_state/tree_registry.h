// The registry of open B+trees (bt_sel facts of main_facts), which the
// dictionary and the record store share.
#pragma once

#include <optional>
#include <string_view>

#include "platform_layer/extdb/extdb.h"
#include "program_state/fact_stores.h"

namespace velmor::state {

// put_bt_sel: registers `tree`, an open B+tree named `name` of the database
// under `db`: every bt_sel(db, name, _) is removed and bt_sel(db, name,
// tree) added at the end. Registrations of other names or databases stay.
void put_bt_sel(MainFacts& f, std::string_view db, std::string_view name, extdb::TreeHandle tree);

// get_bt_sel: the tree of the first bt_sel(db, name, _); nullopt when the
// name was never registered for `db`. Closing a tree does not remove its
// registration.
std::optional<extdb::TreeHandle> get_bt_sel(const MainFacts& f, std::string_view db, std::string_view name);

}  // namespace velmor::state
