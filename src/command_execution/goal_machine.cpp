// The goal machine ("Virtual machine 1.0"): the goals of chain "goals" run
// pass after pass, each through execute, until a stop is ordered.
#include <vector>

#include "command_execution/command_execution.h"
#include "command_execution/execute_impl.h"
#include "grammar/parse.h"
#include "knowledge_base/engine.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/runtime_error.h"
#include "question_answering/question_answering.h"
#include "term_conversion/conversion.h"

namespace velmor::exec {

namespace {

constexpr std::string_view kGoalsChain = "goals";

void write_reply(dialogue::Dialogue& d, const std::string& reply) {
  if (!reply.empty()) d.write_line(reply);
}

}  // namespace

void CommandExecution::run_goal(dialogue::Dialogue& d, const grammar::sent& goal) {
  const auto* rule = goal.get_if<grammar::sent::c>();
  if (rule == nullptr) {
    write_reply(d, execute(d, goal));
    d.gui().processEvents();
    return;
  }
  // An order with conditions: executed once for every solution of the
  // conditions, with the order's variables filled in from it.
  const auto head = conv::sent_list(grammar::cla_sent(rule->head));
  if (!head || !head->is<grammar::sterm::c>()) return;
  const grammar::sent conditions{grammar::sent::b{rule->body}};
  kb::Engine& engine = env_.engine;
  env_.questions.proc_unif(conditions, [&](const grammar::sent&, kb::binding_list env) {
    std::optional<grammar::sent> order;
    {
      const kb::HeapScope scope(engine.heap());
      const auto t = engine.to_engine(*head, env);
      const auto filled = t ? engine.to_stored(*t, env) : std::nullopt;
      order = filled ? conv::sent_list(*filled) : std::nullopt;
    }
    if (order) write_reply(d, execute(d, *order));
    d.gui().processEvents();
    return false;
  });
}

void CommandExecution::run_vm(dialogue::Dialogue& d) {
  kb::KnowledgeBase& kb = env_.kb;
  stop_vm_flag_ = false;
  vm_flag_ = true;
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{vm_flag_};
  for (;;) {
    // The goals as the pass begins; a goal that changes the chain changes
    // the next pass.
    std::vector<kb::Ref> goals;
    for (auto ref = kb.chain_first(kGoalsChain); ref; ref = kb.chain_next(*ref)) goals.push_back(*ref);
    for (const kb::Ref ref : goals) {
      try {
        const kb::HeapScope scope(env_.engine.heap());
        const kb::KnowledgeBase::Element e = kb.element(ref);
        if (e.step) run_goal(d, *e.step);
      } catch (const std::exception& ex) {
        // An error ends this goal and, after the pass, the machine.
        const auto* re = dynamic_cast<const core::RuntimeError*>(&ex);
        stop_vm_flag_ = true;
        d.drop_ansstream();
        // A Break asked for in the dialogue ends the run the machine was
        // started in too, and the dialogue tells it once when it goes on.
        if (re != nullptr && re->is_break() && d.session().contains<dialogue::break_flag>()) continue;
        d.bee_beep();
        d.show_error(re != nullptr ? re->code() : -1, ex.what());
      }
    }
    // Once a pass, so that a stop can arrive even without goals.
    d.gui().processEvents();
    // Without goals no stop could ever come from a goal; Break ends the
    // machine as it ends a run.
    if (goals.empty() || d.session().contains<dialogue::break_flag>()) stop_vm_flag_ = true;
    if (stop_vm_flag_) return;
  }
}

}  // namespace velmor::exec
