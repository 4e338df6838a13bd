// Proving a simple question taken apart (question_goals.cpp): each
// solution of its goal restated with the values found, or the stored
// statement its first part matched; and a question whose asked subject no
// part that must hold names, proved for each subject the stored facts speak
// of.
#include <algorithm>
#include <vector>

#include "knowledge_base/kb_store.h"
#include "question_answering/answering_impl.h"
#include "term_conversion/conversion.h"
#include "term_conversion/pickers.h"

namespace velmor::qa {

using grammar::nounp;
using grammar::nounp1;
using grammar::nounps;
using grammar::predp;
using grammar::sent;
using grammar::senttype;
using grammar::sterm;
using grammar::subjp;
using grammar::verbp;
using grammar::verbp1;
using grammar::verbps;

namespace {

// `p` with the "do" that carries each "not" agreeing with a subject of one
// (`plural` false: "does") or of many ("do").
predp negations_agreeing(const predp& p, bool plural) {
  const auto* pp = p.get_if<predp::p>();
  const auto* vps = pp != nullptr ? pp->vps->get_if<verbp::vp>() : nullptr;
  if (vps == nullptr) return p;
  verbps chain = vps->chain;
  for (auto& link : chain.links) {
    const auto* no = link.elem->get_if<verbp1::no>();
    if (no != nullptr && (no->aux == "do" || no->aux == "does"))
      link.elem = verbp1::no{plural ? "do" : "does", no->phrase};
  }
  return predp::p{verbp::vp{std::move(chain)}};
}

// A phrase of a plural noun ("boys"); a name or any other phrase is one
// thing.
bool plural(const nounp1& np) {
  const auto* n = np.get_if<nounp1::n>();
  return n != nullptr && plural_noun(*n->noun);
}

}  // namespace

bool QuestionAnswering::prove_parts(const QuestionGoal& qg, FunctionRef<bool(const sent&, kb::binding_list)> k) {
  if (qg.positives == 0 && asks_subject(qg.kind)) return over_known_subjects(qg, k);
  kb::Heap& h = engine_.heap();
  const kb::Heap::Mark m = h.mark();
  bool accepted = false;
  {
    const kb::binding_list env = h.fresh();
    kb::Proof proof = goal_proof(engine_, qg, env);
    // Each answer is read into the one before it, keeping its nodes.
    sent answer;
    // The question restated, compiled at the first solution and taken up
    // again under each one.
    kb::Pattern restated;
    std::optional<std::uint32_t> restated_at;
    bool compiled = false;
    while (proof.next()) {
      bool read = false;
      if (qg.restate) {
        // The question with the values found in its variables' places.
        if (!compiled) {
          compiled = true;
          if (auto g = conv::sent_list(qg.statement)) restated_at = restated.add(*g);
        }
        const kb::Heap::Mark r = h.mark();
        auto t = restated_at ? engine_.to_engine(kb::PRef{&restated, *restated_at,
                                                          h.fresh_block(restated.slot_count())},
                                                 env)
                             : std::nullopt;
        auto back = t ? stored_value(engine_, *t) : std::nullopt;
        auto s = back ? conv::sent_list(*back) : std::nullopt;
        if (s) answer = std::move(*s);
        read = s.has_value();
        h.undo(r);
      } else {
        // The stored statement its first part matched.
        read = proof.out_sentence(answer, true);
      }
      if (read && k(answer, env)) {
        accepted = true;
        break;
      }
    }
  }
  h.release(m);
  return accepted;
}

bool QuestionAnswering::over_known_subjects(const QuestionGoal& qg,
                                            FunctionRef<bool(const sent&, kb::binding_list)> k) {
  // Nothing that must hold names the asked subject: it is each subject that
  // a stored fact speaks of (each phrase once, in storage order) for which
  // the negated parts are not proved.
  std::vector<nounp1> subjects;
  std::vector<sterm> seen;
  // Each fact's sentence is read into the one before it; a subject kept
  // holds its own parts.
  sent s;
  engine_.knowledge_base().compiled_clauses([&](const kb::CompiledClause& c) {
    if (!c.fact || !c.head_sentence(s)) return false;
    const senttype* type = conv::get_senttype(s);
    if (type == nullptr || !type->is<senttype::s>()) return false;
    conv::get_subjnounp(s, [&](const nounp1& np) {
      const auto* n = np.get_if<nounp1::n>();
      if (n == nullptr || n->noun->is<grammar::words1::v>() || n->noun->is<grammar::words1::f>()) return false;
      auto g = conv::nounp1_list(np);
      if (!g || std::find(seen.begin(), seen.end(), *g) != seen.end()) return false;
      seen.push_back(std::move(*g));
      subjects.push_back(np);
      return false;
    });
    return false;
  });
  const auto& statement = qg.statement.as<sent::s>();
  const auto* asked = statement.subject->get_if<subjp::f>();
  kb::Heap& h = engine_.heap();
  const AskedPhrase asked_phrase(qg.statement, qg.kind);
  for (const nounp1& np : subjects) {
    const subjp subject = subjp::s{nounp::n{nounps::single(np)}};
    const sent one{sent::s{subject, negations_agreeing(*statement.predicate, plural(np)), senttype{senttype::s{"n"}}}};
    // "Which dogs ...?", "How many dogs ...?": the subject must be one.
    if (asked == nullptr &&
        !asked_phrase.each(engine_, one, [](const nounp1&) { return true; }))
      continue;
    auto goal = question_goal(sent::s{subject, statement.predicate, senttype{senttype::q{qg.kind}}},
                              engine_.semantics());
    if (!goal || !goal->taken_apart) continue;
    const kb::Heap::Mark m = h.mark();
    bool accepted = false;
    {
      const kb::binding_list env = h.fresh();
      // The subject variable holds the subject, for the short answer.
      bool bound = true;
      if (asked != nullptr) {
        auto g = conv::subjp_list(subject);
        auto t = g ? engine_.to_engine(*g, env) : std::nullopt;
        bound = t && kb::emember1(h, h.make(kb::Form::entry_e, {h.text(asked->var), *t}), env);
      }
      kb::Proof proof(engine_, goal->goal, env);
      accepted = bound && proof.next() && k(one, env);
    }
    h.release(m);
    if (accepted) return true;
  }
  return false;
}

}  // namespace velmor::qa
