// The built-in commands that need more than a flag: calculate and erasing
// the knowledge base.
#include <algorithm>
#include <iterator>

#include "command_execution/command_execution.h"
#include "command_execution/execute_impl.h"
#include "command_execution/recognise.h"
#include "grammar/parse.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/runtime_error.h"
#include "question_answering/question_answering.h"
#include "term_conversion/pickers.h"

namespace velmor::exec {

using grammar::sent;

CommandExecution::Reply CommandExecution::calculate(dialogue::Dialogue& d, const sent& s) {
  const auto* b = s.get_if<sent::b>();
  if (b == nullptr || b->clauses.empty()) return std::nullopt;
  const sent first = grammar::cla_sent(b->clauses.front());
  if (!has_verb(first, "calculate")) return std::nullopt;
  env_.reaction.trace_comm(first);
  const auto fun = conv::get_calc_fun(first);
  if (!fun) return std::nullopt;
  const sent rest{sent::b{grammar::clalist(b->clauses.begin() + 1, b->clauses.end())}};
  // The order opens no answer stream: the result line goes to the current
  // output and the answer window, and the answer file is left as it was.
  // A function that is no fold says so and is no answer.
  const bool fold = std::find(std::begin(qa::kAmountFunctions), std::end(qa::kAmountFunctions), fun->first) !=
                    std::end(qa::kAmountFunctions);
  env_.questions.calc_amount(d, fun->first, fun->second, rest);
  return fold ? std::string(kOk) : std::string();
}

CommandExecution::Reply CommandExecution::erase_knowledge(dialogue::Dialogue& d) {
  // The dialogue reads no further sentence, whatever the answer.
  d.session().add(dialogue::edit_flag{});
  d.refuse_from_peer();
  const dialogue::SessionState& ss = d.session();
  if (vm_running() || ss.contains<dialogue::modell_flag>() || ss.contains<dialogue::run_chain_flag>() ||
      ss.contains<dialogue::tell_flag>())
    return std::string(kKbInUse);
  kb::KnowledgeBase& kb = env_.kb;
  const std::string file = kb.file();
  const extdb::Place place = kb.place();
  if (d.questions().ask("Warning", "Erase " + file + "?", {"OK", "Cancel"}) != 0) return std::string(kNotErased);
  try {
    kb.erase_kb();
  } catch (const core::RuntimeError& e) {
    // A proof let this order through while it reads the knowledge base.
    if (e.code() == kb::kKbInUseCode) return std::string(kKbInUse);
    throw;
  } catch (...) {
    // The knowledge base is not left closed: the file as it now stands is
    // opened again before the error is reported.
    if (!kb.is_open()) {
      try {
        kb.open_kb(file, place);
      } catch (...) {
      }
    }
    throw;
  }
  return std::string(kErased);
}

}  // namespace velmor::exec
