/*
 * Writes the clauses of a chain as call-like text, or collects their refs, so a test can compare a
 * whole chain with expected strings.
 */
#include "drawing_fixture.h"

#include <cstdio>

namespace velmor::graphics::testing {

// A call written back: draw_shift(1,"dot",1,2,-1,0).
S show(const sterm& head) {
  const auto* c = head.get_if<sterm::c>();
  // Only a head that wraps exactly one pred is written as a call.
  if (c == nullptr || c->args.size() != 1 || !c->args[0].is<sterm::pred>()) return grammar::to_text(head);
  const auto& p = c->args[0].as<sterm::pred>();
  S out = p.name + "(";
  for (std::size_t k = 0; k < p.args.size(); ++k) {
    const sterm& a = p.args[k];
    if (k > 0) out += ",";
    if (const auto* n = a.get_if<sterm::i>()) {
      out += std::to_string(n->value);
    } else if (const auto* t = a.get_if<sterm::s>()) {
      out += "\"" + t->text + "\"";
    } else if (const auto* x = a.get_if<sterm::r>()) {
      char buf[32];
      // Trailing zeros are dropped: 5.0 gives 5, so a real reads like the equal integer.
      std::snprintf(buf, sizeof buf, "%.10g", x->value);
      out += buf;
    } else {
      out += grammar::to_text(a);
    }
  }
  return out + ")";
}

Texts DrawingTest::facts(std::string_view chain) {
  Texts out;
  // The comma expression yields false, which keeps the scan going to the chain's end.
  kb.clause(chain, [&](const kb::Clause& c) { return out.push_back(show(c.head)), false; });
  return out;
}

std::vector<kb::Ref> DrawingTest::refs(std::string_view chain) {
  std::vector<kb::Ref> out;
  // Same scan as in facts, so on an unchanged chain equal indexes mean the same clause.
  kb.clause(chain, [&](const kb::Clause& c) { return out.push_back(c.ref), false; });
  return out;
}

}  // namespace velmor::graphics::testing
