// The built-in functions of rules and sentences: the dispatcher FUNC that
// holds every deterministic built-in, FUNC1 with repeat, and the state they
// keep (builtin_state, the program's clock, the user file).
//
// A call `#name(args)` reaches them as a goal, inside an arithmetic
// expression or inside a comparison: the engine passes the name and the
// argument list as engine terms, already instantiated, and takes the
// result term. A call whose arguments no form of the name accepts fails
// quietly; an unbound value where one is needed raises core::RuntimeError
// kFreeValueCode, and the errors of the numbers theirs (numeric.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "builtins/clock.h"
#include "builtins/user_files.h"
#include "grammar/sterm.h"
#include "knowledge_base/engine_term.h"
#include "platform_layer/core/function_ref.h"
#include "platform_layer/facts/fact_kinds.h"
#include "platform_layer/facts/fact_store.h"

namespace velmor::state {
class ProgramState;
}
namespace velmor::dialogue {
class Dialogue;
class PeerChannel;
}
namespace velmor::record_db {
class RecordStore;
class RecordDialogs;
}
namespace velmor::kb {
class Engine;
}
namespace velmor::graphics {
class Graphics;
}
namespace velmor::gui {
class WaitPump;
}

namespace velmor::builtins {

// builtin_state: the built-ins' own facts, empty at start-up, never saved.
VELMOR_FACT1(search_pos, int, pos);           // where goto searches next (1-based)
VELMOR_FACT1(repflag2, int, n);               // the loop flag of goto
VELMOR_FACT1(repfun_flag, std::string, id);   // the repeat loop `id` is on
VELMOR_FACT1(timer_id, int, id);              // the timer timer_on started last
VELMOR_FLAG(wc_first_term_flag);              // first-term flag of the contents listing
using BuiltinState = facts::FactStore<search_pos, repflag2, repfun_flag, timer_id, wc_first_term_flag>;

// What the built-ins take from the rest of the program. The references
// must outlive the Builtins.
struct BuiltinsEnv {
  state::ProgramState& state;
  dialogue::Dialogue& dialogue;
  // The English text of a stored term, without its leading blank: the
  // writers' term-to-text (to_str, note); nullopt when it has none. Empty:
  // to_str and note fail.
  std::function<std::optional<std::string>(const grammar::sterm&)> sterm_text;
  // tell_o: tells the stored chain; empty: tell fails.
  std::function<void(const std::string&)> tell;
  // The record store of the record-database built-ins.
  record_db::RecordStore& records;
  // The peer channel of the network built-ins.
  dialogue::PeerChannel& peer;
  // The record dialogs whose windows show("data") makes anew.
  record_db::RecordDialogs& record_dialogs;
  // The graphics window and the drawing of the draw built-in.
  graphics::Graphics& graphics;
};

class Builtins {
 public:
  explicit Builtins(BuiltinsEnv env);
  ~Builtins();
  Builtins(const Builtins&) = delete;
  Builtins& operator=(const Builtins&) = delete;

  // FUNC: the deterministic dispatcher. The result term of the built-in
  // named `name` (exact bytes) for `args`, an engine list; nullopt when no
  // form of the name accepts the call, or for a name that has none. A call
  // that fails leaves no binding behind; one that succeeds keeps those it
  // made (str_int, time, ...).
  std::optional<kb::term> call(kb::Heap& h, std::string_view name, kb::terml args);

  // FUNC1: repeat(Id). Calls `k` with s(""); when `k` declines, calls it
  // again for as long as repfun_flag(Id) holds, and returns false when it
  // no longer does. True when `k` accepted. Fails (false, `k` not called)
  // for any other name or argument list.
  bool call_nondet(kb::Heap& h, std::string_view name, kb::terml args, FunctionRef<bool(kb::term)> k);
  // The steps of FUNC1 one at a time: the Id of a call of repeat (nullopt
  // when the call is not one), and whether repeat(Id) succeeds again now.
  std::optional<std::string> repeat_id(kb::Heap& h, std::string_view name, kb::terml args);
  bool repeats(const std::string& id) const;

  // The names that may succeed more than once ("repeat"), and the names
  // that are the user's own rules, never built in ("ehandler", "mydraw").
  static bool nondet_fun(std::string_view name);
  static bool userdef_fun(std::string_view name);

  // ---- The state of the built-ins ----
  BuiltinsEnv env;
  BuiltinState facts;
  ProgramClock clock;
  UserFile user_file;
  // The identifier timer_on gave last; each timer gets the next one.
  int last_timer = 0;
  // open_db has the record database open (and close_db has not closed it).
  bool record_db_open = false;
  // The engine whose proof makes the call now (EngineBuiltins sets it), for
  // the arithmetic value of wait_t's argument and the text of a term;
  // nullptr for a call made outside a proof.
  kb::Engine* engine = nullptr;
  // The pump of the waits and animation steps: the dialogue's
  // (Dialogue::pump).
  gui::WaitPump& pump();
};

}  // namespace velmor::builtins
