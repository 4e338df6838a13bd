// The goal machine (virtual machine 1.0): the recorded sentences of chain
// "goals" are standing orders, executed pass after pass until a stop is
// asked for. An order with conditions ("A if B") is executed once for each
// way its conditions hold at that moment, with its variables filled in.
// Window events are let through after every goal and on every pass, so
// that the user keeps working, and Break ends the machine at once.
#include "platform_layer/core/runtime_error.h"
#include "reaction/reaction_impl.h"
#include "term_conversion/conversion.h"

namespace velmor::reaction {

namespace {

using namespace dialogue;

// A pass that ran no goal waits this long for an event before the next
// one, so that an empty chain costs no processor time.
constexpr int kIdlePassMs = 100;

// The terms a pass made, dropped after it, so that memory does not grow
// with the number of passes.
class HeapScope {
 public:
  explicit HeapScope(kb::Heap& h) : h_(h), mark_(h.mark()) {}
  ~HeapScope() { h_.release(mark_); }
  HeapScope(const HeapScope&) = delete;
  HeapScope& operator=(const HeapScope&) = delete;

 private:
  kb::Heap& h_;
  kb::Heap::Mark mark_;
};

}  // namespace

std::string Reactor::execute(const sent& s) {
  return execution != nullptr ? execution->execute(d_, s) : std::string(kCannotExecute);
}

// One goal: a compound is executed for every solution of its conditions,
// any other sentence once.
void Reactor::vm_goal(const sent& goal) {
  const auto* c = goal.get_if<sent::c>();
  if (c == nullptr) {
    write_reply(execute(goal));
    return;
  }
  const auto conditions = conv::body_list(c->body);
  const auto order = conv::sent_list(grammar::cla_sent(c->head));
  const auto* tagged = order ? order->get_if<sterm::c>() : nullptr;
  if (!conditions || tagged == nullptr) return;
  kb::Proof proof(engine_, *conditions);
  while (proof.next()) {
    std::optional<sent> filled;
    if (auto args = engine_.to_engine(tagged->args, proof.env()))
      if (auto stored = engine_.to_stored(*args, proof.env(), true))
        filled = conv::sent_list(sterm::c{tagged->tag, std::move(*stored)});
    if (filled) write_reply(execute(*filled));
    d_.gui().processEvents();
    if (s_.contains<break_flag>()) return;
  }
}

void Reactor::run_vm() {
  vm_.stop = false;
  struct Running {
    bool& running;
    explicit Running(bool& r) : running(r) { running = true; }
    ~Running() { running = false; }
  } running(vm_.running);
  while (!s_.contains<break_flag>()) {
    const HeapScope pass(heap_);
    int goals = 0;
    try {
      for (auto at = env_.kb.chain_first("goals"); at; at = env_.kb.chain_next(*at)) {
        const kb::KnowledgeBase::Element e = env_.kb.element(*at);
        if (!e.step) continue;  // stored facts and rules are passed over
        ++goals;
        try {
          vm_goal(*e.step);
        } catch (const core::RuntimeError& err) {
          if (err.is_break()) return;
          vm_error(err.what());
        } catch (const std::exception& err) {
          vm_error(err.what());
        }
        d_.gui().processEvents();
        if (s_.contains<break_flag>()) return;
      }
    } catch (const core::RuntimeError& err) {
      // The chain changed under the pass: its element is gone.
      if (err.code() != kb::kStaleRefCode) throw;
      ++goals;
    }
    if (vm_.stop) return;
    if (goals == 0) {
      d_.gui().waitForEvents(kIdlePassMs);
    }
  }
}

void Reactor::vm_error(const std::string& message) {
  // The rest of the pass still runs; the machine stops at its end.
  d_.bee_beep();
  vm_.stop = true;
  d_.questions().error("Error", message);
  d_.close_ansstream();
}

std::string Reactor::vm_on() {
  if (vm_.running) return "Virtual machine 1.0 is already running.";
  write_line("Starting virtual machine 1.0.");
  run_vm();
  return "Virtual machine 1.0 is stopped.";
}

std::string Reactor::vm_off() {
  vm_.stop = true;
  return "OK.";
}

}  // namespace velmor::reaction
