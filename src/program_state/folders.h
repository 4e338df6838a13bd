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

// The file `name` names inside `folder` (the work folder of user files and
// pictures): nullopt for an empty or absolute name and for one that leads
// out of the folder, by ".." or by a symbolic link of the folder that
// points elsewhere. A dialogue text may come from the peer, so a name must
// not reach the user's other files.
std::optional<std::filesystem::path> resolve_in_folder(const std::filesystem::path& folder, std::string_view name);

}  // namespace velmor::state
