// The registry of open databases by selector and of memory databases by
// name: create, open, copy, flush, close and delete.
#include <fcntl.h>
#include <unistd.h>

#include "platform_layer/core/on_failure.h"
#include "platform_layer/extdb/connection.h"
#include "platform_layer/extdb/extdb.h"

namespace velmor::extdb {

namespace fs = std::filesystem;

namespace {

bool is_memory(Place p) { return p != Place::in_file; }

// The files SQLite keeps beside a database.
const char* const kSideSuffixes[] = {"-wal", "-shm", "-journal"};

fs::path side_file(const fs::path& p, const char* suffix) { return fs::path(p.string() + suffix); }

void remove_side_files(const fs::path& p) {
  for (const char* s : kSideSuffixes) {
    std::error_code ec;
    fs::remove(side_file(p, s), ec);
  }
}

void remove_database_file(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
  if (ec) throw FileError("cannot delete database file " + in_quotes(p) + ": " + ec.message());
  remove_side_files(p);
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec) && !ec;
}

void sync_folder(const fs::path& file) {
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  if (int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

Registry::Registry() = default;
Registry::~Registry() {
  while (!open_.empty()) close(open_.begin()->first);
}

bool Registry::memory_open(const std::string& name) const {
  for (const auto& [sel, d] : open_) {
    if (is_memory(d->place()) && d->name() == name) return true;
  }
  return false;
}

const Database* Registry::file_open_at(const fs::path& path) const {
  for (const auto& [sel, d] : open_) {
    if (!is_memory(d->place()) && same_file(d->conn_->path(), path)) return d.get();
  }
  return nullptr;
}

Database& Registry::add_open(const std::string& selector, Place place, const std::string& name,
                             std::shared_ptr<Connection> conn) {
  auto d = std::unique_ptr<Database>(new Database(selector, place, name, std::move(conn), &next_handle_));
  Database& ref = *d;
  open_.emplace(selector, std::move(d));
  return ref;
}

Database& Registry::create(const std::string& selector, Place place, const std::string& name) {
  if (is_open(selector)) throw Error("database selector " + selector + " is already open");
  if (is_memory(place)) {
    if (memory_open(name)) throw Error("memory database \"" + name + "\" is open; it cannot be replaced");
    auto conn = Connection::create_memory();
    memory_[name] = conn;
    return add_open(selector, place, name, std::move(conn));
  }
  if (const Database* other = file_open_at(name)) {
    throw Error("file " + in_quotes(name) + " is open as database " + other->selector());
  }
  Connection::refuse_if_held(name);
  remove_database_file(name);
  return add_open(selector, place, name, Connection::create_file(name));
}

Database& Registry::open(const std::string& selector, Place place, const std::string& name,
                         FileCheck* check_aside) {
  if (is_open(selector)) throw Error("database selector " + selector + " is already open");
  if (is_memory(place)) {
    auto it = memory_.find(name);
    if (it == memory_.end()) throw Error("there is no memory database \"" + name + "\"");
    if (memory_open(name)) throw Error("memory database \"" + name + "\" is already open");
    return add_open(selector, place, name, it->second);
  }
  // Two connections on one file would each keep their own reference
  // counter and hand out the same reference twice.
  if (const Database* other = file_open_at(name)) {
    throw Error("file " + in_quotes(name) + " is already open as database " + other->selector());
  }
  return add_open(selector, place, name, Connection::open_file(name, check_aside));
}

Database& Registry::db(const std::string& selector) {
  auto it = open_.find(selector);
  if (it == open_.end()) throw Error("no database is open under selector " + selector);
  return *it->second;
}

bool Registry::is_open(const std::string& selector) const { return open_.contains(selector); }

void Registry::copy_to_memory(const std::string& selector, const std::string& name) {
  Database& d = db(selector);
  d.commit_group();
  if (memory_open(name)) throw Error("memory database \"" + name + "\" is open; it cannot be replaced");
  memory_[name] = Connection::copy_to_memory(*d.conn_);
}

void Registry::copy_to_file(const std::string& selector, const fs::path& path) {
  Database& d = db(selector);
  d.commit_group();
  if (!is_memory(d.place()) && same_file(d.conn_->path(), path)) {
    d.conn_->flush();  // the file already holds this very database
    return;
  }
  if (const Database* other = file_open_at(path)) {
    throw Error("file " + in_quotes(path) + " is open as database " + other->selector());
  }
  const fs::path tmp = path.string() + ".new";
  remove_database_file(tmp);
  {
    // The copy goes unless it is whole and the file it replaces is free.
    const core::OnFailure drop([&] {
      std::error_code ec;
      fs::remove(tmp, ec);
      remove_side_files(tmp);
    });
    d.conn_->backup_to_new_file(tmp);
    Connection::refuse_if_held(path);
  }
  // A log left beside the old file must not be replayed onto the new one.
  remove_side_files(path);
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    throw FileError("cannot replace " + in_quotes(path) + " with the database copy: " + ec.message());
  }
  sync_folder(path);
}

void Registry::flush(const std::string& selector) {
  Database& d = db(selector);
  d.commit_group();
  d.conn_->flush();
}

void Registry::close(const std::string& selector) {
  auto it = open_.find(selector);
  if (it == open_.end()) return;
  try {
    // A grouped database's waiting changes are committed, not rolled back
    // by the close; a memory database stays grouped no more.
    it->second->set_grouping(false);
  } catch (const Error&) {
    // The failed commit undid them; the close goes on.
  }
  // SQLite checkpoints and syncs a file database when its connection
  // closes, and removes the WAL file.
  open_.erase(it);
}

void Registry::delete_file(const fs::path& path) {
  if (const Database* other = file_open_at(path)) {
    throw Error("file " + in_quotes(path) + " is open as database " + other->selector());
  }
  Connection::refuse_if_held(path);
  remove_database_file(path);
}

void Registry::drop_memory(const std::string& name) {
  if (!memory_.contains(name)) throw Error("there is no memory database \"" + name + "\"");
  if (memory_open(name)) throw Error("memory database \"" + name + "\" is open; close it first");
  memory_.erase(name);
}

bool Registry::memory_exists(const std::string& name) const { return memory_.contains(name); }

}  // namespace velmor::extdb
