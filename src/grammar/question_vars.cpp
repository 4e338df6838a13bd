// Question variables: setters and readers of the asked part of a question.
#include "grammar/question_vars.h"

#include "grammar/passive.h"
#include "platform_layer/core/function_ref.h"

namespace velmor::grammar {

namespace {

// Calls `visit` for each noun phrase of a noun-phrase list until it returns
// true; a labelled list yields its own phrases.
bool each_nounp1(const nounp& np, FunctionRef<bool(const nounp1&)> visit) {
  // Stays null for a noun phrase that is neither n nor fn; such a phrase is never visited and
  // counts as not found.
  const nounps* chain = nullptr;
  if (const auto* n = np.get_if<nounp::n>()) chain = &n->chain;
  if (const auto* fn = np.get_if<nounp::fn>()) chain = &fn->chain;
  if (!chain) return false;
  for (const auto& link : chain->links)
    if (visit(*link.elem)) return true;
  return false;
}

// Each simple verb phrase vp(..) of the sentence's predicate, also inside a
// labelled or negated one.
bool each_vp(const sent& x, FunctionRef<bool(const verbp1::vp&)> visit) {
  const auto* s = x.get_if<sent::s>();
  // A null chain covers both a sentence that is not sent::s and a predicate without a list of verb
  // phrases.
  const verbps* chain = s ? predicate_chain(*s->predicate) : nullptr;
  if (!chain) return false;
  for (const auto& link : chain->links) {
    // Points into the sentence and is only moved inwards, so nothing is copied and `visit` sees
    // the phrase as it stands in `x`.
    const verbp1* one = &*link.elem;
    while (true) {
      if (const auto* f = one->get_if<verbp1::fvp>()) one = &*f->phrase;
      else if (const auto* n = one->get_if<verbp1::no>()) one = &*n->phrase;
      else break;
    }
    // What is left after unwrapping may still be a plain formal; it is skipped and the walk goes
    // on with the next link.
    if (const auto* vp = one->get_if<verbp1::vp>())
      if (visit(*vp)) return true;
  }
  return false;
}

bool each_subject_np(const sent& x, FunctionRef<bool(const nounp1&)> visit) {
  const auto* s = x.get_if<sent::s>();
  if (!s) return false;
  // Labelled and plain subjects are searched alike; any other subject form has no noun phrases to
  // offer.
  if (const auto* ss = s->subject->get_if<subjp::s>()) return each_nounp1(*ss->np, visit);
  if (const auto* fs = s->subject->get_if<subjp::fs>()) return each_nounp1(*fs->np, visit);
  return false;
}

bool each_object_np(const sent& x, FunctionRef<bool(const nounp1&)> visit) {
  return each_vp(x, [&](const verbp1::vp& vp) {
    // The inner result is passed out through each_vp, so a true from `visit` ends the walk over
    // the later verb phrases as well.
    if (const auto* d = vp.object->get_if<dirobj::d>()) return each_nounp1(*d->np, visit);
    if (const auto* fd = vp.object->get_if<dirobj::fd>()) return each_nounp1(*fd->np, visit);
    return false;
  });
}

bool each_indirect_np(const sent& x, FunctionRef<bool(const nounp1&)> visit) {
  return each_vp(x, [&](const verbp1::vp& vp) {
    const prepp* chain = nullptr;
    if (const auto* i = vp.indirect->get_if<indirobj::i>()) chain = &i->chain;
    if (const auto* fi = vp.indirect->get_if<indirobj::fi>()) chain = &fi->chain;
    if (!chain) return false;
    for (const auto& link : chain->links) {
      const prepp1* one = &*link.elem;
      // Labels and negations can be nested in any order, so they are peeled until neither is left.
      while (true) {
        if (const auto* f = one->get_if<prepp1::fp>()) one = &*f->phrase;
        else if (const auto* n = one->get_if<prepp1::no>()) one = &*n->phrase;
        else break;
      }
      // The search continues past a phrase whose nouns `visit` declined; only a true ends it.
      if (const auto* p = one->get_if<prepp1::p>())
        if (each_nounp1(*p->np, visit)) return true;
    }
    return false;
  });
}

}  // namespace

std::optional<adv_m> set_am(const symbol& type, const adv_m& advm) {
  if (advm.is<adv_m::n>()) return adv_m::f{"Advm"};
  const auto* a = advm.get_if<adv_m::a>();
  // Here `advm` is formal already and cannot take a second question variable.
  if (!a) return std::nullopt;
  // Works on a copy, which keeps or_flag and leaves the caller's modifiers as they were.
  adv_ms chain = a->chain;
  // The asked adverbial goes first. A "when" question with one modifier gives two links:
  // fa("Advm1", f("Advm2"), "t") and then that modifier.
  chain.links.insert(chain.links.begin(),
                     Link<adv_m1>{"", adv_m1::fa{"Advm1", a_m::f{"Advm2"}, type}});
  return adv_m::fa{"Advm", std::move(chain)};
}

std::optional<predp> set_predp(const std::string& name, const predp& p) {
  const std::string n = name.empty() ? "Predp" : name;
  if (p.is<predp::n>()) return predp::f{n};
  const verbp1* one = single_verb_phrase(p);
  // The casts with as<> rely on single_verb_phrase having accepted `p`, so the null test must stay
  // on the left of the ||.
  if (!one || p.as<predp::p>().vps->as<verbp::vp>().chain.or_flag != 0) return std::nullopt;
  const auto* vp = one->get_if<verbp1::vp>();
  // A formal or negated phrase has no verb slot to empty directly, so it is refused.
  if (!vp) return std::nullopt;
  // Only the verb is replaced; object, adverbs, indirect object and modifiers stay, so the rest of
  // the predicate still restricts the answer.
  verbp1::vp asked{words1::n{}, vp->object, vp->adverbs, vp->indirect, vp->modifiers};
  return predp::fp{n, verbp::vp{verbps::single(std::move(asked))}};
}

std::optional<determ> set_det(const std::string& name, const determ& d) {
  const std::string n = name.empty() ? "Determ" : name;
  if (d.is<determ::n>()) return determ::f{n};
  const auto* dd = d.get_if<determ::d>();
  if (!dd) return std::nullopt;
  words chain = dd->attrs;
  // With name "Many" and one attribute the result is fd("Many", ..) over two links, f("Determ1")
  // and then that attribute.
  chain.links.insert(chain.links.begin(), Link<words1>{"", words1::f{"Determ1"}});
  return determ::fd{n, std::move(chain)};
}

std::optional<std::string> varname_str(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::string out = name;
  // Only the letters A to Z change; any other first character is kept, so a name already in lower
  // case comes back as it is.
  if (out[0] >= 'A' && out[0] <= 'Z') out[0] = static_cast<char>(out[0] - 'A' + 'a');
  return out;
}

std::optional<std::string> take_pp_var(const predp& p) {
  if (const auto* f = p.get_if<predp::f>()) return varname_str(f->var);
  if (const auto* fp = p.get_if<predp::fp>()) return varname_str(fp->var);
  return std::nullopt;
}

std::optional<std::string> take_do_var(const dirobj& d) {
  if (const auto* f = d.get_if<dirobj::f>()) return varname_str(f->var);
  if (const auto* fd = d.get_if<dirobj::fd>()) return varname_str(fd->var);
  return std::nullopt;
}

std::optional<std::string> take_det_var(const determ& d) {
  // Same lookup as take_det_var2 with the case changed afterwards: fd("Many", _) gives "many" here
  // and "Many" there.
  auto name = take_det_var2(d);
  if (!name) return std::nullopt;
  return varname_str(*name);
}

std::optional<std::string> take_det_var2(const determ& d) {
  if (const auto* f = d.get_if<determ::f>()) return f->var;
  if (const auto* fd = d.get_if<determ::fd>()) return fd->var;
  return std::nullopt;
}

bool each_asked_nounp1(const symbol& kind, const sent& x, FunctionRef<bool(const nounp1&)> visit) {
  // In a passive sentence subject and direct object trade places, so "sa" and "sd" search the
  // object and "doa" and "dod" the subject. The indirect kinds ignore the voice, and an unlisted
  // kind visits nothing.
  const bool passive = chk_p_v(x);
  if (kind == "sa" || kind == "sd") return passive ? each_object_np(x, visit) : each_subject_np(x, visit);
  if (kind == "doa" || kind == "dod") return passive ? each_subject_np(x, visit) : each_object_np(x, visit);
  if (kind == "ioa" || kind == "iod") return each_indirect_np(x, visit);
  return false;
}

std::optional<std::string> take_det_var1(const symbol& kind, const sent& x) {
  std::optional<std::string> found;
  // The result of the walk is not needed, since `found` already tells whether a formal determiner
  // turned up. A noun with a plain determiner returns false, which moves the search to the next
  // one.
  each_asked_nounp1(kind, x, [&](const nounp1& np) {
    const auto* n = np.get_if<nounp1::n>();
    if (!n) return false;
    found = take_det_var2(*n->det);
    return found.has_value();
  });
  return found;
}

}  // namespace velmor::grammar
