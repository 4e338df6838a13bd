// Time, date, the beep, waits and timers.
#include "builtins/call_args.h"
#include "builtins/calls.h"
#include "builtins/numeric.h"
#include "dialogue_loop/dialogue.h"
#include "knowledge_base/engine.h"
#include "platform_layer/gui/window.h"
#include "program_state/program_state.h"

namespace velmor::builtins {

namespace {

// The elements of a time or date: all bound (to set it) or all unbound (to
// read it); a mixture is the error of an unbound value.
bool all_bound(const kb::Heap& h, const Matched& v) {
  std::size_t bound = 0;
  for (std::size_t k = 0; k < v.size(); ++k) bound += value_bound(h, v[k]) ? 1 : 0;
  if (bound != 0 && bound != v.size()) free_value();
  return bound == v.size();
}

int as_int(const kb::Heap& h, kb::term e) { return static_cast<int>(need_int(h, e)); }

}  // namespace

VELMOR_BUILTIN(time) {
  const auto a = match(h, args, {Want::i, Want::i, Want::i, Want::i});
  if (!a) return std::nullopt;
  const auto& v = *a;
  if (all_bound(h, v)) {
    b.clock.set_time(as_int(h, v[0]), as_int(h, v[1]), as_int(h, v[2]), as_int(h, v[3]));
  } else {
    const LocalTime t = b.clock.now();
    bind_int(h, v[0], t.hours);
    bind_int(h, v[1], t.minutes);
    bind_int(h, v[2], t.seconds);
    bind_int(h, v[3], t.hundredths);
  }
  return h.str("");
}

VELMOR_BUILTIN(date) {
  const auto a = match(h, args, {Want::i, Want::i, Want::i});
  if (!a) return std::nullopt;
  const auto& v = *a;
  if (all_bound(h, v)) {
    b.clock.set_date(as_int(h, v[0]), as_int(h, v[1]), as_int(h, v[2]));
  } else {
    const LocalTime t = b.clock.now();
    bind_int(h, v[0], t.year);
    bind_int(h, v[1], t.month);
    bind_int(h, v[2], t.day);
  }
  return h.str("");
}

VELMOR_BUILTIN(beep) {
  b.env.dialogue.bee_beep();
  return h.str("");
}

VELMOR_BUILTIN(wait) {
  b.env.dialogue.wait_tim();
  return h.str("");
}

VELMOR_BUILTIN(wait_t) {
  const auto a = match(h, args, {Want::any});
  if (!a) return std::nullopt;
  const kb::term x = (*a)[0];
  // Any arithmetic expression in a proof; a plain number outside one.
  std::optional<double> seconds;
  if (b.engine != nullptr) {
    seconds = b.engine->eval_value(x);
  } else if (!h.is_unbound(h.deref(x))) {
    seconds = number(h, x);
  }
  if (!seconds) return std::nullopt;
  b.env.dialogue.session().replace(dialogue::wait_t{seconds_to_hundredths(*seconds)});
  return h.str("");
}

VELMOR_BUILTIN(timer_on) {
  const auto a = match(h, args, {Want::i});
  if (!a) return std::nullopt;
  const std::int64_t ms = need_int(h, (*a)[0]);
  gui::Window* bar = b.env.dialogue.command_bar();
  if (bar == nullptr || ms < 0) return std::nullopt;
  const int id = ++b.last_timer;
  bar->startTimer(id, static_cast<int>(ms));
  b.env.dialogue.timer_started(id);
  b.facts.replace(timer_id{id});
  return h.str(std::to_string(id));
}

VELMOR_BUILTIN(timer_off) {
  if (const auto t = b.facts.first<timer_id>()) {
    b.facts.remove_all<timer_id>();
    // A timer whose Command bar has closed is gone with it.
    if (gui::Window* bar = b.env.dialogue.command_bar()) bar->stopTimer(t->id);
  }
  return h.str("");
}

}  // namespace velmor::builtins
