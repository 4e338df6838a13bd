// A program with its built-ins, headless, and the small helpers the
// built-in tests share: argument lists made of engine terms, the text of a
// result ("r(2.5)", "i(-2)", "s(\"\")", "fail", "error 1040") and of a
// bound value.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "builtins/builtins.h"
#include "dialogue_loop/dialogue.h"
#include "knowledge_base/engine_term.h"
#include "platform_layer/core/numbers.h"
#include "platform_layer/core/runtime_error.h"
#include "support/dialogue_harness.h"

namespace velmor::builtins::testing {

// The text of a term: i(N), r(X), s("T"), col(C), _ for an unbound cell or
// value, ? for any other form.
std::string show(const kb::Heap& h, kb::term t);

class BuiltinTest : public ::testing::Test {
 public:
  // The session is made and ended in builtin_fixture.cpp, so that a test
  // file does not compile the whole program's construction again.
  BuiltinTest();
  ~BuiltinTest() override;

  velmor::testing::DialogueSession session;
  kb::Heap h;

  Builtins& b() { return session.program().builtins; }

  kb::term i(std::int64_t n) { return h.int_term(n); }
  kb::term r(double x) { return h.real_term(x); }
  kb::term s(std::string_view t) { return h.str(t); }
  kb::term col(std::int64_t c) { return h.make(kb::Form::col, {h.integer(c)}); }
  // An element of a form whose value is unbound: i(_), s(_), ...
  kb::term free(kb::Form f) { return h.make_fresh(f); }
  kb::term var() { return h.fresh(); }
  kb::terml list(std::initializer_list<kb::term> items) { return h.list(std::vector<kb::term>(items)); }

  // The outcome of a call as text: what show() gives for its result, "fail",
  // or "error N" for a run-time error.
  std::string call(std::string_view name, kb::terml args);
};

}  // namespace velmor::builtins::testing
