// Reading a semantics file into the semantics store.
#include "app_shell/semantics_file.h"

#include "grammar/term_codec.h"

namespace velmor::shell {

using facts::ConversionError;
using facts::Term;
using facts::TermKind;

namespace {

// Accepts a string or a symbol alike, so both is0("Bob", "man") and is0(bob, man) pass. `i` counts
// from 0 while the message counts from 1: a number in the second place is reported as argument 2.
std::string text_arg(const Term& t, std::size_t i) {
  const Term& a = t.args()[i];
  if (!a.is(TermKind::Str) && !a.is(TermKind::Sym))
    throw ConversionError(t.name() + ": argument " + std::to_string(i + 1) + " must be a text");
  return a.text();
}

grammar::sterm sterm_arg(const Term& t, std::size_t i) {
  grammar::sterm s;
  if (!grammar::codec::decode(t.args()[i], s, 0))
    throw ConversionError(t.name() + ": argument " + std::to_string(i + 1) + " is not a term of a sentence");
  return s;
}

}  // namespace

facts::ConsultResult consult_semantics(grammar::Semantics& sem, const std::filesystem::path& path) {
  return facts::consult_file(path, [&](const Term& t) {
    // This test must come first: text_arg and sterm_arg index arguments 0 and 1 without checking
    // the count. Throwing is how a fact is refused, and the name and argument errors below take
    // the same way out.
    if (!t.is(TermKind::Compound) || t.args().size() != 2)
      throw ConversionError("a semantics fact is is0, is, eq0, eq or means with two arguments");
    const std::string& n = t.name();
    if (n == "is0") {
      sem.add_is0(text_arg(t, 0), text_arg(t, 1));
    } else if (n == "eq0") {
      sem.add_eq0(text_arg(t, 0), text_arg(t, 1));
    } else if (n == "means") {
      sem.add_means(text_arg(t, 0), text_arg(t, 1));
    } else if (n == "is") {
      // Both arguments are converted before the store is called, so a bad second argument leaves
      // nothing half added.
      sem.add_is(sterm_arg(t, 0), sterm_arg(t, 1));
    } else if (n == "eq") {
      sem.add_eq(sterm_arg(t, 0), sterm_arg(t, 1));
    } else {
      throw ConversionError("unknown semantics fact " + n);
    }
  });
}

}  // namespace velmor::shell
