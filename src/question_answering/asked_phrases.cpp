// The noun phrases of an answer that a which or amount question asks
// about: those of the asked part of the answering statement that match the
// question's asked phrase; and the outcomes of such matches kept for the
// phrases that repeat.
#include "grammar/question_vars.h"
#include "question_answering/answering_impl.h"
#include "term_conversion/conversion.h"
#include "term_conversion/pickers.h"

namespace velmor::qa {

using grammar::nounp1;
using grammar::sent;
using grammar::sterm;
using kb::binding_list;
using kb::Heap;

AskedPhrase::AskedPhrase(const sent& question, const std::string& kind) : kind_(kind) {
  const auto var = grammar::take_det_var1(kind, question);
  std::optional<sterm> asked;
  grammar::each_asked_nounp1(kind, question, [&](const nounp1& np) {
    const auto* n = np.get_if<nounp1::n>();
    if (n == nullptr || !var || grammar::take_det_var2(*n->det) != var) return false;
    // Its relative clause was proved as a condition: the phrase matches
    // without it.
    asked = conv::nounp1_list(nounp1::n{n->det, n->noun, grammar::relcl::n{}});
    return asked.has_value();
  });
  if (asked) root_ = pattern_.add(*asked);
}

bool KeptMatches::outcome(const nounp1& np, FunctionRef<bool(const nounp1&)> match) {
  for (const auto& [phrase, matched] : kept_)
    if (phrase == np) return matched;
  const bool matched = match(np);
  if (kept_.size() < kKeptPhrases) {
    kept_.emplace_back(np, matched);
  } else {
    kept_[next_] = {np, matched};
    next_ = (next_ + 1) % kKeptPhrases;
  }
  return matched;
}

bool AskedPhrase::matches(kb::Engine& e, const nounp1& np) const {
  return kept_.outcome(np, [&](const nounp1& phrase) {
    auto g = conv::nounp1_list(phrase);
    if (!g) return false;
    Heap& h = e.heap();
    room_.clear();
    const std::uint32_t at = room_.add(*g);
    const Heap::Mark m = h.mark();
    const binding_list env = h.fresh();
    auto t = e.to_engine(kb::PRef{&pattern_, *root_, h.fresh_block(pattern_.slot_count())}, env);
    const bool matched = t && e.unify_term(*t, kb::PRef{&room_, at, h.fresh_block(room_.slot_count())}, env);
    h.release(m);
    return matched;
  });
}

bool AskedPhrase::each(kb::Engine& e, const sent& answer, FunctionRef<bool(const nounp1&)> k) const {
  if (!root_) return false;
  const auto visit = [&](const nounp1& np) { return matches(e, np) && k(np); };
  if (grammar::each_asked_nounp1(kind_, answer, visit)) return true;
  // The phrase of an indirect-object question may stand among the
  // modifiers of the statement that answers it.
  if (kind_ == "ioa" || kind_ == "iod")
    return conv::get_advmnp_p(answer, [&](const nounp1& np, const std::string&) { return visit(np); });
  return false;
}

std::optional<std::string> which_answer(kb::Engine& e, english::EnglishWriter& w, const sent& question,
                                        const sent& answer, binding_list env) {
  const grammar::senttype* type = conv::get_senttype(question);
  const auto* q = type != nullptr ? type->get_if<grammar::senttype::q>() : nullptr;
  if (q == nullptr || (q->kind != "sd" && q->kind != "dod" && q->kind != "iod")) return std::nullopt;
  const auto var = grammar::take_det_var1(q->kind, question);
  if (!var) return std::nullopt;
  // A determiner of words ("2", "red") is the answer itself.
  bool own = false;
  each_entry(e.heap(), env, [&](std::string_view name, kb::term value) {
    if (name != *var) return false;
    auto g = stored_value(e, value);
    auto det = g ? conv::determ_list(*g) : std::nullopt;
    const auto* d = det ? det->get_if<grammar::determ::d>() : nullptr;
    own = d != nullptr && !d->attrs.links.empty();
    return true;
  });
  if (own) return std::nullopt;
  grammar::nounps phrases;
  AskedPhrase(question, q->kind).each(e, answer, [&](const nounp1& np) {
    if (!phrases.links.empty()) phrases.links.back().conj = "and";
    phrases.links.push_back(grammar::Link<nounp1>{"", np});
    return false;
  });
  if (phrases.links.empty()) return std::nullopt;
  return w.write_sentterm(conv::sentterm::stnounp{grammar::nounp::n{std::move(phrases)}});
}

}  // namespace velmor::qa
