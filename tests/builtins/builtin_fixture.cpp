// The built-in tests' program and the text of a call's outcome.
#include "builtin_fixture.h"

namespace velmor::builtins::testing {

// Writes a term as its form around its value: a form i holding 5 gives i(5), a form s holding abc
// gives s("abc"), an unbound term gives "_", and whatever is not covered gives "?".
std::string show(const kb::Heap& h, kb::term t) {
  t = h.deref(t);
  if (h.is_unbound(t)) return "_";
  // The value is printed by the kind of its cell, not by the name of the form around it.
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

BuiltinTest::BuiltinTest() = default;
BuiltinTest::~BuiltinTest() = default;

// Turns a call's outcome into text: the result's term, "fail" when there is no result, or "error"
// with the code of a RuntimeError. Other exceptions pass through to the test.
std::string BuiltinTest::call(std::string_view name, kb::terml args) {
  try {
    const auto r = b().call(h, name, args);
    return r ? show(h, *r) : "fail";
  } catch (const core::RuntimeError& e) {
    return "error " + std::to_string(e.code());
  }
}

}  // namespace velmor::builtins::testing
