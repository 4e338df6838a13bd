// Direct objects, adverbials, indirect objects and prepositional phrases.
#include "english_writer/writer.h"

namespace velmor::english {

namespace {

bool is_adverb_after(const adv_m1& a) {  // a(a(Word), Type)
  const auto* x = a.get_if<adv_m1::a>();
  return x && x->content->is<a_m::a>();
}
const words1* adverb_before(const adv_m1& a) {  // a(ap(Word), Type)
  const auto* x = a.get_if<adv_m1::a>();
  const auto* ap = x ? x->content->get_if<a_m::ap>() : nullptr;
  return ap ? &*ap->adverb : nullptr;
}
const words1* negated_adverb_before(const adv_m1& a) {  // no(Mark, a(ap(Word), Type))
  const auto* x = a.get_if<adv_m1::no>();
  return x ? adverb_before(*x->inner) : nullptr;
}

}  // namespace

bool Writer::write_other_dirobj(int modal, const dirobj& d) {
  if (d.is<dirobj::n1>()) {
    out += '|';
    return true;
  }
  if (const auto* x = d.get_if<dirobj::fd>()) return labelled(x->var, [&] { return write_nounp(modal, *x->np); });
  return formal(d.as<dirobj::f>().var);
}

bool Writer::write_present_advm(Pass pass, const adv_m& a) {
  auto adverbials = [&](const adv_ms& c) {
    return chain(
        c, [&](const adv_m1& e) { return write_advm1(pass, e); },
        [&](const adv_m1& e, const adv_m1* next) {
          // The question's own element of a when or where question.
          if (const auto* fa = e.get_if<adv_m1::fa>(); fa && fa->content->is<a_m::f>() && write_q_flag())
            return true;
          // Beside an adverbial that this pass does not write.
          if (pass == Pass::p && next && is_adverb_after(*next)) return true;
          return pass == Pass::n && adverb_before(e);
        });
  };
  if (const auto* x = a.get_if<adv_m::a>()) return adverbials(x->chain);
  if (write_q_flag()) {
    if (const auto* x = a.get_if<adv_m::fa>()) return adverbials(x->chain);
    return true;
  }
  // A formal slot of adverbs is written once, after the object, and not
  // again before the verb.
  if (pass != Pass::p) word(a.is<adv_m::fa>() ? a.as<adv_m::fa>().var : a.as<adv_m::f>().var);
  return true;
}

bool Writer::write_advm1(Pass pass, const adv_m1& a) {
  auto guard = nest();
  // The text of an adverb; nothing when its word has none.
  auto adverb = [&](std::string_view prefix, const words1& w) {
    if (auto text = wform_str(w)) word(prefix, *text);
    return true;
  };
  if (pass == Pass::p) {
    if (const words1* w = adverb_before(a)) return adverb("", *w);
    if (const words1* w = negated_adverb_before(a)) return adverb("not ", *w);
    return true;
  }
  if (const words1* w = adverb_before(a)) return pass == Pass::all ? adverb("", *w) : true;
  // A negated pre-verbal adverb stands before the verb; written by itself,
  // it is written as there.
  if (const words1* w = negated_adverb_before(a)) return pass == Pass::all ? adverb("not ", *w) : true;
  if (const auto* x = a.get_if<adv_m1::no>()) {
    word("not");  // the adverbial brings its own blank
    return write_advm1(pass, *x->inner);
  }
  if (const auto* x = a.get_if<adv_m1::fa>())
    return labelled(x->var, [&] { return write_advm1(pass, adv_m1::a{x->content, x->type}); });
  if (const auto* x = a.get_if<adv_m1::f>()) return formal(x->var);
  const a_m& c = *a.as<adv_m1::a>().content;
  if (const auto* x = c.get_if<a_m::p>()) {
    const auto* np = x->np->get_if<nounp::n>();
    if (!np) return false;
    word(x->prep);
    return write_nounpllist(0, np->chain);
  }
  if (const auto* x = c.get_if<a_m::vp>()) return write_simple_vp(0, 0, *x, nullptr);
  if (const auto* x = c.get_if<a_m::a>()) return word_text(*x->adverb);
  if (const auto* x = c.get_if<a_m::ca>()) return write_subcla1(*x->clause);
  if (const auto* x = c.get_if<a_m::f>()) return formal(x->var);
  return false;  // v(Text): no text
}

bool Writer::write_present_indirobj(const indirobj& i) {
  auto phrases = [&](const prepp& c) {
    return chain(c, [&](const prepp1& e) { return write_prepp1(e); });
  };
  if (const auto* x = i.get_if<indirobj::i>()) return phrases(x->chain);
  if (const auto* x = i.get_if<indirobj::fi>()) return labelled(x->var, [&] { return phrases(x->chain); });
  return formal(i.as<indirobj::f>().var);
}

bool Writer::write_prep_phrase(std::string_view prefix, const std::string& prep, const nounp& np) {
  // A formal noun phrase has no text.
  const auto* x = np.get_if<nounp::n>();
  if (!x) return false;
  word(prefix, prep);
  return write_nounpllist(0, x->chain);
}

bool Writer::write_prepp1(const prepp1& p) {
  auto guard = nest();
  if (const auto* x = p.get_if<prepp1::p>()) return write_prep_phrase("", x->prep, *x->np);
  if (const auto* x = p.get_if<prepp1::no>()) {
    const auto* inner = x->phrase->get_if<prepp1::p>();
    return inner && write_prep_phrase("not ", inner->prep, *inner->np);
  }
  if (const auto* x = p.get_if<prepp1::fp>()) return labelled(x->var, [&] { return write_prepp1(*x->phrase); });
  return formal(p.as<prepp1::f>().var);
}

}  // namespace velmor::english
