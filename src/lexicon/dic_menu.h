// The dictionary and folder commands of the main menu: Show word forms,
// Show directories, Load dictionary, Save dictionary, Change work
// directory.
#pragma once

#include <string>

#include "lexicon/dictionary.h"
#include "platform_layer/core/output.h"
#include "platform_layer/gui/questions.h"

namespace velmor::lexicon {

// The text shown for a place: the folder or file itself for in_file,
// "Memory" for in_memory, "E M S" for in_ems.
std::string place_dir(const std::string& folder, Place place);

// Show word forms: asks "Input word or empty string to exit: " again and
// again (Cancel asks again); for each answer writes, for every distinct
// (base, part) among its readings, two new lines, the base, two blanks and
// the part, then a line "N  FORM  NAME" for each form. The empty answer is
// listed too and ends the command.
void show_forms(Dictionary& dic, gui::Questions& q, core::OutputRouter& out);

// Show directories: the work folder, the dictionary's recorded place and
// the knowledge base's file and place, each on a new line behind a label
// of 17 characters.
void show_directories(const Dictionary& dic, core::OutputRouter& out,
                      const std::string& work_dir, const std::string& kb_file, Place kb_place);

// Load dictionary: asks for a "*.dic" file, opens and checks it with its
// parts file, asks the work place ("File" or "Memory"; for File also a
// temporary file, whose folder receives the working copies) and switches
// the working dictionary to it. When the command cannot finish it shows
// the note " Can't load dictionary! Restart program, please." and the old
// dictionary stays open as it was. Returns true when the dictionary was
// replaced.
bool load_dictionary(Dictionary& dic, gui::Questions& q);

// Save dictionary: asks for a target "*.dic" and copies the working pair
// there (the parts file beside it). Cancel changes nothing.
void save_dictionary(Dictionary& dic, gui::Questions& q);

// Change work directory: asks for any file, starting in `work_dir`; its
// folder (with a trailing "/") becomes `work_dir`. Cancel changes nothing.
// Returns true when the folder was changed.
bool change_work_directory(gui::Questions& q, std::string& work_dir);

}  // namespace velmor::lexicon
