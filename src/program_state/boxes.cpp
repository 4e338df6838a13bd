// One-line boxes.
#include "program_state/boxes.h"

namespace velmor::state {

void out_mess(gui::Questions& q, const std::string& text) { q.note("", text); }

bool yes_no_bib(gui::Questions& q, const std::string& question) {
  return q.ask(question, "", {"Yes", "No"}) == 0;
}

std::string str_conv_dlg(gui::Questions& q) {
  static constexpr const char* kChoices[] = {"No conversion", "Win-DOS", "DOS-Win"};
  int i = q.listSelect("Text conversion", {kChoices[0], kChoices[1], kChoices[2]}, 0);
  return i >= 0 && i < 3 ? kChoices[i] : std::string();
}

}  // namespace velmor::state
