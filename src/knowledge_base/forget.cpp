// The deletions of the forget commands, by unification, and of the
// program's own records, by structural matching.
#include "knowledge_base/forget.h"

#include <map>

#include "knowledge_base/engine.h"
#include "platform_layer/facts/term.h"
#include "term_conversion/conversion.h"

namespace velmor::kb {

namespace {

// A variable of the pattern matches any term, each occurrence of one
// variable the same term; everything else must be equal.
class Matcher {
 public:
  bool match(const sterm& pat, const sterm& val, int depth = 0) {
    if (depth > facts::kMaxTermDepth) return false;
    if (const auto* v = pat.get_if<sterm::v>()) {
      auto [it, fresh] = env_.try_emplace(v->name, val);
      return fresh || it->second == val;
    }
    if (pat.alt.index() != val.alt.index()) return false;
    if (const auto* c = pat.get_if<sterm::c>()) {
      const auto& o = val.as<sterm::c>();
      return c->tag == o.tag && list(c->args, o.args, depth);
    }
    if (const auto* l = pat.get_if<sterm::l>()) {
      const auto& o = val.as<sterm::l>();
      return match(*l->first, *o.first, depth + 1) && match(*l->second, *o.second, depth + 1);
    }
    if (const auto* m = pat.get_if<sterm::ml>()) {
      const auto& o = val.as<sterm::ml>();
      return m->or_flag == o.or_flag && match(*m->chain, *o.chain, depth + 1);
    }
    if (const auto* l = pat.get_if<sterm::ll>()) {
      const auto& o = val.as<sterm::ll>();
      return l->conj == o.conj && match(*l->item, *o.item, depth + 1) && match(*l->rest, *o.rest, depth + 1);
    }
    if (const auto* e = pat.get_if<sterm::e>()) return match(*e->exp, *val.as<sterm::e>().exp, depth + 1);
    if (const auto* e = pat.get_if<sterm::le>()) return match(*e->exp, *val.as<sterm::le>().exp, depth + 1);
    if (const auto* n = pat.get_if<sterm::no>()) {
      const auto& o = val.as<sterm::no>();
      return n->neg == o.neg && match(*n->item, *o.item, depth + 1);
    }
    if (const auto* f = pat.get_if<sterm::fun>()) {
      const auto& o = val.as<sterm::fun>();
      return f->name == o.name && list(f->args, o.args, depth);
    }
    if (const auto* f = pat.get_if<sterm::pred>()) {
      const auto& o = val.as<sterm::pred>();
      return f->name == o.name && list(f->args, o.args, depth);
    }
    if (const auto* f = pat.get_if<sterm::comm>()) {
      const auto& o = val.as<sterm::comm>();
      return f->name == o.name && list(f->args, o.args, depth);
    }
    return pat == val;
  }

 private:
  bool list(const grammar::sterml& a, const grammar::sterml& b, int depth) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!match(a[i], b[i], depth + 1)) return false;
    return true;
  }
  std::map<std::string, sterm> env_;
};

bool is_true(const sterm& body) {
  const auto* a = body.get_if<sterm::a>();
  return a != nullptr && a->atom == "true";
}

}  // namespace

namespace {

// Deletes the stored rules whose head unifies with `head` and whose body
// matches `body` (unify_bodies), under one binding list; without a body,
// the facts whose head unifies. What one candidate binds is undone before
// the next.
int forget_unifying(Engine& e, const sterm& head, const sterm* body) {
  auto goal = conv::sent_list(head);
  if (!goal) return 0;
  Heap& h = e.heap();
  const HeapScope scope(h);
  const binding_list env = h.fresh();
  auto pattern = e.to_engine(head, env);
  if (!pattern) return 0;
  const term engine_body = h.fresh();
  if (body && !e.unify_bodies(engine_body, *body, env)) return 0;
  return e.knowledge_base().del_kb(*goal, [&](const Clause& c) {
    if (is_true(c.body) == (body != nullptr)) return false;
    const Heap::Mark m = h.mark();
    const bool ok = e.unify_term(*pattern, c.head, env) && (!body || e.unify_bodies(engine_body, c.body, env));
    h.undo(m);
    return ok;
  });
}

}  // namespace

int forget_facts(Engine& e, const sterm& fact) { return forget_unifying(e, fact, nullptr); }

int forget_rules(Engine& e, const sterm& head, const sterm& body) { return forget_unifying(e, head, &body); }

int forget_stored(KnowledgeBase& kb, const sterm& fact) {
  auto goal = conv::sent_list(fact);
  if (!goal) return 0;
  return kb.del_kb(*goal, [&](const Clause& c) { return is_true(c.body) && Matcher().match(fact, c.head); });
}

std::string deleted_text(int count) { return "Deleted " + std::to_string(count) + "."; }

}  // namespace velmor::kb
