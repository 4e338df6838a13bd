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
inline std::string show(const kb::Heap& h, kb::term t) {
  t = h.deref(t);
  if (h.is_unbound(t)) return "_";
  const auto value = [&](const char* form) -> std::string {
    const kb::term v = h.deref(h.field(t, 0));
    if (h.is_unbound(v)) return std::string(form) + "(_)";
    switch (h.kind(v)) {
      case kb::CellKind::text: return std::string(form) + "(\"" + std::string(h.text_of(v)) + "\")";
      case kb::CellKind::integer: return std::string(form) + "(" + std::to_string(h.int_of(v)) + ")";
      case kb::CellKind::real: return std::string(form) + "(" + core::format_real(h.real_of(v)) + ")";
      default: return "?";
    }
  };
  if (h.kind(t) != kb::CellKind::form) return "?";
  switch (h.form(t)) {
    case kb::Form::i: return value("i");
    case kb::Form::r: return value("r");
    case kb::Form::s: return value("s");
    case kb::Form::col: return value("col");
    default: return "?";
  }
}

class BuiltinTest : public ::testing::Test {
 public:
  velmor::testing::DialogueSession session;
  kb::Heap h;

  Builtins& b() { return session.program().builtins(); }

  kb::term i(std::int64_t n) { return h.int_term(n); }
  kb::term r(double x) { return h.real_term(x); }
  kb::term s(std::string_view t) { return h.str(t); }
  kb::term col(std::int64_t c) { return h.make(kb::Form::col, {h.integer(c)}); }
  // An element of a form whose value is unbound: i(_), s(_), ...
  kb::term free(kb::Form f) { return h.make_fresh(f); }
  kb::term var() { return h.fresh(); }
  kb::terml list(std::initializer_list<kb::term> items) { return h.list(std::vector<kb::term>(items)); }

  // The outcome of a call as text.
  std::string call(std::string_view name, kb::terml args) {
    try {
      const auto r = b().call(h, name, args);
      return r ? show(h, *r) : "fail";
    } catch (const core::RuntimeError& e) {
      return "error " + std::to_string(e.code());
    }
  }
};

}  // namespace velmor::builtins::testing
