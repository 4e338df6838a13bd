// The program, work and temporary folders as main_facts holds them, and file
// names in them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "program_state/fact_stores.h"

namespace velmor::state {

// The program folder (exe_dir, ending in "/"), "" when none is set.
std::string get_exe_dir(const MainFacts& f);
// The folder for temporary files: the program folder.
std::string get_tmp_dir(const MainFacts& f);
// The work folder (work_dir, ending in "/"), "" when none is set.
std::string get_work_dir(const MainFacts& f);
// The program folder followed by `name`; `name` alone when no folder is set.
std::string add_exe_path(const MainFacts& f, std::string_view name);
// The temporary folder followed by `name`; `name` alone when none is set.
std::string add_tmp_path(const MainFacts& f, std::string_view name);
// A folder as the stores keep it: the path with a trailing "/".
std::string folder_text(const std::filesystem::path& folder);

// Symbolic links followed one after another past this many are taken for a
// loop.
inline constexpr int kMaxLinkHops = 40;

// `path` (made absolute) with every symbolic link along it followed, also a
// link whose target does not exist yet, and with "." and ".." taken away:
// the file that opening the path would reach or create. nullopt when the
// links go round more than kMaxLinkHops times or one cannot be read.
std::optional<std::filesystem::path> resolve_links(const std::filesystem::path& path);

// Whether `path` is `folder` or lies inside it, both taken with
// resolve_links.
bool lies_in(const std::filesystem::path& folder, const std::filesystem::path& path);

// The file `name` names inside `folder` (the work folder of user files,
// pictures and the answer file), with its links followed (resolve_links):
// nullopt for an empty or absolute name and for one that leads out of the
// folder, by ".." or by a symbolic link, whether or not the link's target
// exists. A dialogue text may come from the peer, so a name must not reach
// the user's other files. Open the file with its last link refused
// (core::FileSink::Links::refuse), so that a link made after this call is
// not followed.
std::optional<std::filesystem::path> resolve_in_folder(const std::filesystem::path& folder, std::string_view name);

}  // namespace velmor::state
