// The clauses of the dispatcher, one function a built-in name, in the
// files of their groups. Private to the built-ins.
#pragma once

#include <optional>

#include "builtins/builtins.h"
#include "knowledge_base/engine_term.h"

namespace velmor::builtins {

using Result = std::optional<kb::term>;
using Call = Result (*)(Builtins&, kb::Heap&, kb::terml);

// The text being run is the peer's (its answers go back to the peer): the
// innermost run's answer stream is "inet".
bool peer_run(const Builtins& b);

#define VELMOR_BUILTIN(name) \
  Result call_##name([[maybe_unused]] Builtins& b, [[maybe_unused]] kb::Heap& h, [[maybe_unused]] kb::terml args)

// Mathematics (number_calls.cpp).
VELMOR_BUILTIN(exp);
VELMOR_BUILTIN(ln);
VELMOR_BUILTIN(log);
VELMOR_BUILTIN(pw);
VELMOR_BUILTIN(sin);
VELMOR_BUILTIN(asin);
VELMOR_BUILTIN(cos);
VELMOR_BUILTIN(tan);
VELMOR_BUILTIN(atan);
VELMOR_BUILTIN(round);
VELMOR_BUILTIN(trunc);
// Text conversions (number_calls.cpp).
VELMOR_BUILTIN(conv_rates);
VELMOR_BUILTIN(str_int);
VELMOR_BUILTIN(str_real);
VELMOR_BUILTIN(str_color);
// The record database (record_calls.cpp).
VELMOR_BUILTIN(open_db);
VELMOR_BUILTIN(close_db);
VELMOR_BUILTIN(property);
VELMOR_BUILTIN(bin);
VELMOR_BUILTIN(browse);
VELMOR_BUILTIN(show);
VELMOR_BUILTIN(mark);
VELMOR_BUILTIN(unmark);
VELMOR_BUILTIN(change_type);
// The drawing (draw_calls.cpp).
VELMOR_BUILTIN(draw);
// User files and the answer file (file_calls.cpp).
VELMOR_BUILTIN(open_file);
VELMOR_BUILTIN(close_file);
VELMOR_BUILTIN(write_file);
VELMOR_BUILTIN(write_answer);
VELMOR_BUILTIN(write_to);
// Dialogue control, dialogs and term texts (dialogue_calls.cpp).
VELMOR_BUILTIN(stop);
VELMOR_BUILTIN(tell);
VELMOR_BUILTIN(goto);
VELMOR_BUILTIN(repeat_on);
VELMOR_BUILTIN(repeat_off);
VELMOR_BUILTIN(trace);
VELMOR_BUILTIN(ask);
VELMOR_BUILTIN(note);
VELMOR_BUILTIN(to_str);
// Time, date, waits and timers (time_calls.cpp).
VELMOR_BUILTIN(time);
VELMOR_BUILTIN(date);
VELMOR_BUILTIN(beep);
VELMOR_BUILTIN(wait);
VELMOR_BUILTIN(wait_t);
VELMOR_BUILTIN(timer_on);
VELMOR_BUILTIN(timer_off);
// The peer channel (inet_calls.cpp).
VELMOR_BUILTIN(open_inet);
VELMOR_BUILTIN(close_inet);
VELMOR_BUILTIN(inet_protocol);
VELMOR_BUILTIN(write_inet);

}  // namespace velmor::builtins
