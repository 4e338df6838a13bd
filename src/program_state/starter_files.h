// The folder of shipped data and the copying of missing starter files into
// the program folder.
#pragma once

#include <filesystem>
#include <optional>
#include <array>
#include <string_view>

namespace velmor::state {

// The folder of the data shipped with the program: the first of these that
// exists: "data" beside the executable, "../share/velmor" beside it (an
// installed build), then `built_in` (the source checkout's data folder, given
// by the entry point). Gives nothing when none exists.
std::optional<std::filesystem::path> find_data_dir(const std::filesystem::path& exe_folder,
                                                   const std::filesystem::path& built_in);

// True when the executable in `exe_folder` is an installed one: its shipped
// data stands in "../share/velmor" beside it and no "data" folder does (a
// build folder's executable has one).
bool is_installed(const std::filesystem::path& exe_folder);

// The work folder of an installed program, as scripts/run chooses it for the
// program of a build folder: `velmor_work` (the variable VELMOR_WORK) when it
// is set and not empty, else "velmor-work" in `home`. Nothing when neither
// is set.
std::optional<std::filesystem::path> installed_work_folder(const char* velmor_work, const char* home);

// Makes sure `name` (a path relative to the program folder, e.g. "sem.kbo"
// or "help/index.html") exists in `program_dir`: when it is missing and
// `data_dir` holds it, copies it there (folders made as needed). An existing
// file is never replaced. Returns true when the file exists afterwards.
// Errors of the copy are reported by returning false, never thrown.
bool provide_starter_file(const std::filesystem::path& program_dir,
                          const std::optional<std::filesystem::path>& data_dir, std::string_view name);

// The starter files the program opens at start-up or on demand, in the order
// it meets them.
inline constexpr std::array<std::string_view, 6> kStarterFiles{
    "import.cfg", "alphab.dic", "fdic.prt", "fdic.dic", "sem.kbo", "help/index.html"};

}  // namespace velmor::state
