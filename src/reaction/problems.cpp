// Problems and solutions: "solve problem" opens a named scratch space whose
// first sentence is the goal; "end problem" takes the goal out, proves it
// with the inference engine in find-solution mode (each action rule the
// proof uses becomes a step of the solution chain named like the problem),
// runs that chain, and throws the space and the solution away.
//
// A problem deletes only the chains it made: its space "pr_sp_" + name
// (a name no other command records into) and a solution chain that the
// problem itself claimed. A name that already names a chain of other
// knowledge, or one of the program's own chains, is refused.
#include "platform_layer/core/numbers.h"
#include "reaction/reaction_impl.h"
#include "term_conversion/conversion.h"

namespace velmor::reaction {

namespace {

using namespace dialogue;

constexpr std::string_view kProblemKind = "problem";

std::string space_of(const std::string& name) { return "pr_sp_" + name; }

// Whether `name` may be a problem's solution chain: never one of the
// program's own chains; a chain that holds something only when a problem
// claimed it.
bool solution_name_free(Reactor& r, const std::string& name) {
  if (is_system_chain(name)) return false;
  return r.env_.kb.chain_empty(name) || r.env_.kb.chain_kind(name) == std::optional<std::string>(kProblemKind);
}

}  // namespace

void Reactor::sync_problem_setup() {
  // The knowledge base sends every stored sentence to the newest open
  // problem's space.
  auto newest = s_.first<probl_id0>();
  env_.kb.set_problem_setup(newest ? std::optional<std::string>(newest->problem) : std::nullopt);
}

// The clean-up of a problem: its facts, its space, and its solution chain
// when the problem claimed it. `level`: the facts of that level (after a
// solution ran), else every fact of the name.
void Reactor::clean_up_problem(const std::string& name, const std::optional<std::string>& level) {
  if (level) {
    s_.remove_all<probl_id>([&](const probl_id& p) { return p.level == *level; });
  } else {
    s_.remove_all<probl_id>([&](const probl_id& p) { return p.problem == name; });
  }
  env_.kb.del_chain(1, space_of(name));
  if (!is_system_chain(name) && env_.kb.chain_kind(name) == std::optional<std::string>(kProblemKind))
    env_.kb.del_chain(0, name);
  s_.remove_all<pr_sp>([&](const pr_sp& p) { return p.chain == space_of(name); });
  s_.remove_all<probl_flag>();
  sync_problem_setup();
}

std::string Reactor::get_bkgr_id() {
  std::optional<std::int64_t> newest;
  s_.for_each<bkgr_flag>([&](const bkgr_flag& f) {
    if (auto n = core::parse_int(f.id)) newest = *n;
    return newest.has_value();
  });
  return newest ? std::to_string(*newest + 1) : std::string("1");
}

bool Reactor::exe_solve(const sent& arg, const std::string& level) {
  d_.refuse_from_peer();
  if (s_.contains<probl_id>([&](const probl_id& p) { return p.level == level; })) return false;
  const auto name = quoted_word(arg);
  if (!name) return false;
  const auto open_here = [&](const bkgr_flag& f) { return f.kind == "get_probl" && f.id == level; };
  if (s_.contains<bkgr_flag>(open_here)) return true;
  if (!solution_name_free(*this, *name)) {
    write_line("Problem name in use: " + *name + ".");
    put_stop();
    return true;
  }
  env_.kb.set_chain_kind(*name, kProblemKind);
  s_.add_front(bkgr_flag{"get_probl", level});
  s_.add_front(probl_id0{*name, level});
  s_.add_front(pr_sp{space_of(*name)});
  s_.remove_all<probl_flag>();
  s_.add(probl_flag{});
  sync_problem_setup();
  return true;
}

std::optional<bool> Reactor::ins_probl(const sent& s) {
  if (s_.contains<conscience_flag>() || !s_.contains<probl_id0>()) return std::nullopt;
  const auto* x = s.get_if<sent::s>();
  if (x == nullptr) return false;
  // The goal, the problem's first sentence, keeps its own type; later
  // statements are stored as every statement is; later questions and
  // orders get their ordinary reaction.
  std::optional<sent> stored;
  if (s_.remove_first<probl_flag>()) {
    stored = s;
  } else if (x->type->is<grammar::senttype::s>()) {
    stored = with_mood_n(*x);
  } else {
    return false;
  }
  auto term = conv::sent_list(*stored);
  if (!term) return false;
  env_.kb.insert_kb(1, env_.kb.get_work_chain("main"), *term, sterm::a{"true"});
  write_line(kAccepted);
  return true;
}

// ---- End problem ---------------------------------------------------------------------

namespace {

// The problem's clean-up on every way out of its search and its solution's
// run, Break and errors included, so that no problem fact outlives it.
class ProblemScope {
 public:
  ProblemScope(Reactor& r, std::string name) : r_(r), name_(std::move(name)) {}
  ~ProblemScope() {
    if (armed_) r_.clean_up_problem(name_, level_);
  }
  ProblemScope(const ProblemScope&) = delete;
  ProblemScope& operator=(const ProblemScope&) = delete;
  // After the solution ran: the facts of its level go.
  void solved(std::string level) { level_ = std::move(level); }
  void dismiss() { armed_ = false; }

 private:
  Reactor& r_;
  std::string name_;
  std::optional<std::string> level_;
  bool armed_ = true;
};

// find_solu_flag and the plan target while the engine searches a plan.
class PlanScope {
 public:
  PlanScope(Reactor& r, const std::string& chain) : r_(r), before_(r.plan_chain_) {
    r.s_.remove_all<find_solu_flag>();
    r.s_.add(find_solu_flag{});
    r.plan_chain_ = chain;
  }
  ~PlanScope() {
    r_.s_.remove_all<find_solu_flag>();
    r_.plan_chain_ = before_;
  }
  PlanScope(const PlanScope&) = delete;
  PlanScope& operator=(const PlanScope&) = delete;

 private:
  Reactor& r_;
  std::optional<std::string> before_;
};

}  // namespace

// get_chain_probl: the goal, taken out of the problem's space with its keys.
std::optional<sterm> Reactor::get_chain_probl(const std::string& name) {
  const std::string space = space_of(name);
  if (auto first = env_.kb.chain_first(space)) {
    const kb::KnowledgeBase::Element e = env_.kb.element(*first);
    const auto* body = e.clause ? e.clause->body.get_if<sterm::a>() : nullptr;
    if (body != nullptr && body->atom == "true") {
      if (auto goal = conv::sent_list(e.clause->head)) {
        env_.kb.del_kb(*goal, [&](const kb::Clause& c) { return c.ref == *first; });
        return e.clause->head;
      }
    }
  }
  write_line("I don't see a problem in " + name + ".");
  s_.add(edit_flag{});
  return std::nullopt;
}

bool Reactor::find_solu(const std::string& name) {
  if (!solution_name_free(*this, name)) {
    // Another command recorded into the name meanwhile: it is not run as a
    // plan, and not deleted.
    write_line("Problem name in use: " + name + ".");
    s_.add(edit_flag{});
    return false;
  }
  if (!env_.kb.chain_empty(name)) return true;  // a plan made before is the solution
  const auto failed = [&] {
    write_line(" Can't find solution: " + name + ".");
    s_.add(edit_flag{});
    return false;
  };
  const auto goal = get_chain_probl(name);
  if (!goal) return failed();
  bool found = false;
  {
    const PlanScope plan(*this, name);
    const kb::Heap::Mark mark = heap_.mark();
    // The terms of the search go, the plan steps of its first proof stay.
    struct Release {
      kb::Heap& h;
      kb::Heap::Mark m;
      ~Release() { h.release(m); }
    } release{heap_, mark};
    kb::Proof proof(engine_, *goal);
    found = proof.next();
  }
  return found || failed();
}

bool Reactor::exe_end_probl(const sent& arg) {
  d_.refuse_from_peer();
  const auto name = quoted_word(arg);
  if (!name) return false;
  const auto named = [&](const probl_id0& p) { return p.problem == *name; };
  ProblemScope scope(*this, *name);
  while (auto open = s_.first<probl_id0>(named)) {
    s_.remove_first<probl_id0>(named);
    sync_problem_setup();
    const std::string level = open->level;
    s_.add_front(probl_id{*name, level});
    s_.remove_all<bkgr_flag>([&](const bkgr_flag& f) { return f.kind == "get_probl" && f.id == level; });
    if (!find_solu(*name)) continue;
    scope.solved(level);
    run_chain(*name);
    return true;
  }
  if (!s_.contains<stop_flag>()) {
    write_line(" Can't solve problem: " + *name + ".");
    s_.add(edit_flag{});
  }
  return true;
}

void Reactor::end_open_problems() {
  std::vector<std::string> names;
  s_.for_each<probl_id0>([&](const probl_id0& p) { return names.push_back(p.problem), false; });
  s_.remove_all<probl_id0>();
  s_.remove_all<bkgr_flag>([](const bkgr_flag& f) { return f.kind == "get_probl"; });
  for (const std::string& n : names) {
    if (env_.kb.is_open()) clean_up_problem(n, std::nullopt);
  }
  s_.remove_all<probl_id>();
  s_.remove_all<pr_sp>();
  s_.remove_all<probl_flag>();
  if (env_.kb.is_open()) sync_problem_setup();
}

}  // namespace velmor::reaction
