// One-line boxes: a note, a yes/no question and the text-conversion choice.
#pragma once

#include <string>

#include "platform_layer/gui/questions.h"

namespace velmor::state {

// A note box with `text`; returns when it is closed.
void out_mess(gui::Questions& q, const std::string& text);
// A question box titled `question` with "Yes" and "No"; true for "Yes" only.
bool yes_no_bib(gui::Questions& q, const std::string& question);
// The list "Text conversion": "No conversion", "Win-DOS", "DOS-Win", the
// first preselected. The chosen entry, "" when closed without a choice.
std::string str_conv_dlg(gui::Questions& q);

}  // namespace velmor::state
