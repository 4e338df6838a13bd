// Cycles and if-blocks: their conditions proved by the inference engine,
// the counter and step of a cycle, the jumps back and to the end, and the
// skipping of a finished cycle or a false if-block; and what the engine
// reads of the session.
#include <algorithm>

#include "grammar/parse.h"
#include "platform_layer/core/numbers.h"
#include "program_state/text_utils.h"
#include "reaction/reaction_impl.h"
#include "term_conversion/conversion.h"

namespace velmor::reaction {

using namespace dialogue;

// ---- The session as the engine sees it ----------------------------------------------

bool SessionHost::break_requested() { return r_.s_.contains<break_flag>(); }
void SessionHost::poll() {
  // Window events a few times a second, so that Break is seen in a long
  // proof.
  if (r_.d_.gui().eventsDue()) r_.d_.gui().processEvents();
}
bool SessionHost::trace_on() { return r_.s_.contains<trace_flag>(); }
bool SessionHost::unify_tense() { return r_.s_.contains<unify_tense_flag>(); }
bool SessionHost::find_solution() { return r_.s_.contains<find_solu_flag>(); }
bool SessionHost::run_chain() { return r_.s_.contains<run_chain_flag>(); }
bool SessionHost::interrupts() { return r_.env_.state.screen_settings.contains<state::interr_flag>(); }
void SessionHost::let_events_through() { r_.d_.gui().processEvents(); }
std::optional<sterm> SessionHost::declared_value(std::string_view name) {
  if (in_slots != nullptr && std::find(in_slots->begin(), in_slots->end(), name) != in_slots->end())
    return std::nullopt;
  if (auto v = r_.vars_.find(name)) return *v->value;
  return std::nullopt;
}
std::optional<std::string> SessionHost::current_chain() {
  if (r_.plan_chain_) return r_.plan_chain_;
  if (auto c = r_.s_.first<cur_chain>()) return c->label;
  return std::nullopt;
}
std::optional<std::string> SessionHost::write_sentence(const grammar::sent& s) { return r_.writer_.write_sent(s); }
// The trace's entries go to the message window, also while a question's
// answers go to the answer file.
core::OutputSink* SessionHost::screen() { return &r_.d_.screen(); }
bool SessionHost::has_declared_values() { return r_.s_.contains<proc_var>(); }
void SessionHost::show_trace_bar() { r_.d_.dlg_continue_Create1(); }
void SessionHost::wait_click() { r_.wait_click(); }

void Reactor::wait_click() {
  if (!d_.dlg_continue_Create1()) return;  // no Trace bar: nobody to wait for
  s_.add(wait_click_flag{});
  d_.wait_while([&] { return s_.contains<wait_click_flag>(); });
  s_.remove_all<wait_click_flag>();
}

// ---- Conditions ------------------------------------------------------------------------

namespace {

// The most expressions taken without the engine's proof: the proof of so
// many takes fewer than the 256 steps after which it would poll the window
// and check its memory.
constexpr std::size_t kMostExpressions = 64;

// Collects the goals l(Expression) of the goal at `at` when it is such
// goals alone, joined by "," and ended by "true"; false when it holds any
// other goal.
bool logical_expressions(const kb::Pattern& p, std::uint32_t at, std::vector<std::uint32_t>& out) {
  const kb::PNode& n = p.node(at);
  if (n.kind == kb::PKind::a) return *n.v.s == "true";
  if (n.kind != kb::PKind::c) return false;
  const std::uint32_t count = p.count(n);
  if (*n.v.s == "," && count == 2)
    return logical_expressions(p, p.child(n, 0), out) && logical_expressions(p, p.child(n, 1), out);
  if (*n.v.s != "l" || count != 1 || out.size() >= kMostExpressions) return false;
  out.push_back(at);
  return true;
}

}  // namespace

// The most conditions whose terms are kept at once (the cycles and
// if-blocks of the runs going on), and the most made in one outermost run.
constexpr std::size_t kMostKeptConversions = 16;
constexpr std::size_t kMostKeptConversionsMade = 64;

std::shared_ptr<Reactor::KeptConversion> Reactor::kept_conversion(const std::shared_ptr<const CompiledCondition>& c,
                                                                  const std::vector<std::string_view>& given) {
  // Only a step of a run keeps them: a step of the command text, or of a
  // run that no sentence started, gives its terms back when it ends.
  if (react_depth_ < 2 || run_chains_.empty() || !s_.contains<run_chain_flag>()) return nullptr;
  std::shared_ptr<KeptConversion> kept;
  for (auto k = kept_conversions_.begin(); k != kept_conversions_.end(); ++k) {
    if ((*k)->condition != c) continue;
    if ((*k)->in_use) return nullptr;
    if ((*k)->made && heap_.generation() == (*k)->generation) return *k;
    kept = *k;
    kept_conversions_.erase(k);
    break;
  }
  if (kept_conversions_.size() >= kMostKeptConversions) kept_conversions_.clear();
  if (!kept || kept->made || kept->run_depth != run_chains_.size()) {
    // The first proof in this run: terms are made for a condition that
    // comes again.
    kept = std::make_shared<KeptConversion>();
    kept->condition = c;
    kept->run_depth = run_chains_.size();
    kept_conversions_.push_back(kept);
    return nullptr;
  }
  kept_conversions_.push_back(kept);
  if (kept_conversions_made_ >= kMostKeptConversionsMade) return nullptr;
  const kb::Pattern& p = c->pattern;
  const kb::Heap::Mark before = heap_.mark();
  kept->cells = heap_.fresh_block(p.slot_count());
  kept->values = heap_.fresh_block(p.slot_count());
  for (std::uint32_t k = 0; k < p.slot_count(); ++k)
    heap_.set_slot(kb::term{kept->cells.at + k}, kb::term{kept->values.at + k});
  kept->env = heap_.fresh();
  host_.in_slots = &given;
  try {
    for (const std::uint32_t at : c->expressions)
      kept->args.push_back(engine_.to_engine_args(kb::PRef{&p, at, kept->cells}, kept->env));
  } catch (...) {
    host_.in_slots = nullptr;
    kept->args.clear();
    heap_.undo(before);
    throw;
  }
  host_.in_slots = nullptr;
  heap_.watch(static_cast<std::uint32_t>(heap_.cell_count()));
  kept->generation = heap_.generation();
  kept->made = true;
  ++kept_conversions_made_;
  return kept;
}

void Reactor::drop_kept_conversions(std::size_t run_depth) {
  std::erase_if(kept_conversions_, [&](const auto& k) { return k->run_depth > run_depth; });
  if (run_depth == 0) kept_conversions_made_ = 0;
}

// A condition of logical expressions alone, proved as the engine proves
// it, without the machinery of a proof: each expression in its turn, as
// the engine's routing of a goal l(Expression) takes it up, until one
// fails. A proof of so few steps neither polls nor checks its memory on
// the way; a trace or a step limit takes the engine's own proof.
bool Reactor::expressions_hold(const std::shared_ptr<const CompiledCondition>& condition) {
  const CompiledCondition& c = *condition;
  const kb::Pattern& p = c.pattern;
  // A variable declared with a number is given its value, the very term the
  // engine makes of it, in its slot once, instead of having it looked up
  // and compiled at each occurrence; the slots answer while the declared
  // values and the open blocks stay as they were found.
  GivenRoom taken = std::move(given_room_);
  std::vector<std::string_view>& given = taken.names;
  given.clear();
  taken.values.clear();
  struct KeepRoom {
    GivenRoom& taken;
    GivenRoom& room;
    ~KeepRoom() { room = std::move(taken); }
  } keep_room{taken, given_room_};
  if (s_.contains<proc_var>()) {
    for (std::uint32_t k = 0; k < p.slot_count(); ++k) {
      auto v = vars_.find(*p.slot_names()[k]);
      if (!v) continue;
      if (const auto* r = v->value->get_if<sterm::r>()) {
        taken.values.push_back(GivenValue{k, r->value, 0});
      } else if (const auto* i = v->value->get_if<sterm::i>()) {
        taken.values.push_back(GivenValue{k, std::nullopt, i->value});
      } else {
        continue;
      }
      given.push_back(*p.slot_names()[k]);
    }
  }
  kb::NestingBudget& nesting = engine_.nesting();
  nesting.enter_proof();
  struct Leave {
    kb::NestingBudget& n;
    ~Leave() { n.leave_proof(); }
  } leave{nesting};
  struct Given {
    SessionHost& host;
    ~Given() { host.in_slots = nullptr; }
  } unset{host_};
  // With every variable given, the terms of the expressions are made once
  // for all passes.
  const std::shared_ptr<KeptConversion> kept =
      !given.empty() && given.size() == p.slot_count() ? kept_conversion(condition, given) : nullptr;
  struct InUse {
    KeptConversion* k;
    ~InUse() {
      if (k != nullptr) k->in_use = false;
    }
  } in_use{kept.get()};
  if (kept) kept->in_use = true;
  const kb::Heap::Mark mark = heap_.mark();
  const kb::term cells = kept ? kept->cells : heap_.fresh_block(p.slot_count());
  const kb::binding_list env = kept ? kept->env : heap_.fresh();
  const kb::Heap::Mark start = heap_.mark();
  for (const GivenValue& g : taken.values) {
    const kb::term value = g.real ? heap_.real_term(*g.real) : heap_.int_term(g.integer);
    if (kept) {
      heap_.bind(kb::term{kept->values.at + g.slot}, value);
    } else {
      heap_.set_slot(kb::term{cells.at + g.slot}, value);
    }
  }
  const std::uint64_t values = s_.changes<proc_var>(), blocks = s_.changes<block_flag>();
  bool holds = true;
  try {
    for (std::size_t e = 0; e < c.expressions.size(); ++e) {
      const bool as_found = s_.changes<proc_var>() == values && s_.changes<block_flag>() == blocks;
      std::optional<kb::terml> args;
      if (kept && as_found) {
        args = kept->args[e];
      } else {
        host_.in_slots = as_found && !given.empty() ? &given : nullptr;
        args = engine_.to_engine_args(kb::PRef{&p, c.expressions[e], cells}, env);
        host_.in_slots = nullptr;
      }
      if (!args) {
        holds = false;
        break;
      }
      if (engine_.host().interrupts()) engine_.host().let_events_through();
      if (!engine_.eval_log(heap_.head(*args))) {
        holds = false;
        break;
      }
    }
  } catch (...) {
    heap_.undo(start);
    throw;
  }
  heap_.release(mark);
  return holds;
}

std::shared_ptr<const Reactor::CompiledCondition> Reactor::compiled_condition(std::span<const cla> clauses) {
  const auto compile = [&]() -> std::shared_ptr<const CompiledCondition> {
    auto body = conv::body_list(grammar::clalist(clauses.begin(), clauses.end()));
    if (!body) return nullptr;
    auto c = std::make_shared<CompiledCondition>();
    c->root = c->pattern.add(*body);
    if (!logical_expressions(c->pattern, c->root, c->expressions)) c->expressions.clear();
    return c;
  };
  std::optional<cpos> step;
  if (s_.contains<run_chain_flag>()) step = s_.first<cpos>();
  if (!step) return compile();
  // Kept with the step's element, which any change of the knowledge base
  // drops.
  RunElement& e = run_element(store_ref(step->ref));
  if (!e.condition) e.condition = compile();
  return e.condition;
}

bool Reactor::condition_holds(std::span<const cla> clauses) {
  const std::shared_ptr<const CompiledCondition> c = compiled_condition(clauses);
  if (!c) return false;
  if (!c->expressions.empty() && !engine_.host().trace_on() && engine_.step_limit == 0)
    return expressions_hold(c);
  // Everything the proof makes is dropped after it: only whether it holds
  // counts.
  const kb::Heap::Mark mark = heap_.mark();
  bool holds = false;
  {
    const kb::Pattern& p = c->pattern;
    kb::Proof proof(engine_, kb::PRef{&p, c->root, heap_.fresh_block(p.slot_count())}, heap_.fresh());
    holds = proof.next();
  }
  heap_.release(mark);
  return holds;
}

// ---- Cycles --------------------------------------------------------------------------------

bool Reactor::put_cycle_var(const std::string& block, const std::string& name, const std::string& text, bool step) {
  if (!step && s_.remove_first<next_cycle_flag>() && vars_.declares(block, name)) return true;
  std::optional<double> value;
  if (step && step_value_ && text == step_text_) {
    value = step_value_;
  } else {
    value = core::parse_real(text);
    if (step) {
      step_text_ = text;
      step_value_ = value;
    }
  }
  if (!value) return false;
  // The step is set again on each pass; it replaces the one before, so that
  // a long cycle does not pile up copies of it.
  if (step) {
    vars_.set(block, name, sterm::r{*value});
  } else {
    vars_.add(block, name, sterm::r{*value});
  }
  return true;
}

bool Reactor::exe_cycle(const std::string& name, std::span<const cla> condition) {
  if (condition_holds(condition)) return true;
  if (s_.contains<run_chain_flag>()) {
    if (auto end = s_.first<end_cycle_cpos>([&](const end_cycle_cpos& p) { return p.label == name; }))
      chain_jump(store_ref(end->ref));
  } else if (auto end = get_end_cycle_pos(s_, name)) {
    text_jump(*end);
  }
  s_.add(end_cycle_flag{name});
  s_.remove_all<next_cycle_flag>();
  return true;
}

bool Reactor::exe_end_cycle(const std::string& name, const std::string& block, const std::string& step_var) {
  if (s_.remove_first<end_cycle_flag>([&](const end_cycle_flag& f) { return f.label == name; })) {
    vars_.remove_block(block);
    s_.remove_all<block_flag>([&](const block_flag& f) { return f.label == block; });
    return true;
  }
  if (!vars_.advance(block, name, step_var)) return false;
  if (s_.contains<run_chain_flag>()) {
    auto at = s_.first<cpos>();
    if (!at) return false;
    note_last(s_, end_cycle_cpos{name, at->ref});
    auto start = s_.first<cycle_cpos>([&](const cycle_cpos& p) { return p.label == name; });
    if (!start) return false;
    chain_jump(store_ref(start->ref));
  } else {
    s_.remove_all<end_cycle_pos>([&](const end_cycle_pos& p) { return p.label == name; });
    s_.add(end_cycle_pos{name, get_pos(s_)});
    auto start = get_cycle_pos(s_, name);
    if (!start) return false;
    text_jump(*start);
  }
  if (s_.count<next_cycle_flag>() != 1) {
    s_.remove_all<next_cycle_flag>();
    s_.add(next_cycle_flag{});
  }
  return true;
}

bool Reactor::chk_end_cycle(const std::string& name, const sent& s) {
  const auto* c = s.get_if<sent::comm>();
  if (c == nullptr || c->command != "end block") return true;
  const grammar::clalist* cs = clause_list(*c->argument);
  if (cs == nullptr || cs->size() < 2 || quoted_word((*cs)[0]) != "cycle") return true;
  const auto n = quoted_word((*cs)[1]);
  return !(n && state::lower_upper_r(*n) == name);
}

// ---- If-blocks -------------------------------------------------------------------------------

void Reactor::exe_if(const std::string& level, std::span<const cla> condition) {
  if (!condition_holds(condition)) s_.add_front(end_if_flag{level});
}

bool Reactor::chk_end_if(const std::string& level, const sent& s) {
  const auto* c = s.get_if<sent::comm>();
  if (c != nullptr && c->command == "start block") {
    const grammar::clalist* cs = clause_list(*c->argument);
    if (cs != nullptr && !cs->empty() && quoted_word(cs->front()) == "if") make_if_flag(s_);
    return true;
  }
  if (c != nullptr && c->command == "end block" && quoted_word(*c->argument) == "if") {
    auto top = s_.first<if_flag>();
    if (!top) return true;
    s_.remove_first<if_flag>();
    return top->level != level;
  }
  return true;
}

}  // namespace velmor::reaction
