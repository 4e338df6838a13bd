// Questions: the yes/no question with its auxiliary before the subject, and
// the wh-questions with their question words.
#include "english_writer/writer.h"
#include "grammar/passive.h"
#include "grammar/question_vars.h"
#include "grammar/word_tests.h"
#include "lexicon/form_rules.h"

namespace velmor::english {

namespace {

// The one plain verb phrase of a predicate, or nullptr.
const verbp1::vp* simple_vp(const predp& p) {
  const verbp1* one = single_verb_phrase(p);
  return one ? one->get_if<verbp1::vp>() : nullptr;
}

// w(Surface, Base, Part, Form) as its infinitive w(Base, Base, Part, 1).
words1 infinitive(const words1::w& w) { return words1::w{w.base, w.base, w.part, 1}; }

// A form of "be": the word itself says so (base "be", a verb), whatever the
// sentence being read holds.
bool is_be(const words1& verb) {
  const auto* w = verb.get_if<words1::w>();
  return w && w->base == "be" && w->part.kind == lexicon::PartKind::v;
}

// The determiner of a list of one plain noun phrase n(Det, Noun, Rel) with
// the empty Conj and no open end, or nullptr.
const determ* single_determiner(const nounp& np) {
  const auto* n = np.get_if<nounp::n>();
  if (!n || n->chain.or_flag != 0 || n->chain.links.size() != 1 || n->chain.end != ChainEnd::n)
    return nullptr;
  if (!n->chain.links[0].conj.empty()) return nullptr;
  const auto* one = n->chain.links[0].elem->get_if<nounp1::n>();
  return one ? &*one->det : nullptr;
}

// The formal determiner's question word ("many", "much") of such a list.
std::optional<std::string> single_det_var(const nounp& np) {
  const determ* d = single_determiner(np);
  return d ? take_det_var(*d) : std::nullopt;
}

// The one prepositional phrase of a chain that ends with n, or nullptr.
const prepp1* single_phrase(const prepp& c) {
  return c.links.size() == 1 && c.end == ChainEnd::n ? &*c.links[0].elem : nullptr;
}

}  // namespace

bool Writer::write_q(const subjp& s, const predp& p, const symbol& kind) {
  if (kind == "g") return write_q_g(s, p);
  QuestionFlag flag(*this);
  return write_q_spec(s, p, kind);
}

bool Writer::write_q1(const subjp& s, const predp& p, const symbol& kind) {
  return write_subjp(s) && write_predp(p) && write_senttype(senttype::q{kind});
}

bool Writer::write_q_g(const subjp& s, const predp& p) {
  // 1. A passive verb: its form of "be", the subject (the stored object),
  // then the rest of the verb phrase with the participle.
  if (auto passive = chk_pred_form_write(1, s, p)) {
    const auto& vp = *simple_vp(passive->second);
    const auto& verb = vp.verb->as<words1::w>();
    const int be_form = verb.form & ~words1::kPassiveBit;
    auto be = forms().check_form("be", lexicon::Part::verb(lexicon::kBeAnomalies), be_form);
    if (!be) return false;
    word(*be);
    words1 participle = words1::w{verb.surface, verb.base, verb.part, 4};
    return write_q1(passive->first, one_verb_phrase(participle, vp), "g");
  }
  const verbp1::vp* vp = simple_vp(p);
  if (!vp) return false;
  const words1& verb = *vp->verb;
  const auto* w = verb.get_if<words1::w>();
  // 2. The future: "will", the subject, the infinitive.
  if (w && w->form == 10) {
    Mark mark(*this);
    word("will");
    if (write_q1(s, one_verb_phrase(infinitive(*w), *vp), "g")) return true;
    mark.undo();
  }
  // 3. A modal verb before the subject; the "do" taken out of its object
  // comes back as " do", and its infinitive gets no "tu".
  if (auto text = word_str(verb); text && is_modal(*text) == 1) {
    Mark mark(*this);
    if (write_word(verb)) {
      add_modal_do();
      if (write_q1(s, one_verb_phrase(words1::n1{}, *vp), "g")) return true;
    }
    mark.undo();
  }
  // 4. A form of "be" before the subject.
  if (is_be(verb)) {
    word(w->surface);
    return write_q1(s, one_verb_phrase(words1::n{}, *vp), "g");
  }
  // 5. The form of "do" with the verb's form number, then the infinitive.
  if (!w) return false;
  auto do_form = forms().check_form("do", lexicon::Part::verb({258, 260}), w->form);
  if (!do_form) return false;
  word(*do_form);
  return write_q1(s, one_verb_phrase(infinitive(*w), *vp), "g");
}

bool Writer::write_q_spec(const subjp& s, const predp& p, const symbol& kind) {
  auto question_word = [&](std::optional<std::string> name, std::string_view before = "") {
    if (!name) return false;
    word(before, *name);
    return true;
  };
  // The yes/no question after the question word, with its "?" taken off and
  // put back after " like" when the verb is a form of "be".
  auto like_tail = [&](const predp& tail, const words1& verb) {
    if (!write_q_g(s, tail)) return false;
    out.pop_back();
    if (is_be(verb)) word("like");
    out += '?';
    return true;
  };

  if (kind == "sp" || kind == "sd" || kind == "sa") {
    auto [s1, p1] = *chk_pred_form_write(0, s, p);
    if (kind == "sp") {
      const auto* f = s1.get_if<subjp::f>();
      if (!f || !question_word(varname_str(f->var))) return false;
    } else if (kind == "sd") {
      word("what");
    } else {
      const auto* np = s1.get_if<subjp::s>();
      if (!np || !question_word(single_det_var(*np->np), "how ")) return false;
    }
    return write_q1(s1, p1, kind);
  }
  if (kind == "pp") {
    if (!question_word(take_pp_var(p), "what ")) return false;
    if (!write_subjp(s)) return false;
    word("do");
    return write_predp(p) && write_senttype(senttype::q{kind});
  }
  if (kind == "amm" || kind == "amt" || kind == "amp") {
    word(kind == "amm" ? "how" : kind == "amt" ? "when" : "where");
    return write_q_g(s, p);
  }

  const verbp1::vp* vp = simple_vp(p);
  if (!vp) return false;
  const predp without_object = one_verb_phrase(*vp->verb, verbp1::vp{vp->verb, dirobj::n{}, vp->adverbs, vp->indirect, vp->modifiers});
  const predp without_indirect = one_verb_phrase(*vp->verb, verbp1::vp{vp->verb, vp->object, vp->adverbs, indirobj::n{}, vp->modifiers});
  if (kind == "do") {
    if (!question_word(take_do_var(*vp->object))) return false;
    return like_tail(p, *vp->verb);
  }
  if (kind == "dod") {
    word("what");
    return write_dirobj(0, *vp->object) && like_tail(without_object, *vp->verb);
  }
  if (kind == "doa") {
    const auto* d = vp->object->get_if<dirobj::d>();
    if (!d || !question_word(single_det_var(*d->np), "how ")) return false;
    return write_dirobj(0, *vp->object) && write_q_g(s, without_object);
  }
  if (kind == "io") {
    const auto* fi = vp->indirect->get_if<indirobj::fi>();
    const prepp1* one = fi ? single_phrase(fi->chain) : nullptr;
    const auto* fp = one ? one->get_if<prepp1::fp>() : nullptr;
    const auto* pp = fp ? fp->phrase->get_if<prepp1::p>() : nullptr;
    if (!pp) return false;
    auto name = varname_str(fi->var);
    if (!name) return false;
    word(pp->prep, " ", *name);
    return write_q_g(s, without_indirect);
  }
  if (kind == "iod" || kind == "ioa") {
    const auto* i = vp->indirect->get_if<indirobj::i>();
    const prepp1* one = i ? single_phrase(i->chain) : nullptr;
    const auto* pp = one ? one->get_if<prepp1::p>() : nullptr;
    if (!pp) return false;
    if (kind == "iod") {
      word(pp->prep, " what");
    } else if (!question_word(single_det_var(*pp->np), pp->prep + " how ")) {
      return false;
    }
    return write_nounp(0, *pp->np) && write_q_g(s, without_indirect);
  }
  return false;
}

}  // namespace velmor::english
