// The dictionary commands of the main menu: Show word forms, Load
// dictionary, Save dictionary.
#pragma once

#include <string>

#include "lexicon/dictionary.h"
#include "platform_layer/core/output.h"
#include "platform_layer/gui/questions.h"

namespace velmor::lexicon {

// Show word forms: asks "Input word or empty string to exit: " again and
// again (Cancel asks again); for each answer writes, for every distinct
// (base, part) among its readings, two new lines, the base, two blanks and
// the part, then a line "N  FORM  NAME" for each form. The empty answer is
// listed too and ends the command.
void show_forms(Dictionary& dic, gui::Questions& q, core::OutputRouter& out);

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

}  // namespace velmor::lexicon
