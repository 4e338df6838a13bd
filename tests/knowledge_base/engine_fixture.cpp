// The engine tests' engine over the test store, and the solutions of a goal.
#include "knowledge_base/engine_fixture.h"

namespace velmor::kb::testing {

EngineTest::EngineTest() : engine(heap, kb, semantics, out, host, builtins) {}
EngineTest::~EngineTest() = default;

Texts EngineTest::solve(const S& goal, const Texts& vars, std::size_t limit) {
  const auto m = heap.mark();
  Texts out;
  {
    const binding_list env = heap.fresh();
    const sterm g = generic(goal);
    Proof p(engine, g, env);
    while (out.size() < limit && p.next()) {
      S line;
      for (const S& v : vars) {
        if (!line.empty()) line += " ";
        line += engine.to_text(*emember_name(heap, env, "@" + v));
      }
      out.push_back(line);
    }
  }
  // Done with the terms; side effects committed by the proof stay.
  heap.release(m);
  return out;
}

Texts EngineTest::outs(const S& goal) {
  const auto m = heap.mark();
  Texts out;
  {
    const sterm g = generic(goal);
    Proof p(engine, g, heap.fresh());
    while (p.next()) out.push_back(grammar::to_text(p.out()));
  }
  heap.release(m);
  return out;
}

}  // namespace velmor::kb::testing
