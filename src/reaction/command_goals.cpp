// The command verbs remember, forget, write, run, behavior, contents and
// the assignment ":=": one implementation for the command typed or run from
// a chain and for the same command standing as a goal that the inference
// engine proves (a rule body, a condition, a question); and the proof of
// the user's ehandler rules for a timer tick or a text from the peer.
#include "knowledge_base/forget.h"
#include "platform_layer/core/runtime_error.h"
#include "reaction/reaction_impl.h"
#include "term_conversion/conversion.h"

namespace velmor::reaction {

namespace {

// Brackets a proof started from outside a dialogue step with the level-2
// mark of the saved-cursor stack, cut on every exit.
class IndexLevel2 {
 public:
  explicit IndexLevel2(kb::KnowledgeBase& kb) : kb_(kb) { kb_.mark_ind_stack(2); }
  ~IndexLevel2() { kb_.cut_ind_stack(2); }
  IndexLevel2(const IndexLevel2&) = delete;
  IndexLevel2& operator=(const IndexLevel2&) = delete;

 private:
  kb::KnowledgeBase& kb_;
};

}  // namespace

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

bool Reactor::command_goal(kb::Engine& e, int kind, std::string_view name, kb::terml args) {
  // "forecast:" alone passes no argument.
  if (name == "forecast" && kind != 2) return forecast_goals != nullptr && forecast_goals->command(e, kind, name, args);
  // The arguments with the bindings of the proof so far; an unbound part
  // gets an "@" name. Forget matches with the same names: each matches
  // anything, one name the same thing throughout.
  const kb::HeapScope heap(e.heap());
  const auto counter = e.heap().var_counter;
  kb::reset_vargenerator(e.heap());
  const auto stored = e.to_stored(args, e.heap().fresh(), true);
  e.heap().var_counter = counter;
  if (!stored || stored->empty()) return false;
  const sterm& first = stored->front();
  if (kind == 0) {
    if (name == "remember" || name == "forget") {
      write_line(name == "remember" ? comm_remember(first) : comm_forget(first));
      return true;
    }
    if (name == "write") {
      const auto s = conv::sent_list(first);
      return s && comm_write(*s);
    }
    return false;
  }
  if (kind == 1) {
    if (name == "run") {
      const auto* chain = first.get_if<sterm::s>();
      if (chain == nullptr) return false;
      run_chain(chain->text);
      return true;
    }
    const auto tokens = conv::tokl_terml(*stored);
    if (!tokens) return false;
    if (name == "behavior") return exe_behav(*tokens);
    if (name == "contents") {
      const std::string* chapter = quoted_token(tokens->front());
      if (chapter == nullptr) return false;
      comm_contents(*chapter);
      return true;
    }
    return false;
  }
  if (kind == 2 && name == ":=" && stored->size() >= 2) {
    const auto* var = first.get_if<sterm::s>();
    if (var == nullptr) return false;
    sel_assign(var->text, (*stored)[1]);
    return true;
  }
  return false;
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
  const IndexLevel2 level(env_.kb);
  const kb::HeapScope heap(heap_);
  // The first solution only; the proof ends (and commits) with its scope.
  kb::Proof proof(engine_, *goal);
  return proof.next();
}

}  // namespace velmor::reaction
