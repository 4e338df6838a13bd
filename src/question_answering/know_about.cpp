// What is known about a noun phrase: every stored fact one of whose simple
// noun phrases matches it, written as English in storage order.
#include "question_answering/answering_impl.h"
#include "knowledge_base/kb_store.h"
#include "term_conversion/conversion.h"
#include "term_conversion/pickers.h"

namespace velmor::qa {

using grammar::sent;
using grammar::senttype;
using kb::Heap;

namespace {

// check_nounp: whether a simple noun phrase of `s` unifies with the engine
// term `asked` under `env`; nothing stays bound. Each phrase is compiled in
// `room`, which keeps its room from one phrase to the next, and the outcome
// of a phrase met in an earlier fact (the name asked about, mostly) is
// taken from `kept`.
bool check_nounp(kb::Engine& e, const sent& s, kb::term asked, kb::binding_list env, kb::Pattern& room,
                 KeptMatches& kept) {
  Heap& h = e.heap();
  const auto unifies = [&](const grammar::nounp1& np) {
    auto g = conv::nounp1_list(np);
    if (!g) return false;
    room.clear();
    const std::uint32_t root = room.add(*g);
    const Heap::Mark m = h.mark();
    const bool matched = e.unify_term(asked, kb::PRef{&room, root, h.fresh_block(room.slot_count())}, env);
    h.undo(m);
    return matched;
  };
  return conv::get_nounp(s, [&](const grammar::nounp1& np) { return kept.outcome(np, unifies); });
}

}  // namespace

void QuestionAnswering::know_about(const grammar::nounp1& np) {
  const auto asked_g = conv::nounp1_list(np);
  if (!asked_g) return;
  Heap& h = engine_.heap();
  // The asked phrase is taken up once; each fact's match is undone back to
  // it, so that every fact meets it as it was made.
  const Heap::Mark start = h.mark();
  const kb::binding_list env = h.fresh();
  const auto asked = engine_.to_engine(*asked_g, env);
  if (!asked) {
    h.undo(start);
    return;
  }
  kb::Pattern room;
  KeptMatches kept;
  // Each fact's sentence is read into the one before it, keeping its nodes,
  // and written through one line, keeping its room.
  sent s;
  std::string line;
  const auto each = [&](const kb::CompiledClause& c) {
    if (!c.fact || !c.head_sentence(s)) return false;
    const senttype* type = conv::get_senttype(s);
    if (type == nullptr || !type->is<senttype::s>()) return false;
    if (!check_nounp(engine_, s, *asked, env, room, kept)) return false;
    line.clear();
    if (writer_.append_sent(s, line)) {
      line.push_back('\n');
      engine_.output().write(line);
    }
    return false;
  };
  // Only the facts that hold one of the phrase's texts (or a variable, or
  // a word that is-a one of them) can match it, unless phrases are related
  // by the semantics or variables have declared values.
  const auto phrases = engine_.phrase_facts();
  const auto texts = kb::phrase_texts(*asked_g);
  if (texts && phrases->eq.empty() && phrases->is.empty() && !engine_.host().has_declared_values())
    engine_.knowledge_base().compiled_with_texts(*texts, each);
  else
    engine_.knowledge_base().compiled_clauses(each);
  h.undo(start);
}

}  // namespace velmor::qa
