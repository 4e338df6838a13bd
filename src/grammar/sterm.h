// The generic term (sterm): the form in which sentences are stored, indexed
// and reasoned about, and the value of call arguments and expressions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grammar/term_box.h"
#include "lexicon/part.h"
#include "platform_layer/facts/term.h"

namespace velmor::grammar {

struct sterm;
using sterml = std::vector<sterm>;
using stringlist = std::vector<std::string>;

// The 22 forms in their fixed order. Expressions use c(Op, Args) with the
// operators "+", "-", "*", "/" (two arguments; "-" also one), "=", ">",
// ">=", "<", "<=", "a" (and), "o" (or) and "n" (not, one argument).
struct sterm {
  struct v { std::string name; VELMOR_TERM_ALT(v, "v", 1, name) };
  struct c { std::string tag; sterml args; VELMOR_TERM_ALT(c, "c", 2, tag, args) };
  struct l { Box<sterm> first, second; VELMOR_TERM_ALT(l, "l", 3, first, second) };
  struct n { VELMOR_TERM_ALT(n, "n", 4) };
  struct n1 { VELMOR_TERM_ALT(n1, "n1", 5) };
  struct ml { int or_flag = 0; Box<sterm> chain; VELMOR_TERM_ALT(ml, "ml", 6, or_flag, chain) };
  struct ll {
    std::string conj;
    Box<sterm> item, rest;
    VELMOR_TERM_ALT(ll, "ll", 7, conj, item, rest)
  };
  struct a { std::string atom; VELMOR_TERM_ALT(a, "a", 8, atom) };
  struct i { std::int32_t value = 0; VELMOR_TERM_ALT(i, "i", 9, value) };
  struct r { double value = 0; VELMOR_TERM_ALT(r, "r", 10, value) };
  struct s { std::string text; VELMOR_TERM_ALT(s, "s", 11, text) };
  struct ch { char value = 0; VELMOR_TERM_ALT(ch, "ch", 12, value) };
  struct w {
    std::string surface, base;
    lexicon::Part part;
    int form_no = 0;
    VELMOR_TERM_ALT(w, "w", 13, surface, base, part, form_no)
  };
  struct e { Box<sterm> exp; VELMOR_TERM_ALT(e, "e", 14, exp) };
  struct le { Box<sterm> exp; VELMOR_TERM_ALT(le, "le", 15, exp) };
  struct p { stringlist names; VELMOR_TERM_ALT(p, "p", 16, names) };
  struct fun { std::string name; sterml args; VELMOR_TERM_ALT(fun, "fun", 17, name, args) };
  struct pred { std::string name; sterml args; VELMOR_TERM_ALT(pred, "pred", 18, name, args) };
  struct comm { std::string name; sterml args; VELMOR_TERM_ALT(comm, "comm", 19, name, args) };
  struct no {
    std::string neg;
    Box<sterm> item;
    VELMOR_TERM_ALT(no, "no", 20, neg, item)
  };
  // A socket or a colour held in a variable: opaque handles of the
  // subsystems that make them.
  struct sck { std::int64_t handle = 0; VELMOR_TERM_ALT(sck, "sck", 21, handle) };
  struct col { std::int64_t value = 0; VELMOR_TERM_ALT(col, "col", 22, value) };

  VELMOR_TERM_DOMAIN(sterm, v, c, l, n, n1, ml, ll, a, i, r, s, ch, w, e, le, p, fun, pred,
                     comm, no, sck, col)
};

// The last holder of a generic term takes its chains, negations and
// expressions apart with a loop, so that dropping a list of any length
// costs no stack.
template <>
struct BoxTeardown<sterm> {
  static void run(BoxPtr<sterm>& p);
};

// The facts text and the stored form of a term, as for every domain of the
// grammar (sentence_term.h): c("+",[i(2),v("@X")]).
std::string to_text(const sterm& t);
facts::Term to_facts(const sterm& t);
std::string to_text(const sterml& ts);
facts::Term to_facts(const sterml& ts);

// The value of type T that the stored form `t` holds, or nullopt when `t` is
// not one, or has a part deeper than facts::kMaxTermDepth. A real field
// takes an integer (a whole real is written "8"). T is sterm, onetok, sent,
// any phrase domain, or a chain or list of them (sentence_term.h, tokens.h).
template <class T>
std::optional<T> from_facts(const facts::Term& t);

// Compiled once, in sterm_members.cpp.
extern template class Box<sterm>;

}  // namespace velmor::grammar
