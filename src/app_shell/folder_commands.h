// The folder commands of the main menu: Show directories and Change work
// directory.
#pragma once

#include <string>

#include "lexicon/dictionary.h"
#include "platform_layer/core/output.h"
#include "platform_layer/extdb/extdb.h"
#include "platform_layer/gui/questions.h"

namespace velmor::shell {

// The text shown for a place: the folder or file itself for in_file,
// "Memory" for in_memory, "E M S" for in_ems.
std::string place_dir(const std::string& folder, extdb::Place place);

// Show directories: the work folder, the dictionary's recorded place and
// the knowledge base's file and place, each on a new line behind a label
// of 17 characters.
void show_directories(const lexicon::Dictionary& dic, core::OutputRouter& out,
                      const std::string& work_dir, const std::string& kb_file, extdb::Place kb_place);

// Change work directory: asks for any file, starting in `work_dir`, in a
// dialog titled kChangeWorkDirTitle; its folder (with a trailing "/")
// becomes `work_dir`. Cancel changes nothing. Returns true when the folder
// was changed.
inline constexpr std::string_view kChangeWorkDirTitle = "Change work directory: choose a file in the new folder";
bool change_work_directory(gui::Questions& q, std::string& work_dir);

}  // namespace velmor::shell
