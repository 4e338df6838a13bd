// execute: the command table, tried in its order; the first command that
// matches carries the order out and gives the reply. A command that does
// not match lets the next one try; what a command did before it found that
// it does not match stays done.
#include <functional>

#include "command_execution/command_execution.h"
#include "command_execution/execute_impl.h"
#include "command_execution/forecasts.h"
#include "command_execution/recognise.h"
#include "grammar/parse.h"
#include "knowledge_base/kb_store.h"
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

// A switch on: exactly one fact of the kind. Off: none.
template <class F>
void switch_on(SessionState& s) {
  s.remove_all<F>();
  s.add(F{});
}

// "Turn on N." turns the switch F on, "Turn off N." turns it off (no
// determiner word before the noun); "OK.", or nothing for another order.
template <class F>
Reply flag_switch(const sent& s, SessionState& ss, std::string_view prep, std::string_view noun) {
  if (!has_switch(s, prep, std::nullopt, noun)) return std::nullopt;
  if (prep == "on") switch_on<F>(ss);
  else ss.remove_all<F>();
  return std::string(kOk);
}

// The answer window shows the whole answer file (an empty one is made when
// there is none), when answers go to the answer file; nothing otherwise,
// nor without the answer window.
void show_answer_file(dialogue::Dialogue& d) {
  if (d.stream_str()) d.show_answers();
}

}  // namespace

CommandExecution::CommandExecution(ExecEnv env) : env_(env) {}

std::string CommandExecution::execute(dialogue::Dialogue& d, const sent& s) {
  SessionState& ss = d.session;
  const auto ok = [] { return std::string(kOk); };

  // The table: each command gives its reply when it took the order, or
  // nothing when it does not match.
  const std::function<Reply()> commands[] = {
      // Stop, pause, continue.
      [&]() -> Reply {
        if (!has_verb(s, "stop")) return std::nullopt;
        env_.reaction.put_stop();
        return std::string(kStopReply);
      },
      [&]() -> Reply {
        if (!has_verb(s, "pause")) return std::nullopt;
        ss.add(pause_flag{});
        return std::string(kPauseReply);
      },
      [&]() -> Reply {
        if (!has_verb(s, "continue")) return std::nullopt;
        ss.remove_all<pause_flag>();
        return std::string(kContinueReply);
      },
      // Forget rules [from X].
      [&]() -> Reply {
        if (!has_verb(s, "forget") || !has_object_noun(s, "rule")) return std::nullopt;
        d.refuse_from_peer();
        return env_.kb.del_rules(rules_chain(s), d.questions());
      },
      // Calculate #fn(@V); clauses.
      [&]() -> Reply { return calculate(d, s); },
      // Short and full answers.
      [&]() -> Reply {
        if (!has_switch(s, "on", "short", "answer")) return std::nullopt;
        if (short_answers(ss)) return std::string(kShortAlready);
        ss.add(flag{1, 1});
        return ok();
      },
      [&]() -> Reply {
        if (!has_switch(s, "on", "full", "answer")) return std::nullopt;
        if (!short_answers(ss)) return std::string(kFullAlready);
        ss.remove_all<flag>([](const flag& f) { return f.kind == 1 && f.value == 1; });
        return ok();
      },
      // The goal machine on and off.
      [&]() -> Reply {
        if (!has_switch(s, "on", "virtual", "machine")) return std::nullopt;
        if (vm_running()) return std::string(kVmAlready);
        d.refuse_from_peer();
        d.write_line(kVmStarting);
        run_vm(d);
        return std::string(kVmStopped);
      },
      [&]() -> Reply {
        if (!has_switch(s, "off", "virtual", "machine")) return std::nullopt;
        stop_vm_flag_ = true;
        return ok();
      },
      // The conscience.
      [&] { return flag_switch<conscience_flag>(s, ss, "on", "conscience"); },
      [&] { return flag_switch<conscience_flag>(s, ss, "off", "conscience"); },
      // Add and overwrite answers. The mode changes also when there is no
      // answer window to show the file in.
      [&]() -> Reply {
        if (!is_exact_order(s, "add", "answer")) return std::nullopt;
        ss.add(add_flag{});
        show_answer_file(d);
        return ok();
      },
      [&]() -> Reply {
        if (!is_exact_order(s, "overwrite", "answer")) return std::nullopt;
        return ss.remove_all<add_flag>(), ok();
      },
      // Remember and forget forecasts.
      [&]() -> Reply {
        if (!has_verb(s, "remember") || !has_object_noun(s, "forecast")) return std::nullopt;
        return switch_on<remem_forec_flag>(ss), ok();
      },
      [&]() -> Reply {
        if (!has_verb(s, "forget") || !has_object_noun(s, "forecast")) return std::nullopt;
        return ss.remove_all<remem_forec_flag>(), ok();
      },
      // The trace.
      [&] { return flag_switch<trace_flag>(s, ss, "on", "trace"); },
      [&] { return flag_switch<trace_flag>(s, ss, "off", "trace"); },
      // Combine items for a budget.
      [&]() -> Reply {
        if (!has_verb(s, "combine")) return std::nullopt;
        env_.reaction.trace_comm(s);
        d.open_ansstream();
        std::string reply;
        {
          const AnswerStreamClose close(d);
          reply = find_comb(*this, s);
        }
        show_answer_file(d);
        return reply;
      },
      // Sound and object view.
      [&] { return flag_switch<beep_flag>(s, ss, "on", "sound"); },
      [&] { return flag_switch<beep_flag>(s, ss, "off", "sound"); },
      [&] { return flag_switch<object_flag>(s, ss, "on", "object"); },
      [&] { return flag_switch<object_flag>(s, ss, "off", "object"); },
      // Erase the knowledge base.
      [&]() -> Reply {
        if (!is_exact_order(s, "erase", "knowledge")) return std::nullopt;
        return erase_knowledge(d);
      },
      // The user's own action.
      [&]() -> Reply { return user_action(s); },
  };
  for (const auto& command : commands)
    if (Reply reply = command()) return std::move(*reply);
  return std::string(kCannotExecute);
}

}  // namespace velmor::exec
