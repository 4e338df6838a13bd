// A knowledge base with drawing objects stored as the draw forms store
// them, and the facts of a chain written back as calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/collision.h"
#include "graphics/intersect.h"
#include "knowledge_base/kb_fixture.h"

namespace velmor::graphics::testing {

using grammar::sterm;
using grammar::sterml;
using kb::testing::S;
using kb::testing::Texts;

inline sterm pred(std::string name, sterml args) {
  return sterm::c{"pred", {sterm::pred{std::move(name), std::move(args)}}};
}
inline sterm s(std::string text) { return sterm::s{std::move(text)}; }
inline sterm i(std::int32_t n) { return sterm::i{n}; }
inline sterm r(double x) { return sterm::r{x}; }
inline sterm col(std::int64_t c) { return sterm::col{c}; }

// A call written back: draw_shift(1,"dot",1,2,-1,0).
S show(const sterm& head);

class DrawingTest : public kb::testing::KbTest {
 public:
  // Stored as the draw forms store them, at the end of "draw_objects".
  kb::Ref object(sterml args) {
    return kb.insert_kb(1, kDrawObjects, pred("object", std::move(args)), kb::testing::kTrue);
  }
  kb::Ref line(std::int32_t n, double x0, double y0, double x1, double y1, double radius = 0) {
    return object({s("line"), i(n), r(radius), col(0), r(x0), r(y0), r(x1), r(y1)});
  }
  kb::Ref rectangle(std::int32_t n, double x0, double y0, double x1, double y1) {
    return object({s("rectangle"), i(n), r(0), col(0), col(0xFFFFFF), r(x0), r(y0), r(x1), r(y1)});
  }
  kb::Ref ellipse(std::int32_t n, double rx, double ry, double x0, double y0) {
    return object({s("ellipse"), i(n), r(0), col(0), col(0xFFFFFF), r(rx), r(ry), r(x0), r(y0)});
  }
  kb::Ref store(std::string_view chain, const sterm& head) { return kb.insert_kb(1, chain, head, kb::testing::kTrue); }

  // Every clause of `chain`, written back, in chain order.
  Texts facts(std::string_view chain);
  std::vector<kb::Ref> refs(std::string_view chain);
  Texts records() { return facts(kDrawVars); }
  // What was written to the current output since the last call.
  S written() {
    S text = sink.text();
    sink.clear();
    return text;
  }
};

}  // namespace velmor::graphics::testing
