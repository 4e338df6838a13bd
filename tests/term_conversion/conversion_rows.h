// The rows of the converter tests: the converter of each typed type in both
// directions, a row that checks one typed term against its generic form, and
// the pieces the rows are built of.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "term_conversion/conversion.h"
#include "term_conversion/notation.h"

namespace velmor::conv::testing {

using S = std::string;

// The converter of each typed type, in both directions.
template <class T>
struct Conv;
#define CONVERTER(T, fn)                                                  \
  template <>                                                             \
  struct Conv<T> {                                                        \
    static const char* name() { return #fn; }                             \
    static std::optional<sterm> to(const T& x) { return fn(x); }          \
    static std::optional<T> from(const sterm& g) { return fn(g); }        \
  };
CONVERTER(sent, sent_list)
CONVERTER(senttype, senttype_list)
CONVERTER(clalist, body_list)
CONVERTER(logexp, logexp_list)
CONVERTER(subjp, subjp_list)
CONVERTER(predp, predp_list)
CONVERTER(verbp, verbp_list)
CONVERTER(verbp1, verbp1_list)
CONVERTER(nounp, nounp_list)
CONVERTER(nounp1, nounp1_list)
CONVERTER(determ, determ_list)
CONVERTER(relcl, relcl_list)
CONVERTER(subcla1, subcla1_list)
CONVERTER(dirobj, dirobj_list)
CONVERTER(indirobj, indirobj_list)
CONVERTER(prepp1, prepp_list)
CONVERTER(adv_m, adv_m_list)
CONVERTER(adv_m1, adv_m1_list)
CONVERTER(a_m, am_list)
CONVERTER(words1, word_list)
CONVERTER(words, wordl_list)
#undef CONVERTER

// A row: a typed term, its generic form, and which directions hold.
enum class Dir { both, forward_only, backward_only };
struct Row {
  S generic;  // the generic notation (for the tag census)
  std::function<void()> check;
};

template <class T>
Row row(const S& typed_text, const S& generic_text, Dir dir = Dir::both) {
  return {generic_text, [=] {
            SCOPED_TRACE(S(Conv<T>::name()) + ": " + typed_text + " <-> " + generic_text);
            T x = typed<T>(typed_text);
            if (dir != Dir::backward_only) {
              EXPECT_EQ(text(Conv<T>::to(x)), generic_text);
            }
            if (dir != Dir::forward_only) {
              EXPECT_EQ(text(Conv<T>::from(generic(generic_text))), typed_text);
            }
          }};
}

// Pieces: a word, a noun phrase of one noun, a verb phrase of one verb.
inline const S W = "w(\"dog\",\"dog\",n([]),1)";
inline const S ADV = "w(\"fast\",\"fast\",adv([]),1)";
inline const S NP1 = "n(n," + W + ",n)";
inline const S NP1g = "c(\"np1\",[a(\"n\")," + W + ",a(\"n\")])";
inline const S NP = "n(ml(0,ll(\"\"," + NP1 + ",n)))";
inline const S NPg = "c(\"np\",[ml(0,ll(\"\"," + NP1g + ",n))])";
inline const S VP1 = "vp(" + W + ",n,n,n,n)";
inline const S VP1g = "c(\"vp1\",[" + W + ",a(\"n\"),a(\"n\"),a(\"n\"),a(\"n\")])";
inline const S VPS = "ml(0,ll(\"\"," + VP1 + ",n))";
inline const S VPSg = "ml(0,ll(\"\"," + VP1g + ",n))";
inline const S SC = "sc(\"that\",n,n)";
inline const S SCg = "c(\"sc1\",[s(\"that\"),a(\"n\"),a(\"n\")])";
inline const S ORDER = "s(n,n,o)";
inline const S ORDERg = "c(\"s\",[a(\"n\"),a(\"n\"),a(\"or\")])";

}  // namespace velmor::conv::testing
