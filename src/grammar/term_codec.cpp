// The codec of the generic term, and the limit error that every domain's
// codec raises. The tokens and the sentence domains have theirs in the
// term_codec_*.cpp files, a few domains a file, so that no one file
// compiles the codec of every domain.
#include "grammar/term_codec.h"

namespace velmor::grammar {

namespace codec {

void too_deep() {
  throw core::LimitError("a term nested deeper than " + std::to_string(facts::kMaxTermDepth) +
                         " levels cannot be kept");
}

}  // namespace codec

VELMOR_TERM_CODEC_DOMAIN(sterm)
VELMOR_TERM_FORMS(sterml)

}  // namespace velmor::grammar
