// The report counter: the counter fact of main_facts.
#pragma once

#include "program_state/fact_stores.h"

namespace velmor::state {

// Afterwards exactly one counter(0.0) exists.
void init_counter(MainFacts& f);
// Replaces the first counter(C) by counter(C + delta) at the end. Returns
// false, changing nothing, when there is no counter (init_counter first).
bool upd_counter(MainFacts& f, double delta);
// The first counter's value, 0.0 when there is none.
double get_counter(const MainFacts& f);

}  // namespace velmor::state
