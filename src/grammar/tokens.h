// The tokens of an input sentence (onetok) and the token list (toklist).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/sterm.h"
#include "grammar/term_box.h"

namespace velmor::grammar {

// One token; its 29 alternatives in their fixed order.
struct onetok {
  struct t { std::string word; VELMOR_TERM_ALT(t, "t", 1, word) };  // a word, lower case
  struct comma { VELMOR_TERM_ALT(comma, "comma", 2) };
  struct semicolon { VELMOR_TERM_ALT(semicolon, "semicolon", 3) };
  struct colon { VELMOR_TERM_ALT(colon, "colon", 4) };
  struct fullstop { VELMOR_TERM_ALT(fullstop, "fullstop", 5) };
  struct questionmark { VELMOR_TERM_ALT(questionmark, "questionmark", 6) };
  struct exclmmark { VELMOR_TERM_ALT(exclmmark, "exclmmark", 7) };
  struct lpar { VELMOR_TERM_ALT(lpar, "lpar", 8) };
  struct rpar { VELMOR_TERM_ALT(rpar, "rpar", 9) };
  struct plus { VELMOR_TERM_ALT(plus, "plus", 10) };
  struct minus { VELMOR_TERM_ALT(minus, "minus", 11) };
  struct mult { VELMOR_TERM_ALT(mult, "mult", 12) };
  struct div { VELMOR_TERM_ALT(div, "div", 13) };
  struct greater { VELMOR_TERM_ALT(greater, "greater", 14) };
  struct ge { VELMOR_TERM_ALT(ge, "ge", 15) };
  struct less { VELMOR_TERM_ALT(less, "less", 16) };
  struct le { VELMOR_TERM_ALT(le, "le", 17) };
  struct equal { VELMOR_TERM_ALT(equal, "equal", 18) };
  struct no { VELMOR_TERM_ALT(no, "no", 19) };  // the word "not"
  struct nt { VELMOR_TERM_ALT(nt, "nt", 20) };  // the word "nt"
  struct eol { VELMOR_TERM_ALT(eol, "eol", 21) };  // "|", the open end of a list
  struct i { std::int32_t value = 0; VELMOR_TERM_ALT(i, "i", 22, value) };
  struct r { double value = 0; VELMOR_TERM_ALT(r, "r", 23, value) };
  struct s { std::string text; VELMOR_TERM_ALT(s, "s", 24, text) };  // escapes removed
  // A proper name: its words upper-cased, the last word first.
  struct p { stringlist names; VELMOR_TERM_ALT(p, "p", 25, names) };
  // "@" and a name not beginning with a-z: "@" + the name upper-cased.
  struct v { std::string name; VELMOR_TERM_ALT(v, "v", 26, name) };
  // A formal variable: "@" + the rest upper-cased, and its role (the leading
  // run of a-z and 0-9 of the name).
  struct f { std::string var, role; VELMOR_TERM_ALT(f, "f", 27, var, role) };
  // "#name(...)" and "_name(...)": name lower-cased; arguments only v, s, i, r.
  struct fun { std::string name; sterml args; VELMOR_TERM_ALT(fun, "fun", 28, name, args) };
  struct pred { std::string name; sterml args; VELMOR_TERM_ALT(pred, "pred", 29, name, args) };

  VELMOR_TERM_DOMAIN(onetok, t, comma, semicolon, colon, fullstop, questionmark, exclmmark, lpar,
                     rpar, plus, minus, mult, div, greater, ge, less, le, equal, no, nt, eol, i, r,
                     s, p, v, f, fun, pred)
};

using toklist = std::vector<onetok>;

// A position in a token list: the tokens from there to the end. Parsers take
// one and give the rest to their continuation.
using TokSpan = std::span<const onetok>;

// True when `tok` is the word token t(word). In line: the grammar asks it
// at nearly every step, mostly of a word written in the call.
inline bool is_word(const onetok& tok, std::string_view word) {
  const auto* t = tok.get_if<onetok::t>();
  return t && t->word == word;
}
// The word of a word token, or nullptr for any other token.
inline const std::string* word_of(const onetok& tok) {
  const auto* t = tok.get_if<onetok::t>();
  return t ? &t->word : nullptr;
}

// The text a punctuation, operator or mark token is typed as ("," for
// comma, ">=" for ge, "not" for no, "|" for eol); nullopt for the tokens
// that carry a value (t, i, r, s, p, v, f, fun, pred).
std::optional<std::string_view> mark_text(const onetok& tok);

// The facts text and the stored form, as for every domain of the grammar
// (sentence_term.h): t("dog"), comma, p(["YORK","NEW"]), ...
std::string to_text(const onetok& tok);
facts::Term to_facts(const onetok& tok);
std::string to_text(const toklist& toks);
facts::Term to_facts(const toklist& toks);

// End-of-clause tests; they consume nothing.
// tom: empty; exactly one fullstop, questionmark or exclmmark; or begins with
// semicolon, with t("if"), or with the three words t("so") t("as") t("to").
bool tom(TokSpan toks);
// tom1: empty, or exactly one fullstop, questionmark or exclmmark.
bool tom1(TokSpan toks);
// tom2: empty, exactly one fullstop, or begins with rpar.
bool tom2(TokSpan toks);

}  // namespace velmor::grammar
