// The codec of the generic term, its stored bytes written straight, and
// the limit error that every domain's codec raises. The tokens and the
// sentence domains have theirs in the term_codec_*.cpp files, a few domains
// a file, so that no one file compiles the codec of every domain.
#include "grammar/term_codec.h"

#include <array>

#include "grammar/term_bytes.h"

namespace velmor::grammar {

namespace codec {

void too_deep() {
  throw core::LimitError("a term nested deeper than " + std::to_string(facts::kMaxTermDepth) +
                         " levels cannot be kept");
}

bool write_part(const lexicon::Part& part, extdb::TermWriter& w, int depth) {
  // The name of each kind's term, taken once from the part's term; its
  // argument, when it has one, is one text or one list of integers.
  static const auto kNames = [] {
    std::array<std::string, static_cast<std::size_t>(lexicon::PartKind::unknown) + 1> names;
    for (std::size_t k = 0; k < names.size(); ++k)
      names[k] = lexicon::part_to_term(lexicon::Part::simple(static_cast<lexicon::PartKind>(k))).name();
    return names;
  }();
  const std::string& name = kNames[static_cast<std::size_t>(part.kind)];
  if (lexicon::part_has_list(part.kind)) {
    w.compound(name, 1);
    w.list(part.anomalies.size());
    for (int x : part.anomalies) w.integer(x);
    return depth + (part.anomalies.empty() ? 1 : 2) <= facts::kMaxTermDepth;
  }
  if (lexicon::part_has_text(part.kind)) {
    w.compound(name, 1);
    w.str(part.text);
    return depth + 1 <= facts::kMaxTermDepth;
  }
  w.compound(name, 0);
  return true;
}

}  // namespace codec

bool write_facts(const sterm& t, extdb::TermWriter& w, int depth) { return codec::write(t, w, depth); }

VELMOR_TERM_CODEC_DOMAIN(sterm)
VELMOR_TERM_FORMS(sterml)

}  // namespace velmor::grammar
