// The dictionary commands of the main menu: Show word forms, Load
// dictionary, Save dictionary; and the two small services min and ync_act.
#pragma once

#include <string>
#include <vector>

#include "lexicon/dictionary.h"
#include "platform_layer/core/output.h"
#include "platform_layer/gui/questions.h"

namespace velmor::lexicon {

// Show word forms: asks "Input word or empty string to exit: " again and
// again; for each answer writes, for every distinct (base, part) among its
// readings, an empty line and the lines of form_lines (the base and its part
// of speech, then "N  FORM  NAME" for each form). The empty answer is listed
// too and ends the command; Cancel ends it at once.
void show_forms(Dictionary& dic, gui::Questions& q, core::OutputRouter& out);

// Load dictionary: asks for a "*.dic" file, opens and checks it with its
// parts file, asks the work place ("File" or "Memory"; for File also a
// temporary file, whose folder receives the working copies) and switches
// the working dictionary to it. A cancelled dialog ends the command without
// a word; when a chosen file cannot be loaded it shows the note " Can't load
// dictionary! Restart program, please."; either way the old dictionary stays
// open as it was. Returns true when the dictionary was replaced.
bool load_dictionary(Dictionary& dic, gui::Questions& q);

// Save dictionary: asks for a target "*.dic" and copies the working pair
// there (the parts file beside it). Cancel changes nothing.
void save_dictionary(Dictionary& dic, gui::Questions& q);

// min: `a` when it is smaller than `b`, else `b` (`b` also when the two
// are equal).
double min(double a, double b);

// ync_act: the reaction to the choice in the combination list, numbered
// "Yes" 1, "No" 2, "Save" 3 and 0 when the list was closed without one.
// 0 and 2 give true (the combination search stops); 1 and any other number
// false (it goes on). 3 writes to `answer_file`, made the current output of
// `out` for the time: every string of `comb` after a new line, a new line,
// "        Rest: " and `rest` as a real, a new line and 18 asterisks; then
// `out` writes where it did before and the answer is false.
bool ync_act(int answer, const std::vector<std::string>& comb, double rest, core::OutputRouter& out,
             core::OutputSink& answer_file);

}  // namespace velmor::lexicon
