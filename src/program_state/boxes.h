// One-line boxes: a note and a yes/no question.
#pragma once

#include <string>

#include "platform_layer/gui/questions.h"

namespace velmor::state {

// A note box with `text`; returns when it is closed.
void out_mess(gui::Questions& q, const std::string& text);
// A question box titled `question` with "Yes" and "No"; true for "Yes" only.
bool yes_no_bib(gui::Questions& q, const std::string& question);

}  // namespace velmor::state
