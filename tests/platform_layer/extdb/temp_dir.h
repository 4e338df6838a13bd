// A fresh folder for one test's database files, removed afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velmor::extdb::testing {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "extdb-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A copy of the database file `file` with its log, as a process killed now
// would leave it, made in `dir` under `name` (replacing an earlier one).
inline std::string killed_copy(const TempDir& dir, const std::string& file, const std::string& name) {
  const std::string copy = dir.file(name);
  for (const char* side : {"", "-wal"}) {
    std::error_code ec;
    std::filesystem::remove(copy + side, ec);
    if (std::filesystem::exists(file + side)) std::filesystem::copy_file(file + side, copy + side);
  }
  return copy;
}

}  // namespace velmor::extdb::testing
