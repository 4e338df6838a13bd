// Structural matching of a forget pattern against the stored clauses, and
// the deletions of the forget commands.
#include "knowledge_base/forget.h"

#include <map>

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

int forget_facts(KnowledgeBase& kb, const sterm& fact) {
  auto goal = conv::sent_list(fact);
  if (!goal) return 0;
  return kb.del_kb(*goal, [&](const Clause& c) { return is_true(c.body) && Matcher().match(fact, c.head); });
}

int forget_rules(KnowledgeBase& kb, const sterm& head, const sterm& body) {
  auto goal = conv::sent_list(head);
  if (!goal) return 0;
  return kb.del_kb(*goal, [&](const Clause& c) {
    Matcher m;
    return !is_true(c.body) && m.match(head, c.head) && m.match(body, c.body);
  });
}

std::string deleted_text(int count) { return "Deleted " + std::to_string(count) + "."; }

}  // namespace velmor::kb
