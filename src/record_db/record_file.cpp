// The record database file: opening and closing it around each operation
// (counted), the scratch database, the linked database, the tree registry
// and the kind marker that tells a record database from other files.
#include <system_error>

#include "platform_layer/core/on_failure.h"
#include "program_state/boxes.h"
#include "program_state/folders.h"
#include "program_state/record_names.h"
#include "record_db/record_db.h"

namespace velmor::record_db {

namespace fs = std::filesystem;

namespace {

// Opens the record database and a scratch database for nested users and closes both when the last
// one leaves. open_db and close_db share the count opens_, and the files are touched at its steps
// from 0 to 1 and from 1 to 0. Opened trees are published as bt_sel facts under their database and
// tree name, where get_bt_sel finds their handles; the facts therefore go when the database
// closes. The linked database, kBib1, is opened and closed apart from this, without a count.
constexpr const char* kBib = "bib";
constexpr const char* kBib1 = "bib1";
constexpr const char* kTemp = "tempdba";

// The chain whose one term marks a record database. It is the first term a
// new record database stores, so it takes the reference 1, the placeholder,
// which thus never names a record.
constexpr const char* kKindChain = "kind";
Term kind_marker() { return Term::compound("record_database", {Term::integer(1)}); }

bool is_record_db(extdb::Database& db) {
  bool ok = false;
  // Returning true ends the walk at the first term, so that term alone decides; an empty chain
  // leaves ok false.
  db.chain_terms(kKindChain, [&](Ref, const Term& t) {
    ok = t == kind_marker();
    return true;
  });
  return ok;
}

}  // namespace

RecordStore::RecordStore(Env env) : env_(std::move(env)) {}

// Runs the count down to zero, since close_db leaves the files open while users remain.
RecordStore::~RecordStore() {
  while (opens_ > 0) close_db();
  close_db1();
}

extdb::Database& RecordStore::bib() { return env_.databases.db(kBib); }

void RecordStore::put_bt_sel(std::string_view db, std::string_view name, extdb::TreeHandle h) {
  // The old fact for this pair goes first: get_bt_sel takes the first match and could otherwise
  // return the handle of an earlier opening.
  env_.main.remove_all<st::bt_sel>([&](const st::bt_sel& b) { return b.db.text == db && b.tree == name; });
  env_.main.add(st::bt_sel{facts::Symbol(std::string(db)), std::string(name), h.id});
}

std::optional<extdb::TreeHandle> RecordStore::get_bt_sel(std::string_view db, std::string_view name) const {
  auto b = env_.main.first<st::bt_sel>([&](const st::bt_sel& f) { return f.db.text == db && f.tree == name; });
  if (!b) return std::nullopt;
  return extdb::TreeHandle{b->handle};
}

void RecordStore::open_db() {
  // A nested open looks at no file name, so a changed db_name takes effect once the count has been
  // back at 0.
  if (opens_ > 0) {
    ++opens_;
    return;
  }
  auto name = env_.main.first<st::db_name>();
  if (!name) throw core::RuntimeError(kRecordDbError, "No record database is chosen.");
  const std::string file = name->file;
  std::error_code ec;
  auto& dbs = env_.databases;
  if (fs::exists(file, ec)) {
    extdb::Database& db = dbs.open(kBib, extdb::Place::in_file, file);
    if (!is_record_db(db)) {
      dbs.close(kBib);
      throw core::RuntimeError(kRecordDbError, "Not a record database: " + file + ".");
    }
    // The names are gathered first, so that no tree is opened in the middle of the walk over them.
    std::vector<std::string> trees;
    db.tree_names([&](const std::string& t) {
      trees.push_back(t);
      return false;
    });
    for (const std::string& t : trees) put_bt_sel(kBib, t, db.open_tree(t));
  } else {
    extdb::Database& db = dbs.create(kBib, extdb::Place::in_file, file);
    {
      const core::OnFailure close([&] { dbs.close(kBib); });
      db.atomically([&] {
        db.chain_append(kKindChain, kind_marker());
        for (auto [t, length] : {std::pair{"type", 200}, {"selection", 10}, {"sorting", 10}, {"objects", 72}})
          db.close_tree(db.create_tree(t, length, 4, true));
      });
    }
    for (const char* t : {"type", "selection", "sorting", "objects"}) put_bt_sel(kBib, t, db.open_tree(t));
  }
  {
    // opens_ is still 0 here, so close_db would do nothing; a failure to make the scratch database
    // has to undo the first opening itself.
    const core::OnFailure close([&] {
      env_.main.remove_all<st::bt_sel>([](const st::bt_sel& b) { return b.db.text == kBib; });
      dbs.close(kBib);
    });
    dbs.create(kTemp, extdb::Place::in_file, state::add_tmp_path(env_.main, "temp.dba"));
  }
  // Set last, so that a throw above leaves the store closed. The cache goes too, because its
  // references belong to one file.
  opens_ = 1;
  tml_cache_.clear();
}

void RecordStore::close_db() {
  if (opens_ == 0) return;
  // After two opens the first close takes the count from 2 to 1 and returns; the second reaches 0
  // and closes the files.
  if (--opens_ > 0) return;
  auto& dbs = env_.databases;
  env_.main.remove_all<st::bt_sel>([](const st::bt_sel& b) { return b.db.text == kBib; });
  dbs.close(kBib);
  dbs.close(kTemp);
  try {
    dbs.delete_file(state::add_tmp_path(env_.main, "temp.dba"));
  } catch (const std::exception&) {
    // A scratch file that cannot be deleted is replaced at the next open.
  }
  tml_cache_.clear();
}

void RecordStore::new_db() {
  if (opens_ > 0)
    throw core::RuntimeError(kRecordDbError, "The record database is in use; close its windows first.");
  auto name = env_.main.first<st::db_name>();
  if (!name) throw core::RuntimeError(kRecordDbError, "No record database is chosen.");
  env_.databases.delete_file(name->file);
  // With the file gone, open_db takes its creating branch. The database stays open with a count of
  // 1, which the caller has to balance with close_db.
  open_db();
}

bool RecordStore::open_db1(const std::string& file, const std::string& tree) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return false;
  extdb::Database& db = env_.databases.open(kBib1, extdb::Place::in_file, file);
  if (!is_record_db(db)) return false;
  std::vector<std::string> trees;
  db.tree_names([&](const std::string& t) {
    trees.push_back(t);
    return false;
  });
  // An empty `tree` asks for all trees and succeeds even when there are none; a named tree has to
  // exist.
  bool found = tree.empty();
  for (const std::string& t : trees) {
    if (!tree.empty() && t != tree) continue;
    put_bt_sel(kBib1, t, db.open_tree(t));
    found = true;
  }
  return found;
}

void RecordStore::close_db1() {
  env_.main.remove_all<st::bt_sel>([](const st::bt_sel& b) { return b.db.text == kBib1; });
  env_.databases.close(kBib1);
}

void RecordStore::atomically(FunctionRef<void()> work) { bib().atomically(work); }

}  // namespace velmor::record_db
