// The program, work and temporary folders.
#include "program_state/folders.h"

#include <system_error>
#include <vector>

namespace velmor::state {

std::string get_exe_dir(const MainFacts& f) {
  auto d = f.first<exe_dir>();
  return d ? d->folder : std::string();
}

std::string get_tmp_dir(const MainFacts& f) { return get_exe_dir(f); }

std::string get_work_dir(const MainFacts& f) {
  auto d = f.first<work_dir>();
  return d ? d->folder : std::string();
}

std::string add_exe_path(const MainFacts& f, std::string_view name) {
  return get_exe_dir(f) + std::string(name);
}

std::string add_tmp_path(const MainFacts& f, std::string_view name) {
  return get_tmp_dir(f) + std::string(name);
}

std::string folder_text(const std::filesystem::path& folder) {
  std::string s = folder.string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

namespace {

// `relative` walked from `at`, a folder with no link along it, following
// each link it meets (resolve_links).
std::optional<std::filesystem::path> walk_links(std::filesystem::path at, const std::filesystem::path& relative) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The parts still to walk, the next one last.
  std::vector<fs::path> todo;
  const auto walk_next = [&](const fs::path& p) {
    const std::vector<fs::path> parts(p.begin(), p.end());
    todo.insert(todo.end(), parts.rbegin(), parts.rend());
  };
  walk_next(relative);
  int hops = 0;
  while (!todo.empty()) {
    fs::path part = std::move(todo.back());
    todo.pop_back();
    if (part.empty() || part == ".") continue;
    // `at` holds no link, so its parent is the real one.
    if (part == "..") {
      at = at.parent_path();
      continue;
    }
    const fs::path next = at / part;
    const fs::file_status st = fs::symlink_status(next, ec);
    if (st.type() == fs::file_type::none) return std::nullopt;  // cannot be looked at
    if (st.type() != fs::file_type::symlink) {
      at = next;
      continue;
    }
    if (++hops > kMaxLinkHops) return std::nullopt;
    const fs::path target = fs::read_symlink(next, ec);
    if (ec) return std::nullopt;
    if (target.is_absolute()) at = target.root_path();
    walk_next(target.relative_path());
  }
  return at;
}

}  // namespace

std::optional<std::filesystem::path> resolve_links(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(path, ec);
  if (ec) return std::nullopt;
  return walk_links(whole.root_path(), whole.relative_path());
}

bool lies_in(const std::filesystem::path& folder, const std::filesystem::path& path) {
  const auto base = resolve_links(folder);
  const auto full = resolve_links(path);
  if (!base || !full) return false;
  const std::filesystem::path inside = full->lexically_relative(*base);
  return !inside.empty() && *inside.begin() != "..";
}

std::optional<std::filesystem::path> resolve_in_folder(const std::filesystem::path& folder, std::string_view name) {
  namespace fs = std::filesystem;
  if (name.empty() || folder.empty()) return std::nullopt;
  const fs::path relative(name);
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
  // Both sides with their links followed, so that a link inside the folder
  // that points out of it is seen for what it is; the name is walked from
  // the folder so found, which has no link left along it.
  const auto base = resolve_links(folder);
  if (!base) return std::nullopt;
  const auto full = walk_links(*base, relative);
  if (!full) return std::nullopt;
  const fs::path inside = full->lexically_relative(*base);
  if (inside.empty() || inside == "." || *inside.begin() == "..") return std::nullopt;
  return full;
}

}  // namespace velmor::state
