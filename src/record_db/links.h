// Links between record databases: a field whose value is a key of a
// dictionary tree of a second record database, and the record that key
// leads to there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform_layer/gui/questions.h"
#include "record_db/record_db.h"

namespace velmor::record_db {

struct LinkEnv {
  RecordStore& store;
  const st::DbConfig& cfg;
  const st::MainFacts& main;
  extdb::Registry& databases;
  gui::Questions& questions;
};

// The field of the "#name:" item of a description text that holds the
// byte position `caret`, lower-cased; nullopt outside any item.
std::optional<std::string> field_at(std::string_view description, std::size_t caret);

// Follows the links of `field` (the link facts of db_config naming it) for
// the field's value in `description`: the linked database, named relative
// to the open record database's folder, is opened as bib1 for the lookup
// only and must be a record database other than the open one; a missing or
// refused file gives a note. The first linked record found is shown in a
// note box, one "#name: value" line per field, and returned. Nothing is
// shown when the field has no link, no value, or the key is not there.
std::optional<std::string> show_link(const LinkEnv& env, std::string_view field, std::string_view description);

}  // namespace velmor::record_db
