// Subjects, noun phrases, determiners, what follows a noun, and
// subordinate clauses.
#include "english_writer/writer.h"

namespace velmor::english {

bool Writer::write_other_subjp(const subjp& s) {
  if (s.is<subjp::n>()) return true;
  if (const auto* x = s.get_if<subjp::fs>()) return labelled(x->var, [&] { return write_nounp(0, *x->np); });
  return formal(s.as<subjp::f>().var);
}

bool Writer::write_other_nounp(int modal, const nounp& np) {
  if (const auto* x = np.get_if<nounp::fn>())
    return labelled(x->var, [&] { return write_nounpllist(modal, x->chain); });
  return formal(np.as<nounp::f>().var);
}

void Writer::noted(const words1& w, std::size_t at) {
  if (const auto* x = w.get_if<words1::p>())
    names_->spans_.push_back(
        {std::span<const std::string>(x->names.data(), x->names.size()), at + 1, out.size(), false});
}

bool Writer::write_other_nounp1(int modal, const nounp1& np) {
  auto guard = nest();
  // A noun with its determiner and what follows it.
  auto noun_phrase = [&](const nounp1::n& x) {
    // A noun that is sure to have its text is written after the determiner
    // as it stands; any other is worked out first, as it may have none.
    if (written_as_it_stands(*x.noun)) return write_standing_noun(x);
    auto text = wform_str(*x.noun);
    if (!text || !write_determ(*x.det)) return false;
    word(*text);
    return write_relcl(*x.rel);
  };
  if (const auto* x = np.get_if<nounp1::n>()) {
    // A variable as the noun, without a determiner, is its value alone.
    if (x->det->is<determ::n>() && x->noun->is<words1::v>()) {
      word(*wform_str(*x->noun));
      return true;
    }
    return noun_phrase(*x);
  }
  if (const auto* x = np.get_if<nounp1::no>()) {
    if (const auto* inner = x->phrase->get_if<nounp1::n>()) {
      word("not ", x->article);
      return noun_phrase(*inner);
    }
    // A negated infinitive: the negation of a verbal phrase, " not" first.
    if (const auto* inner = x->phrase->get_if<nounp1::vp>())
      return write_simple_vp(0, modal, *inner, &x->article);
    return false;
  }
  if (const auto* x = np.get_if<nounp1::cn>()) return write_subcla1(*x->clause);
  if (const auto* x = np.get_if<nounp1::vp>()) return write_simple_vp(0, modal, *x, nullptr);
  if (const auto* x = np.get_if<nounp1::fn>())
    return labelled(x->var, [&] { return write_nounp1(modal, *x->phrase); });
  return formal(np.as<nounp1::f>().var);
}

bool Writer::write_present_determ(const determ& d) {
  // While a question is written, the question's own formal word among the
  // determiner words ("how many red books") leaves neither a blank nor a
  // separator behind.
  auto asked = [&](const words1& e) { return write_q_flag() && e.is<words1::f>(); };
  auto words = [&](const grammar::words& c) {
    return chain(
        c, [&](const words1& e) { return asked(e) || write_word(e); },
        [&](const words1& e, const words1*) { return asked(e); });
  };
  if (const auto* x = d.get_if<determ::d>()) return words(x->attrs);
  if (const auto* x = d.get_if<determ::fd>()) return labelled(x->var, [&] { return words(x->attrs); });
  return formal(d.as<determ::f>().var);
}

bool Writer::write_present_relcl(const relcl& r) {
  if (const auto* x = r.get_if<relcl::r>()) {
    word(x->word);
    return write_verbp1(1, 0, *x->phrase);
  }
  if (const auto* x = r.get_if<relcl::cd>()) return write_subcla(*x->clauses);
  // Written as the prepositional phrase p(Prep, NP) is, one level down, with
  // no such phrase made of its parts.
  const auto& p = r.as<relcl::p>();
  auto guard = nest();
  return write_prep_phrase("", p.prep, *p.np);
}

bool Writer::write_subcla(const subcla& c) {
  return chain(c.as<subcla::sc>().chain, [&](const subcla1& e) { return write_subcla1(e); });
}

bool Writer::write_subcla1(const subcla1& c) {
  auto guard = nest();
  if (const auto* x = c.get_if<subcla1::sc>()) {
    word(x->word);
    return write_subjp(*x->subject) && write_predp(*x->predicate);
  }
  // In brackets: the subject's first word right after "(".
  const auto& x = c.as<subcla1::sc1>();
  word(x.word, " (");
  const std::size_t subject_at = out.size();
  if (!write_subjp(*x.subject)) return false;
  if (out.size() > subject_at) out.erase(subject_at, 1);
  if (!write_predp(*x.predicate)) return false;
  out += ')';
  return true;
}

}  // namespace velmor::english
