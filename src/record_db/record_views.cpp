// The current record as reports, exports and the record dialogs read it:
// its object kind and the fields each of them shows.
#include "program_state/boxes.h"
#include "program_state/folders.h"
#include "program_state/record_names.h"
#include "program_state/text_utils.h"
#include "platform_layer/core/text_case.h"
#include "record_db/record_db.h"

namespace velmor::record_db {

std::string RecordStore::conv_inftype_objtype(std::string_view type) const {
  auto rule = env_.cfg.first<st::inftype_objtype>([&](const st::inftype_objtype& r) { return r.inftype == type; });
  return rule ? rule->objtype : std::string(type);
}

std::string RecordStore::get_objtype() const {
  if (!current.type) return "text";
  return core::to_lower(conv_inftype_objtype(*current.type));
}

std::vector<Field> RecordStore::get_value(std::optional<std::string_view> name) const {
  std::vector<Field> out;
  if (state::chk_mode(env_.main, "export")) {
    for (const Field& f : current.values)
      if (!name || f.name == *name) out.push_back(f);
    return out;
  }
  env_.cfg.for_each<st::repfield>([&](const st::repfield& r) {
    if (!name || r.field == *name)
      for (const Field& f : current.values)
        if (f.name == r.field) out.push_back(f);
    return false;
  });
  return out;
}

std::string RecordStore::mkval_mode(std::string_view field) {
  return field == "text" || field == "authors" || field == "keywords" ? "append" : "replace";
}

std::optional<std::string> RecordStore::make_value(std::string_view mode, std::string_view field,
                                                   std::string_view key) const {
  if (mode == "replace") return std::string(key);
  if (mode != "append") return std::nullopt;
  std::string v;
  for (const Field& f : current.values)
    if (f.name == field) {
      v = state::cutspaces(f.value);
      break;
    }
  if (v.empty()) return std::string(key);
  return v + ", " + std::string(key);
}

bool RecordStore::bt_keys(extdb::TreeHandle tree, FunctionRef<bool(const extdb::KeyRef&)> k) {
  // A walk of its own, one statement stepping along the tree; k may change
  // the tree, after which the walk seeks again from the entry it gave last.
  extdb::KeyWalk walk = bib().key_walk(tree, "");
  while (const extdb::KeyRef* e = walk.next()) {
    const extdb::KeyRef entry = *e;
    if (k(entry)) return true;
  }
  return false;
}

bool RecordStore::shift_keys(extdb::TreeHandle tree, long n) {
  extdb::Database& db = bib();
  for (; n > 0; --n)
    if (!db.key_next(tree)) return false;
  for (; n < 0; ++n)
    if (!db.key_prev(tree)) return false;
  return true;
}

}  // namespace velmor::record_db
