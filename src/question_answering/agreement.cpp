// Verb agreement: the verb of a derived statement put into the form that
// its subject calls for.
#include "question_answering/question_answering.h"

#include "grammar/forms.h"
#include "grammar/sentence_term.h"
#include "term_conversion/pickers.h"

namespace velmor::qa {

using grammar::sent;
using grammar::words1;

namespace {

// Form numbers of verbs and nouns.
constexpr int kInfinitive = 1;
constexpr int kPlural = 2;
constexpr int kPerson3 = 5;
constexpr int kPerson1 = 6;       // "am"
constexpr int kPresentPlural = 7;  // "are"

// Base and part are kept; the surface text and the form number change together, so the word stays
// consistent. Nullopt when the form source has no such form.
std::optional<words1> with_form(const words1::w& v, int form_no, grammar::FormSource& forms) {
  auto text = forms.check_form(v.base, v.part, form_no);
  if (!text) return std::nullopt;
  return words1{words1::w{*text, v.base, v.part, form_no}};
}

}  // namespace

// The subject's noun decides the form, and the order of the tests matters. For a noun of form 1
// such as "dog", the verb "like" is looked up in form 5, giving "likes". Nullopt means that no
// form was settled, and agree_pred then keeps its sentence as it was.
std::optional<words1> agree_verb(const words1& noun, const words1& verb, grammar::FormSource& forms) {
  const auto* v = verb.get_if<words1::w>();
  if (v == nullptr) return std::nullopt;
  const bool be = v->base == "be";
  if (noun.is<words1::p>()) return with_form(*v, kPerson3, forms);
  const auto* n = noun.get_if<words1::w>();
  if (n == nullptr) return std::nullopt;
  // Tested ahead of the form numbers: an "i" carrying form 1 would otherwise reach the last test
  // and get the third person.
  if (n->base == "i") {
    if (be) return with_form(*v, kPerson1, forms);
    // The infinitive's text is the base itself, so no lookup is needed and this case cannot fail.
    return words1{words1::w{v->base, v->base, v->part, kInfinitive}};
  }
  // "you", "we" and "they" take the plural whatever form number they carry.
  if (n->form == kPlural || n->base == "you" || n->base == "we" || n->base == "they") {
    if (be) return with_form(*v, kPresentPlural, forms);
    return verb;
  }
  if (n->form == kInfinitive) return with_form(*v, kPerson3, forms);
  return std::nullopt;
}

// Changes just the first verb phrase of the chain; later links keep their verbs. A sentence of
// another shape, an empty chain or a verb that is no plain word comes back unchanged.
sent agree_pred(const sent& s, grammar::FormSource& forms) {
  const auto* x = s.get_if<sent::s>();
  const auto* p = x != nullptr ? x->predicate->get_if<grammar::predp::p>() : nullptr;
  const auto* vps = p != nullptr ? p->vps->get_if<grammar::verbp::vp>() : nullptr;
  if (vps == nullptr || vps->chain.links.empty()) return s;
  const auto* vp = vps->chain.links.front().elem->get_if<grammar::verbp1::vp>();
  const auto* verb = vp != nullptr ? vp->verb->get_if<words1::w>() : nullptr;
  if (verb == nullptr) return s;
  const words1 verb1{words1::w{verb->surface, verb->base, verb->part, kInfinitive}};
  std::optional<words1> agreed;
  // The callback gives true once a head noun has settled the verb; a phrase without a head, or
  // whose head settles nothing, gives false.
  conv::get_subjnounp_(*x->subject, [&](const grammar::nounp1& np) {
    const words1* head = conv::get_noun_(np);
    if (head != nullptr) agreed = agree_verb(*head, verb1, forms);
    return agreed.has_value();
  });
  if (!agreed) return s;
  // The pointers lead into the const `s`, so the phrase and its chain are copied and the new verb
  // is put into the copies.
  grammar::verbp1::vp new_vp = *vp;
  new_vp.verb = *agreed;
  grammar::verbp::vp new_vps = *vps;
  new_vps.chain.links.front().elem = grammar::verbp1{std::move(new_vp)};
  return sent{sent::s{x->subject, grammar::predp{grammar::predp::p{grammar::verbp{std::move(new_vps)}}}, x->type}};
}

}  // namespace velmor::qa
