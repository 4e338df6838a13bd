// The argument lists of built-in calls: matching a list against the forms
// a clause expects, and reading and binding the values of its elements.
// Private to the built-ins.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "knowledge_base/engine_term.h"
#include "platform_layer/core/inline_vec.h"

namespace velmor::builtins {

// What a clause expects of one element: a term of any kind, or a term of
// one form (i, r, s or col) whose value may still be unbound.
enum class Want { any, i, r, s, col };

// The elements of a matched argument list; a built-in takes at most four.
using Matched = InlineVec<kb::term, 4>;

// Unifies `args` with a list of exactly as many elements as `wants`, each
// of its form: an unbound list or element is bound to that shape (with an
// unbound value). The elements on success; nullopt, with nothing bound,
// when the list has another length or an element another form.
std::optional<Matched> match(kb::Heap& h, kb::terml args, std::initializer_list<Want> wants);

// The value cell of an element of form i, r, s or col (dereferenced).
kb::term value_cell(const kb::Heap& h, kb::term element);
bool value_bound(const kb::Heap& h, kb::term element);

// The text or integer of an element that must have its value; throws
// core::RuntimeError kFreeValueCode when the value is unbound.
std::string need_text(const kb::Heap& h, kb::term element);
std::int64_t need_int(const kb::Heap& h, kb::term element);

// int_to_re: the real of an i or r element; nullopt for any other form;
// kFreeValueCode when the element or its value is unbound.
std::optional<double> number(const kb::Heap& h, kb::term element);

// Binds the unbound value cell of `element` to a text or an integer.
void bind_text(kb::Heap& h, kb::term element, std::string_view text);
void bind_int(kb::Heap& h, kb::term element, std::int64_t n);
void bind_real(kb::Heap& h, kb::term element, double x);

// The elements of the list `args` (an open or improper list gives those it
// has).
std::vector<kb::term> elements(const kb::Heap& h, kb::terml args);

// The value list of write_file and write_answer as text: texts as their
// characters, integers in decimal, reals by the one formatter, an unbound
// element or value as "_", any other element not at all.
std::string value_text(const kb::Heap& h, kb::terml args);

// Throws the error of an unbound value.
[[noreturn]] void free_value();

}  // namespace velmor::builtins
