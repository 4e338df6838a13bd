// The command verbs remember, forget, write, run, behavior, contents and
// the assignment ":=": one implementation for the command typed or run from
// a chain and for the same command standing as a goal that the inference
// engine proves (a rule body, a condition, a question); and the proof of
// the user's ehandler rules for a timer tick or a text from the peer.
#include "knowledge_base/forget.h"
#include "platform_layer/core/dispatch.h"
#include "platform_layer/core/runtime_error.h"
#include "reaction/reaction_impl.h"
#include "term_conversion/conversion.h"

namespace velmor::reaction {

// ---- The verbs ------------------------------------------------------------------------

std::string Reactor::comm_remember(const sterm& fact) {
  env_.kb.insert_kb(1, "general", fact, sterm::a{"true"});
  return std::string(kAccepted);
}

bool has_variable(const sterm& t) {
  // A walk with a stack of its own: a chain of any length costs no C++ stack.
  std::vector<const sterm*> open{&t};
  while (!open.empty()) {
    const sterm& x = *open.back();
    open.pop_back();
    const auto all = [&](const grammar::sterml& args) {
      for (const sterm& a : args) open.push_back(&a);
    };
    if (x.is<sterm::v>()) return true;
    if (const auto* c = x.get_if<sterm::c>()) all(c->args);
    if (const auto* l = x.get_if<sterm::l>()) open.insert(open.end(), {&*l->first, &*l->second});
    if (const auto* ml = x.get_if<sterm::ml>()) open.push_back(&*ml->chain);
    if (const auto* ll = x.get_if<sterm::ll>()) open.insert(open.end(), {&*ll->item, &*ll->rest});
    if (const auto* e = x.get_if<sterm::e>()) open.push_back(&*e->exp);
    if (const auto* le = x.get_if<sterm::le>()) open.push_back(&*le->exp);
    if (const auto* f = x.get_if<sterm::fun>()) all(f->args);
    if (const auto* p = x.get_if<sterm::pred>()) all(p->args);
    if (const auto* c = x.get_if<sterm::comm>()) all(c->args);
    if (const auto* n = x.get_if<sterm::no>()) open.push_back(&*n->item);
  }
  return false;
}

std::string Reactor::comm_forget(const sterm& fact) {
  // A peer forgets what it names one by one: a variable would name all.
  if (has_variable(fact)) d_.refuse_from_peer();
  return kb::deleted_text(kb::forget_facts(engine_, fact));
}

bool Reactor::comm_write(const sent& s) {
  auto text = writer_.write_sent(s);
  if (!text) return false;
  cond_write(*text);
  return true;
}

void Reactor::comm_contents(const std::string& chapter) {
  d_.open_ansstream();
  gen_contents(4, chapter);
  d_.close_ansstream();
}

// ---- The verbs as goals ---------------------------------------------------------------

namespace {

// A command goal's form (0 "comm", 1 "comm1", 2 "comm2") and verb.
struct GoalVerb {
  int kind;
  std::string_view name;
  constexpr bool operator==(const GoalVerb&) const = default;
};

// A command goal over its arguments in their stored form (at least one).
using CommandGoal = bool (*)(Reactor&, const grammar::sterml& args);

bool remember_goal(Reactor& r, const grammar::sterml& a) {
  r.write_line(r.comm_remember(a.front()));
  return true;
}

bool forget_goal(Reactor& r, const grammar::sterml& a) {
  r.write_line(r.comm_forget(a.front()));
  return true;
}

bool write_goal(Reactor& r, const grammar::sterml& a) {
  const auto s = conv::sent_list(a.front());
  return s && r.comm_write(*s);
}

bool run_goal(Reactor& r, const grammar::sterml& a) {
  const auto* chain = a.front().get_if<sterm::s>();
  if (chain == nullptr) return false;
  r.run_chain(chain->text);
  return true;
}

bool behavior_goal(Reactor& r, const grammar::sterml& a) {
  const auto tokens = conv::tokl_terml(a);
  return tokens && r.exe_behav(*tokens);
}

bool contents_goal(Reactor& r, const grammar::sterml& a) {
  const auto tokens = conv::tokl_terml(a);
  const std::string* chapter = tokens ? quoted_token(tokens->front()) : nullptr;
  if (chapter == nullptr) return false;
  r.comm_contents(*chapter);
  return true;
}

bool assign_goal(Reactor& r, const grammar::sterml& a) {
  const auto* var = a.size() >= 2 ? a.front().get_if<sterm::s>() : nullptr;
  if (var == nullptr) return false;
  r.sel_assign(var->text, a[1]);
  return true;
}

constexpr core::Entry<GoalVerb, CommandGoal> kCommandGoals[] = {
    {{0, "remember"}, remember_goal}, {{0, "forget"}, forget_goal},   {{0, "write"}, write_goal},
    {{1, "run"}, run_goal},           {{1, "behavior"}, behavior_goal}, {{1, "contents"}, contents_goal},
    {{2, ":="}, assign_goal},
};
static_assert(core::keys_unique(kCommandGoals));

}  // namespace

bool Reactor::command_goal(kb::Engine& e, int kind, std::string_view name, kb::terml args) {
  // "forecast:" alone passes no argument.
  if (name == "forecast" && kind != 2) return forecast_goals->command(e, kind, name, args);
  // The arguments with the bindings of the proof so far; an unbound part
  // gets an "@" name. Forget matches with the same names: each matches
  // anything, one name the same thing throughout.
  const kb::HeapScope heap(e.heap());
  const auto counter = e.heap().var_counter;
  kb::reset_vargenerator(e.heap());
  const auto stored = e.to_stored(args, e.heap().fresh(), true);
  e.heap().var_counter = counter;
  if (!stored || stored->empty()) return false;
  const CommandGoal goal = core::find_handler(kCommandGoals, GoalVerb{kind, name});
  return goal != nullptr && goal(*this, *stored);
}

bool CommandGoals::command(kb::Engine& e, int kind, std::string_view name, kb::terml args) {
  return r_.command_goal(e, kind, name, args);
}

// ---- The user's event rules -----------------------------------------------------------

bool Reactor::ehandler(std::string_view kind, const facts::Term& arg) {
  sterm value;
  if (arg.is(facts::TermKind::Int)) {
    value = sterm::i{static_cast<std::int32_t>(arg.as_int())};
  } else if (arg.is(facts::TermKind::Str)) {
    value = sterm::s{arg.text()};
  } else {
    return false;
  }
  const auto goal = conv::sent_list(sent::fun{"ehandler", {sterm::s{std::string(kind)}, value}});
  if (!goal) return false;
  const kb::HeapScope heap(heap_);
  // The first solution only; the proof ends (and commits) with its scope.
  kb::Proof proof(engine_, *goal);
  return proof.next();
}

}  // namespace velmor::reaction
