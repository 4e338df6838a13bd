// execute: the command table, tried in its order: the first command whose
// words the order says and that takes it carries the order out and gives
// the reply. A command that does not take it lets the next one try; what a
// command did before it found that it does not take the order stays done.
#include "command_execution/command_execution.h"
#include "command_execution/execute_impl.h"
#include "command_execution/forecasts.h"
#include "command_execution/recognise.h"
#include "grammar/parse.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/dispatch.h"
#include "platform_layer/core/runtime_error.h"
#include "term_conversion/pickers.h"

namespace velmor::exec {

namespace {

using dialogue::add_flag;
using dialogue::beep_flag;
using dialogue::conscience_flag;
using dialogue::edit_flag;
using dialogue::flag;
using dialogue::object_flag;
using dialogue::pause_flag;
using dialogue::remem_forec_flag;
using dialogue::SessionState;
using dialogue::trace_flag;
using grammar::sent;
using Reply = std::optional<std::string>;

// flag(1, 1): short answers.
bool short_answers(const SessionState& s) {
  return s.contains<flag>([](const flag& f) { return f.kind == 1 && f.value == 1; });
}

// The answer window shows the whole answer file (an empty one is made when
// there is none), when answers go to the answer file; nothing otherwise,
// nor without the answer window.
void show_answer_file(dialogue::Dialogue& d) {
  if (d.stream_str()) d.show_answers();
}

// ---- The words that pick a command ----

// How a command's words must stand in the order for it to be tried.
enum class Shape {
  verb,         // some verb reads `verb`
  verb_object,  // and some direct object reads `noun`
  turn,         // the switch "turn" `verb` [modifier] `noun` (has_switch)
  exact,        // exactly the two-word order `verb` `noun`
  any,          // the command itself decides
};

struct Words {
  Shape shape;
  std::string_view verb;  // the verb, or a switch's preposition
  std::string_view noun = {};
  std::string_view modifier = {};  // a switch's one determiner word; "": none
};

constexpr Words verb(std::string_view v) { return {Shape::verb, v}; }
constexpr Words verb_object(std::string_view v, std::string_view noun) { return {Shape::verb_object, v, noun}; }
constexpr Words turn(std::string_view prep, std::string_view noun) { return {Shape::turn, prep, noun}; }
constexpr Words turn(std::string_view prep, std::string_view modifier, std::string_view noun) {
  return {Shape::turn, prep, noun, modifier};
}
constexpr Words exact(std::string_view v, std::string_view noun) { return {Shape::exact, v, noun}; }
constexpr Words any() { return {Shape::any, {}}; }

bool said(const Words& w, const sent& s) {
  switch (w.shape) {
    case Shape::verb: return has_verb(s, w.verb);
    case Shape::verb_object: return has_verb(s, w.verb) && has_object_noun(s, w.noun);
    case Shape::turn:
      return has_switch(s, w.verb, w.modifier.empty() ? std::nullopt : std::optional(w.modifier), w.noun);
    case Shape::exact: return is_exact_order(s, w.verb, w.noun);
    case Shape::any: return true;
  }
  return false;
}

}  // namespace

// ---- The commands ----

// Each command carries out the order whose words picked it and gives the
// reply; nothing when it does not take the order after all.
struct CommandExecution::Commands {
  struct Order {
    CommandExecution& x;
    dialogue::Dialogue& d;
    const sent& s;
    SessionState& ss;
  };
  using Command = Reply (*)(Order&);

  static Reply ok() { return std::string(kOk); }

  static Reply stop(Order& o) {
    o.x.env_.reaction.put_stop();
    return std::string(kStopReply);
  }
  static Reply pause(Order& o) {
    o.ss.add(pause_flag{});
    return std::string(kPauseReply);
  }
  static Reply resume(Order& o) {
    o.ss.remove_all<pause_flag>();
    return std::string(kContinueReply);
  }
  // Forget rules [from X].
  static Reply forget_rules(Order& o) {
    o.d.refuse_from_peer();
    return o.x.env_.kb.del_rules(rules_chain(o.s), o.d.questions());
  }
  // Calculate #fn(@V); clauses.
  static Reply calculate(Order& o) { return o.x.calculate(o.d, o.s); }
  static Reply short_on(Order& o) {
    if (short_answers(o.ss)) return std::string(kShortAlready);
    o.ss.add(flag{1, 1});
    return ok();
  }
  static Reply full_on(Order& o) {
    if (!short_answers(o.ss)) return std::string(kFullAlready);
    o.ss.remove_all<flag>([](const flag& f) { return f.kind == 1 && f.value == 1; });
    return ok();
  }
  // The goal machine.
  static Reply vm_on(Order& o) {
    if (o.x.vm_running()) return std::string(kVmAlready);
    o.d.refuse_from_peer();
    o.d.write_line(kVmStarting);
    o.x.run_vm(o.d);
    return std::string(kVmStopped);
  }
  static Reply vm_off(Order& o) {
    o.x.stop_vm_flag_ = true;
    return ok();
  }
  // A switch on: exactly one fact of the kind. Off: none.
  template <class F>
  static Reply switch_on(Order& o) {
    o.ss.remove_all<F>();
    o.ss.add(F{});
    return ok();
  }
  template <class F>
  static Reply switch_off(Order& o) {
    o.ss.remove_all<F>();
    return ok();
  }
  // The mode changes also when there is no answer window to show the file
  // in.
  static Reply add_answers(Order& o) {
    o.ss.add(add_flag{});
    show_answer_file(o.d);
    return ok();
  }
  // Combine items for a budget.
  static Reply combine(Order& o) {
    o.x.env_.reaction.trace_comm(o.s);
    o.d.open_ansstream();
    std::string reply;
    {
      const AnswerStreamClose close(o.d);
      reply = find_comb(o.x, o.s);
    }
    show_answer_file(o.d);
    return reply;
  }
  static Reply erase_knowledge(Order& o) { return o.x.erase_knowledge(o.d); }
  // The user's own action.
  static Reply user_action(Order& o) { return o.x.user_action(o.s); }

  // The table, tried in its order.
  static constexpr core::Entry<Words, Command> kTable[] = {
      {verb("stop"), stop},
      {verb("pause"), pause},
      {verb("continue"), resume},
      {verb_object("forget", "rule"), forget_rules},
      {any(), calculate},
      {turn("on", "short", "answer"), short_on},
      {turn("on", "full", "answer"), full_on},
      {turn("on", "virtual", "machine"), vm_on},
      {turn("off", "virtual", "machine"), vm_off},
      {turn("on", "conscience"), switch_on<conscience_flag>},
      {turn("off", "conscience"), switch_off<conscience_flag>},
      {exact("add", "answer"), add_answers},
      {exact("overwrite", "answer"), switch_off<add_flag>},
      {verb_object("remember", "forecast"), switch_on<remem_forec_flag>},
      {verb_object("forget", "forecast"), switch_off<remem_forec_flag>},
      {turn("on", "trace"), switch_on<trace_flag>},
      {turn("off", "trace"), switch_off<trace_flag>},
      {verb("combine"), combine},
      {turn("on", "sound"), switch_on<beep_flag>},
      {turn("off", "sound"), switch_off<beep_flag>},
      {turn("on", "object"), switch_on<object_flag>},
      {turn("off", "object"), switch_off<object_flag>},
      {exact("erase", "knowledge"), erase_knowledge},
      {any(), user_action},
  };
};

CommandExecution::CommandExecution(ExecEnv env) : env_(env) {}

std::string CommandExecution::execute(dialogue::Dialogue& d, const sent& s) {
  Commands::Order order{*this, d, s, d.session()};
  for (const auto& command : Commands::kTable)
    if (said(command.key, s))
      if (Reply reply = command.handler(order)) return std::move(*reply);
  return std::string(kCannotExecute);
}

}  // namespace velmor::exec
