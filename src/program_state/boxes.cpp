// One-line boxes.
#include "program_state/boxes.h"

namespace velmor::state {

void out_mess(gui::Questions& q, const std::string& text) { q.note("", text); }

bool yes_no_bib(gui::Questions& q, const std::string& question) {
  // "Yes" is first in the list, so only result 0 counts as agreement.
  return q.ask(question, "", {"Yes", "No"}) == 0;
}

}  // namespace velmor::state
