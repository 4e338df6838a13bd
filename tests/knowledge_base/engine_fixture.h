// An inference engine over a knowledge base in a fresh folder, with a host
// whose flags the tests set and whose trace entries and waits they read,
// and built-ins the tests script. Goals and clauses are written in the
// facts notation of the generic term; pred("p", "i(1),v(\"@X\")") writes a
// predicate-call goal.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "knowledge_base/engine.h"
#include "knowledge_base/kb_fixture.h"
#include "term_conversion/notation.h"

namespace velmor::kb::testing {

using conv::testing::generic;

class TestHost : public EngineHost {
 public:
  bool break_requested() override { return brk; }
  void poll() override {
    ++polls;
    if (on_poll) on_poll();
  }
  bool trace_on() override { return trace; }
  bool interrupts() override { return interrupting; }
  void let_events_through() override { ++events_let; }
  bool unify_tense() override { return tense; }
  bool find_solution() override { return find; }
  bool run_chain() override { return run; }
  std::optional<sterm> declared_value(std::string_view name) override {
    auto it = declared.find(std::string(name));
    if (it == declared.end()) return std::nullopt;
    return it->second;
  }
  bool has_declared_values() override { return !declared.empty(); }
  std::optional<std::string> current_chain() override { return chain; }
  std::optional<std::string> write_sentence(const grammar::sent& s) override {
    if (!writable) return std::nullopt;
    return " " + grammar::to_text(s);
  }
  core::OutputSink* screen() override { return &screen_sink; }
  void wait_click() override { ++waits; }

  bool brk = false, trace = false, tense = false, find = false, run = false, writable = true;
  std::map<std::string, sterm> declared;
  std::optional<std::string> chain;
  core::StringSink screen_sink;
  int waits = 0;
  int polls = 0;
  bool interrupting = false;
  int events_let = 0;
  std::function<void()> on_poll;
};

class TestBuiltins : public Builtins {
 public:
  bool command(Engine& e, int kind, std::string_view name, terml args) override {
    std::string text = std::string(name) + "/" + std::to_string(kind) + ":";
    for (term a : e.heap().elements(args).items) text += " " + e.to_text(a);
    commands.push_back(text);
    if (on_command) on_command(name);
    if (handler) return handler(e, name, args);
    return name == "write" || name == "store";
  }
  std::optional<term> function(Engine& e, std::string_view name, terml args) override {
    calls.push_back(std::string(name));
    auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    (void)args;
    return e.to_engine(it->second, e.heap().nil());
  }
  bool is_nondeterministic(std::string_view name) override { return name == "repeat"; }
  std::unique_ptr<BuiltinSolutions> solutions(Engine&, std::string_view, terml) override {
    struct Repeat : BuiltinSolutions {
      explicit Repeat(int& left) : left(left) {}
      bool next() override { return left-- > 0; }
      int& left;
    };
    return std::make_unique<Repeat>(repeats);
  }

  std::vector<std::string> commands, calls;
  std::function<void(std::string_view)> on_command;
  // When set, decides every command (instead of "write" and "store").
  std::function<bool(Engine&, std::string_view, terml)> handler;
  std::map<std::string, sterm> values;  // function name -> its value
  int repeats = 0;
};

inline S pred(const S& name, const S& args = "") {
  return "c(\"pred\",[pred(\"" + name + "\",[" + args + "])])";
}
inline S var(const S& name) { return "v(\"@" + name + "\")"; }
inline S str(const S& text) { return "s(\"" + text + "\")"; }
// The body chain of goals: c(",", [G1, c(",", [..., a("true")])]).
inline S body(const Texts& goals) {
  S out = "a(\"true\")";
  for (auto it = goals.rbegin(); it != goals.rend(); ++it) out = "c(\",\",[" + *it + "," + out + "])";
  return out;
}
inline S cut() { return "c(\"fun\",[fun(\"cut\",[])])"; }
inline S lexp(const S& e) { return "c(\"l\",[" + e + "])"; }

class EngineTest : public KbTest {
 protected:
  // Made and ended in engine_fixture.cpp, as KbTest is.
  EngineTest();
  ~EngineTest() override;

  Ref clause(const S& head, const S& body_text = "a(\"true\")", const S& chain = "general") {
    return kb.insert_kb(1, chain, generic(head), generic(body_text));
  }
  // Each solution of `goal` as the texts of the named variables' values,
  // joined by blanks; at most `limit` solutions.
  Texts solve(const S& goal, const Texts& vars, std::size_t limit = 100);
  // The Out of each solution.
  Texts outs(const S& goal);

  // The break checks `run` steps through (fewer than 64): where the next
  // check falls after it, counted from a check just made.
  template <class Run>
  int break_steps(Run run) {
    const auto until_break = [&] {
      host.brk = true;
      int k = 0;
      try {
        while (k < 64) {
          ++k;
          engine.check_break_now_and_then();
        }
      } catch (const core::RuntimeError& e) {
        EXPECT_TRUE(e.is_break());
      }
      host.brk = false;
      return k;
    };
    until_break();
    run();
    return (64 - until_break()) % 64;
  }

  // The names of env's entries, in order.
  Texts names(binding_list env) {
    Texts out;
    for (term e : heap.elements(env).items) out.emplace_back(heap.text_of(heap.field(e, 0)));
    return out;
  }

  Heap heap;
  TestHost host;
  TestBuiltins builtins;
  Engine engine;
};

}  // namespace velmor::kb::testing
