// The goal of a simple question. The engine matches one statement against
// one stored fact at a time; where that would answer the question wrongly,
// the question is taken apart into statements proved together, as a rule's
// condition is:
//   - each element of a list joined by "and" is its own statement ("Does
//     Ann like Tom and Bob?": Ann likes Tom, and Ann likes Bob), which a
//     stored list holding them all still answers;
//   - a negated part is the negation of its positive statement, proved
//     against the whole knowledge base (negation as failure), after the
//     positive parts;
//   - a relative clause is a condition on the phrase it follows: the phrase
//     is matched without it under a label, and the clause is proved with
//     the label in the place of its relative word;
//   - an indirect object asked by the question is also looked for among
//     the modifiers, where the grammar puts a prepositional phrase whose
//     preposition names a place, a direction or a time.
#include <algorithm>
#include <vector>

#include "grammar/semantic_tests.h"
#include "grammar/term_text.h"
#include "question_answering/question_goals_impl.h"
#include "term_conversion/conversion.h"

namespace velmor::qa {

using grammar::adv_m;
using grammar::adv_m1;
using grammar::dirobj;
using grammar::indirobj;
using grammar::Link;
using grammar::nounp;
using grammar::nounp1;
using grammar::nounps;
using grammar::predp;
using grammar::prepp1;
using grammar::relcl;
using grammar::sent;
using grammar::senttype;
using grammar::sterm;
using grammar::subcla1;
using grammar::subjp;
using grammar::verbp;
using grammar::verbp1;
using grammar::verbps;

namespace {

sterm conj(sterm a, sterm b) { return sterm::c{",", {std::move(a), std::move(b)}}; }
sterm disj(sterm a, sterm b) { return sterm::c{";", {std::move(a), std::move(b)}}; }
sterm negation(sterm g) { return sterm::c{"not", {std::move(g)}}; }
// The first solution of `g` only: call(g, cut).
sterm once(sterm g) { return sterm::c{"call", {conj(std::move(g), sterm::c{"fun", {sterm::fun{"cut", {}}}})}}; }

// `first` and then the first solution of `rest` (the conditions that check
// what `first` found), so that each solution of `first` is one solution,
// however many ways the conditions hold.
sterm then_once(sterm first, std::vector<sterm> rest) {
  if (rest.empty()) return first;
  sterm checks = std::move(rest.back());
  rest.pop_back();
  for (auto it = rest.rbegin(); it != rest.rend(); ++it) checks = conj(std::move(*it), std::move(checks));
  return conj(std::move(first), once(std::move(checks)));
}

// The phrase that stands in a clause for a labelled phrase: n(n, f(L), n)
// as an element of a noun-phrase list.
nounp labelled_np(const std::string& label) { return nounp::n{nounps::single(nounp1::f{label})}; }

class GoalBuilder {
 public:
  GoalBuilder(const grammar::Semantics& sem, const std::string& kind) : sem_(sem), kind_(kind) {}

  // The goal of clause `c`: its parts each proved, the positive ones
  // first. `top` counts the parts of the question itself.
  std::optional<sterm> clause_goal(const sent::s& c, int depth, QuestionGoal* top) {
    if (depth > kMaxDepth) return std::nullopt;
    std::vector<ClausePart> parts = split_once(c);
    if (parts.empty()) {
      if (top != nullptr) ++top->positives;
      return statement_goal(c, depth);
    }
    changed_ = true;
    // Every part holds the question's variables but for the list element it
    // stands for: the first positive part finds their values, the others
    // check them. The negations come last, when the values are known.
    std::stable_partition(parts.begin(), parts.end(), [](const ClausePart& p) { return !p.negated; });
    std::vector<sterm> goals;
    for (const ClausePart& part : parts) {
      // A negated part is proved whole; the parts of a positive one count
      // among the question's.
      auto g = clause_goal(part.clause, depth + 1, part.negated ? nullptr : top);
      if (!g) return std::nullopt;
      if (part.negated) {
        g = negation(std::move(*g));
        if (top != nullptr) ++top->negatives;
      }
      goals.push_back(std::move(*g));
    }
    if (top != nullptr) top->restate = true;
    if (parts.front().negated) {
      // Negations alone bind nothing: each has one solution at most.
      sterm goal = std::move(goals.back());
      goals.pop_back();
      for (auto it = goals.rbegin(); it != goals.rend(); ++it) goal = conj(std::move(*it), std::move(goal));
      return goal;
    }
    sterm first = std::move(goals.front());
    goals.erase(goals.begin());
    return then_once(std::move(first), std::move(goals));
  }

  bool changed() const { return changed_; }
  bool read_semantics() const { return read_semantics_; }

 private:
  static constexpr int kMaxDepth = 50;

  // One statement: its relative clauses made conditions, its asked
  // indirect object also looked for among the modifiers.
  std::optional<sterm> statement_goal(const sent::s& c, int depth) {
    std::vector<sent::s> conditions;
    sent::s labelled = c;
    label_subject(labelled, conditions);
    each_vp(labelled, [&](verbp1::vp& vp) { label_vp(vp, conditions); });
    auto goal = with_alternatives(labelled);
    if (!goal) return std::nullopt;
    if (conditions.empty()) return goal;
    changed_ = true;
    std::vector<sterm> checks;
    for (const sent::s& condition : conditions) {
      auto g = clause_goal(condition, depth + 1, nullptr);
      if (!g) return std::nullopt;
      checks.push_back(std::move(*g));
    }
    // A stored statement whose phrase has the same relative clause answers
    // as it stands.
    auto as_asked = conv::sent_list(sent{c});
    if (!as_asked) return std::nullopt;
    return disj(std::move(*as_asked), then_once(std::move(*goal), std::move(checks)));
  }

  // The statement, or else the statement with its asked indirect objects
  // among the modifiers.
  std::optional<sterm> with_alternatives(const sent::s& c) {
    auto goal = conv::sent_list(sent{c});
    if (!goal) return std::nullopt;
    if (kind_ != "io" && kind_ != "iod" && kind_ != "ioa") return goal;
    std::vector<sterm> alternatives;
    for (const char* type : {"p", "t"}) {
      sent::s moved = c;
      bool any = false;
      each_vp(moved, [&](verbp1::vp& vp) { any = move_indirect(vp, type) || any; });
      auto alt = any ? conv::sent_list(sent{moved}) : std::nullopt;
      if (!alt || std::find(alternatives.begin(), alternatives.end(), *alt) != alternatives.end()) continue;
      alternatives.push_back(std::move(*alt));
    }
    for (sterm& alt : alternatives) {
      changed_ = true;
      goal = disj(std::move(*goal), std::move(alt));
    }
    return goal;
  }

  // The prepositional phrases of `vp`'s indirect objects that the grammar
  // would read as modifiers of `type` moved there (after the modifiers it
  // has), the indirect objects' label going with them; false when none is.
  bool move_indirect(verbp1::vp& vp, const std::string& type) {
    const grammar::prepp* chain = nullptr;
    const std::string* label = nullptr;
    if (const auto* i = vp.indirect->get_if<indirobj::i>()) chain = &i->chain;
    if (const auto* fi = vp.indirect->get_if<indirobj::fi>()) chain = &fi->chain, label = &fi->var;
    if (chain == nullptr || chain->or_flag != 0) return false;
    grammar::adv_ms moved;
    if (const auto* a = vp.modifiers->get_if<adv_m::a>()) moved = a->chain;
    else if (!vp.modifiers->is<adv_m::n>()) return false;
    for (const auto& link : chain->links) {
      const prepp1* one = &*link.elem;
      if (const auto* fp = one->get_if<prepp1::fp>()) one = &*fp->phrase;
      const auto* p = one->get_if<prepp1::p>();
      if (p == nullptr || phrase_type(*p, type) != type) return false;
      moved.links.push_back(Link<adv_m1>{"", adv_m1::a{grammar::a_m::p{p->prep, p->np}, type}});
    }
    vp.indirect = indirobj::n{};
    if (label != nullptr) vp.modifiers = adv_m::fa{*label, std::move(moved)};
    else vp.modifiers = adv_m::a{std::move(moved)};
    return true;
  }

  // The type the grammar gives the phrase as a modifier, nullopt for an
  // indirect object. A phrase whose noun is asked for ("what ... through?")
  // has the type of its preposition, and one of a place or a direction may
  // also be a time (a time word after it: "through the night"): then it is
  // `candidate`.
  std::optional<std::string> phrase_type(const prepp1::p& p, const std::string& candidate) {
    read_semantics_ = true;
    const auto* n = p.np->get_if<nounp::n>();
    const nounp1* first = n != nullptr && !n->chain.links.empty() ? &*n->chain.links[0].elem : nullptr;
    if (const auto* plain = first != nullptr ? first->get_if<nounp1::n>() : nullptr) {
      auto word = grammar::word_str(*plain->noun);
      if (!word) return std::nullopt;
      return grammar::prep_phrase_type(sem_, p.prep, *word);
    }
    auto type = grammar::prep_phrase_type(sem_, p.prep, "");
    if (type == "p") return candidate;
    return type;
  }

  // Each plain verb phrase of `c`'s predicate p(vp(Chain)), as `visit`
  // changes it.
  template <class F>
  static void each_vp(sent::s& c, F visit) {
    const auto* p = c.predicate->get_if<predp::p>();
    const auto* vps = p != nullptr ? p->vps->get_if<verbp::vp>() : nullptr;
    if (vps == nullptr) return;
    verbps chain = vps->chain;
    for (auto& link : chain.links) {
      if (const auto* vp = link.elem->get_if<verbp1::vp>()) {
        verbp1::vp changed = *vp;
        visit(changed);
        link.elem = verbp1{std::move(changed)};
      }
    }
    c.predicate = predp::p{verbp::vp{std::move(chain)}};
  }

  void label_subject(sent::s& c, std::vector<sent::s>& conditions) {
    if (const auto* ss = c.subject->get_if<subjp::s>()) {
      nounp np = *ss->np;
      if (label_nounp(np, conditions)) c.subject = subjp::s{std::move(np)};
    }
  }

  void label_vp(verbp1::vp& vp, std::vector<sent::s>& conditions) {
    if (const auto* d = vp.object->get_if<dirobj::d>()) {
      nounp np = *d->np;
      if (label_nounp(np, conditions)) vp.object = dirobj::d{std::move(np)};
    }
    if (const auto* i = vp.indirect->get_if<indirobj::i>()) {
      grammar::prepp chain = i->chain;
      bool any = false;
      for (auto& link : chain.links) {
        if (const auto* p = link.elem->get_if<prepp1::p>()) {
          nounp np = *p->np;
          if (label_nounp(np, conditions)) {
            link.elem = prepp1::p{p->prep, std::move(np)};
            any = true;
          }
        }
      }
      if (any) vp.indirect = indirobj::i{std::move(chain)};
    }
    if (const auto* a = vp.modifiers->get_if<adv_m::a>()) {
      grammar::adv_ms chain = a->chain;
      bool any = false;
      for (auto& link : chain.links) {
        const auto* one = link.elem->get_if<adv_m1::a>();
        const auto* p = one != nullptr ? one->content->get_if<grammar::a_m::p>() : nullptr;
        if (p == nullptr) continue;
        nounp np = *p->np;
        if (label_nounp(np, conditions)) {
          link.elem = adv_m1::a{grammar::a_m::p{p->prep, std::move(np)}, one->type};
          any = true;
        }
      }
      if (any) vp.modifiers = adv_m::a{std::move(chain)};
    }
  }

  // The phrases of `np` (and of their "of" phrases) that a relative clause
  // follows, each labelled and its clause added to `conditions`; false
  // when none is.
  bool label_nounp(nounp& np, std::vector<sent::s>& conditions, int depth = 0) {
    const auto* n = np.get_if<nounp::n>();
    if (n == nullptr || depth > kMaxDepth) return false;
    nounps chain = n->chain;
    bool any = false;
    for (auto& link : chain.links) {
      const auto* one = link.elem->get_if<nounp1::n>();
      if (one == nullptr) continue;
      if (const auto* of = one->rel->get_if<relcl::p>()) {
        nounp inner = *of->np;
        if (label_nounp(inner, conditions, depth + 1)) {
          link.elem = nounp1::n{one->det, one->noun, relcl::p{of->prep, std::move(inner)}};
          any = true;
        }
        continue;
      }
      const auto* cd = one->rel->get_if<relcl::cd>();
      if (cd == nullptr) continue;
      const std::string label = "@rel" + std::to_string(++labels_);
      auto clauses = relative_conditions(cd->clauses->as<grammar::subcla::sc>().chain, label);
      if (!clauses) continue;
      conditions.insert(conditions.end(), clauses->begin(), clauses->end());
      link.elem = nounp1::fn{label, nounp1{nounp1::n{one->det, one->noun, relcl::n{}}}};
      any = true;
    }
    if (any) np = nounp::n{std::move(chain)};
    return any;
  }

  // The statements that the relative clauses of one phrase say of it, the
  // label `label` in the place of the relative word: as the subject when
  // the clause has none ("that lives in Paris"), else as the missing direct
  // object ("that Ann reads"). nullopt when a clause is joined by "or" or
  // has no such place.
  static std::optional<std::vector<sent::s>> relative_conditions(const grammar::subclas& chain,
                                                                 const std::string& label) {
    if (chain.or_flag != 0) return std::nullopt;
    std::vector<sent::s> out;
    for (const auto& link : chain.links) {
      const subcla1& clause = *link.elem;
      const auto* sc = clause.get_if<subcla1::sc>();
      const auto* sc1 = clause.get_if<subcla1::sc1>();
      const std::string& word = sc != nullptr ? sc->word : sc1->word;
      if (word != "that" && word != "who" && word != "whom" && word != "which") return std::nullopt;
      sent::s s{sc != nullptr ? sc->subject : sc1->subject, sc != nullptr ? sc->predicate : sc1->predicate,
                senttype{senttype::s{"n"}}};
      if (s.subject->is<subjp::n>()) {
        s.subject = subjp::s{labelled_np(label)};
      } else {
        bool placed = false;
        each_vp(s, [&](verbp1::vp& vp) {
          if (placed || !vp.object->is<dirobj::n>()) return;
          vp.object = dirobj::d{labelled_np(label)};
          placed = true;
        });
        if (!placed) return std::nullopt;
      }
      out.push_back(std::move(s));
    }
    return out;
  }

  const grammar::Semantics& sem_;
  const std::string& kind_;
  int labels_ = 0;
  bool changed_ = false;
  bool read_semantics_ = false;
};

}  // namespace

bool asks_subject(std::string_view kind) { return kind == "sp" || kind == "sd" || kind == "sa"; }

std::optional<QuestionGoal> question_goal(const sent::s& question, const grammar::Semantics& sem) {
  const auto* q = question.type->get_if<senttype::q>();
  if (q == nullptr) return std::nullopt;
  const sent::s statement{question.subject, question.predicate, senttype{senttype::s{"n"}}};
  QuestionGoal out;
  out.kind = q->kind;
  GoalBuilder builder(sem, out.kind);
  auto goal = builder.clause_goal(statement, 0, &out);
  if (!goal) return std::nullopt;
  out.taken_apart = builder.changed();
  out.reads_semantics = builder.read_semantics();
  out.statement = statement;
  out.goal = std::move(*goal);
  return out;
}

}  // namespace velmor::qa
