// A question's clause taken apart at the first place where it holds a list
// of things that must each hold ("Does Ann like Tom and Bob?"), or a
// negated part (a verb phrase or a modifier with "not"): one statement
// for each element, the negated ones marked.
#include <algorithm>
#include <vector>

#include "question_answering/question_goals_impl.h"

namespace velmor::qa {

using grammar::adv_m;
using grammar::adv_m1;
using grammar::dirobj;
using grammar::indirobj;
using grammar::Link;
using grammar::nounp;
using grammar::nounps;
using grammar::predp;
using grammar::sent;
using grammar::subjp;
using grammar::verbp;
using grammar::verbp1;
using grammar::verbps;

namespace {

// A list whose elements must each hold: two or more, none joined by "or".
template <class Chain>
bool and_list(const Chain& c) {
  return c.or_flag == 0 && c.links.size() > 1;
}

}  // namespace

std::vector<ClausePart> split_once(const sent::s& c) {
  std::vector<ClausePart> parts;
  // The subject's phrases.
  if (const auto* ss = c.subject->get_if<subjp::s>()) {
    if (const auto* n = ss->np->get_if<nounp::n>(); n != nullptr && and_list(n->chain)) {
      for (const auto& link : n->chain.links) {
        sent::s one = c;
        one.subject = subjp::s{nounp::n{nounps::single(link.elem)}};
        parts.push_back({std::move(one)});
      }
      return parts;
    }
  }
  const auto* p = c.predicate->get_if<predp::p>();
  const auto* vps = p != nullptr ? p->vps->get_if<verbp::vp>() : nullptr;
  if (vps == nullptr || vps->chain.or_flag != 0 || vps->chain.links.empty()) return parts;
  const auto with_vp = [&](verbp1 one) {
    sent::s x = c;
    x.predicate = predp::p{verbp::vp{verbps::single(std::move(one))}};
    return x;
  };
  // The verb phrases, a negated one ("does not play chess") as a negation.
  const auto& links = vps->chain.links;
  const bool negated_vp = std::any_of(links.begin(), links.end(),
                                      [](const Link<verbp1>& l) { return l.elem->is<verbp1::no>(); });
  if (links.size() > 1 || negated_vp) {
    for (const auto& link : links) {
      if (const auto* no = link.elem->get_if<verbp1::no>()) parts.push_back({with_vp(*no->phrase), true});
      else parts.push_back({with_vp(*link.elem)});
    }
    return parts;
  }
  const auto* vp = links[0].elem->get_if<verbp1::vp>();
  if (vp == nullptr) return parts;
  // The direct object's phrases.
  if (const auto* d = vp->object->get_if<dirobj::d>()) {
    if (const auto* n = d->np->get_if<nounp::n>(); n != nullptr && and_list(n->chain)) {
      for (const auto& link : n->chain.links) {
        verbp1::vp one = *vp;
        one.object = dirobj::d{nounp::n{nounps::single(link.elem)}};
        parts.push_back({with_vp(std::move(one))});
      }
      return parts;
    }
  }
  // The indirect objects.
  if (const auto* i = vp->indirect->get_if<indirobj::i>(); i != nullptr && and_list(i->chain)) {
    for (const auto& link : i->chain.links) {
      verbp1::vp one = *vp;
      one.indirect = indirobj::i{grammar::prepp::single(link.elem)};
      parts.push_back({with_vp(std::move(one))});
    }
    return parts;
  }
  // A negated modifier ("not in the club") as a negation; the others stay
  // together.
  if (const auto* a = vp->modifiers->get_if<adv_m::a>(); a != nullptr && a->chain.or_flag == 0) {
    grammar::adv_ms kept = a->chain;
    kept.links.clear();
    std::vector<ClausePart> negations;
    for (const auto& link : a->chain.links) {
      if (const auto* no = link.elem->get_if<adv_m1::no>()) {
        verbp1::vp one = *vp;
        one.modifiers = adv_m::a{grammar::adv_ms::single(no->inner)};
        negations.push_back({with_vp(std::move(one)), true});
      } else {
        kept.links.push_back(link);
      }
    }
    if (negations.empty()) return parts;
    if (!kept.links.empty()) {
      kept.links.back().conj = "";
      verbp1::vp one = *vp;
      one.modifiers = adv_m::a{std::move(kept)};
      parts.push_back({with_vp(std::move(one))});
    }
    parts.insert(parts.end(), negations.begin(), negations.end());
  }
  return parts;
}

}  // namespace velmor::qa
