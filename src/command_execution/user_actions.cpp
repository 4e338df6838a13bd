// The user's own actions: an order that no built-in command takes is proved
// as a goal against the knowledge base; its rules' bodies do the work.
#include "command_execution/command_execution.h"
#include "command_execution/execute_impl.h"
#include "knowledge_base/engine.h"
#include "knowledge_base/kb_store.h"
#include "term_conversion/conversion.h"

namespace velmor::exec {

CommandExecution::Reply CommandExecution::user_action(const grammar::sent& s) {
  auto goal = conv::csent_list(s);
  if (!goal) return std::nullopt;
  kb::Engine& engine = env_.engine;
  bool proved = false;
  {
    const kb::HeapScope scope(engine.heap());
    // A fresh binding list for every order; the first proof commits, and
    // a cut at the top of the goal commits only this proof's choices.
    kb::Proof proof(engine, *goal);
    proved = proof.next();
  }
  if (!proved) return std::nullopt;
  return std::string();
}

}  // namespace velmor::exec
