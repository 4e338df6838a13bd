// The phrase-writer tests' fixture: a writer test that writes one adverbial
// or any phrase in a pass, and the adverbials the cases are built of.
#pragma once

#include "english_writer/writer_fixture.h"

namespace velmor::english::testing {

using grammar::a_m;
using grammar::adv_m;
using grammar::adv_m1;
using grammar::determ;
using grammar::dirobj;
using grammar::indirobj;
using grammar::nounp;
using grammar::nounp1;
using grammar::predp;
using grammar::prepp1;
using grammar::subcla1;
using grammar::subjp;
using grammar::verbp1;
using grammar::words1;

inline const S often = "a(ap(" + adv("often") + "),\"m\")";
inline const S quickly = "a(a(" + adv("quickly") + "),\"m\")";
inline const S library = nps(the("library"));
inline const S in_the_library = "a(p(\"in\"," + library + "),\"p\")";

class Phrases : public WriterTest {
 public:
  S advm(Pass pass, const S& text, bool question = false) {
    return with_writer([&](Writer& w) { return w.write_advm(pass, term<adv_m>(text)); }, question);
  }
  S advm1(Pass pass, const S& text, bool question = false) {
    return with_writer([&](Writer& w) { return w.write_advm1(pass, term<adv_m1>(text)); }, question);
  }
  template <class T, class F>
  S write(const S& text, F f, bool question = false, const S& in = "") {
    return with_writer([&](Writer& w) { return f(w, term<T>(text)); }, question, in);
  }
};

}  // namespace velmor::english::testing
