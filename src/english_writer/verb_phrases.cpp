// Predicates and verb phrases: the infinitive particle, the pre-verbal
// adverbs, the verb, its objects and adverbials, and the negation.
#include "english_writer/writer.h"
#include "grammar/word_tests.h"

namespace velmor::english {

predp one_verb_phrase(words1 verb, const verbp1::vp& like) {
  verbp1::vp vp{std::move(verb), like.object, like.adverbs, like.indirect, like.modifiers};
  return predp::p{verbp::vp{verbps::single(std::move(vp))}};
}

bool Writer::write_other_predp(const predp& p) {
  if (p.is<predp::n>()) return true;
  if (const auto* x = p.get_if<predp::fp>()) return labelled(x->var, [&] { return write_verbp(*x->vps); });
  return formal(p.as<predp::f>().var);
}

bool Writer::write_other_verbp(const verbp& v) {
  if (const auto* x = v.get_if<verbp::fvp>()) return labelled(x->var, [&] { return write_verb_phrases(x->chain); });
  return formal(v.as<verbp::f>().var);
}

bool Writer::write_other_verbp1(int finite, int modal, const verbp1& v) {
  auto guard = nest();
  if (const auto* x = v.get_if<verbp1::no>()) {
    // Only a plain verb phrase is negated.
    const auto* inner = x->phrase->get_if<verbp1::vp>();
    return inner && write_simple_vp(finite, modal, *inner, &x->aux);
  }
  if (const auto* x = v.get_if<verbp1::fvp>())
    return labelled(x->var, [&] { return write_verbp1(finite, modal, *x->phrase); });
  return formal(v.as<verbp1::f>().var);
}

// `do_word` is null for a phrase that is not negated, else the form of "do"
// that carried "not" (or ""). A negated verb of a clause (finite) reads
// "does not like"; "can", "may", "must", "have" and "be" keep the negation
// after themselves ("can nt"); a negated verbal phrase reads "not like".
template <int P>
bool Writer::write_simple_vp(int finite, int modal, const verb_phrase<P>& vp,
                             const std::string* do_word) {
  auto guard = nest();
  // The verb's base (word_str1), a dictionary word's own without a copy.
  const auto* plain = vp.verb->template get_if<words1::w>();
  std::optional<std::string> other;
  if (plain == nullptr && !(other = word_str1(*vp.verb))) return false;
  const std::string_view base = plain != nullptr ? std::string_view(plain->base) : std::string_view(*other);
  const int verb_modal = is_modal(base);
  // Whether the verb keeps a negation after itself, asked of a negated
  // phrase only.
  const bool aux = do_word != nullptr && (verb_modal == 1 || is_have_be1(base) == 1);
  if (do_word) {
    if (finite == 0)
      word("not");
    else if (!aux)
      word(*do_word, " not");
  }
  // "tu" before an infinitive that no modal verb or "do" stands before.
  if (plain != nullptr && modal_do_flags() == 0 && modal == 0 && plain->part.kind == lexicon::PartKind::v &&
      plain->form == 0)
    word("tu");
  if (!write_advm(Pass::p, *vp.adverbs)) return false;
  // The verb; or the "do" that a question took out of the object of a
  // modal verb, in the place of an absent one.
  if (vp.verb->template is<words1::n>() && take_modal_do()) {
    word("do");
  } else if (!write_word(*vp.verb)) {
    return false;
  }
  if (do_word && finite == 1 && aux) word("nt");
  return write_dirobj(verb_modal, *vp.object) && write_advm(Pass::n, *vp.adverbs) &&
         write_indirobj(*vp.indirect) && write_advm(Pass::all, *vp.modifiers);
}

template bool Writer::write_simple_vp(int, int, const verb_phrase<3>&, const std::string*);
template bool Writer::write_simple_vp(int, int, const verb_phrase<4>&, const std::string*);

}  // namespace velmor::english
