// The dispatchers FUNC and FUNC1 and the state of the built-ins.
#include <utility>

#include "builtins/call_args.h"
#include "builtins/calls.h"
#include "dialogue_loop/dialogue.h"
#include "platform_layer/core/dispatch.h"
#include "program_state/program_state.h"
#include "record_db/record_db.h"

namespace velmor::builtins {

namespace {

using Entry = core::Entry<std::string_view, Call>;

// Looks a built-in up by name in a constant table and runs its clause function, taking back the
// bindings of a call that fails. The name repeat is not in that table: it goes through
// call_nondet, which hands a result to a continuation and tries again while the loop's flag
// stands. That flag lives in the shared facts, where the repeat_on and repeat_off clauses set and
// remove it, so work done inside the continuation can end the loop.
#define VELMOR_ENTRY(name) Entry{#name, &call_##name}

// Every built-in name in the order of the clause table. A name's clauses
// are tried inside its function.
constexpr Entry kCalls[] = {
    VELMOR_ENTRY(exp),         VELMOR_ENTRY(ln),          VELMOR_ENTRY(log),        VELMOR_ENTRY(pw),
    VELMOR_ENTRY(sin),         VELMOR_ENTRY(asin),        VELMOR_ENTRY(cos),        VELMOR_ENTRY(tan),
    VELMOR_ENTRY(atan),        VELMOR_ENTRY(round),       VELMOR_ENTRY(trunc),      VELMOR_ENTRY(open_db),
    VELMOR_ENTRY(close_db),    VELMOR_ENTRY(ask),         VELMOR_ENTRY(property),   VELMOR_ENTRY(bin),
    VELMOR_ENTRY(browse),      VELMOR_ENTRY(show),        VELMOR_ENTRY(mark),       VELMOR_ENTRY(unmark),
    VELMOR_ENTRY(change_type), VELMOR_ENTRY(draw),
    VELMOR_ENTRY(open_file),   VELMOR_ENTRY(close_file),  VELMOR_ENTRY(write_file), VELMOR_ENTRY(write_answer),
    VELMOR_ENTRY(write_to),    VELMOR_ENTRY(stop),        VELMOR_ENTRY(tell),       VELMOR_ENTRY(time),
    VELMOR_ENTRY(date),        VELMOR_ENTRY(repeat_on),   VELMOR_ENTRY(repeat_off), VELMOR_ENTRY(beep),
    VELMOR_ENTRY(note),        VELMOR_ENTRY(goto),        VELMOR_ENTRY(open_inet),  VELMOR_ENTRY(close_inet),
    VELMOR_ENTRY(inet_protocol), VELMOR_ENTRY(write_inet), VELMOR_ENTRY(conv_rates), VELMOR_ENTRY(timer_on),
    VELMOR_ENTRY(timer_off),   VELMOR_ENTRY(wait),        VELMOR_ENTRY(wait_t),     VELMOR_ENTRY(to_str),
    VELMOR_ENTRY(str_int),     VELMOR_ENTRY(str_real),    VELMOR_ENTRY(str_color),  VELMOR_ENTRY(trace),
};

#undef VELMOR_ENTRY
// A name entered twice in the table stops the build.
static_assert(core::keys_unique(kCalls));

}  // namespace

Builtins::Builtins(BuiltinsEnv e) : env(std::move(e)) {}

gui::WaitPump& Builtins::pump() { return env.dialogue.pump(); }

Builtins::~Builtins() {
  // Uses the record store through a reference, so the store must still exist when the built-ins
  // are destroyed.
  if (record_db_open) env.records.close_db();
}

std::optional<kb::term> Builtins::call(kb::Heap& h, std::string_view name, kb::terml args) {
  const Call call = core::find_handler(kCalls, name);
  if (call == nullptr) return std::nullopt;
  const kb::Heap::Mark m = h.mark();
  Result r = call(*this, h, args);
  // Clauses may bind arguments and then decline, for instance after a later check; undoing here
  // spares each of them its own clean-up.
  if (!r) h.undo(m);
  return r;
}

std::optional<std::string> Builtins::repeat_id(kb::Heap& h, std::string_view name, kb::terml args) {
  if (name != "repeat") return std::nullopt;
  const auto a = match(h, args, {Want::s});
  if (!a) return std::nullopt;
  // An unbound Id raises the free-value error instead of declining the call.
  return need_text(h, (*a)[0]);
}

bool Builtins::repeats(const std::string& id) const {
  return facts.contains<repfun_flag>([&](const repfun_flag& f) { return f.id == id; });
}

bool Builtins::call_nondet(kb::Heap& h, std::string_view name, kb::terml args, FunctionRef<bool(kb::term)> k) {
  const auto id = repeat_id(h, name, args);
  if (!id) return false;
  for (;;) {
    // The continuation runs before the flag is looked at, so repeat succeeds once even if
    // repeat_on was never called for this Id.
    if (k(h.str(""))) return true;
    // Asked afresh after each refusal: if the second run of the continuation calls repeat_off and
    // declines, the loop ends there with false.
    if (!repeats(*id)) return false;
  }
}

bool peer_run(const Builtins& b) {
  const auto innermost = b.env.dialogue.session().first<dialogue::stream_type>();
  // With no stream_type fact in the session, the run does not count as the peer's.
  return innermost && innermost->kind.text == "inet";
}

bool Builtins::nondet_fun(std::string_view name) { return name == "repeat"; }

bool Builtins::userdef_fun(std::string_view name) { return name == "ehandler" || name == "mydraw"; }

}  // namespace velmor::builtins
