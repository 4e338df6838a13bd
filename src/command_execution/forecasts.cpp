// Forecasts: one step of forward inference whose future-tense consequences
// are told in the present tense, and the timed modelling loop that repeats
// the step until it is switched off.
#include "command_execution/forecasts.h"

#include "builtins/numeric.h"
#include "command_execution/command_execution.h"
#include "command_execution/execute_impl.h"
#include "english_writer/english_writer.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/runtime_error.h"
#include "question_answering/question_answering.h"
#include "term_conversion/conversion.h"
#include "term_conversion/pickers.h"

namespace velmor::exec {

namespace {

using dialogue::break_flag;
using dialogue::modell_flag;
using dialogue::remem_forec_flag;
using dialogue::unify_tense_flag;
using grammar::sent;
using grammar::sterm;
using grammar::words1;

// The form number of a verb after "will".
constexpr int kFutureForm = 10;

// One flag F in the session while the scope lasts (unify_tense_flag during
// a step's pass, modell_flag while the loop runs), none on every exit.
template <class F>
class FlagScope {
 public:
  explicit FlagScope(dialogue::SessionState& s) : s_(s) { s_.add(F{}); }
  ~FlagScope() { s_.remove_all<F>(); }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  dialogue::SessionState& s_;
};

bool has_future_verb(const sent& s) {
  return conv::get_pred(s, [](const words1& v) {
    const auto* w = v.get_if<words1::w>();
    return w != nullptr && w->part.kind == lexicon::PartKind::v && w->form == kFutureForm;
  });
}

// forecast2: one consequence. A consequence with several future verbs is
// told (and remembered) once.
void forecast2(CommandExecution& x, const sent& s) {
  ExecEnv& env = x.env();
  dialogue::Dialogue& d = env.dialogue;
  if (s.is<sent::comm>() || s.is<sent::comm2>() || s.is<sent::fun>()) {
    x.execute(d, s);
    return;
  }
  if (!has_future_verb(s)) return;
  const sent agreed = qa::agree_pred(s, env.forms);
  const auto term = conv::sent_list(agreed);
  if (!term) return;
  // remem_forec: without word keys; the step indexes the chain when it
  // becomes the present.
  if (d.session().contains<remem_forec_flag>())
    env.kb.insert_kb(0, env.kb.get_work_chain("future"), *term, sterm::a{"true"});
  d.write_line(env.writer.write_sent(agreed).value_or(std::string()));
}

// forec_err: the message of an error that ended the pass. A Break is told
// as the dialogue tells it, once a run.
void forec_err(dialogue::Dialogue& d, int code) {
  if (code == core::kBreakCode)
    d.show_error(code, "");
  else
    d.write_line(std::string(kForecastError) + std::to_string(code));
}

// How a step ended.
enum class Step { made, broke, refused };

Step forecast_step(CommandExecution& x) {
  ExecEnv& env = x.env();
  dialogue::Dialogue& d = env.dialogue;
  kb::KnowledgeBase& kb = env.kb;
  d.refuse_from_peer();
  if (d.session().contains<unify_tense_flag>()) {
    d.write_line(kForecastInStep);
    return Step::refused;
  }
  const std::string present = kb.get_work_chain("present");
  if (present == kb.get_work_chain("future")) {
    d.write_line(kForecastInProblem);
    return Step::refused;
  }
  bool broke = false;
  try {
    const FlagScope<unify_tense_flag> tense(d.session());
    const kb::HeapScope heap(env.engine.heap());
    kb::Engine::Forward forward(env.engine);
    while (auto c = forward.next()) {
      if (auto s = conv::sent_list(*c)) forecast2(x, *s);
    }
  } catch (const core::RuntimeError& e) {
    broke = e.is_break();
    forec_err(d, e.code());
  }
  kb.del_chain(1, present);
  kb.adj_ind_ins(2, kb.get_work_chain("future"));
  kb.swap_work_chains();
  return broke ? Step::broke : Step::made;
}

}  // namespace

std::string forecast(CommandExecution& x) {
  forecast_step(x);
  return std::string();
}

namespace {

// The step of a "forecast:" goal: fails when the step is refused.
bool forecast_goal(CommandExecution& x) { return forecast_step(x) != Step::refused; }

}  // namespace

std::optional<std::string> forecast(CommandExecution& x, const std::string& mode, double seconds) {
  dialogue::Dialogue& d = x.env().dialogue;
  dialogue::SessionState& s = d.session();
  if (mode == "off") {
    s.remove_all<modell_flag>();
    return std::string();
  }
  if (mode != "on") return std::nullopt;
  // A peer's text may stop the loop, not start it.
  d.refuse_from_peer();
  if (s.contains<modell_flag>() || s.contains<unify_tense_flag>()) {
    d.write_line(s.contains<modell_flag>() ? kLoopRunning : kForecastInStep);
    return std::string();
  }
  // The wait is set before the loop starts, so that a wait out of range
  // leaves no loop switched on.
  s.replace(dialogue::wait_t{builtins::seconds_to_hundredths(seconds)});
  const FlagScope<modell_flag> loop(s);
  for (;;) {
    const bool broke = forecast_step(x) == Step::broke;
    d.gui().processEvents();
    // Break ends the loop: break_flag stays set until the next GO, so every
    // later step would only say "Break." again.
    if (broke || s.contains<break_flag>()) break;
    d.wait_tim();
    if (!s.contains<modell_flag>() || s.contains<break_flag>()) break;
  }
  return std::string();
}

std::optional<double> conv_val1(const grammar::onetok& t) {
  if (const auto* r = t.get_if<grammar::onetok::r>()) return r->value;
  if (const auto* i = t.get_if<grammar::onetok::i>()) return static_cast<double>(i->value);
  return std::nullopt;
}

std::optional<std::string> sel_forec_args(CommandExecution& x, const grammar::toklist& tokens) {
  const auto* first = tokens.empty() ? nullptr : tokens.front().get_if<grammar::onetok::s>();
  if (first != nullptr && first->text == "off") return forecast(x, "off", 0.0);
  if (first == nullptr || tokens.size() != 2) return std::nullopt;
  const auto seconds = conv_val1(tokens[1]);
  if (!seconds) return std::nullopt;
  return forecast(x, first->text, *seconds);
}

bool CommandGoals::command(kb::Engine& e, int kind, std::string_view name, kb::terml args) {
  if (kind == 0 && name == "forecast") return forecast_goal(x_);
  // The arguments with the proof's bindings, as stored terms.
  const kb::HeapScope heap(e.heap());
  const auto stored = e.to_stored(args, e.heap().fresh(), true);
  if (!stored) return false;
  if (kind == 1 && name == "forecast") {
    const auto tokens = conv::tokl_terml(*stored);
    return tokens && exec::sel_forec_args(x_, *tokens).has_value();
  }
  return false;
}

std::optional<std::string> Forecasts::forecast(dialogue::Dialogue&) { return exec::forecast(x_); }

std::optional<std::string> Forecasts::sel_forec_args(dialogue::Dialogue&, const grammar::toklist& tokens) {
  return exec::sel_forec_args(x_, tokens);
}

}  // namespace velmor::exec
