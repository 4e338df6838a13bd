// The mathematical built-ins and the conversions between texts and
// numbers or colours.
#include <utility>

#include "builtins/call_args.h"
#include "builtins/calls.h"
#include "builtins/numeric.h"
#include "dialogue_loop/peer_channel.h"
#include "graphics/colours.h"
#include "platform_layer/core/numbers.h"

namespace velmor::builtins {

namespace {

// One number in, a real out.
Result unary(kb::Heap& h, kb::terml args, double (*f)(double)) {
  // The match fixes the number of arguments, and number() then decides whether the value is
  // numeric; either one failing makes the call fail without a result.
  const auto a = match(h, args, {Want::any});
  if (!a) return std::nullopt;
  const auto x = number(h, (*a)[0]);
  if (!x) return std::nullopt;
  return h.real_term(f(*x));
}

// The steps of str_int over a text element and an integer element.
bool str_int_steps(kb::Heap& h, kb::term text, kb::term n) {
  // A known integer leads: it is compared with the text, or printed into an unbound one. With the
  // integer unbound, the text must supply the value.
  if (value_bound(h, n)) {
    const std::int64_t value = need_int(h, n);
    // The comparison is between numbers, not spellings. An unreadable text gives an empty
    // optional, which equals no integer, so the call fails instead of raising an error.
    if (value_bound(h, text)) return read_int_text(need_text(h, text)) == value;
    bind_text(h, text, std::to_string(value));
    return true;
  }
  const auto value = read_int_text(need_text(h, text));
  if (!value) return false;
  bind_int(h, n, *value);
  return true;
}

}  // namespace

VELMOR_BUILTIN(exp) { return unary(h, args, math_exp); }
VELMOR_BUILTIN(ln) { return unary(h, args, math_ln); }
VELMOR_BUILTIN(log) { return unary(h, args, math_log); }
VELMOR_BUILTIN(sin) { return unary(h, args, math_sin); }
VELMOR_BUILTIN(asin) { return unary(h, args, math_asin); }
VELMOR_BUILTIN(cos) { return unary(h, args, math_cos); }
VELMOR_BUILTIN(tan) { return unary(h, args, math_tan); }
VELMOR_BUILTIN(atan) { return unary(h, args, math_atan); }
// The result is still a real term, because unary() wraps whatever it computes; trunc below is the
// one that gives an integer term.
VELMOR_BUILTIN(round) { return unary(h, args, math_round); }

VELMOR_BUILTIN(trunc) {
  const auto a = match(h, args, {Want::any});
  if (!a) return std::nullopt;
  const auto x = number(h, (*a)[0]);
  if (!x) return std::nullopt;
  return h.int_term(math_trunc(*x));
}

VELMOR_BUILTIN(pw) {
  const auto a = match(h, args, {Want::any, Want::any});
  if (!a) return std::nullopt;
  const auto base = number(h, (*a)[0]);
  if (!base) return std::nullopt;
  // The form of the exponent picks the routine: 3 goes to pow_int and 3.0 to pow_real, and both
  // results are real terms. An unbound exponent goes to free_value(), and one of another form
  // fails.
  const kb::term e = h.deref((*a)[1]);
  if (h.is_unbound(e)) free_value();
  if (h.is_form(e, kb::Form::i)) return h.real_term(pow_int(*base, need_int(h, e)));
  if (h.is_form(e, kb::Form::r)) return h.real_term(pow_real(*base, *number(h, e)));
  return std::nullopt;
}

VELMOR_BUILTIN(conv_rates) {
  const auto a = match(h, args, {Want::s});
  if (!a) return std::nullopt;
  return h.real_term(dialogue::conv_rates(need_text(h, (*a)[0])));
}

VELMOR_BUILTIN(str_int) {
  const auto a = match(h, args, {Want::s, Want::i});
  if (!a || !str_int_steps(h, (*a)[0], (*a)[1])) return std::nullopt;
  return h.str("");
}

VELMOR_BUILTIN(str_real) {
  // First the real form: an unbound second element becomes a real here.
  const kb::Heap::Mark m = h.mark();
  if (const auto a = match(h, args, {Want::s, Want::r})) {
    const kb::term text = (*a)[0], x = (*a)[1];
    bool ok = false;
    if (value_bound(h, x)) {
      const double value = *number(h, x);
      if (value_bound(h, text)) {
        ok = core::read_real_text(need_text(h, text)) == value;
      } else {
        bind_text(h, text, core::format_real(value));
        ok = true;
      }
    } else if (const auto value = core::read_real_text(need_text(h, text))) {
      bind_real(h, x, *value);
      ok = true;
    }
    if (ok) return h.str("");
    h.undo(m);
  }
  // Reached when the real form does not match or its steps fail. Here an unbound second element
  // can still become an integer.
  const auto a = match(h, args, {Want::s, Want::i});
  if (!a || !str_int_steps(h, (*a)[0], (*a)[1])) return std::nullopt;
  return h.str("");
}

VELMOR_BUILTIN(str_color) {
  const auto a = match(h, args, {Want::s, Want::col});
  if (!a) return std::nullopt;
  const kb::term name = (*a)[0], colour = (*a)[1];
  // Unifying with this cell covers both uses: an unbound colour receives the number, a bound one
  // is compared with it.
  const kb::term value = value_cell(h, colour);
  if (value_bound(h, name)) {
    const auto c = graphics::colour_value(need_text(h, name));
    // The result 1 means that name and value agree, 0 that black was used instead. An unknown name
    // with an unbound colour binds 0 and returns 0; with a colour bound to 5 neither unification
    // holds and the call fails.
    if (c && h.unify(value, h.integer(*c))) return h.int_term(1);
    // A name outside the table, or a value that is not the name's: black.
    if (!h.unify(value, h.integer(0))) return std::nullopt;
    return h.int_term(0);
  }
  // From here the name is unbound, so the colour has to be known; with both unbound the call
  // fails.
  if (h.is_unbound(value)) return std::nullopt;
  // The cast keeps the low 32 bits, so -1 is looked up as 4294967295. A value without a name fails
  // and leaves the name unbound.
  const auto n = graphics::colour_name(static_cast<std::uint32_t>(h.int_of(value)));
  if (!n) return std::nullopt;
  bind_text(h, name, *n);
  return h.int_term(1);
}

}  // namespace velmor::builtins
