// The report counter.
#include "program_state/report_counter.h"

namespace velmor::state {

// Keeps a running total as a counter fact; init_counter comes first, since upd_counter needs a
// counter to replace, while get_counter reads 0.0 without one.
void init_counter(MainFacts& f) { f.replace(counter{0.0}); }

bool upd_counter(MainFacts& f, double delta) {
  auto c = f.first<counter>();
  if (!c) return false;
  f.remove_first<counter>();
  f.add(counter{c->value + delta});
  return true;
}

double get_counter(const MainFacts& f) {
  auto c = f.first<counter>();
  return c ? c->value : 0.0;
}

}  // namespace velmor::state
