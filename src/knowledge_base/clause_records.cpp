// Compiling the terms of the statement chains into the records of the
// knowledge base in memory: a clause's pattern, whether it is a fact or an
// action rule, and its keys; a chain step's decoded sentence.
#include "grammar/sentence_term.h"
#include "knowledge_base/clause_store.h"
#include "platform_layer/extdb/term_codec.h"
#include "term_conversion/conversion.h"

namespace velmor::kb {

using grammar::sterm;

namespace {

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

// Whether the clause body at `body` may be an action rule: it holds a word
// whose base is "do". Only then is the body read back to be judged.
bool may_be_action_rule(const Pattern& p, std::uint32_t body) {
  for (std::uint32_t at = body; at < p.size(); ++at) {
    const PNode& n = p.node(at);
    if (n.kind == PKind::w && *p.node(n.first + 1).v.s == "do") return true;
  }
  return false;
}

}  // namespace

RecordPtr ClauseStore::compile(std::string_view bytes) {
  try {
    extdb::TermReader r(bytes);
    if (r.compound_of("c", 2)) {
      scratch_.clear();
      const auto head = scratch_.add_stored(r, 1);
      const auto body = head ? scratch_.add_stored(r, 1) : std::nullopt;
      if (body && r.at_end()) {
        auto rec = std::make_shared<Record>(symbols_);
        Pattern& p = rec->pattern;
        p.assign(scratch_, arena_);
        rec->kind = Record::Kind::clause;
        rec->head = *head;
        rec->body = *body;
        const PNode& b = p.node(*body);
        rec->fact = b.kind == PKind::a && *b.v.s == "true";
        rec->action = !rec->fact && may_be_action_rule(p, *body) && is_action_rule(p.to_sterm(*body));
        scratch_keys_.clear();
        rec->keys.swap(scratch_keys_);
        clause_keys(*this, *rec);
        rec->keys.swap(scratch_keys_);
        rec->keys.assign(scratch_keys_.begin(), scratch_keys_.end());
        rec->plain_out = head_out_is_stored_form(p, *head);
        rec->head_texts = head_text_bits(p, *head, *body);
        return rec;
      }
    }
  } catch (const extdb::Error&) {
    // Damaged bytes: decoding them below tells how.
  }
  // Anything else is decoded whole: a chain step, or a term that is no
  // clause of generic terms (a record of no kind).
  const facts::Term t = extdb::decode_term(bytes);
  if (t.is_compound("s", 1)) {
    if (auto x = grammar::from_facts<grammar::sent>(t.args()[0])) return compile_step(std::move(*x));
  }
  return std::make_shared<Record>(symbols_);
}

RecordPtr ClauseStore::compile_step(grammar::sent step) {
  auto r = std::make_shared<Record>(symbols_);
  r->kind = Record::Kind::step;
  r->step = std::make_shared<const grammar::sent>(std::move(step));
  return r;
}

}  // namespace velmor::kb
