// The stored form of a generic term.
#include "term_conversion/stored_term.h"

#include <vector>

#include "grammar/term_bytes.h"
#include "platform_layer/core/runtime_error.h"

namespace velmor::conv {

namespace {

using grammar::sterm;

// Whether `t` holds a socket anywhere; walked with an explicit stack, so a
// long chain or deep nesting costs no C++ stack.
bool holds_socket(const sterm& t) {
  // Holds pointers into `t`, not copies, so `t` must stay unchanged during the walk. Children are
  // taken last first: for c(Tag, [i, sck]) the socket is popped before the integer and ends the
  // walk at once.
  std::vector<const sterm*> todo{&t};
  while (!todo.empty()) {
    const sterm* x = todo.back();
    todo.pop_back();
    if (x->is<sterm::sck>()) return true;
    if (const auto* c = x->get_if<sterm::c>()) {
      for (const sterm& a : c->args) todo.push_back(&a);
    } else if (const auto* l = x->get_if<sterm::l>()) {
      // `&*` gives the address of the boxed term itself, so a long chain is followed without
      // copying it.
      todo.push_back(&*l->first);
      todo.push_back(&*l->second);
    } else if (const auto* ml = x->get_if<sterm::ml>()) {
      todo.push_back(&*ml->chain);
    } else if (const auto* ll = x->get_if<sterm::ll>()) {
      todo.push_back(&*ll->item);
      todo.push_back(&*ll->rest);
    } else if (const auto* e = x->get_if<sterm::e>()) {
      todo.push_back(&*e->exp);
    } else if (const auto* le = x->get_if<sterm::le>()) {
      todo.push_back(&*le->exp);
    } else if (const auto* f = x->get_if<sterm::fun>()) {
      for (const sterm& a : f->args) todo.push_back(&a);
    } else if (const auto* p = x->get_if<sterm::pred>()) {
      for (const sterm& a : p->args) todo.push_back(&a);
    } else if (const auto* m = x->get_if<sterm::comm>()) {
      for (const sterm& a : m->args) todo.push_back(&a);
    } else if (const auto* no = x->get_if<sterm::no>()) {
      todo.push_back(&*no->item);
    }
  }
  // A form without a branch above counts as a leaf; a new alternative that carries terms needs its
  // own, or a socket inside it goes unseen.
  return false;
}

}  // namespace

facts::Term stored_form(const sterm& t) {
  if (holds_socket(t))
    throw core::RuntimeError(kNotStorableCode,
                             "A term that holds a socket cannot be stored in the knowledge base.");
  return grammar::to_facts(t);
}

// Makes no socket walk of its own: the result is that of write_facts, and `w` is not rolled back
// here on false.
bool write_stored_form(const sterm& t, extdb::TermWriter& w, int depth) {
  return grammar::write_facts(t, w, depth);
}

std::optional<sterm> from_stored_form(const facts::Term& t) {
  auto g = grammar::from_facts<sterm>(t);
  // The socket test is repeated on reading, so a handle found in stored data is never given back
  // as a live one.
  if (!g || holds_socket(*g)) return std::nullopt;
  return g;
}

}  // namespace velmor::conv
