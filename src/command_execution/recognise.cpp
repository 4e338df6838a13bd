// The recognition steps of the command table.
#include "command_execution/recognise.h"

#include "grammar/term_text.h"
#include "term_conversion/pickers.h"

namespace velmor::exec {

namespace {

using grammar::determ;
using grammar::nounp1;
using grammar::sent;
using grammar::words1;

bool reads(const words1& w, std::string_view text) {
  const auto t = grammar::word_str(w);
  return t && *t == text;
}

// n(Determiner, Noun, n) whose Noun reads `noun` and whose determiner is
// the one word `modifier`, or none.
bool plain_phrase(const nounp1& np, std::optional<std::string_view> modifier, std::string_view noun) {
  const auto* n = np.get_if<nounp1::n>();
  if (n == nullptr || !n->rel->is<grammar::relcl::n>() || !reads(*n->noun, noun)) return false;
  if (!modifier) return n->det->is<determ::n>();
  const auto* d = n->det->get_if<determ::d>();
  return d != nullptr && d->attrs.links.size() == 1 && reads(*d->attrs.links.front().elem, *modifier);
}

}  // namespace

bool has_verb(const sent& s, std::string_view verb) {
  return conv::get_pred(s, [&](const words1& w) { return reads(w, verb); });
}

bool has_object_noun(const sent& s, std::string_view noun) {
  return conv::get_dirobjnoun(s, [&](const words1& w) { return reads(w, noun); });
}

bool has_switch(const sent& s, std::string_view prep, std::optional<std::string_view> modifier,
                std::string_view noun) {
  if (!has_verb(s, "turn")) return false;
  const auto is_switch = [&](const nounp1& np, const std::string& p) {
    return p == prep && plain_phrase(np, modifier, noun);
  };
  // The grammar reads "on" as an adverbial of the verb and "off" as its
  // indirect object ("turn off the trace"): the phrase counts in either.
  return conv::get_advmnp_p(s, is_switch) || conv::get_indirobjnp_p(s, is_switch);
}

bool is_exact_order(const sent& s, std::string_view verb, std::string_view noun) {
  const auto* x = s.get_if<sent::s>();
  if (x == nullptr || !x->subject->is<grammar::subjp::n>() || !x->type->is<grammar::senttype::o>()) return false;
  const auto* p = x->predicate->get_if<grammar::predp::p>();
  const auto* vps = p != nullptr ? p->vps->get_if<grammar::verbp::vp>() : nullptr;
  if (vps == nullptr || vps->chain.links.size() != 1) return false;
  const auto* vp = vps->chain.links.front().elem->get_if<grammar::verbp1::vp>();
  if (vp == nullptr || !vp->adverbs->is<grammar::adv_m::n>() || !vp->indirect->is<grammar::indirobj::n>() ||
      !vp->modifiers->is<grammar::adv_m::n>())
    return false;
  const auto* d = vp->object->get_if<grammar::dirobj::d>();
  const auto* nps = d != nullptr ? d->np->get_if<grammar::nounp::n>() : nullptr;
  if (nps == nullptr || nps->chain.links.size() != 1) return false;
  return reads(*vp->verb, verb) && plain_phrase(*nps->chain.links.front().elem, std::nullopt, noun);
}

std::string rules_chain(const sent& s) {
  std::string chain = "general";
  conv::get_indirobjnp_p(s, [&](const nounp1& np, const std::string& prep) {
    if (prep != "from") return false;
    const words1* noun = conv::get_noun_(np);
    const auto text = noun != nullptr ? grammar::word_str(*noun) : std::nullopt;
    if (text) chain = *text;
    return true;
  });
  return chain;
}

}  // namespace velmor::exec
