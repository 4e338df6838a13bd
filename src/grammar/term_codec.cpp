// The one instantiation of the term codec for every domain of the grammar:
// its stored form, its text (the facts text of the stored form) and the
// reading back of a stored form.
#include "grammar/term_codec.h"

#include "platform_layer/facts/term_text.h"

namespace velmor::grammar {

namespace codec {

void too_deep() {
  throw core::LimitError("a term nested deeper than " + std::to_string(facts::kMaxTermDepth) +
                         " levels cannot be kept");
}

}  // namespace codec

template <class T>
std::optional<T> from_facts(const facts::Term& t) {
  T out{};
  if (!codec::decode(t, out, 0)) return std::nullopt;
  return out;
}

#define VELMOR_TERM_FORMS(T)                                                           \
  facts::Term to_facts(const T& x) { return codec::encode(x, 0); }                     \
  std::string to_text(const T& x) { return facts::write_term(codec::encode(x, 0)); }  \
  template std::optional<T> from_facts<T>(const facts::Term& t);

VELMOR_TERM_FORMS(sterm)
VELMOR_TERM_FORMS(sterml)
VELMOR_TERM_FORMS(onetok)
VELMOR_TERM_FORMS(toklist)
VELMOR_TERM_FORMS(sent)
VELMOR_TERM_FORMS(cla)
VELMOR_TERM_FORMS(senttype)
VELMOR_TERM_FORMS(subjp)
VELMOR_TERM_FORMS(predp)
VELMOR_TERM_FORMS(nounp)
VELMOR_TERM_FORMS(nounp1)
VELMOR_TERM_FORMS(determ)
VELMOR_TERM_FORMS(words1)
VELMOR_TERM_FORMS(relcl)
VELMOR_TERM_FORMS(subcla)
VELMOR_TERM_FORMS(subcla1)
VELMOR_TERM_FORMS(verbp)
VELMOR_TERM_FORMS(verbp1)
VELMOR_TERM_FORMS(dirobj)
VELMOR_TERM_FORMS(indirobj)
VELMOR_TERM_FORMS(prepp1)
VELMOR_TERM_FORMS(adv_m)
VELMOR_TERM_FORMS(adv_m1)
VELMOR_TERM_FORMS(a_m)
VELMOR_TERM_FORMS(logexp)
VELMOR_TERM_FORMS(words)
VELMOR_TERM_FORMS(nounps)
VELMOR_TERM_FORMS(verbps)
VELMOR_TERM_FORMS(prepp)
VELMOR_TERM_FORMS(adv_ms)
VELMOR_TERM_FORMS(subclas)
VELMOR_TERM_FORMS(clalist)

#undef VELMOR_TERM_FORMS

}  // namespace velmor::grammar
