// The argument lists of built-in calls.
#include "builtins/call_args.h"

#include "platform_layer/core/numbers.h"
#include "platform_layer/core/runtime_error.h"

namespace velmor::builtins {

using kb::Form;

namespace {

// Checks a built-in's argument list against the forms its clause wants, then reads or binds the
// values inside the matched elements. The match first tries a read-only walk of the list, and only
// when that declines does it build a pattern and unify. An element of form i, r, s or col keeps
// its value in field 0, so readers and binders all reach it through value_cell. The readers of one
// value raise free_value on an unbound one, while value_text writes it as "_".
Form form_of(Want w) {
  switch (w) {
    case Want::i: return Form::i;
    case Want::r: return Form::r;
    case Want::s: return Form::s;
    case Want::col: return Form::col;
    case Want::any: break;
  }
  return Form::v;
}

}  // namespace

void free_value() { throw core::RuntimeError(core::kFreeValueCode, "Free variable in a built-in function."); }

namespace {

// The elements of `args` when it is already a closed list of the shape
// `wants` asks for, so that the unification would bind nothing of it:
// each element itself, a wanted form as the element's own cell.
std::optional<Matched> already_matched(const kb::Heap& h, kb::terml args, std::initializer_list<Want> wants) {
  Matched out;
  kb::term rest = h.deref(args);
  for (Want w : wants) {
    if (h.kind(rest) != kb::CellKind::pair) return std::nullopt;
    const kb::term e = h.head(rest);
    if (w != Want::any && !h.is_form(e, form_of(w))) return std::nullopt;
    // A Want::any element is handed back as it stands; one of a wanted form is followed to its own
    // cell.
    out.push_back(w == Want::any ? e : h.deref(e));
    rest = h.deref(h.tail(rest));
  }
  // Extra elements or a tail still open end up here; the caller then unifies, which can still
  // close an open tail.
  if (h.kind(rest) != kb::CellKind::nil) return std::nullopt;
  return out;
}

}  // namespace

std::optional<Matched> match(kb::Heap& h, kb::terml args, std::initializer_list<Want> wants) {
  if (auto elements = already_matched(h, args, wants)) return elements;
  Matched pattern;
  for (Want w : wants) pattern.push_back(w == Want::any ? h.fresh() : h.make_fresh(form_of(w)));
  kb::term list = h.nil();
  // Built from the back: for {s, i} the first round makes [i] and the second [s, i]. With no wants
  // the list stays nil and matches only an empty call.
  for (std::size_t k = pattern.size(); k-- > 0;) list = h.pair(pattern[k], list);
  const kb::Heap::Mark m = h.mark();
  if (!h.unify(args, list)) {
    // Unification may bind some elements before it meets the mismatch; undoing to the mark takes
    // those bindings back, so the next clause sees the arguments unchanged.
    h.undo(m);
    return std::nullopt;
  }
  // The pattern's cells are now unified with the caller's, so binding a value through them shows
  // in the caller's arguments.
  return pattern;
}

kb::term value_cell(const kb::Heap& h, kb::term element) { return h.deref(h.field(h.deref(element), 0)); }

bool value_bound(const kb::Heap& h, kb::term element) { return !h.is_unbound(value_cell(h, element)); }

std::string need_text(const kb::Heap& h, kb::term element) {
  const kb::term v = value_cell(h, element);
  if (h.is_unbound(v)) free_value();
  return std::string(h.text_of(v));
}

std::int64_t need_int(const kb::Heap& h, kb::term element) {
  const kb::term v = value_cell(h, element);
  if (h.is_unbound(v)) free_value();
  return h.int_of(v);
}

std::optional<double> number(const kb::Heap& h, kb::term element) {
  const kb::term t = h.deref(element);
  if (h.is_unbound(t)) free_value();
  // Integers beyond 2^53 in size may be rounded here, as a double cannot hold them all exactly.
  if (h.is_form(t, Form::i)) return static_cast<double>(need_int(h, t));
  if (h.is_form(t, Form::r)) {
    const kb::term v = value_cell(h, t);
    if (h.is_unbound(v)) free_value();
    return h.real_of(v);
  }
  return std::nullopt;
}

void bind_text(kb::Heap& h, kb::term element, std::string_view text) { h.bind(value_cell(h, element), h.text(text)); }
void bind_int(kb::Heap& h, kb::term element, std::int64_t n) { h.bind(value_cell(h, element), h.integer(n)); }
void bind_real(kb::Heap& h, kb::term element, double x) { h.bind(value_cell(h, element), h.real(x)); }

std::vector<kb::term> elements(const kb::Heap& h, kb::terml args) { return h.elements(args).items; }

// Values are joined without a separator: the text "a", the integer 3 and an unbound element give
// "a3_".
std::string value_text(const kb::Heap& h, kb::terml args) {
  std::string out;
  for (kb::term e : elements(h, args)) {
    const kb::term t = h.deref(e);
    if (h.is_unbound(t)) {
      out += '_';
      continue;
    }
    const bool valued = h.is_form(t, Form::s) || h.is_form(t, Form::i) || h.is_form(t, Form::r);
    if (!valued) continue;
    const kb::term v = value_cell(h, t);
    if (h.is_unbound(v)) {
      out += '_';
    } else if (h.is_form(t, Form::s)) {
      out += h.text_of(v);
    } else if (h.is_form(t, Form::i)) {
      out += std::to_string(h.int_of(v));
    } else {
      out += core::format_real(h.real_of(v));
    }
  }
  return out;
}

}  // namespace velmor::builtins
