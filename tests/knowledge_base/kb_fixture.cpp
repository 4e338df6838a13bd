// The knowledge-base tests' store and the sentences of facts texts.
#include "knowledge_base/kb_fixture.h"

namespace velmor::kb::testing {

grammar::sent sentence(const S& text) {
  auto x = grammar::from_facts<grammar::sent>(facts::read_term(text));
  EXPECT_TRUE(x.has_value()) << text;
  return x.value_or(grammar::sent{});
}

grammar::sterm head_of(const S& text) { return *conv::sent_list(sentence(text)); }

KbTest::KbTest() : kb(databases, settings, semantics, out, kb_name) {
  out.set_current(sink);
  kb.open_kb(file(), extdb::Place::in_file);
}

KbTest::~KbTest() { kb.close_kb(); }

}  // namespace velmor::kb::testing
