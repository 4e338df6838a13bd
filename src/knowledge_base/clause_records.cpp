// Compiling the terms of the statement chains into the records of the
// knowledge base in memory: a clause's pattern, whether it is a fact or an
// action rule, and its keys; a chain step's decoded sentence.
#include "grammar/sentence_term.h"
#include "knowledge_base/clause_store.h"
#include "term_conversion/conversion.h"
#include "term_conversion/stored_term.h"

namespace velmor::kb {

using grammar::sterm;

namespace {

bool is_true(const sterm& s) {
  const auto* a = s.get_if<sterm::a>();
  return a && a->atom == "true";
}

// An action rule: a body of one clause whose verb is a word with base "do"
// and whose direct object is one noun phrase, without determiner and
// relative clause, whose noun is a word with base "it".
bool is_action_rule(const sterm& body) {
  auto clauses = conv::body_list(body);
  if (!clauses || clauses->size() != 1) return false;
  const auto* s = (*clauses)[0].get_if<grammar::cla::s>();
  if (!s) return false;
  const auto* p = s->predicate->get_if<grammar::predp::p>();
  if (!p) return false;
  const auto* vps = p->vps->get_if<grammar::verbp::vp>();
  if (!vps || vps->chain.links.size() != 1 || vps->chain.end != grammar::ChainEnd::n) return false;
  const auto* vp = vps->chain.links[0].elem->get_if<grammar::verbp1::vp>();
  if (!vp) return false;
  const auto* verb = vp->verb->get_if<grammar::words1::w>();
  if (!verb || verb->base != "do") return false;
  const auto* obj = vp->object->get_if<grammar::dirobj::d>();
  if (!obj) return false;
  const auto* nps = obj->np->get_if<grammar::nounp::n>();
  if (!nps || nps->chain.links.size() != 1 || nps->chain.end != grammar::ChainEnd::n) return false;
  const auto* np = nps->chain.links[0].elem->get_if<grammar::nounp1::n>();
  if (!np || !np->det->is<grammar::determ::n>() || !np->rel->is<grammar::relcl::n>()) return false;
  const auto* noun = np->noun->get_if<grammar::words1::w>();
  return noun && noun->base == "it";
}

}  // namespace

RecordPtr ClauseStore::compile_clause(const sterm& head, const sterm& body) {
  auto r = std::make_shared<Record>(symbols_);
  r->kind = Record::Kind::clause;
  r->head = r->pattern.add(head);
  r->body = r->pattern.add(body);
  r->fact = is_true(body);
  r->action = !r->fact && is_action_rule(body);
  clause_keys(*this, *r);
  r->plain_out = head_out_is_stored_form(r->pattern, r->head);
  r->pattern.shrink();
  r->keys.shrink_to_fit();
  return r;
}

RecordPtr ClauseStore::compile_step(grammar::sent step) {
  auto r = std::make_shared<Record>(symbols_);
  r->kind = Record::Kind::step;
  r->step = std::make_shared<const grammar::sent>(std::move(step));
  return r;
}

RecordPtr ClauseStore::compile(const facts::Term& t) {
  if (t.is_compound("c", 2)) {
    auto head = conv::from_stored_form(t.args()[0]);
    auto body = conv::from_stored_form(t.args()[1]);
    if (head && body) return compile_clause(*head, *body);
  } else if (t.is_compound("s", 1)) {
    if (auto x = grammar::from_facts<grammar::sent>(t.args()[0])) return compile_step(std::move(*x));
  }
  return std::make_shared<Record>(symbols_);
}

}  // namespace velmor::kb
